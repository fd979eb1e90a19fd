// The time frames: which are used, the slots of each day, their numbers and times, the frame
// numbers by start time, and the periods.
#include "support/ExportFixture.h"

#include "platform/RunError.h"

#include <gtest/gtest.h>

namespace {

using exporttest::Block;
using exporttest::ExportFixture;

// Builds a JORNADAS_ESCOLARES record for each code, all with the same course dates. The name
// "Jornada <code>" is what PERIODOS.JORNADA is checked against.
Block frames(const std::vector<std::string>& codes) {
    Block block{"JORNADAS_ESCOLARES", {}};
    for (const auto& code : codes)
        block.records.push_back({code, "Jornada " + code, "01/09/2026", "30/06/2027"});
    return block;
}

// `count` slots of one hour each for the frame, the first starting at `firstStart` minutes.
std::vector<std::vector<std::string>> slotsOf(const std::string& frame, int count, int firstStart) {
    std::vector<std::vector<std::string>> slots;
    for (int n = 0; n < count; ++n) {
        const int start = firstStart + 60 * n;
        // The slot code is the frame code plus its ordinal, such as "ORD1". The fifth dato ties
        // the slot to its frame.
        slots.push_back({frame + std::to_string(n + 1), std::to_string(n + 1) + "ª hora",
                         std::to_string(start), std::to_string(start + 60), frame});
    }
    return slots;
}

// Flattens the groups into one TRAMOS_HORARIOS block, keeping their order. Tests rely on that
// order, since grid rows follow the slot records.
Block slotBlock(std::vector<std::vector<std::vector<std::string>>> groups) {
    Block block{"TRAMOS_HORARIOS", {}};
    for (auto& group : groups)
        for (auto& slot : group) block.records.push_back(std::move(slot));
    return block;
}

// The grid columns compared in most tests below. MARCOXML keeps the frame code and MARCO its
// number among the chosen frames.
const std::vector<std::string> kGrid = {"DIHO", "HORA", "DIA", "MARCOXML", "MARCO"};

// One frame in the document is taken without a question, so no answer is queued.
TEST(ExportarTramos, OneFrameGivesEverySlotOnEachDayOfTheWeek) {
    ExportFixture fixture;
    auto slots = slotsOf("ORD", 6, 540);
    slots.push_back({"X1", "otra", "600", "660", "OTRO"});   // a frame that is not chosen
    slots.push_back({"X2", "sin marco", "600", "660"});      // no frame code
    fixture.run({frames({"ORD"}), slotBlock({slots})});
    EXPECT_EQ(fixture.frontEnd.questions, 0);
    std::vector<std::string> expected;
    // DIHO is day times ten plus the slot number, so day 3 slot 4 gives 34. Seven days of six
    // slots give 42 rows.
    for (int day = 1; day <= 7; ++day)
        for (int n = 1; n <= 6; ++n)
            expected.push_back(std::to_string(day * 10 + n) + "|" + std::to_string(n) + "|" +
                               std::to_string(day) + "|ORD|0");
    EXPECT_EQ(fixture.rows("DIASHORAST", kGrid), expected);
    // Index 5 is day 1, slot 6: start 540 + 300 = 840, written as 14:00. TEXTODIA is left empty.
    EXPECT_EQ(fixture.rows("DIASHORAST", {"CODDIHO", "TEXTOHOR", "HORADESDE", "HORAHASTA",
                                          "MINUTOS", "TEXTODIA"})[5],
              "ORD6|6ª hora|14:00|15:00|60|");
    EXPECT_EQ(fixture.rows("PERIODOS", {"CJORNADA", "JORNADA", "FECINI", "FECFIN"}),
              std::vector<std::string>{"ORD|Jornada ORD|01/09/2026|30/06/2027"});
    EXPECT_TRUE(fixture.rows("DIASHORAST2", {"DIHO"}).empty());
}

// MINUTOS is end minus start, with no wrapping. For example 0 - 615 gives -615, and 1500 gives
// 25:00 rather than 01:00.
TEST(ExportarTramos, SlotTimesBecomeHoursAndMinutes) {
    struct Case { const char* start; const char* end; const char* written; };
    const Case cases[] = {
        {"540", "600", "09:00|10:00|60"},
        {"615", "0", "10:15|00:00|-615"},     // an end before the start
        {"1439", "", "23:59|00:00|-1439"},    // an empty time reads as 0
        {"5", "65", "00:05|01:05|60"},        // "0" put in front: "05", "065"
        {" 90 ", "1500", "01:30|25:00|1410"},
        {"0540", "-600", "09:00|-10:00|-1140"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        // Each case runs its own export with a single slot, so row 0 is that case's slot.
        ExportFixture fixture;
        fixture.run({frames({"ORD"}),
                     slotBlock({{{"S1", "1ª", c.start, c.end, "ORD"}}})});
        EXPECT_EQ(fixture.rows("DIASHORAST", {"HORADESDE", "HORAHASTA", "MINUTOS"})[0], c.written);
    }
}

// "9:00" is not a whole number of minutes. The message counts records from 1, so S2 is "registro
// 2".
TEST(ExportarTramos, ASlotTimeThatIsNoNumberEndsTheRun) {
    ExportFixture fixture;
    try {
        fixture.run({frames({"ORD"}),
                     slotBlock({{{"S1", "1ª", "540", "600", "ORD"},
                                 {"S2", "2ª", "9:00", "660", "ORD"}}})});
        FAIL() << "the run went on";
    } catch (const platform::RunError& error) {
        EXPECT_STREQ(error.what(),
                     "ExportarTramos: la hora de inicio «9:00» del registro 2 de "
                     "TRAMOS_HORARIOS no es un número entero de minutos. No se ha modificado "
                     "ninguna tabla.");
    }
    // The valid first slot was read before the error, yet no table is left in the exchange folder.
    EXPECT_TRUE(std::filesystem::is_empty(fixture.exchangeDir()));
}

// The frame whose first slot starts earlier gets MARCO 0. On equal starts the first chosen frame
// keeps 0.
TEST(ExportarTramos, TwoFramesAreNumberedByTheStartOfTheirFirstSlot) {
    struct Case { int ordStart, intStart; const char* ordFrame; const char* intFrame; };
    const Case cases[] = {
        {540, 480, "1", "0"},  // the second chosen frame starts earlier: it is frame 0
        {480, 540, "0", "1"},
        {540, 540, "0", "1"},  // equal starts: the first chosen frame is frame 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.intStart);
        ExportFixture fixture;
        // The queued answer is taken by the one question asked, because two frames mean a choice.
        fixture.frontEnd.answers.push_back({"ORD", "INT"});
        fixture.run({frames({"ORD", "INT"}),
                     slotBlock({slotsOf("ORD", 2, c.ordStart), slotsOf("INT", 3, c.intStart)})});
        EXPECT_EQ(fixture.frontEnd.questions, 1);
        const auto grid = fixture.rows("DIASHORAST", kGrid);
        // ORD's two slots plus INT's three, on seven days: 5 × 7 = 35 rows.
        ASSERT_EQ(grid.size(), 35u);
        const std::string o = c.ordFrame, i = c.intFrame;
        // Within day 1, rows follow the slot records, ORD's before INT's, whichever frame is
        // number 0. Only MARCO changes between cases.
        EXPECT_EQ(std::vector<std::string>(grid.begin(), grid.begin() + 5),
                  (std::vector<std::string>{"11|1|1|ORD|" + o, "12|2|1|ORD|" + o,
                                            "11|1|1|INT|" + i, "12|2|1|INT|" + i,
                                            "13|3|1|INT|" + i}));
        // The last row is day 7, INT's third slot: 7 × 10 + 3 = 73.
        EXPECT_EQ(grid.back(), "73|3|7|INT|" + i);
        EXPECT_EQ(fixture.rows("PERIODOS", {"CJORNADA"}),
                  (std::vector<std::string>{"ORD", "INT"}));
    }
}

// Answers are used in order. Three frames and no frames are each refused and asked again, so the
// third answer is the one used.
TEST(ExportarTramos, AsksAgainUntilTheChoiceIsValid) {
    ExportFixture fixture;
    fixture.frontEnd.answers.push_back({"ORD", "INT", "TAR"});  // three: not valid
    fixture.frontEnd.answers.push_back({});                     // none: not valid
    fixture.frontEnd.answers.push_back({"ORD", "TAR"});
    const auto outcome =
        fixture.run({frames({"ORD", "INT", "TAR"}),
                     slotBlock({slotsOf("TAR", 1, 900), slotsOf("INT", 1, 480),
                                slotsOf("ORD", 1, 540)})});
    EXPECT_EQ(outcome, run::RunOutcome::Finished);
    EXPECT_EQ(fixture.frontEnd.questions, 3);
    // TAR's slot record comes first, so its row leads. It is still MARCO 1 because it starts at
    // 900, after ORD's 540.
    EXPECT_EQ(fixture.rows("DIASHORAST", kGrid)[0], "11|1|1|TAR|1");
    EXPECT_EQ(fixture.rows("DIASHORAST", kGrid)[1], "11|1|1|ORD|0");
    // Two chosen slots, one per frame, on seven days give 14 rows. INT's slot gives none.
    EXPECT_EQ(fixture.rows("DIASHORAST", kGrid).size(), 14u);
    EXPECT_EQ(fixture.rows("PERIODOS", {"CJORNADA"}), (std::vector<std::string>{"ORD", "TAR"}));
}

// With one frame chosen there is no second frame: a slot or a frame record without a code is
// not taken for one, and the chosen frame is frame 0 whenever it starts.
TEST(ExportarTramos, OneFrameChosenAmongSeveralTakesOnlyThatFrame) {
    ExportFixture fixture;
    fixture.frontEnd.answers.push_back({"NOC"});
    auto slots = slotsOf("NOC", 2, 1500);
    slots.push_back({"S0", "sin marco", "480", "540", ""});
    slots.push_back({"S9", "sin marco", "480", "540"});
    fixture.run({{"JORNADAS_ESCOLARES",
                  {{"", "Sin código", "01/09/2026", "30/06/2027"},
                   {"NOC", "Nocturno", "01/09/2026", "30/06/2027"}}},
                 slotBlock({slots})});
    const auto grid = fixture.rows("DIASHORAST", kGrid);
    // Only NOC's two slots, times seven days. The uncoded slots and the uncoded frame record add
    // nothing.
    ASSERT_EQ(grid.size(), 14u);
    // MARCO 0 although other slots start earlier: with one frame chosen no order by start applies.
    EXPECT_EQ(grid[0], "11|1|1|NOC|0");
    EXPECT_EQ(fixture.rows("DIASHORAST", {"HORADESDE"})[0], "25:00");
    EXPECT_EQ(fixture.rows("PERIODOS", {"CJORNADA", "JORNADA"}),
              std::vector<std::string>{"NOC|Nocturno"});
}

TEST(ExportarTramos, FrameCodesAreCutToTenCharacters) {
    ExportFixture fixture;
    // The frame record's code has blanks around it and is longer than ten characters.
    fixture.run({frames({" JORNADA_ORDINARIA "}), slotBlock({slotsOf("JORNADA_ORDINARIA", 1, 540)})});
    // The slots match once cut; the frame record, compared uncut, gives no period.
    EXPECT_EQ(fixture.rows("DIASHORAST", kGrid)[0], "11|1|1|JORNADA_OR|0");
    EXPECT_TRUE(fixture.rows("PERIODOS", {"CJORNADA"}).empty());
}

TEST(ExportarTramos, AQuestionGivenUpStopsTheRunBeforeAnyTableIsTouched) {
    ExportFixture fixture;
    // An existing DIASHORAST.DBF of 14 bytes, the length of "tabla anterior".
    exporttest::writeFile(fixture.exchangeDir() / "DIASHORAST.DBF", "tabla anterior");
    // Two frames and no queued answer, so the question is given up.
    const auto outcome = fixture.run({{"MATERIAS", {{"3001", "M1", "Dibujo"}}},
                                      frames({"ORD", "INT"}), slotBlock({slotsOf("ORD", 1, 540)})});
    EXPECT_EQ(outcome, run::RunOutcome::Cancelled);
    EXPECT_EQ(fixture.frontEnd.messages,
              std::vector<std::string>{
                  "Exportación cancelada: no se ha elegido ningún marco horario. No se ha "
                  "modificado ninguna tabla."});
    // Asked before the run starts working: no hourglass, no table, no workspace.
    EXPECT_TRUE(fixture.frontEnd.busyCalls.empty());
    // Still 14 bytes: the old table was neither rewritten nor removed.
    EXPECT_EQ(std::filesystem::file_size(fixture.exchangeDir() / "DIASHORAST.DBF"), 14u);
    // Exactly one entry in the folder: no workspace or other table was created.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(fixture.exchangeDir()),
                            std::filesystem::directory_iterator()), 1);
}

}  // namespace

// The frame question without a window: what it lists and shows, the selection, the closing check,
// and the batch tool's answers; each built from a small document, as the run builds it.
#include "support/ExportFixture.h"

#include "exchange/ExchangeDocument.h"
#include "export/FrameQuestion.h"

#include <gtest/gtest.h>

namespace {

using exportrun::FrameQuestion;
using exporttest::Block;
using exporttest::TempDir;
using State = FrameQuestion::State;

FrameQuestion questionOf(const std::vector<Block>& blocks) {
    TempDir dir;
    const auto file = dir.path() / "centro.xml";
    exporttest::writeFile(file, exporttest::schoolXml(blocks));
    auto document = exchange::ExchangeDocument::load(file);
    return FrameQuestion(document, file);
}

Block framesBlock(const std::vector<std::string>& codes) {
    Block block{"JORNADAS_ESCOLARES", {}};
    for (const auto& code : codes) block.records.push_back({code, "Jornada " + code, "01/09/2026", "30/06/2027"});
    return block;
}

// "ORD@0": every chosen frame's code and record; nothing when no frame is chosen.
std::vector<std::string> chosen(const FrameQuestion& question) {
    std::vector<std::string> frames;
    if (!question.selection()) return frames;
    const auto& selection = *question.selection();
    frames.push_back(selection.first().code + "@" + std::to_string(selection.first().record));
    if (selection.second())
        frames.push_back(selection.second()->code + "@" + std::to_string(selection.second()->record));
    return frames;
}

std::vector<std::string> shown(const FrameQuestion& question) {
    const auto& details = question.details();
    return {details.name, details.startDate, details.endDate};
}

TEST(FrameQuestion, ListsTheFramesAndShowsTheLastRecordOfTheShownCode) {
    FrameQuestion question = questionOf(
        {{"JORNADAS_ESCOLARES",
          {{" ORD ", "Ordinaria", "01/09/2026", "30/06/2027"},
           {"INT", "Intensiva", "01/06/2027", "30/06/2027"},
           {"INT", "Intensiva de verano", "15/06/2027"},
           {"NOC"},
           {"ORD", "Ordinaria sin blancos", "01/09/2026", "30/06/2027"}}},
         {"TRAMOS_HORARIOS",
          {{"1", " 1ª hora ", "540", "600", " ORD "},
           {"2", "1ª intensiva", "480", "530", "INT"},
           {"3", "2ª hora", "600", "660", " ORD "},
           {"4", "sin código", "600", "660", "ORD"}}}});
    EXPECT_TRUE(question.offersChoice());
    EXPECT_EQ(question.items(), (std::vector<std::string>{" ORD ", "INT", "INT", "NOC", "ORD"}));
    EXPECT_EQ(question.shownItem(), 0);  // the first frame is shown, nothing is selected
    for (std::size_t i = 0; i < question.items().size(); ++i) EXPECT_FALSE(question.isSelected(i));

    struct Case { int item; std::vector<std::string> details; };
    const Case cases[] = {
        {0, {"Ordinaria", "01/09/2026", "30/06/2027"}},  // codes are compared untrimmed
        {1, {"Intensiva de verano", "15/06/2027", ""}},  // the last record of the code wins, as it is
        {2, {"Intensiva de verano", "15/06/2027", ""}},
        {3, {"", "", ""}},
        {-1, {"-", "-", "-"}},                           // no item shown: no record matches
        {7, {"-", "-", "-"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        question.show(c.item);
        EXPECT_EQ(question.shownItem(), c.item == 7 ? -1 : c.item);
        EXPECT_EQ(shown(question), c.details);
    }
    question.show(0);
    EXPECT_EQ(question.slotCaptions(), (std::vector<std::string>{" 1\xAA hora ", "2\xAA hora"}));  // cp1252 "ª"
    question.show(3);
    EXPECT_EQ(question.slotCaptions(), std::vector<std::string>{});  // a frame without slots empties the list
}

// With fewer than two records of a block the dialog's lists are not filled from it.
TEST(FrameQuestion, OffersNothingWithFewerThanTwoRecords) {
    FrameQuestion one = questionOf({{"JORNADAS_ESCOLARES", {{"ORD", "Ordinaria", "01/09/2026", "30/06/2027"}}},
                                    {"TRAMOS_HORARIOS", {{"1", "1ª hora", "540", "600", "ORD"}}}});
    EXPECT_FALSE(one.offersChoice());
    EXPECT_TRUE(one.items().empty());
    EXPECT_EQ(one.frameCount(), 1u);
    EXPECT_EQ(one.shownItem(), -1);
    EXPECT_EQ(shown(one), (std::vector<std::string>{"-", "-", "-"}));
    EXPECT_TRUE(one.slotCaptions().empty());

    FrameQuestion oneSlot = questionOf({framesBlock({"ORD", "INT"}),
                                        {"TRAMOS_HORARIOS", {{"1", "1ª hora", "540", "600", "ORD"}}}});
    oneSlot.show(0);
    EXPECT_EQ(shown(oneSlot), (std::vector<std::string>{"Jornada ORD", "01/09/2026", "30/06/2027"}));
    EXPECT_TRUE(oneSlot.slotCaptions().empty());  // the single slot of ORD is not listed
}

// The run takes a document's only frame without asking: its code trimmed and cut to ten
// characters, or, when it has exactly twenty, read as two codes.
TEST(FrameQuestion, TheOnlyFrameIsTakenWithoutAsking) {
    struct Case { const char* code; std::vector<std::string> frames; };
    const Case cases[] = {
        {" ORD ", {"ORD@0"}},
        {" JORNADA_ORDINARIA ", {"JORNADA_OR@0"}},
        {"JORNADA_ORJORNADA_IN", {"JORNADA_OR@0", "JORNADA_IN@0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        FrameQuestion question = questionOf({framesBlock({c.code})});
        const auto selection = question.onlyFrame();
        std::vector<std::string> frames = {selection.first().code + "@" + std::to_string(selection.first().record)};
        if (selection.second())
            frames.push_back(selection.second()->code + "@" + std::to_string(selection.second()->record));
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(selection.records(), std::vector<std::size_t>{0});
    }
}

// Continuar: one or two selected frames are chosen, in list order, each by its first ten
// characters, trimmed; none or three are refused with the check's message, and the user is
// asked again.
TEST(FrameQuestion, ClosingCheckChoosesOneOrTwoFramesInListOrder) {
    struct Case {
        std::vector<std::size_t> selected;
        State state;
        std::vector<std::string> frames;
        const char* message;
    };
    const Case cases[] = {
        {{0}, State::Chosen, {"ORD@0"}, ""},
        {{3, 1}, State::Chosen, {"INTENSIVA_@1", "X@3"}, ""},  // cut to ten characters
        {{2, 0}, State::Chosen, {"ORD@0", "TARDE@2"}, ""},     // list order, not that of the clicks
        {{4}, State::Chosen, {"NOCHE@4"}, ""},                 // the blanks around a code go
        {{0, 1, 2}, State::Refused, {},
         "Demasiados Marcos Horarios seleccionados.\r\n"
         "Como máximo puede seleccionar 2 Marcos Horarios"},
        {{}, State::Refused, {}, "Debe al menos seleccionar 1 Marco Horario."},
    };
    FrameQuestion question = questionOf({framesBlock({"ORD", "INTENSIVA_1", "TARDE", "X", " NOCHE"})});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected.size());
        question.open();
        for (const auto item : c.selected) question.setSelected(item, true);
        EXPECT_EQ(question.close(), c.message);
        EXPECT_EQ(question.state(), c.state);
        EXPECT_EQ(chosen(question), c.frames);
        EXPECT_EQ(question.stopMessage(), "");
    }
}

// Opening again, for a new showing, clears the selection and the answer and shows the first
// frame again; a selection taken back does not count.
TEST(FrameQuestion, ANewShowingStartsAgain) {
    FrameQuestion question = questionOf({framesBlock({"ORD", "INT", "TAR"}),
                                         {"TRAMOS_HORARIOS", {{"1", "1ª", "480", "540", "ORD"},
                                                              {"2", "1ª", "900", "960", "TAR"}}}});
    question.setSelected(0, true);
    question.setSelected(2, true);
    question.setSelected(0, false);
    question.show(2);
    EXPECT_EQ(question.slotCaptions(), std::vector<std::string>{"1\xAA"});
    EXPECT_EQ(question.close(), "");
    EXPECT_EQ(chosen(question), std::vector<std::string>{"TAR@2"});

    question.open();
    EXPECT_EQ(question.state(), State::Open);
    EXPECT_FALSE(question.selection());
    EXPECT_FALSE(question.isSelected(2));
    EXPECT_EQ(question.shownItem(), 0);
    EXPECT_EQ(shown(question), (std::vector<std::string>{"Jornada ORD", "01/09/2026", "30/06/2027"}));
    question.giveUp();  // the close box or Escape
    EXPECT_EQ(question.state(), State::GivenUp);
    EXPECT_FALSE(question.selection());
}

// A document with nothing to choose would keep the user in the question for ever: Continuar
// says so and gives the choice up.
TEST(FrameQuestion, NothingToChooseGivesTheChoiceUpOnContinuar) {
    const std::vector<Block> documents[] = {{framesBlock({"ORD"})}, {}};
    for (const auto& blocks : documents) {
        SCOPED_TRACE(blocks.size());
        FrameQuestion question = questionOf(blocks);
        EXPECT_EQ(question.close(), "El documento " + question.documentFile().string() +
                                        " no ofrece ningún Marco Horario que elegir: no se puede leer o tiene "
                                        "menos de dos.");
        EXPECT_EQ(question.state(), State::GivenUp);
    }
}

// Two records chosen by their place may share a code only when one of them is chosen: their
// slots could not be told apart.
TEST(FrameQuestion, TwoChosenRecordsWithOneCodeStopTheExport) {
    FrameQuestion question = questionOf(
        {{"JORNADAS_ESCOLARES", {{"ORD", "Ordinaria", "01/09/2026", "30/06/2027"},
                                 {" ORD", " Ordinaria bis ", "01/09/2026", "30/06/2027"},
                                 {"INT", "Intensiva", "01/06/2027", "30/06/2027"}}}});
    struct Case { std::vector<std::size_t> selected; State state; std::vector<std::string> frames; };
    const Case cases[] = {
        {{1}, State::Chosen, {"ORD@1"}},
        {{1, 2}, State::Chosen, {"ORD@1", "INT@2"}},
        {{0, 1}, State::Stopped, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected.size());
        question.open();
        for (const auto item : c.selected) question.setSelected(item, true);
        EXPECT_EQ(question.close(), "");  // the export tells why it stops
        EXPECT_EQ(question.state(), c.state);
        EXPECT_EQ(chosen(question), c.frames);
    }
    EXPECT_EQ(question.stopMessage(),
              "Los dos marcos horarios elegidos, el 1 («Ordinaria», del 01/09/2026 al 30/06/2027) y el 2 "
              "(«Ordinaria bis», del 01/09/2026 al 30/06/2027), tienen el mismo código «ORD»: sus tramos "
              "horarios no se pueden separar. Elija uno solo, o corrija el documento en Veltrana. No se ha "
              "modificado ninguna tabla.");
}

// The batch tool's options: codes as the document writes them, places from 0. There is nobody
// to ask again, so whatever cannot be used stops the export with its message.
TEST(FrameQuestion, TheBatchToolsAnswerIsCheckedOnce) {
    const std::vector<Block> three = {framesBlock({"ORD", "INT", "TARDE"})};
    const std::vector<Block> twins = {{"JORNADAS_ESCOLARES", {{"ORD", "Ordinaria"}, {"ORD", "Ordinaria bis"}, {"INT"}}}};
    const std::vector<Block> one = {framesBlock({" ORD "})};
    struct Case {
        const char* what;
        const std::vector<Block>* document;
        exportrun::GivenFrames given;
        std::vector<std::string> frames;
        std::string message;
    };
    const Case cases[] = {
        {"two codes", &three, {{"TARDE", "ORD"}, {}}, {"ORD@0", "TARDE@2"}, ""},
        {"a code and a place", &three, {{"INT"}, {2}}, {"INT@1", "TARDE@2"}, ""},
        {"nothing given", &three, {}, {},
         "Debe al menos seleccionar 1 Marco Horario.\nMarcos horarios del documento: ORD, INT, TARDE."},
        {"three frames", &three, {{"TARDE", "ORD", "INT"}, {}}, {},
         "Demasiados Marcos Horarios seleccionados.\r\nComo máximo puede seleccionar 2 Marcos Horarios"},
        {"an unknown code", &three, {{"ORD", "Tarde"}, {}}, {},
         "El documento no tiene el marco horario «Tarde». Marcos horarios del documento: ORD, INT, TARDE."},
        {"a place beyond the list", &three, {{}, {3}}, {},
         "El documento no tiene un marco horario en la posición 4. El documento tiene 3 marcos horarios "
         "(posiciones 1 a 3)."},
        {"a shared code", &twins, {{"ORD"}, {}}, {},
         "El código de marco horario «ORD» lo tienen 2 registros de JORNADAS_ESCOLARES: el 1 («Ordinaria», "
         "del  al ) y el 2 («Ordinaria bis», del  al ). No se sabe cuál de ellos se ha elegido; elija uno "
         "por su posición en la lista de marcos, o corrija el documento en Veltrana. No se ha modificado "
         "ninguna tabla."},
        {"one of a shared code by place", &twins, {{}, {1}}, {"ORD@1"}, ""},
        {"by place and by code", &twins, {{"INT"}, {0}}, {"ORD@0", "INT@2"}, ""},
        {"the only frame, trimmed", &one, {{"ORD"}, {}}, {"ORD@0"}, ""},
        {"the only frame, as written", &one, {{" ORD "}, {0}}, {"ORD@0"}, ""},
        {"the only frame, not named", &one, {}, {"ORD@0"}, ""},
        {"another than the only frame", &one, {{"INT"}, {}}, {},
         "El documento no tiene el marco horario «INT». Marcos horarios del documento:  ORD ."},
        {"a place after the only frame", &one, {{}, {1}}, {},
         "El documento no tiene un marco horario en la posición 2. El documento tiene 1 marcos horarios "
         "(posiciones 1 a 1)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FrameQuestion question = questionOf(*c.document);
        question.answer(c.given);
        EXPECT_EQ(question.state(), c.message.empty() ? State::Chosen : State::Stopped);
        EXPECT_EQ(chosen(question), c.frames);
        EXPECT_EQ(question.stopMessage(), c.message);
    }
}

}  // namespace

// The earlier results of a document: the result an import replaces is kept, comes back byte for
// byte with its date, and a restore can itself be undone; each result file has its own history.
#include "exchange/ResultHistory.h"

#include "platform/RunError.h"
#include "support/DbfTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace dbftest;
using exchange::ResultHistory;

// A result as an import writes it, with `teachers` groups holding `lessons` lessons each.
std::string resultBytes(int teachers, int lessons) {
    // Each teacher becomes a HORARIO_REGULAR_PROFESOR_n group holding one empty ACTIVIDAD_n
    // element per lesson. For example, resultBytes(2, 3) gives two groups of three, which the
    // history later reports as 6 lessons of 2 teachers.
    std::string xml = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<SERVICIO><BLOQUE_DATOS>";
    for (int t = 1; t <= teachers; ++t) {
        xml += "<grupo_datos seq=\"HORARIO_REGULAR_PROFESOR_" + std::to_string(t) + "\">";
        for (int l = 1; l <= lessons; ++l) xml += "<grupo_datos seq=\"ACTIVIDAD_" + std::to_string(l) + "\"/>";
        xml += "</grupo_datos>";
    }
    return xml + "</BLOQUE_DATOS></SERVICIO>\n";
}

// An import's replacement of the result.
void importResult(const fs::path& result, const fs::path& kept, const std::string& bytes) {
    ResultHistory history(result, kept);
    // prepare runs while the old result is still on disk, and keep runs only after the new bytes
    // are written. This is the order an import follows.
    auto keeping = history.prepare();
    writeBytes(result, bytes);
    keeping.keep();
}

struct ResultHistoryTest : ::testing::Test {
    TempDir dir;
    // The history folder lies inside the temporary folder and does not exist until some result has
    // been replaced.
    fs::path kept = dir / "datos";
    fs::path result = dir / "ZuzezivedOvivizuhorario.xml";
};

TEST_F(ResultHistoryTest, AReplacedResultIsKeptAndComesBackByteForByteAndTheRestoreCanBeUndone) {
    importResult(result, kept, resultBytes(2, 3));
    EXPECT_FALSE(fs::exists(kept)) << "a first import replaces nothing and makes nothing";
    // The first result's write time is taken here so the restore can be checked to bring it back.
    const auto firstDate = fs::last_write_time(result);
    importResult(result, kept, resultBytes(1, 0));

    ResultHistory history(result, kept);
    auto results = history.results();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].lessons, 3 * 2);
    EXPECT_EQ(results[0].teachers, 2);
    // Only the tail from ", con" is compared; the text before it is not fixed by this test.
    EXPECT_EQ(results[0].title().substr(results[0].title().find(", con")), ", con 6 clases de 2 profesores");

    // Number 1 is the newest entry. Restoring it puts the (1, 0) result it overwrites into the
    // history, so there are two entries afterwards and that one is the new number 1.
    const auto restored = history.restore(1);
    EXPECT_TRUE(restored.replacedKept);
    EXPECT_EQ(readBytes(result), resultBytes(2, 3));
    EXPECT_EQ(fs::last_write_time(result), firstDate) << "the result comes back with its own date";
    results = history.results();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].lessons, 0);
    EXPECT_EQ(results[0].title().substr(results[0].title().find(", con")), ", con 0 clases de 1 profesor");
    // rfind(…, 0) == 0 checks that changes starts with the given text.
    EXPECT_EQ(results[0].changes.rfind("Sustituido al restaurar el resultado 1 (resultado del ", 0), 0u);

    // Restoring number 1 again brings back the (1, 0) result, which undoes the first restore.
    history.restore(1);
    EXPECT_EQ(readBytes(result), resultBytes(1, 0));
    EXPECT_EQ(ResultHistory::resultsWithHistory(kept), std::vector<fs::path>{fs::absolute(result).lexically_normal()});
}

TEST_F(ResultHistoryTest, TheLastTenAreKeptAndEachResultFileHasItsOwnHistory) {
    const fs::path otherFolder = dir / "otro";
    fs::create_directories(otherFolder);
    const fs::path sameName = otherFolder / "ZuzezivedOvivizuhorario.xml";
    // Thirteen imports replace twelve results, holding 0 to 11 lessons. Only the newest ten stay,
    // newest first, so entry i holds 11 - i lessons.
    for (int lessons = 0; lessons < 13; ++lessons) importResult(result, kept, resultBytes(1, lessons));
    // A file with the same name in another folder has its own history. Its second import keeps the
    // (5, 1) result there.
    importResult(sameName, kept, resultBytes(5, 1));
    importResult(sameName, kept, resultBytes(5, 2));

    const auto results = ResultHistory(result, kept).results();
    ASSERT_EQ(results.size(), 10u);
    for (std::size_t i = 0; i < results.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(results[i].lessons, static_cast<std::int64_t>(11 - i));
    }
    const auto other = ResultHistory(sameName, kept).results();
    ASSERT_EQ(other.size(), 1u);
    EXPECT_EQ(other[0].teachers, 5);
    EXPECT_EQ(ResultHistory::resultsWithHistory(kept).size(), 2u);
}

TEST_F(ResultHistoryTest, ASecondRunOnTheSameResultIsRefusedWhileTheFirstHoldsIt) {
    writeBytes(result, resultBytes(1, 1));
    ResultHistory history(result, kept);
    // first holds the result until keep. Meanwhile any other ResultHistory is refused for both
    // prepare and restore, with the same message.
    auto first = history.prepare();
    EXPECT_EQ(errorOf([&] { ResultHistory(result, kept).prepare(); }),
              "Otra importación o restauración está sustituyendo ahora el resultado " + result.string() +
                  ". Espere a que termine y vuelva a intentarlo; no se ha modificado nada.");
    EXPECT_EQ(errorOf([&] { ResultHistory(result, kept).restore(1); }),
              "Otra importación o restauración está sustituyendo ahora el resultado " + result.string() +
                  ". Espere a que termine y vuelva a intentarlo; no se ha modificado nada.");
    // keep releases the hold, so a new prepare goes through.
    first.keep();
    EXPECT_EQ(errorOf([&] { ResultHistory(result, kept).prepare().keep(); }), "(no error)");
}

TEST_F(ResultHistoryTest, ANumberTheHistoryDoesNotHoldIsRefusedAndTheResultStays) {
    writeBytes(result, resultBytes(1, 1));
    const std::string start = "No hay ningún resultado ";
    const std::string of = " en el historial de " + result.string() + ": ";
    EXPECT_EQ(errorOf([&] { ResultHistory(result, kept).restore(1); }),
              start + "1" + of + "no se ha guardado ninguno todavía (se guardan al importar). No se ha modificado nada.");
    // This keeps the (1, 1) result as number 1, so number 2 is beyond the history.
    importResult(result, kept, resultBytes(1, 2));
    EXPECT_EQ(errorOf([&] { ResultHistory(result, kept).restore(2); }),
              start + "2" + of + "solo está el 1. No se ha modificado nada.");
    EXPECT_EQ(readBytes(result), resultBytes(1, 2));
    EXPECT_EQ(ResultHistory(result, kept).results().size(), 1u);
}

}  // namespace

// The window's history (Ctrl+H): what the runs replaced, listed; a restore only after a question
// that names what will be replaced, whose default is no; what was done, and how to undo it.
#include "app/model/MainWindowModel.h"

#include "exchange/ExchangeFolder.h"
#include "exchange/ResultHistory.h"
#include "exchange/TableCatalogue.h"
#include "exchange/TableHistory.h"
#include "support/ScriptedRuns.h"
#include "support/ScriptedView.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <regex>

namespace {

namespace fs = std::filesystem;

// The folder's files but the program's hidden ones, with their bytes.
std::map<std::string, std::string> filesIn(const fs::path& dir) {
    // Maps file names to bytes, so comparing two results compares both the set of files and their
    // contents. Only regular files whose names do not start with '.' are taken.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file() && entry.path().filename().string().front() != '.')
            files[entry.path().filename().string()] = apptest::readFile(entry.path());
    return files;
}

struct HistoryWindow : ::testing::Test {
    fs::path folder = apptest::makeTempFolder();
    fs::path exchangeDir = folder / "KTEMP";
    fs::path kept = folder / "datos";
    fs::path result = folder / "ZuzezivedOvivizuhorario.xml";
    app::ModelSetup setup{folder / "Horavia.ini", folder / "NIVELEX.DBF", exchangeDir, std::nullopt,
                          folder / "ajustes" / "DuzezErozaraDiruzidu.ini", {}, kept};
    apptest::ScriptedView view;
    apptest::ScriptedRuns runs;
    std::unique_ptr<app::MainWindowModel> model;

    HistoryWindow() {
        // The exchange folder must exist before the model and the exchange helpers use it.
        fs::create_directories(exchangeDir);
        model = std::make_unique<app::MainWindowModel>(view, runs, std::vector<std::string>{}, setup);
        // The scripted view needs the model so that it can call back into it while answering.
        view.model = model.get();
    }
    ~HistoryWindow() override { fs::remove_all(folder); }

    // An export's replacement of the set: every table, with an empty ASIGT, or none at all.
    void exportSet(bool withAsigt) {
        // Mirrors an export. The folder is taken, the new set is built in a staging folder, and
        // prepare runs while the old set is still in place. The new set is then put in place and
        // the old one kept. The first export finds no tables, so only the second one leaves an
        // entry.
        auto taken = exchange::ExchangeFolder::take(exchangeDir);
        exchange::TableHistory history(exchangeDir);
        const auto& staged = taken.newSetFolder();
        for (const auto table : exchange::exchangeTablesInCreationOrder())
            if (withAsigt || table != exchange::tables::ASIGT) exchange::createExchangeTable(staged, table);
        auto keeping = history.prepare(taken);
        taken.putNewSetInPlace(exchange::TableHistory::setFileNames());
        keeping.keep();
    }
    // Mirrors an import: the history is prepared before the result is overwritten and kept
    // afterwards. The first call finds no result, so only the second keeps "primero".
    void importResult(const std::string& bytes) {
        exchange::ResultHistory history(result, kept);
        auto keeping = history.prepare();
        apptest::writeFile(result, bytes);
        keeping.keep();
    }
};

TEST_F(HistoryWindow, AnEmptyHistorySaysWhenThingsGetKept) {
    model->showHistory();
    // With nothing kept, the view gets exactly one message and no history dialog.
    ASSERT_EQ(view.calls.size(), 1u);
    EXPECT_EQ(view.calls[0], "message El historial está vacío: todavía ninguna exportación ha sustituido tablas "
                             "en la carpeta de intercambio " + exchangeDir.string() + " ni ninguna importación ha "
                             "sustituido un resultado.\nDesde ahora, cada exportación guarda las tablas que "
                             "sustituye y cada importación el resultado que sustituye, y aquí podrá volver a ponerlos.");
}

TEST_F(HistoryWindow, ARestoreIsAskedNamingWhatItReplacesAndNoIsTheDefault) {
    // After these steps the history holds two entries: Tablas 1, the set with ASIGT, and Resultado
    // 1, the "primero" result.
    exportSet(true);
    const auto withAsigt = filesIn(exchangeDir);
    exportSet(false);
    const auto withoutAsigt = filesIn(exchangeDir);
    importResult("primero");
    importResult("segundo");

    // Closing the dialog, then choosing and answering the question's default: nothing changes.
    model->showHistory();
    // Choosing entry 0 without a scripted answer takes the question's default, which is no, so the
    // files stay as they are.
    view.historyChoices = {0};
    model->showHistory();
    EXPECT_EQ(filesIn(exchangeDir), withoutAsigt);
    ASSERT_EQ(view.historyShown.size(), 3u);
    EXPECT_NE(view.historyShown[0].find("Tablas: en " + (exchangeDir / ".dzd-historial").string() + " ("),
              std::string::npos) << view.historyShown[0];
    EXPECT_NE(view.historyShown[0].find("Resultados: en " + kept.string() + " ("), std::string::npos);
    // Matches a date of two digits, two digits and four digits, followed by a time in hours and
    // minutes.
    const std::string date = "\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d";
    // The counts are listed table by table in this fixed order. ASIGT appears because the kept set
    // is the one exported with it.
    EXPECT_TRUE(std::regex_match(view.historyShown[1], std::regex("Tablas 1: tablas del " + date +
                                                                  " \\(sustituidas el " + date + "\\) — ASIGNOMT 0, "
                                                                  "PROFT 0, AULAT 0, CURSOST 0, GRUPOST 0, ASIGT 0, "
                                                                  "DIASHORAST 0, DIASHORAST2 0, PERIODOS 0")))
        << view.historyShown[1];
    EXPECT_TRUE(std::regex_match(view.historyShown[2],
                                 std::regex("Resultado 1 de ZuzezivedOvivizuhorario\\.xml: resultado del " + date +
                                            ", con 0 clases de 0 profesores \\(sustituido el " + date + "\\)")))
        << view.historyShown[2];
    ASSERT_EQ(view.calls.size(), 3u);
    EXPECT_EQ(view.calls[0], "history 2");
    EXPECT_EQ(view.calls[1], "history 2");
    // rfind with position 0 returning 0 is a starts-with test.
    EXPECT_EQ(view.calls[2].rfind("confirm Se van a sustituir las tablas del ", 0), 0u) << view.calls[2];
    EXPECT_NE(view.calls[2].find(" de la carpeta de intercambio " + exchangeDir.string() + " por las tablas del "),
              std::string::npos);
    EXPECT_NE(view.calls[2].find(" (conjunto 1 del historial).\n\nLas tablas de ahora se guardarán antes en el "
                                 "historial, y podrá volver a ellas.\n\n¿Restaurar el conjunto 1? [Restaurar/Cancelar]"),
              std::string::npos) << view.calls[2];

    // Restaurar: the set comes back, and the message says how to undo it.
    view.calls.clear();
    view.historyChoices = {0};
    view.answers = {true};
    model->showHistory();
    EXPECT_EQ(filesIn(exchangeDir), withAsigt);
    // A confirmed restore adds busy and not busy around the work, then the message that says how
    // to undo it.
    ASSERT_EQ(view.calls.size(), 5u);
    EXPECT_EQ(view.calls[2], "busy");
    EXPECT_EQ(view.calls[3], "not busy");
    EXPECT_EQ(view.calls[4].rfind("message Tablas del ", 0), 0u);
    // The tables that were replaced become Tablas 1, so the newest kept set always takes number 1.
    EXPECT_NE(view.calls[4].find(" restauradas en la carpeta de intercambio " + exchangeDir.string() +
                                 ".\nLas tablas que había están en el historial como «Tablas 1»: para deshacer la "
                                 "restauración, restaure ese conjunto."),
              std::string::npos) << view.calls[4];

    // The earlier result, the list's last entry now.
    view.calls.clear();
    // After the restore the list holds two table sets and one result, so index 2 is now the
    // result.
    view.historyChoices = {2};
    view.answers = {true};
    model->showHistory();
    // Restoring puts "primero" back, and "segundo" becomes Resultado 1.
    EXPECT_EQ(apptest::readFile(result), "primero");
    EXPECT_EQ(view.calls[1].rfind("confirm Se va a sustituir el resultado del ", 0), 0u) << view.calls[1];
    EXPECT_NE(view.calls[1].find(", " + result.string() + ", por el resultado del "), std::string::npos);
    EXPECT_NE(view.calls.back().find(" restaurado en " + result.string() + ".\nEl resultado que había está en el "
                                     "historial como «Resultado 1» de ZuzezivedOvivizuhorario.xml"),
              std::string::npos) << view.calls.back();
}

TEST_F(HistoryWindow, ARestoreThatCannotRunShowsWhyInTheErrorBox) {
    exportSet(true);
    exportSet(false);
    const auto before = filesIn(exchangeDir);
    // `other` keeps the folder taken until the test ends, so the restore cannot take it.
    auto other = exchange::ExchangeFolder::take(exchangeDir);  // another conversion holds the folder
    view.historyChoices = {0};
    view.answers = {true};
    model->showHistory();
    EXPECT_EQ(view.calls.back(), "error Otra conversión está usando la carpeta de intercambio " + exchangeDir.string() +
                                     ". Espere a que termine y vuelva a intentarlo; no se ha modificado nada.");
    EXPECT_EQ(filesIn(exchangeDir), before);
}

}  // namespace

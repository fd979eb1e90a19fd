// Where the window's runs work: the exchange folder (a command-line option, KTEMP, the user's
// choice, or Horavia's C:\KTEMP), the reference table, the folder of the last document, all
// remembered in the user's settings file; and the way out of a missing exchange folder.
#include "app/model/MainWindowModel.h"

#include "app/model/CommandLine.h"
#include "app/model/WindowTexts.h"
#include "dbf/Table.h"
#include "run/RunFrontEnd.h"
#include "support/ScriptedRuns.h"
#include "support/ScriptedView.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

namespace fs = std::filesystem;
using run::RunOutcome;
using Calls = std::vector<std::string>;

// A run as the real ones begin: it finds its exchange folder (or asks for another) and, when it
// has one, finishes with a summary naming it.
RunOutcome findFolderAndFinish(const app::RunPlaces& places, run::RunFrontEnd& frontEnd) {
    const auto dir = run::usableExchangeFolder(places.exchangeDir, frontEnd, "; nada cambia.");
    if (!dir) return RunOutcome::Stopped;
    run::RunSummary summary;
    summary.run = "exportar";
    summary.exchangeDir = *dir;
    frontEnd.showFinished(summary);
    return RunOutcome::Finished;
}

struct RunPlaces : ::testing::Test {
    fs::path folder = apptest::makeTempFolder();
    fs::path horavia = folder / "wine" / "KTEMP";
    fs::path settingsFile = folder / "config" / "DuzezErozaraDiruzidu" / "DuzezErozaraDiruzidu.ini";
    app::ModelSetup setup{folder / "Horavia.ini", folder / "programa" / "NIVELEX.DBF", horavia, std::nullopt,
                          settingsFile, {}, folder / "datos"};
    apptest::ScriptedView view;
    apptest::ScriptedRuns runs;
    std::unique_ptr<app::MainWindowModel> model;

    RunPlaces() {
        fs::create_directories(folder / "programa");
        writeReferenceTable(setup.bundledReferenceTable);
        runs.onExport = runs.onImport = findFolderAndFinish;
    }
    ~RunPlaces() override { fs::remove_all(folder); }

    app::MainWindowModel& start(std::vector<std::string> arguments = {}) {
        view = {};
        model = std::make_unique<app::MainWindowModel>(view, runs, std::move(arguments), setup);
        view.model = model.get();
        model->FormCreate();
        model->FormShow();
        view.calls.clear();
        return *model;
    }
    fs::path made(const fs::path& dir) {
        fs::create_directories(dir);
        return dir;
    }
    static void writeReferenceTable(const fs::path& file, bool complete = true) {
        using dbf::FieldType;
        dbf::TableDef def{file.filename().string(),
                                  {{"X_OFERTAMATRIG", FieldType::Integer, 0}, {"ESTUDIO", FieldType::Character, 40}},
                                  {},
                                  dbf::TableLevel::DBase7};
        if (complete) def.fields.push_back({"NIVEL_ABREV", FieldType::Character, 5});
        dbf::Table::create(file.parent_path(), def);
    }
    fs::path exportedIn() {
        view.files = {folder / "centro.xml"};
        model->BExportarClick();
        return runs.places.empty() ? fs::path() : runs.places.back().exchangeDir;
    }
};

TEST_F(RunPlaces, TheExchangeFolderComesFromTheOptionThenKtempThenTheChoiceThenHoravia) {
    const fs::path option = made(folder / "opcion"), ktemp = made(folder / "ktemp"), chosen = made(folder / "elegida");
    made(horavia);
    struct Case {
        const char* what;
        bool withOption, withKtemp, withChoice;
        fs::path expected;
    };
    const Case cases[] = {
        {"everything", true, true, true, option},
        {"KTEMP and a choice", false, true, true, ktemp},
        {"a choice", false, false, true, chosen},
        {"nothing", false, false, false, horavia},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(settingsFile);
        if (c.withChoice) app::UserSettings(settingsFile).setExchangeFolder(chosen);
        setup.ktemp = c.withKtemp ? std::optional(ktemp) : std::nullopt;
        start(c.withOption ? std::vector<std::string>{"--intercambio", option.string()} : std::vector<std::string>{});
        EXPECT_EQ(exportedIn(), c.expected);
        EXPECT_EQ(model->modoHost(), 0);
    }
    // The option is taken out before the arguments are counted: this is host mode.
    start({"--intercambio=" + option.string(), "abrir", "1A2B"});
    EXPECT_EQ(model->modoHost(), 2);
    EXPECT_EQ(model->exchangeFolder(), option);
}

// The first run finds no C:\KTEMP: the window offers the folder dialog, the run goes on in the
// folder chosen, and the next start of the program uses it without asking.
TEST_F(RunPlaces, AMissingExchangeFolderOffersTheDialogAndTheChoiceIsRemembered) {
    const fs::path chosen = made(folder / "horavia" / "intercambio");
    start();
    view.answers = {true};
    view.folders = {folder / "archivo.txt", chosen};  // a file first: said, and asked again
    apptest::writeFile(folder / "archivo.txt", "no es una carpeta");
    EXPECT_EQ(exportedIn(), horavia);
    EXPECT_EQ(view.calls,
              (Calls{"open ", "ask No existe la carpeta de intercambio " + horavia.string() +
                                  ". Créela o indique otra.\n\n¿Quiere elegir ahora la carpeta donde Horavia lee y "
                                  "escribe sus tablas? El programa la recordará para las próximas veces. "
                                  "[Elegir carpeta…/Cancelar]",
                     "folder Carpeta de intercambio de Horavia at " + horavia.string(),
                     "message La carpeta de intercambio " + (folder / "archivo.txt").string() +
                         " no es una carpeta: es un archivo. Indique la carpeta donde Horavia lee y escribe "
                         "sus tablas.",
                     "folder Carpeta de intercambio de Horavia at " + (folder / "archivo.txt").string(),
                     "finished | Carpeta de intercambio: " + chosen.string(), "buttons off"}));
    // The document's folder is remembered as well, for the open dialog of the next start.
    EXPECT_EQ(apptest::readFile(settingsFile),
              "[Carpetas]\r\nDocumentos=" + folder.string() + "\r\nIntercambio=" + chosen.string() + "\r\n");

    start();
    EXPECT_EQ(exportedIn(), chosen);
    EXPECT_EQ(view.calls, (Calls{"open  in " + folder.string(), "finished | Carpeta de intercambio: " + chosen.string(),
                                 "buttons off"}));
}

// The question says "Créela": a user who makes the missing folder itself in the folder dialog and
// chooses it gets the run there at once, and it is remembered.
TEST_F(RunPlaces, TheMissingFolderMadeInTheFolderDialogIsUsedAtOnce) {
    start();
    view.answers = {true};
    view.folders = {horavia};
    view.inFolderDialog = [](const fs::path& answer) { fs::create_directories(answer); };
    EXPECT_EQ(exportedIn(), horavia);
    EXPECT_EQ(view.calls.back(), "buttons off");
    EXPECT_EQ(view.calls.end()[-2], "finished | Carpeta de intercambio: " + horavia.string());
    EXPECT_EQ(app::UserSettings(settingsFile).exchangeFolder(), horavia);

    // The same missing folder chosen without making it is told; giving up then stops the run.
    fs::remove(horavia);
    fs::remove(settingsFile);
    start();
    view.answers = {true};
    view.folders = {horavia};
    exportedIn();
    EXPECT_EQ(view.calls.back(), "message No existe la carpeta de intercambio " + horavia.string() +
                                     ". Créela o indique otra; nada cambia.");
}

TEST_F(RunPlaces, DecliningTheOfferOrAFolderFromKtempStopsTheRunWithItsMessage) {
    const std::string missing = "No existe la carpeta de intercambio " + horavia.string() + ". Créela o indique otra";
    start();
    view.answers = {false};
    exportedIn();
    EXPECT_EQ(view.calls.back(), "message " + missing + "; nada cambia.");
    EXPECT_EQ(app::UserSettings(settingsFile).exchangeFolder(), std::nullopt);

    // KTEMP is the user's own setting: the run only tells.
    setup.ktemp = horavia;
    start();
    exportedIn();
    EXPECT_EQ(view.calls, (Calls{"open  in " + folder.string(), "message " + missing + "; nada cambia."}));
}

TEST_F(RunPlaces, CtrlKChangesTheExchangeFolderUnlessKtempDecidesIt) {
    const fs::path chosen = made(folder / "otra");
    start();
    view.folders = {chosen};
    model->changeExchangeFolder();
    EXPECT_EQ(view.calls, (Calls{"folder Carpeta de intercambio de Horavia at " + horavia.string(),
                                 "message Carpeta de intercambio: " + chosen.string() +
                                     "\nLas exportaciones e importaciones usarán esta carpeta desde ahora."}));
    EXPECT_EQ(model->exchangeFolder(), chosen);

    setup.ktemp = folder / "ktemp";
    start();
    model->changeExchangeFolder();
    EXPECT_EQ(view.calls, Calls{"message La carpeta de intercambio la indica la variable de entorno KTEMP: " +
                                (folder / "ktemp").string() + ".\nPara elegir otra aquí, quite esa variable."});
}

TEST_F(RunPlaces, CtrlNTakesAnotherReferenceTableOnlyWhenItServes) {
    const fs::path authority = folder / "consejeria" / "NIVELEX.DBF";
    const fs::path incomplete = folder / "incompleta" / "NIVELEX.DBF";
    fs::create_directories(authority.parent_path());
    fs::create_directories(incomplete.parent_path());
    writeReferenceTable(authority);
    writeReferenceTable(incomplete, false);

    start();
    view.tables = {incomplete, authority};
    model->changeReferenceTable();
    EXPECT_EQ(view.calls.back(), "message La tabla de referencia " + incomplete.string() +
                                     " no tiene el campo NIVEL_ABREV, que la exportación necesita.\nSe sigue usando " +
                                     setup.bundledReferenceTable.string() + ".");
    model->changeReferenceTable();
    EXPECT_EQ(view.calls.back(), "message Tabla de referencia de niveles y estudios: " + authority.string());

    start();  // remembered
    made(horavia);
    exportedIn();
    EXPECT_EQ(runs.places.back().referenceTable, authority);

    view.tables = {setup.bundledReferenceTable};  // the table of the program: back to it
    model->changeReferenceTable();
    start();
    EXPECT_EQ(model->referenceTable(), setup.bundledReferenceTable);
    EXPECT_EQ(app::UserSettings(settingsFile).referenceTable(), std::nullopt);
}

// A question the user gave up (the frames, or another exchange folder) ends like a run without a
// document: -1 for Horavia, and the window closes.
TEST_F(RunPlaces, AQuestionGivenUpInHostModeLeavesMinusOne) {
    const apptest::ScriptedRuns::Script framesGivenUp = apptest::endsWith(RunOutcome::Cancelled, "Exportación cancelada");
    for (const auto& script : {framesGivenUp, apptest::ScriptedRuns::Script(findFolderAndFinish)}) {
        fs::remove(setup.iniFile);
        runs.onExport = script;
        view = {};
        view.answers = {false};  // "Cancelar" when another exchange folder is offered
        model = std::make_unique<app::MainWindowModel>(view, runs, std::vector<std::string>{"exportar", "1A2B"}, setup);
        view.model = model.get();
        model->FormCreate();
        EXPECT_FALSE(model->FormShow());
        EXPECT_EQ(model->codigoResultado(), -1);
        EXPECT_EQ(apptest::readFile(setup.iniFile), "[Transformadores]\r\nTransformado=-1\r\n");
    }
}

// A settings file that cannot be written: the choice holds until the program ends, as said.
TEST_F(RunPlaces, AChoiceTheSettingsFileDoesNotTakeHoldsForThisStart) {
    apptest::writeFile(folder / "config", "un archivo donde debería haber una carpeta");
    const fs::path chosen = made(folder / "otra");
    start();
    view.folders = {chosen};
    model->changeExchangeFolder();
    EXPECT_EQ(view.calls[1].rfind("message No se puede guardar la configuración en " + settingsFile.string() +
                                  ": se usará solo hasta que se cierre el programa.", 0), 0u) << view.calls[1];
    EXPECT_EQ(exportedIn(), chosen);
}

// Installed in a folder that takes no files, the program leaves Horavia.ini in the user's
// settings folder instead.
TEST_F(RunPlaces, HoraviaIniGoesBesideTheProgramWhenItsFolderTakesFiles) {
    const fs::path settings = folder / "config";
    EXPECT_EQ(app::horaviaIniFile(folder / "programa", settings), folder / "programa" / "Horavia.ini");
    EXPECT_EQ(app::horaviaIniFile(folder / "no-existe", settings), settings / "Horavia.ini");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "programa"), fs::directory_iterator()), 1)
        << "the probe leaves nothing behind";
}

TEST(ProgramInformation, VersionAndHelpInsteadOfTheWindow) {
    EXPECT_EQ(app::programInformation({"--version"}), std::string("DuzezErozaraDiruzidu ") + app::kVersion + "\n");
    const auto help = app::programInformation({"--help"});
    ASSERT_TRUE(help);
    EXPECT_NE(help->find("DuzezErozaraDiruzidu exportar|importar VENTANA"), std::string::npos);
    EXPECT_EQ(app::programInformation({"--version", "1A2B"}), std::nullopt);  // host mode's count
    EXPECT_EQ(app::programInformation({"exportar"}), std::nullopt);
}

}  // namespace

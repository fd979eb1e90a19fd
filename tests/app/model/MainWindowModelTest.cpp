// The main window's decisions without a window: host mode from the command line, the run of the
// direction word, the ends of a run, what each close leaves in Horavia.ini, and help. A scripted
// view records what the model asks of the window.
#include "app/model/MainWindowModel.h"

#include "exchange/ExchangeDocument.h"
#include "platform/RunError.h"
#include "support/ScriptedRuns.h"
#include "support/ScriptedView.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>

namespace {

using apptest::endsWith;
using apptest::failsWith;
using run::RunOutcome;
using Calls = std::vector<std::string>;

struct MainWindowModel : ::testing::Test {
    std::filesystem::path folder = apptest::makeTempFolder();
    std::filesystem::path iniFile = folder / "Horavia.ini";
    apptest::ScriptedView view;
    apptest::ScriptedRuns runs;
    std::unique_ptr<app::MainWindowModel> model;
    bool shown = false;  // what FormShow answered

    ~MainWindowModel() override { std::filesystem::remove_all(folder); }

    // Creates the model and shows the window, as a window does at program start.
    app::ModelSetup setup{iniFile, folder / "NIVELEX.DBF", folder / "KTEMP", std::nullopt,
                          folder / "ajustes" / "DuzezErozaraDiruzidu.ini", {}, folder / "datos"};

    app::MainWindowModel& start(std::vector<std::string> arguments = {}) {
        view = {};
        setup.iniFile = iniFile;
        model = std::make_unique<app::MainWindowModel>(view, runs, std::move(arguments), setup);
        view.model = model.get();
        model->FormCreate();
        shown = model->FormShow();
        return *model;
    }
    bool iniWritten() const { return std::filesystem::exists(iniFile); }
    std::string ini() const { return apptest::readFile(iniFile); }
    static std::string transformado(const char* value) {
        return std::string("[Transformadores]\r\nTransformado=") + value + "\r\n";
    }
};

// Host mode: the direction word's run starts before the window shows. A finished run leaves 1, a
// missing document -1, and both close the window; any other end leaves 0 at the user's close.
TEST_F(MainWindowModel, HostModeEndsLeaveTheirCodeInTheIniFile) {
    struct Case {
        std::vector<std::string> arguments;
        apptest::ScriptedRuns::Script script;
        Calls calls;  // up to the window's first showing
        bool closedByRun;
        const char* code;
    };
    const Case cases[] = {
        {{"exportar", "1A2B"}, endsWith(RunOutcome::Finished, "Proceso finalizado"),
         {"embed 1A2B", "open ", "message Proceso finalizado", "buttons off", "close", "end"}, true, "1"},
        {{"EXPORTAR", "1a2b"}, endsWith(RunOutcome::Finished, "Proceso finalizado"),
         {"embed 1A2B", "open ", "message Proceso finalizado", "buttons off", "close", "end"}, true, "1"},
        {{"ImPorTar", "1A2B"}, endsWith(RunOutcome::NoDocument, "No existe archivo"),
         {"embed 1A2B", "open ", "message No existe archivo", "close", "end"}, true, "-1"},
        {{"exportar", "1A2B"}, endsWith(RunOutcome::Stopped, "ATENCIÓN - PERIODOS.DBF No encontrado"),
         {"embed 1A2B", "open ", "message ATENCIÓN - PERIODOS.DBF No encontrado"}, false, "0"},
        {{"importar", "1A2B"}, failsWith("No se puede abrir SOLUC.DBF"),
         {"embed 1A2B", "open ", "busy", "not busy", "error No se puede abrir SOLUC.DBF"}, false, "0"},
        {{"abrir", "1A2B"}, nullptr, {"embed 1A2B"}, false, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
        std::filesystem::remove(iniFile);
        runs = {};
        runs.onExport = runs.onImport = c.script;
        bool writtenDuringRun = true;
        runs.whenStarted = [&] { writtenDuringRun = iniWritten(); };
        start(c.arguments);
        EXPECT_EQ(model->modoHost(), 2);
        EXPECT_EQ(view.calls, c.calls);
        EXPECT_EQ(runs.exports.size() + runs.imports.size(), c.script ? 1u : 0u);
        if (c.script) {
            EXPECT_FALSE(writtenDuringRun);
        }
        EXPECT_EQ(shown, !c.closedByRun);
        EXPECT_EQ(view.closed, c.closedByRun);
        if (!c.closedByRun) {
            EXPECT_FALSE(iniWritten());
            EXPECT_TRUE(model->FormClose());
            EXPECT_EQ(view.calls.back(), "end");
        }
        EXPECT_EQ(ini(), transformado(c.code));
    }
}

TEST_F(MainWindowModel, EveryCloseInHostModeWritesTheCodeOverAnEarlierValue) {
    apptest::writeFile(iniFile, "; Horavia\r\n[Transformadores]\r\nTransformado=1\r\n[Otra]\r\nk=v\r\n");
    start({"abrir", "1A2B"});
    EXPECT_TRUE(model->FormClose());
    EXPECT_EQ(ini(), "; Horavia\r\n[Transformadores]\r\nTransformado=0\r\n[Otra]\r\nk=v\r\n");
}

// Stand-alone: the same ends never close the window nor write the ini file; a finished run
// disables both run buttons, after which neither button nor Enter starts anything.
TEST_F(MainWindowModel, StandAloneEndsKeepTheWindowAndWriteNothing) {
    struct Case {
        const char* what;
        apptest::ScriptedRuns::Script script;
        int code;
        Calls calls;
    };
    const Case cases[] = {
        {"finished", endsWith(RunOutcome::Finished, "Proceso finalizado"), 1,
         {"open ", "message Proceso finalizado", "buttons off"}},
        {"no document", endsWith(RunOutcome::NoDocument, "No existe archivo"), 0, {"open ", "message No existe archivo"}},
        {"stopped", endsWith(RunOutcome::Stopped, "ATENCIÓN - NIVELEX.DBF No encontrado"), 0,
         {"open ", "message ATENCIÓN - NIVELEX.DBF No encontrado"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        runs = {};
        runs.onExport = runs.onImport = c.script;
        start();
        EXPECT_EQ(view.calls, Calls{"centre"});
        view.calls.clear();
        model->BImportarClick();
        EXPECT_EQ(view.calls, c.calls);
        EXPECT_EQ(model->codigoResultado(), c.code);
        view.calls.clear();
        model->BExportarClick();
        model->enterPressed();
        EXPECT_EQ(runs.exports.size(), c.code == 1 ? 0u : 2u);
        EXPECT_TRUE(model->FormClose());
        EXPECT_EQ(view.calls.back(), "end");
        EXPECT_FALSE(view.closed);
        EXPECT_FALSE(iniWritten());
    }
}

TEST_F(MainWindowModel, ArchivoXMLIsOfferedAgainAndKeptWhenTheDialogIsCancelled) {
    runs.onExport = runs.onImport = endsWith(RunOutcome::NoDocument);
    start();
    model->BExportarClick();  // cancelled with no earlier choice: the run gets the empty path
    view.files = {"/datos/a.xml"};
    model->BImportarClick();
    model->BExportarClick();  // cancelled: the earlier choice again
    EXPECT_EQ(view.calls, (Calls{"centre", "open ", "open ", "open /datos/a.xml"}));
    // The dialog's title says which run the document is for.
    EXPECT_EQ(view.openTitles, (Calls{"Archivo XML para exportar", "Archivo XML para importar",
                                      "Archivo XML para exportar"}));
    EXPECT_EQ(runs.exports, (std::vector<std::filesystem::path>{"", "/datos/a.xml"}));
    EXPECT_EQ(runs.imports, std::vector<std::filesystem::path>{"/datos/a.xml"});
    EXPECT_EQ(model->archivoXML(), "/datos/a.xml");
}

// Doubts before replacing a result reach the window as a question whose default is not to go on;
// not going on is a question given up (-1 for Horavia), going on lets the run finish.
TEST_F(MainWindowModel, DoubtsAreAskedWithNotImportingAsTheSafeAnswer) {
    const run::Doubts doubts{"importar", folder / "ZuzezivedOvivizuh.xml",
                             {{"soluc-sin-clases", "SOLUC.DBF no tiene ninguna fila", 0, {}},
                              {"tabla-vacia", "PERIODOS.DBF no tiene ninguna fila.", 0, {}}}};
    runs.onImport = [&](const app::RunPlaces&, run::RunFrontEnd& frontEnd) {
        return frontEnd.goOnDespite(doubts) ? RunOutcome::Finished : RunOutcome::Cancelled;
    };
    const std::string asked = "confirm Antes de escribir el resultado " + (folder / "ZuzezivedOvivizuh.xml").string() +
                              ", revise esto:\n\n- SOLUC.DBF no tiene ninguna fila.\n- PERIODOS.DBF no tiene ninguna "
                              "fila.\n\n¿Quiere importar de todos modos? [Importar de todos modos/No importar]";
    struct Case { std::vector<std::string> arguments; std::deque<bool> answers; int code; bool closed; };
    const Case cases[] = {
        {{}, {}, 0, false},
        {{}, {true}, 1, false},
        {{"importar", "1A2B"}, {}, -1, true},
        {{"importar", "1A2B"}, {true}, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.arguments.size()) + " arguments, " + (c.answers.empty() ? "no answer" : "yes"));
        view = {};
        view.answers = c.answers;
        model = std::make_unique<app::MainWindowModel>(view, runs, c.arguments, setup);
        view.model = model.get();
        model->FormCreate();
        model->FormShow();
        if (c.arguments.empty()) model->BImportarClick();
        EXPECT_EQ(std::count(view.calls.begin(), view.calls.end(), asked), 1);
        EXPECT_EQ(model->codigoResultado(), c.code);
        EXPECT_EQ(view.closed, c.closed);
    }
}

// The run's front end: messages and the frame question reach the window; the cursor changes only
// when the run's state does, and is back before the error box of a failure.
TEST_F(MainWindowModel, TheRunTalksToTheWindowThroughTheModel) {
    start();
    view.files = {"/datos/h.xml"};
    view.frames = {{1}};
    apptest::writeFile(folder / "h.xml",
                       "<SERVICIO><BLOQUE_DATOS><grupo_datos seq=\"JORNADAS_ESCOLARES\">"
                       "<grupo_datos><dato>ORD</dato></grupo_datos><grupo_datos><dato>TARDE</dato></grupo_datos>"
                       "</grupo_datos></BLOQUE_DATOS></SERVICIO>");
    auto document = exchange::ExchangeDocument::load(folder / "h.xml");
    std::optional<exportrun::FrameQuestion> question;
    runs.onExport = [&](const app::RunPlaces& places, run::RunFrontEnd& frontEnd) -> RunOutcome {
        frontEnd.setBusy(true);
        frontEnd.setBusy(true);
        question.emplace(document, places.document);
        dynamic_cast<exportrun::FrontEnd&>(frontEnd).askFrames(*question);
        frontEnd.showMessage("paso");
        frontEnd.setBusy(false);
        frontEnd.setBusy(true);
        throw platform::RunError("ExportarTramos: falta el marco");
    };
    model->BExportarClick();
    EXPECT_EQ(view.calls, (Calls{"centre", "open ", "busy", "frames /datos/h.xml", "message paso", "not busy",
                                 "busy", "not busy", "error ExportarTramos: falta el marco"}));
    ASSERT_TRUE(question && question->selection());
    EXPECT_EQ(question->state(), exportrun::FrameQuestion::State::Chosen);
    EXPECT_EQ(question->selection()->first().code, "TARDE");
    EXPECT_FALSE(question->selection()->second());
}

// A failure is told with its own text (a lack of memory with a sentence of ours); the outcome
// and the buttons stay, and the next run starts normally.
TEST_F(MainWindowModel, AFailedRunIsToldAndTheNextOneStarts) {
    struct Case { const char* what; std::function<void()> fail; const char* error; };
    const Case cases[] = {
        {"run error", [] { throw platform::RunError("No se puede guardar /datos/Zuzezivedovivizua.xml: disco lleno"); },
         "error No se puede guardar /datos/Zuzezivedovivizua.xml: disco lleno"},
        {"library error", [] { throw std::runtime_error("basic_string::_M_create"); }, "error basic_string::_M_create"},
        {"no memory", [] { throw std::bad_alloc(); }, "error No hay memoria suficiente para terminar el proceso."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        runs = {};
        start({"abrir", "1A2B"});
        runs.onImport = [&](const app::RunPlaces&, run::RunFrontEnd& frontEnd) -> RunOutcome {
            frontEnd.setBusy(true);
            c.fail();
            return RunOutcome::Finished;
        };
        view.calls.clear();
        model->BImportarClick();
        EXPECT_EQ(view.calls, (Calls{"open ", "busy", "not busy", c.error}));
        EXPECT_EQ(model->codigoResultado(), 0);
        runs.onImport = nullptr;  // finishes
        model->BImportarClick();
        EXPECT_EQ(runs.imports.size(), 2u);
        EXPECT_EQ(model->codigoResultado(), 1);
        EXPECT_TRUE(view.closed);
    }
}

// A handle that does not convert, or that the window cannot take: the error box, then a
// stand-alone window in which the direction word still starts its run; that run neither closes
// the window nor writes the ini file.
TEST_F(MainWindowModel, AHandleThatCannotBeUsedGivesAStandAloneWindow) {
    struct Case { const char* handle; std::string embedProblem; Calls firstCalls; };
    const Case cases[] = {
        {"xyz", "", {"error '$xyz' is not a valid integer value"}},
        {"$1A2B", "", {"error '$$1A2B' is not a valid integer value"}},
        {"0x1A2B", "", {"error '$0x1A2B' is not a valid integer value"}},
        {" 1A2B", "", {"error '$ 1A2B' is not a valid integer value"}},
        {"100000000", "", {"error '$100000000' is not a valid integer value"}},
        {"1A2B", "No existe ninguna ventana con el identificador 1A2B.",
         {"embed 1A2B", "error No existe ninguna ventana con el identificador 1A2B."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handle);
        runs = {};
        view.embedProblem = c.embedProblem;
        model = std::make_unique<app::MainWindowModel>(view, runs, std::vector<std::string>{"exportar", c.handle},
                                                       setup);
        view.calls.clear();
        view.model = model.get();
        model->FormCreate();
        EXPECT_EQ(view.calls, c.firstCalls);
        EXPECT_EQ(model->modoHost(), 0);
        view.calls.clear();
        EXPECT_TRUE(model->FormShow());
        EXPECT_EQ(view.calls, (Calls{"centre", "open ", "message Proceso finalizado", "buttons off"}));
        EXPECT_EQ(model->codigoResultado(), 1);
        EXPECT_TRUE(model->FormClose());
        EXPECT_FALSE(iniWritten());
    }
}

TEST_F(MainWindowModel, OtherArgumentCountsAreStandAloneAndStartNothing) {
    const std::vector<std::string> commandLines[] = {{}, {"exportar"}, {"exportar", "1A2B", "x"}};
    for (const auto& arguments : commandLines) {
        SCOPED_TRACE(arguments.size());
        start(arguments);
        EXPECT_EQ(view.calls, Calls{"centre"});
        EXPECT_EQ(model->modoHost(), 0);
        EXPECT_TRUE(model->FormClose());
        EXPECT_FALSE(iniWritten());
    }
    EXPECT_TRUE(runs.exports.empty());
}

// A failed write of Horavia.ini is told and keeps the window open once, so that the user can
// mend it; the next close writes again and closes even if it fails.
TEST_F(MainWindowModel, AFailedIniWriteKeepsTheWindowOpenOnce) {
    apptest::writeFile(folder / "falta", "un archivo donde debería haber una carpeta");
    iniFile = folder / "falta" / "Horavia.ini";
    const std::string first = "error No se puede escribir en " + iniFile.string() +
        ".\nHoravia no recibirá el resultado (0). Compruebe que el archivo y su carpeta se pueden escribir y "
        "cierre la ventana otra vez.";
    const std::string second = "error No se puede escribir en " + iniFile.string() +
        ".\nLa ventana se cierra sin dejar el resultado a Horavia.";

    start({"abrir", "1A2B"});
    view.calls.clear();
    EXPECT_FALSE(model->FormClose());
    EXPECT_EQ(view.calls, Calls{first});
    EXPECT_TRUE(model->FormClose());
    EXPECT_EQ(view.calls, (Calls{first, second, "end"}));

    start({"abrir", "1A2B"});
    EXPECT_FALSE(model->FormClose());
    std::filesystem::remove(folder / "falta");  // mended: the next close writes
    view.calls.clear();
    EXPECT_TRUE(model->FormClose());
    EXPECT_EQ(view.calls, Calls{"end"});
    EXPECT_EQ(ini(), transformado("0"));
}

// A run's end that closes the window meets a failed write: the window shows after all, with the
// run buttons off, and the user's close then ends it.
TEST_F(MainWindowModel, AFailedIniWriteAfterAFinishedHostRunShowsTheWindow) {
    apptest::writeFile(folder / "falta", "un archivo donde debería haber una carpeta");
    iniFile = folder / "falta" / "Horavia.ini";
    start({"exportar", "1A2B"});
    EXPECT_TRUE(shown);
    EXPECT_FALSE(view.closed);
    ASSERT_EQ(view.calls.size(), 6u);
    EXPECT_EQ(view.calls[3], "buttons off");
    EXPECT_EQ(view.calls[4], "close");
    EXPECT_NE(view.calls[5].find("Horavia no recibirá el resultado (1)."), std::string::npos) << view.calls[5];
    EXPECT_TRUE(model->FormClose());
    EXPECT_EQ(view.calls.back(), "end");
}

TEST_F(MainWindowModel, TheHostWindowGoingAwayLeavesTheOutcomeOnce) {
    start({"abrir", "1A2B"});
    view.calls.clear();
    model->hostWindowDestroyed();
    EXPECT_EQ(view.calls, Calls{"end"});
    EXPECT_EQ(ini(), transformado("0"));

    apptest::writeFile(iniFile, "");  // what the window may still do on the way out writes nothing
    model->hostWindowDestroyed();
    EXPECT_TRUE(model->FormClose());
    EXPECT_EQ(view.calls, Calls{"end"});
    EXPECT_EQ(ini(), "");
}

TEST_F(MainWindowModel, HelpButtonAsksForTheContentsAndF1ForTheWindowTopic) {
    start();
    view.calls.clear();
    model->Button1Click();
    model->helpOnContext();
    view.helpProblem = "No hay ningún visor de ayuda instalado.";
    model->helpOnContext();
    EXPECT_EQ(view.calls, (Calls{"help contents", "help context 3", "help context 3",
                                 "message No hay ningún visor de ayuda instalado."}));
}

}  // namespace

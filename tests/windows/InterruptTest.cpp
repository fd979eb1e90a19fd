// Ctrl-C, Ctrl-Break and the console's close end a run on Windows without leaving its temporary
// files behind: the console control handler removes what the run registered.
#include "platform/ReplacingFile.h"
#include "platform/System.h"
#include "support/ScratchFolder.h"
#include "support/WindowsProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

namespace fs = std::filesystem;
using testsupport::ScratchFolder;

constexpr int kNoConsole = 4;

// Run only as a helper, in a console of its own: a result half-written when Ctrl-Break comes,
// which it sends to its own console once the test says so.
TEST(InterruptHelper, WritesAResultUntilInterrupted) {
    if (wintest::helperReadyEvent().empty()) GTEST_SKIP() << "a helper of the other tests";
    platform::installInterruptCleanup();
    platform::ReplacingFile out(fs::path(wintest::variable(L"DZD_DIR")) / "resultado.xml");
    out.write("<a>", 3);
    const HANDLE go = OpenEventW(SYNCHRONIZE, FALSE, wintest::variable(L"DZD_GO").c_str());
    const HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, wintest::helperReadyEvent().c_str());
    SetEvent(ready);
    WaitForSingleObject(go, INFINITE);
    if (!GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, 0)) std::_Exit(kNoConsole);
    Sleep(10000);
    std::_Exit(3);  // the handler did not end the run
}

// Wine makes a console of its own only with a display; without one it tries for a long while
// and then gives none.
bool consoleCanBeMade() {
    const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    return !wine || !wintest::variable(L"DISPLAY").empty();
}

TEST(Interrupt, CtrlBreakRemovesTheRunsTemporaryFiles) {
    if (!consoleCanBeMade()) GTEST_SKIP() << "Wine without a display: no console to send Ctrl-Break through";
    ScratchFolder scratch;
    scratch.write("resultado.xml", "anterior");
    const std::wstring goName = L"dzd-go-" + std::to_wstring(GetCurrentProcessId());
    const HANDLE go = CreateEventW(nullptr, TRUE, FALSE, goName.c_str());
    wintest::Helper run("InterruptHelper.*", {{L"DZD_DIR", scratch.path().wstring()}, {L"DZD_GO", goName}},
                        CREATE_NEW_CONSOLE);
    ASSERT_TRUE(run.ready());
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path()), fs::directory_iterator()), 2)
        << "the result and its temporary file";
    SetEvent(go);
    const auto status = run.waitForExit(20000);
    CloseHandle(go);
    ASSERT_TRUE(status.has_value()) << "the run did not end";
    // Wine without a display cannot make the console that delivers the event.
    if (*status == kNoConsole) GTEST_SKIP() << "no console here to send Ctrl-Break through";
    EXPECT_EQ(*status, 0xC000013Au);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(scratch.path())) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"resultado.xml"});
    EXPECT_EQ(ScratchFolder::read(scratch.path() / "resultado.xml"), "anterior");
}

}  // namespace

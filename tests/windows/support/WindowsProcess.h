// Starting a program of the build (or this test program again, as a helper that holds something
// while a test watches) with wide arguments, and collecting what it printed.
#pragma once

#include <windows.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace wintest {

struct Finished {
    DWORD status = 0;
    std::string out;  // the bytes it wrote, as they came
    std::string err;
};

// Runs `program` with `arguments` (UTF-8) and the extra environment variables, waits for it and
// returns its exit status and output.
Finished run(const std::filesystem::path& program, const std::vector<std::string>& arguments,
             const std::map<std::wstring, std::wstring>& environment = {});

// A helper: this test program run again with only the test `helperTest`, which reads what to do
// from the environment, signals `ready` once it holds what it should, and holds it until it is
// ended here.
class Helper {
public:
    // `flags`: more process creation flags (CREATE_NEW_PROCESS_GROUP, ...).
    Helper(const std::string& helperTest, const std::map<std::wstring, std::wstring>& environment,
           DWORD flags = 0);
    ~Helper();
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;

    bool ready() const { return m_ready; }
    // Ends it at once, as a crash or Task Manager would.
    void kill();
    DWORD id() const { return m_process.dwProcessId; }
    // Its exit status once it has ended by itself within `milliseconds`; nothing otherwise.
    std::optional<DWORD> waitForExit(DWORD milliseconds);

private:
    PROCESS_INFORMATION m_process{};
    bool m_ready = false;
};

// The event name a helper signals; empty when this process is no helper.
std::wstring helperReadyEvent();
// Signals the test that started this helper, then waits until it is ended.
[[noreturn]] void holdUntilEnded();

std::wstring wide(const std::string& utf8);
std::string utf8(const std::wstring& wide);
std::wstring variable(const wchar_t* name);

// The build's programs, found beside this test program.
std::filesystem::path binFolder();

}  // namespace wintest

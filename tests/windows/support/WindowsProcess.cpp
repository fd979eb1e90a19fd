/*
 * Starts programs of the build as child processes, turning UTF-8 arguments into a quoted UTF-16
 * command line and building an environment block from this process's environment plus extra
 * variables. run connects the child's standard output and error to pipes, reads both until the
 * child closes them, then collects the exit status. Helper starts this same test executable
 * filtered to one test, passes a named event through DZD_HELPER_READY, and waits up to 30 seconds
 * for the event or the child's exit. On the helper side, holdUntilEnded signals that event and
 * sleeps until the process is killed.
 */
#include "WindowsProcess.h"

#include <atomic>
#include <stdexcept>
#include <thread>

namespace wintest {
namespace {

// Quoted as CommandLineToArgvW reads it back.
std::wstring quoted(const std::wstring& argument) {
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            // Backslashes are only counted here, since how many to write depends on whether a
            // quote follows.
            continue;
        }
        // Before a quote, the backslashes are doubled and one more escapes the quote: a\"b gives
        // a\\\"b. Before any other character they are copied as counted.
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

std::wstring commandLine(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
    std::wstring line = quoted(program.wstring());
    for (const auto& argument : arguments) line += L" " + quoted(wide(argument));
    return line;
}

// This process's environment with the extra variables set, as CreateProcessW takes it.
std::wstring environmentBlock(const std::map<std::wstring, std::wstring>& extra) {
    std::map<std::wstring, std::wstring> all;
    wchar_t* strings = GetEnvironmentStringsW();
    for (const wchar_t* p = strings; *p != L'\0'; p += wcslen(p) + 1) {
        const std::wstring entry(p);
        // The search starts at 1 because Windows keeps entries whose name itself begins with '=',
        // such as the per-drive current folders.
        const auto equals = entry.find(L'=', 1);
        if (equals != std::wstring::npos) all[entry.substr(0, equals)] = entry.substr(equals + 1);
    }
    FreeEnvironmentStringsW(strings);
    // Extra variables override inherited ones of the same name.
    for (const auto& [name, value] : extra) all[name] = value;
    std::wstring block;
    // Each entry ends with a NUL, and the returned block adds one more NUL to end the list.
    for (const auto& [name, value] : all) block += name + L"=" + value + L'\0';
    return block + L'\0';
}

// Stops when ReadFile fails, as it does once every write end of the pipe is closed, or when it
// returns 0 bytes.
void drain(HANDLE pipe, std::string& into) {
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) into.append(buffer, got);
}

PROCESS_INFORMATION start(const std::wstring& line, const std::wstring& environment, HANDLE out, HANDLE err,
                          DWORD flags = 0) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    // CreateProcessW may write into the command line buffer, so it gets a mutable copy.
    std::wstring mutableLine = line;
    std::wstring mutableEnvironment = environment;
    PROCESS_INFORMATION process{};
    // Wine, on a loaded machine, now and then fails a start with ERROR_INTERNAL_ERROR and starts
    // the same process a moment later: that is the test machine's, not the program's.
    for (int attempt = 1;; ++attempt) {
        // Handle inheritance is on so the pipe write ends reach the child;
        // CREATE_UNICODE_ENVIRONMENT is needed because the block is UTF-16.
        if (CreateProcessW(nullptr, mutableLine.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT | flags,
                           mutableEnvironment.data(), nullptr, &startup, &process))
            return process;
        const DWORD error = GetLastError();
        // Only ERROR_INTERNAL_ERROR is retried, at most three attempts 200 ms apart; any other
        // error throws at once.
        if (error != ERROR_INTERNAL_ERROR || attempt == 3)
            throw std::runtime_error("CreateProcessW failed: " + std::to_string(error));
        Sleep(200);
    }
}

}  // namespace

std::wstring wide(const std::string& utf8) {
    // The first call only measures the result; the second fills a string of that size.
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), length);
    return out;
}

std::string utf8(const std::wstring& wide) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), length, nullptr, nullptr);
    return out;
}

std::wstring variable(const wchar_t* name) {
    wchar_t value[1024];
    const DWORD length = GetEnvironmentVariableW(name, value, 1024);
    // 0 means unset or empty, and a length of 1024 or more means the buffer was too small; both
    // give an empty string.
    return length == 0 || length >= 1024 ? std::wstring() : std::wstring(value, length);
}

std::filesystem::path binFolder() {
    wchar_t name[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, name, MAX_PATH);
    return std::filesystem::path(std::wstring(name, length)).parent_path();
}

Finished run(const std::filesystem::path& program, const std::vector<std::string>& arguments,
             const std::map<std::wstring, std::wstring>& environment) {
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE outRead, outWrite, errRead, errWrite;
    CreatePipe(&outRead, &outWrite, &inheritable, 0);
    CreatePipe(&errRead, &errWrite, &inheritable, 0);
    // The read ends are not inherited, so the child holds only the write ends.
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    const PROCESS_INFORMATION process =
        start(commandLine(program, arguments), environmentBlock(environment), outWrite, errWrite);
    // Closing this process's copies of the write ends lets drain see the end of the pipe once the
    // child exits; otherwise the reads would block for ever.
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    Finished finished;
    // Standard error is read on its own thread while standard output is read here, so a child that
    // fills one pipe never waits on the other.
    std::thread errors([&] { drain(errRead, finished.err); });
    drain(outRead, finished.out);
    errors.join();
    WaitForSingleObject(process.hProcess, INFINITE);
    // The exit code is read only after WaitForSingleObject, once the process has ended.
    GetExitCodeProcess(process.hProcess, &finished.status);
    for (HANDLE h : {outRead, errRead, process.hProcess, process.hThread}) CloseHandle(h);
    return finished;
}

Helper::Helper(const std::string& helperTest, const std::map<std::wstring, std::wstring>& environment,
               DWORD flags) {
    // The counter makes names unique within this process and the process id makes them unique
    // across processes.
    static std::atomic<int> counter{0};
    const std::wstring eventName = L"dzd-helper-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                   std::to_wstring(counter++);
    // A manual-reset event that starts unsignalled.
    const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, eventName.c_str());
    auto all = environment;
    all[L"DZD_HELPER_READY"] = eventName;
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const HANDLE nul = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
    // The NUL device becomes the helper's output and error, so its test output goes nowhere.
    SetHandleInformation(nul, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    m_process = start(commandLine(self, {"--gtest_filter=" + helperTest}), environmentBlock(all), nul, nul, flags);
    CloseHandle(nul);
    const HANDLE waits[] = {event, m_process.hProcess};
    // Ready only if the event, index 0, fires first; the child's exit or the 30-second timeout
    // leaves m_ready false.
    m_ready = WaitForMultipleObjects(2, waits, FALSE, 30000) == WAIT_OBJECT_0;
    CloseHandle(event);
}

Helper::~Helper() {
    // Killed unconditionally, so a helper that ended by itself is only waited on again before its
    // handles are closed.
    kill();
    CloseHandle(m_process.hProcess);
    CloseHandle(m_process.hThread);
}

void Helper::kill() {
    TerminateProcess(m_process.hProcess, 1);
    WaitForSingleObject(m_process.hProcess, INFINITE);
}

std::optional<DWORD> Helper::waitForExit(DWORD milliseconds) {
    // A timeout or any other wait result gives nullopt without reading the exit code.
    if (WaitForSingleObject(m_process.hProcess, milliseconds) != WAIT_OBJECT_0) return std::nullopt;
    DWORD status = 0;
    GetExitCodeProcess(m_process.hProcess, &status);
    return status;
}

std::wstring helperReadyEvent() { return variable(L"DZD_HELPER_READY"); }

void holdUntilEnded() {
    const HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, helperReadyEvent().c_str());
    SetEvent(event);
    // The process sleeps here until the test side calls kill or the destructor runs.
    for (;;) Sleep(INFINITE);
}

}  // namespace wintest

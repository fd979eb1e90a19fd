// Answers the modal windows that a process shows while the test waits in their loops: each step
// waits for a visible window of that process with its caption and acts on it from a thread of its
// own, as a person at the keyboard would. (A timer of the test's thread would not do: not every
// modal loop under Wine dispatches it, the task dialog's among them.)
#pragma once

#include <windows.h>

#include <deque>
#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace wintest {

class DialogDriver {
public:
    using Action = std::function<void(HWND)>;

    // `process`: the process whose windows are answered; 0 for this one.
    explicit DialogDriver(DWORD process = 0);
    ~DialogDriver();
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;

    // The next window with `caption` (UTF-8) gets `action`, which runs on the driver's thread;
    // the window's texts are written down first. Give every step before the windows come.
    DialogDriver& then(const std::string& caption, Action action);
    bool done() const;
    // One line per window answered: its caption, then its static texts, joined by " | ".
    std::vector<std::string> seen() const;
    // Keeps the answers going from a loop of the test's own until done or `milliseconds` passed.
    bool waitUntilDone(DWORD milliseconds);

private:
    void answer();

    struct Step { std::wstring caption; Action action; };
    DWORD m_process;
    mutable std::mutex m_mutex;
    std::deque<Step> m_steps;
    std::set<HWND> m_answered;
    std::vector<std::string> m_seen;
    bool m_acting = false;  // a step's action is running on the driver's thread
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The texts of a window's static controls (a message box's message among them), in order.
std::vector<std::string> staticTexts(HWND window);
// Presses the button `id` of a dialog, as a click does.
void press(HWND dialog, int id);
// The captions of a window's buttons, in order.
std::vector<std::wstring> buttonTexts(HWND window);
// Clicks the button of `window` whose caption is `caption`.
void click(HWND window, const std::wstring& caption);
// Types `text` into the file-name box of an open dialog and opens it.
void openFile(HWND dialog, const std::wstring& text);
// Answers a message box with its only button.
void acknowledge(HWND box);
// Dispatches this thread's messages for `milliseconds`, through `filter` first when given.
void pump(DWORD milliseconds, const std::function<bool(MSG&)>& filter = {});
// The visible top-level windows of `process` (0: this one) with `caption`.
std::vector<HWND> windowsWithCaption(DWORD process, const std::wstring& caption);

std::wstring wide(const std::string& utf8);
std::string utf8(const std::wstring& wide);

}  // namespace wintest

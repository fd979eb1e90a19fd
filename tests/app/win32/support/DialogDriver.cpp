// The dialog driver of DialogDriver.h and its helpers: finding windows by caption, reading their
// texts, pressing their buttons, pumping this thread's messages.
#include "DialogDriver.h"

#include <utility>

namespace wintest {
namespace {

// Without a message to the window's thread, which may be busy or waiting for this one.
std::wstring textOf(HWND window) {
    // InternalGetWindowText returns the number of characters it copied, without the terminator,
    // and resizing to that count drops the unused nulls. A 12-character caption gives a string of
    // length 12. Texts longer than 1023 characters come back cut short.
    std::wstring text(1024, L'\0');
    text.resize(static_cast<std::size_t>(InternalGetWindowText(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

}  // namespace

std::wstring wide(const std::string& utf8) {
    // The first call has no output buffer, so it only returns the length in UTF-16 units, and the
    // second call writes into a buffer of exactly that length. The input's size is passed
    // explicitly, so no terminator is counted and the result carries no trailing null. For "ñ" (2
    // bytes) the size is 1; an empty string gives a size of 0 and an empty result.
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring result(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), result.data(), size);
    return result;
}

std::string utf8(const std::wstring& wide) {
    // Works the same way in the other direction, UTF-16 to UTF-8, so "ñ" (1 unit) gives a size of
    // 2. The default-character arguments stay null, as CP_UTF8 requires.
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string result(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), result.data(), size, nullptr,
                        nullptr);
    return result;
}

// Process 0 is turned into this process's id before the thread starts, so answer() never sees 0.
// The thread captures `this`, which is why the driver can't be copied. The thread tries the front
// step roughly every 40 ms until m_stop is set.
DialogDriver::DialogDriver(DWORD process) : m_process(process == 0 ? GetCurrentProcessId() : process) {
    m_thread = std::thread([this] {
        while (!m_stop) {
            answer();
            Sleep(40);
        }
    });
}

DialogDriver::~DialogDriver() {
    // Setting m_stop first lets the loop end after at most one more answer() and sleep. If an
    // action is still running, join waits for it to finish.
    m_stop = true;
    m_thread.join();
}

DialogDriver& DialogDriver::then(const std::string& caption, Action action) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    // The caption is converted to UTF-16 once, so answer() compares it directly with window texts.
    // Steps are answered in the order given, and returning *this lets calls be chained.
    m_steps.push_back({wide(caption), std::move(action)});
    return *this;
}

// An action usually ends by closing its dialog, so the test's thread may come back from the dialog
// before the driver's thread has finished the action: wait for it, handling the messages the action
// sends to this thread meanwhile.
bool DialogDriver::done() const {
    // The method returns true only when no steps remain and no action runs; if 10 s pass while an
    // action is still running, it returns false.
    const ULONGLONG end = GetTickCount64() + 10000;
    for (;;) {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_acting || GetTickCount64() >= end) return m_steps.empty() && !m_acting;
        }
        MSG message;
        // PeekMessageW delivers messages that other threads send to this thread's windows, such as
        // an action's SetWindowTextW. PM_NOREMOVE leaves posted messages queued for the test's own
        // loop.
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        Sleep(1);
    }
}

std::vector<std::string> DialogDriver::seen() const {
    // Returns a copy taken under the lock, because the driver's thread may append to m_seen at any
    // time.
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_seen;
}

void DialogDriver::answer() {
    Action action;
    HWND target = nullptr;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_steps.empty()) return;
        // Only the front step is tried, so a window whose caption belongs to a later step waits
        // until the earlier steps are done.
        for (HWND window : windowsWithCaption(m_process, m_steps.front().caption)) {
            // An answered window may stay visible for a while after its action posts the close.
            // Skipping handles already answered keeps a later step with the same caption from
            // taking that window again.
            if (m_answered.count(window) != 0) continue;
            m_answered.insert(window);
            // The caption and static texts are recorded before the action runs, while the window
            // still shows them.
            std::string line = utf8(m_steps.front().caption);
            for (const std::string& text : staticTexts(window)) line += " | " + text;
            m_seen.push_back(line);
            target = window;
            break;
        }
        if (target == nullptr) return;
        action = std::move(m_steps.front().action);
        m_steps.pop_front();
        // The step is popped and m_acting is set under the same lock, so done() never sees both
        // "no steps" and "not acting" while an action is about to run.
        m_acting = true;
    }
    // The action runs without the mutex, so then(), seen() and done() on the test's thread don't
    // wait for it.
    action(target);
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_acting = false;
}

bool DialogDriver::waitUntilDone(DWORD milliseconds) {
    // Each done() call may itself wait up to 10 s while an action runs, so the whole wait can
    // overrun `milliseconds`. The final done() gives the result as it stands at the end.
    const ULONGLONG end = GetTickCount64() + milliseconds;
    while (!done() && GetTickCount64() < end) pump(20);
    return done();
}

std::vector<std::string> staticTexts(HWND window) {
    std::vector<std::string> texts;
    // EnumChildWindows visits every descendant, not only direct children, in z-order. The lambda
    // has no captures, so it converts to the plain callback, and the vector travels through the
    // LPARAM.
    EnumChildWindows(
        window,
        [](HWND child, LPARAM found) -> BOOL {
            wchar_t name[32] = {};
            GetClassNameW(child, name, 32);
            const std::wstring text = textOf(child);
            // The class name is compared case-insensitively, and static controls with empty text
            // are left out.
            if (lstrcmpiW(name, L"Static") == 0 && !text.empty())
                reinterpret_cast<std::vector<std::string>*>(found)->push_back(utf8(text));
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&texts));
    return texts;
}

namespace {

std::vector<HWND> buttonsOf(HWND window) {
    std::vector<HWND> buttons;
    EnumChildWindows(
        window,
        [](HWND child, LPARAM found) -> BOOL {
            wchar_t name[32] = {};
            GetClassNameW(child, name, 32);
            // The "Button" class also covers check boxes and radio buttons. Hidden buttons are
            // skipped.
            if (lstrcmpiW(name, L"Button") == 0 && IsWindowVisible(child))
                reinterpret_cast<std::vector<HWND>*>(found)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&buttons));
    return buttons;
}

}  // namespace

std::vector<std::wstring> buttonTexts(HWND window) {
    std::vector<std::wstring> texts;
    for (HWND button : buttonsOf(window)) texts.push_back(textOf(button));
    return texts;
}

void click(HWND window, const std::wstring& caption) {
    for (HWND button : buttonsOf(window))
        if (textOf(button) == caption) PostMessageW(button, BM_CLICK, 0, 0);
}

void press(HWND dialog, int id) {
    // The message has the shape of the notification a button sends its dialog. If the dialog has
    // no control with `id`, GetDlgItem gives null and lParam is 0, which still works for IDOK or
    // IDCANCEL.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// The Explorer-style open dialog keeps the name in a combo box (cmb13) or, in older layouts, in an
// edit box (edt1).
void openFile(HWND dialog, const std::wstring& text) {
    HWND name = GetDlgItem(dialog, 0x47C);
    if (name == nullptr) name = GetDlgItem(dialog, 0x480);
    // SetWindowTextW on another thread's control waits until that thread handles the message;
    // done() handling sent messages lets the test's thread do so.
    SetWindowTextW(name, text.c_str());
    press(dialog, IDOK);
}

void acknowledge(HWND box) {
    press(box, IDOK);
}

void pump(DWORD milliseconds, const std::function<bool(MSG&)>& filter) {
    const ULONGLONG end = GetTickCount64() + milliseconds;
    for (;;) {
        MSG message;
        // All queued messages are drained first. A message for which `filter` returns true is
        // dropped instead of being dispatched.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (filter && filter(message)) continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        const ULONGLONG now = GetTickCount64();
        if (now >= end) return;
        // With no handles, MsgWaitForMultipleObjects only waits for new input or the rest of the
        // time. With `milliseconds` 0, the queue is drained once and the method returns.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
    }
}

std::vector<HWND> windowsWithCaption(DWORD process, const std::wstring& caption) {
    struct Search { DWORD process; std::wstring caption; std::vector<HWND> found; } search{process, caption, {}};
    const auto check = [](HWND window, LPARAM data) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        // EnumWindows visits top-level windows only. The caption must match exactly, including
        // letter case.
        if ((s.process == 0 || owner == s.process) && IsWindowVisible(window) && textOf(window) == s.caption)
            s.found.push_back(window);
        return TRUE;
    };
    // Process 0 is resolved before the enumeration, so the `s.process == 0` test inside `check` is
    // never true here.
    if (search.process == 0) search.process = GetCurrentProcessId();
    EnumWindows(check, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace wintest

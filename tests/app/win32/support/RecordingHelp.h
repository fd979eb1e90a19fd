// A help viewer for the window tests: writes down what it was asked and answers as told.
#pragma once

#include "app/win32/HelpViewer.h"

#include <string>
#include <vector>

namespace wintest {

class RecordingHelp : public app::win32::HelpViewer {
public:
    std::vector<int> asked;  // 0 for the contents, else the context
    std::string problem;
    HANDLE wasAsked = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // set at the first request

    RecordingHelp() = default;
    RecordingHelp(const RecordingHelp&) = delete;
    RecordingHelp& operator=(const RecordingHelp&) = delete;
    ~RecordingHelp() override { CloseHandle(wasAsked); }

    std::string showContents(HWND) override { return record(0); }
    std::string showContext(HWND, int context) override { return record(context); }

private:
    std::string record(int what) {
        asked.push_back(what);
        SetEvent(wasAsked);
        return problem;
    }
};

// Presses and releases a key, with Ctrl held when `control`, as the keyboard does: it goes to the
// window that has the focus.
inline void typeKey(WORD key, bool control = false) {
    std::vector<INPUT> inputs;
    const auto add = [&inputs](WORD k, bool up) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = k;
        input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(input);
    };
    if (control) add(VK_CONTROL, false);
    add(key, false);
    add(key, true);
    if (control) add(VK_CONTROL, true);
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

}  // namespace wintest

// The scripted window of ScriptedView.h.
#include "ScriptedView.h"

#include <cstdio>

namespace apptest {

std::optional<std::filesystem::path> ScriptedView::openXmlFile(const std::filesystem::path& current) {
    calls.push_back("open " + current.string());
    if (files.empty()) return std::nullopt;
    std::filesystem::path answer = files.front();
    files.pop_front();
    return answer;
}

void ScriptedView::showMessage(const std::string& text) {
    calls.push_back("message " + text);
}

void ScriptedView::showError(const std::string& text) {
    calls.push_back("error " + text);
}

exportrun::FrameAnswer ScriptedView::askFrames(const std::filesystem::path& document) {
    calls.push_back("frames " + document.string());
    if (frames.empty()) return {true, false, {}, {}};
    exportrun::FrameAnswer answer = frames.front();
    frames.pop_front();
    return answer;
}

void ScriptedView::setBusy(bool busy) {
    calls.push_back(busy ? "busy" : "not busy");
}

std::string ScriptedView::embedIn(std::uint32_t handle) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(handle));
    calls.push_back(std::string("embed ") + hex);
    return embedProblem;
}

void ScriptedView::centreOnScreen() {
    calls.push_back("centre");
}

void ScriptedView::setRunButtonsEnabled(bool enabled) {
    calls.push_back(enabled ? "buttons on" : "buttons off");
}

void ScriptedView::closeWindow() {
    calls.push_back("close");
    if (model != nullptr && model->FormClose()) closed = true;
}

void ScriptedView::endProgram() {
    calls.push_back("end");
}

std::string ScriptedView::showHelpContents() {
    calls.push_back("help contents");
    return helpProblem;
}

std::string ScriptedView::showHelpContext(int context) {
    calls.push_back("help context " + std::to_string(context));
    return helpProblem;
}

}  // namespace apptest

// Helpers the XML adapter's tests share.
#pragma once

#include "platform/RunError.h"
#include "xml/XmlDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace xmltest {

// The message of the RunError that `action` throws; fails the test when it throws none.
template <typename Action>
std::string errorOf(Action action) {
    try {
        action();
    } catch (const platform::RunError& e) {
        return e.what();
    }
    ADD_FAILURE() << "no RunError";
    return {};
}

inline std::vector<std::string> texts(const std::vector<xml::XmlNode>& nodes) {
    std::vector<std::string> result;
    for (const auto& n : nodes) result.push_back(n.text());
    return result;
}

inline std::vector<std::string> entries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace xmltest

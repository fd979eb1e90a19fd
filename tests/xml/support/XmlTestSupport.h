// Helpers the XML adapter's tests share.
#pragma once

#include "platform/RunError.h"
#include "support/ErrorOf.h"
#include "xml/StreamReader.h"
#include "xml/XmlDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace xmltest {

using testsupport::errorOf;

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

// The texts of the elements of one name, as the streamed read gathers them.
class ElementTexts : public xml::StreamHandler {
public:
    explicit ElementTexts(std::string name) : m_name(std::move(name)) {}
    xml::Wanted startElement(const xml::StartTag& tag) override { return {tag.name == m_name, 0}; }
    void text(std::string_view cp1252) override { values.emplace_back(cp1252); }
    std::vector<std::string> values;

private:
    std::string m_name;
};

// Both ways of reading a file, the tree and the stream, which refuse the same files alike.
struct Reader {
    const char* name;
    std::function<void(const std::filesystem::path&)> read;
};
inline const std::vector<Reader>& readers() {
    static const std::vector<Reader> both = {
        {"tree", [](const std::filesystem::path& file) { xml::XmlDocument::load(file); }},
        {"stream",
         [](const std::filesystem::path& file) {
             ElementTexts ignored("dato");
             xml::readStream(file, ignored);
         }},
    };
    return both;
}

}  // namespace xmltest

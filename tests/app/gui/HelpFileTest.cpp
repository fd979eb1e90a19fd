// The built help file: its context map sends 3 to the main window's topic, and the topics and
// the table of contents are inside. Against the sources in help/: every context number of
// project.txt and every page of the contents is in the file, the windows' own context numbers
// open their pages, and no link or contents title is broken.
#include "app/model/WindowTexts.h"

#include <chm_lib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ChmCloser {
    void operator()(chmFile* file) const { chm_close(file); }
};

std::string object(chmFile* file, const std::string& path) {
    chmUnitInfo info{};
    if (chm_resolve_object(file, path.c_str(), &info) != CHM_RESOLVE_SUCCESS) return {};
    std::string data(static_cast<std::size_t>(info.length), '\0');
    auto* buffer = reinterpret_cast<unsigned char*>(data.data());
    if (chm_retrieve_object(file, &info, buffer, 0, static_cast<LONGINT64>(info.length)) != static_cast<LONGINT64>(info.length))
        return {};
    return data;
}

std::uint32_t le32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
    return value;
}

// /#IVB: a byte length, then (context id, offset into /#STRINGS) pairs.
std::map<std::uint32_t, std::string> contextMap(chmFile* file) {
    const std::string ivb = object(file, "/#IVB");
    const std::string strings = object(file, "/#STRINGS");
    std::map<std::uint32_t, std::string> map;
    if (ivb.size() < 4) return map;
    const std::size_t length = le32(ivb, 0);
    for (std::size_t at = 4; at + 8 <= 4 + length && at + 8 <= ivb.size(); at += 8) {
        const std::size_t offset = le32(ivb, at + 4);
        if (offset < strings.size()) map[le32(ivb, at)] = strings.c_str() + offset;
    }
    return map;
}

using ChmFile = std::unique_ptr<chmFile, ChmCloser>;

ChmFile openHelpFile() {
    const std::string path = std::string(BIN_DIR) + "/VELTRANA.chm";
    return ChmFile(chm_open(path.c_str()));
}

std::string sourceText(const std::string& name) {
    std::ifstream in(std::string(HELP_DIR) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every match of `pattern`'s first group in `text`, in order.
std::vector<std::string> captured(const std::string& text, const std::string& pattern) {
    std::vector<std::string> found;
    const std::regex re(pattern);
    for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it)
        found.push_back((*it)[1]);
    return found;
}

// project.txt's "context=<number> <page>" lines.
std::map<std::uint32_t, std::string> projectContexts() {
    std::map<std::uint32_t, std::string> contexts;
    std::istringstream lines(sourceText("project.txt"));
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_match(line, m, std::regex(R"(context=(\d+) (\S+)\s*)")))
            contexts[static_cast<std::uint32_t>(std::stoul(m[1]))] = m[2];
    }
    return contexts;
}

std::vector<std::string> projectPages() {
    return captured(sourceText("project.txt"), R"((?:^|\n)page=(\S+\.html))");
}

std::vector<std::string> contentsPages() {
    return captured(sourceText("contenido.hhc"), R"re(<param name="Local" value="([^"]+)">)re");
}

TEST(HelpFile, EveryContextOfTheProjectOpensItsPage) {
    ChmFile file = openHelpFile();
    ASSERT_TRUE(file);
    const auto wanted = projectContexts();
    ASSERT_FALSE(wanted.empty()) << "no context in " << HELP_DIR << "/project.txt";
    EXPECT_EQ(contextMap(file.get()), wanted);
    // The numbers the windows ask for (F1) are the pages about them.
    EXPECT_EQ(wanted.at(app::kHelpContextMainWindow), "ventana.html");
    EXPECT_EQ(wanted.at(app::kHelpContextFrameDialog), "marcos.html");
    for (const auto& [context, page] : wanted) {
        SCOPED_TRACE(page);
        EXPECT_NE(object(file.get(), "/" + page).find("</html>"), std::string::npos);
    }
}

// A page that is not in the contents can only be found through a link; a link or a contents
// entry to a page that is not in the file shows an empty viewer.
TEST(HelpFile, ContentsAndLinksReachEveryPageAndOnlyPagesInTheFile) {
    ChmFile file = openHelpFile();
    ASSERT_TRUE(file);
    const auto pages = projectPages();
    const auto contents = contentsPages();
    const std::set<std::string> inContents(contents.begin(), contents.end());
    for (const auto& page : pages) {
        SCOPED_TRACE(page);
        EXPECT_TRUE(inContents.count(page)) << "not in contenido.hhc";
        const std::string text = object(file.get(), "/" + page);
        ASSERT_FALSE(text.empty()) << "not in VELTRANA.chm";
        for (const auto& target : captured(text, R"re(href="([^"#:]+\.html)(?:#[^"]*)?")re")) {
            SCOPED_TRACE("link to " + target);
            EXPECT_FALSE(object(file.get(), "/" + target).empty());
        }
    }
    for (const auto& page : contents) {
        SCOPED_TRACE(page);
        EXPECT_FALSE(object(file.get(), "/" + page).empty());
    }
}

// Viewers show the contents' titles as they are, so an entity the help generator does not turn
// into its letter would show as "&hellip;"; each title is also its page's own.
TEST(HelpFile, ContentsTitlesAreLettersAndMatchTheirPages) {
    ChmFile file = openHelpFile();
    ASSERT_TRUE(file);
    const std::string toc = object(file.get(), "/Default.hhc");
    ASSERT_FALSE(toc.empty());
    EXPECT_EQ(captured(toc, R"((&[a-zA-Z]+;))"), std::vector<std::string>{});

    const std::string source = sourceText("contenido.hhc");
    const std::regex entry(R"re(<param name="Name" value="([^"]+)"><param name="Local" value="([^"]+)">)re");
    int entries = 0;
    for (std::sregex_iterator it(source.begin(), source.end(), entry), end; it != end; ++it, ++entries) {
        const std::string title = (*it)[1];
        const std::string page = (*it)[2];
        SCOPED_TRACE(page);
        EXPECT_NE(object(file.get(), "/" + page).find("<title>" + title + "</title>"), std::string::npos)
            << "the page's title is not \"" << title << "\"";
    }
    EXPECT_EQ(entries, static_cast<int>(contentsPages().size()));
}

TEST(HelpFile, MapsContextThreeToTheMainWindowTopic) {
    const std::string path = std::string(BIN_DIR) + "/VELTRANA.chm";
    std::unique_ptr<chmFile, ChmCloser> file(chm_open(path.c_str()));
    ASSERT_TRUE(file) << "cannot open " << path;

    const auto contexts = contextMap(file.get());
    ASSERT_TRUE(contexts.count(3));
    EXPECT_EQ(contexts.at(3), "ventana.html");
    const std::string topic = object(file.get(), "/" + contexts.at(3));
    EXPECT_NE(topic.find("<title>La ventana principal</title>"), std::string::npos);

    for (const char* page : {"/inicio.html", "/exportar.html", "/marcos.html", "/importar.html", "/anfitrion.html"}) {
        SCOPED_TRACE(page);
        EXPECT_FALSE(object(file.get(), page).empty());
    }
    const std::string toc = object(file.get(), "/Default.hhc");
    EXPECT_NE(toc.find("ventana.html"), std::string::npos);
    EXPECT_NE(toc.find("Qu\xE9 hace DuzezErozaraDiruzidu"), std::string::npos);  // windows-1252
}

}  // namespace

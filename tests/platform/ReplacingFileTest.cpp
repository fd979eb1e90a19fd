// A replacing save leaves a read-only file as it is, on every system alike, and says why.
#include "platform/ReplacingFile.h"
#include "platform/RunError.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::ScratchFolder;

// The folder's entry names are sorted, so the comparison does not depend on the order in which the
// directory lists them.
std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The ASSERT inside this void helper only returns from the helper, so a failed write skips commit
// and the test goes on to its next checks.
void replace(const fs::path& target, const std::string& bytes) {
    platform::ReplacingFile out(target);
    ASSERT_TRUE(out.write(bytes.data(), bytes.size()));
    out.commit();
}

TEST(ReplacingFile, AReadOnlyFileIsNeverReplaced) {
    ScratchFolder dir;
    const auto target = dir.write("ZuzezivedOvivizuhorario.xml", "resultado anterior");
    // On Windows this sets the read-only attribute; on POSIX it takes every write permission away.
    fs::permissions(target, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    // The save must throw RunError; if replace returns normally, ADD_FAILURE records that the
    // read-only file was replaced.
    try {
        replace(target, "resultado nuevo");
        ADD_FAILURE() << "a read-only file was replaced";
    } catch (const platform::RunError& e) {
        EXPECT_EQ(std::string(e.what()), "No se puede escribir el archivo " + target.string() +
                                             ": es de solo lectura; si quiere que se sustituya, quítele antes esa marca");
    }
    // The old bytes must stay, and the folder must hold only the target, so the refused save
    // leaves no temporary file behind.
    EXPECT_EQ(ScratchFolder::read(target), "resultado anterior");
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"ZuzezivedOvivizuhorario.xml"});

    // Giving back only the owner's write permission is enough for the same save to go through.
    fs::permissions(target, fs::perms::owner_write, fs::perm_options::add);
    replace(target, "resultado nuevo");
    EXPECT_EQ(ScratchFolder::read(target), "resultado nuevo");
}

}  // namespace

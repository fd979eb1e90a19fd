// The host-mode command line: the handle's strict hexadecimal reading and the direction word.
#include "app/model/CommandLine.h"

#include <gtest/gtest.h>

namespace {

// A handle is read as one to eight hexadecimal digits, in either case, with no prefix, sign or
// surrounding space. Nine digits are refused even when their value would be small, so "100000000"
// fails while "00000001" gives 1.
TEST(CommandLine, HandleIsOneToEightHexadecimalDigitsWithoutMarker) {
    struct Case { const char* text; std::optional<std::uint32_t> handle; };
    const Case cases[] = {
        {"1A2B", 0x1A2B},
        {"1a2b", 0x1A2B},
        {"FFFFFFFF", 0xFFFFFFFFu},
        {"00000001", 1},
        {"0", 0},
        {"0x1A2B", std::nullopt},  // a marker of its own fails, as "$0x1A2B" does
        {"$1A2B", std::nullopt},
        {" 1A2B", std::nullopt},
        {"1A2B ", std::nullopt},
        {"xyz", std::nullopt},
        {"", std::nullopt},
        {"100000000", std::nullopt},  // nine digits do not fit
        {"-1", std::nullopt},
        {"+1", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // An unreadable handle gives std::nullopt rather than zero, since "0" itself is a valid
        // handle.
        EXPECT_EQ(app::parseWindowHandle(c.text), c.handle);
    }
}

TEST(CommandLine, ConversionErrorNamesTheArgumentWithTheHexadecimalMarker) {
    // The argument is quoted as given, with one '$' put in front, so an argument that already
    // starts with '$' shows two.
    EXPECT_EQ(app::handleConversionError("xyz"), "'$xyz' is not a valid integer value");
    EXPECT_EQ(app::handleConversionError("$1A2B"), "'$$1A2B' is not a valid integer value");
}

// Only the letters A to Z are folded, so any mix of case matches. The word is not trimmed, and a
// prefix such as "export" matches nothing.
TEST(CommandLine, DirectionWordFoldsOnlyTheLettersAToZ) {
    using app::Direction;
    struct Case { const char* word; Direction direction; };
    const Case cases[] = {
        {"exportar", Direction::Export},
        {"EXPORTAR", Direction::Export},
        {"ImPorTar", Direction::Import},
        {"importar", Direction::Import},
        {" importar", Direction::None},  // not trimmed
        {"exportar ", Direction::None},
        {"abrir", Direction::None},
        {"", Direction::None},
        {"export", Direction::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(app::directionOf(c.word), c.direction);
    }
}

// Only the count decides: exactly two arguments ask for host mode whatever they hold, so "abrir"
// with "xyz" still qualifies, and the word and handle are checked later.
TEST(CommandLine, OnlyExactlyTwoArgumentsAskForHostMode) {
    EXPECT_FALSE(app::isHostCommandLine({}));
    EXPECT_FALSE(app::isHostCommandLine({"exportar"}));
    EXPECT_TRUE(app::isHostCommandLine({"exportar", "1A2B"}));
    EXPECT_TRUE(app::isHostCommandLine({"abrir", "xyz"}));
    EXPECT_FALSE(app::isHostCommandLine({"exportar", "1A2B", "otro"}));
}

}  // namespace

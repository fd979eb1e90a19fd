/*
 * Tests the byte-wise case helpers of text/LetterCase.h on cp1252 text. UpperAscii and LowerAscii
 * change only A..Z, FoldCase also pairs accented capitals with their small letters, and
 * EqualIgnoringAsciiCase matches only ASCII letters and equal lengths.
 */
#include "text/LetterCase.h"

#include <gtest/gtest.h>

namespace {

TEST(LetterCase, UpperAsciiChangesOnlyAToZ) {
    // The non-ASCII bytes stay as they are while the ASCII letters around them are raised. Empty
    // input gives empty output.
    EXPECT_EQ(text::UpperAscii("M\xFAsica y m\xE1s 1a"), "M\xFASICA Y M\xE1S 1A");
    EXPECT_EQ(text::UpperAscii(""), "");
}

TEST(LetterCase, FoldCaseMakesAccentedLettersEqualToo) {
    struct Case { const char* a; const char* b; bool same; };
    const Case cases[] = {
        {"gla", "GLA", true},
        {"\xE1\xF1\xFC", "\xC1\xD1\xDC", true},   // áñü ÁÑÜ
        {"\x9A\x9C\x9E\xFF", "\x8A\x8C\x8E\x9F", true},  // šœžÿ ŠŒŽŸ
        {"\xF7", "\xD7", false},                    // ÷ and × are not letters
        {"\xDF", "SS", false},
        {"a1", "a11", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        // Compares two folded results rather than a fixed expected form, so the test holds
        // whichever case FoldCase folds to. The 0xDF case expects no expansion into two letters.
        EXPECT_EQ(text::FoldCase(c.a) == text::FoldCase(c.b), c.same);
    }
}

TEST(LetterCase, AsciiLowerCaseAndComparisonLeaveOtherBytesAlone) {
    EXPECT_EQ(text::LowerAscii("SOLUC.Dbf \xC1\xD1@[`{"), "soluc.dbf \xC1\xD1@[`{");  // ÁÑ stay
    struct Case { const char* a; const char* b; bool equal; };
    const Case cases[] = {
        {"NIVELEX.DBF", "nivelex.dbf", true},
        {"Ktemp", "KTEMP", true},
        {"\xE1", "\xC1", false},  // á and Á: only A..Z count
        {"@", "`", false},        // the bytes just before A and after Z stay apart
        {"[", "{", false},
        {"SOLUC", "SOLUC.DBF", false},
        {"", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        // The "SOLUC" case shows that a prefix is not equal, so lengths must match as well as
        // letters.
        EXPECT_EQ(text::EqualIgnoringAsciiCase(c.a, c.b), c.equal);
    }
}

}  // namespace

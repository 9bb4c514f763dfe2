// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/letter_case/letter_case.h"

#include <gtest/gtest.h>

namespace quarrow::core {
namespace {

// The one contract of the tests without case: ASCII letters of both sides fold, every other byte
// compares exactly.
TEST(LetterCase, asciiLettersOfBothSidesFoldAndNothingElse)
{
    struct Case {
        const char* text;
        const char* other;
        bool equal;
        bool starts;  // text starts with other
        bool ends;    // text ends with other
    };
    const Case cases[] = {
        {"FILE:///a", "file:", false, true, false},
        {"file:///a", "FILE:", false, true, false},
        {"LocalHost", "localhost", true, true, true},
        {"song.M3U8", ".m3u8", false, false, true},
        {"CON", "con", true, true, true},
        {"\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9", false, false, false},  // "Été" and "été": É is no ASCII letter
        {"Cl\xC3\xA9S", "\xC3\xA9s", false, false, true},
        {"[a]", "{A}", false, false, false},  // '[' and '{' differ by case's bit only
        {"fil", "file:", false, false, false},
        {"", "", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.other);
        EXPECT_EQ(equalsNoCase(c.text, c.other), c.equal);
        EXPECT_EQ(startsWithNoCase(c.text, c.other), c.starts);
        EXPECT_EQ(endsWithNoCase(c.text, c.other), c.ends);
    }
    EXPECT_EQ(lowerAscii("AbC-\xC3\x89Z@[`"), "abc-\xC3\x89z@[`");
}

// Each case key answers its own question; the keys differ where the questions do.
TEST(LetterCase, eachCaseKeyFoldsAsItsFileSystemOrListDoes)
{
    const char* composed = "Caf\xC3\xA9";     // é as one code point
    const char* decomposed = "CAFE\xCC\x81";  // E with a combining accent
    EXPECT_EQ(folderNameKey(composed, true), folderNameKey(decomposed, true));
    EXPECT_NE(folderNameKey(composed, false), folderNameKey(decomposed, false)) << "case counts off Windows";
    EXPECT_EQ(folderNameKey("Caf\xC3\xA9", false), folderNameKey("Cafe\xCC\x81", false))
        << "the normal form never does";
    EXPECT_EQ(fileNameCaseKey(composed), fileNameCaseKey(decomposed));
    EXPECT_EQ(copyNameCaseKey("0A1B.MP3"), copyNameCaseKey("0a1b.mp3"));
    EXPECT_EQ(nameFilterKey("Caf\xC3\xA9"), "cafe") << "the filter drops accents";
    EXPECT_EQ(nameSortKey("A"), nameSortKey("a"));
    EXPECT_LT(nameSortKey("a"), nameSortKey("B"));
    // Text that is no UTF-8 is its own key.
    EXPECT_EQ(folderNameKey("a\xFF", true), "a\xFF");
    EXPECT_EQ(nameFilterKey("A\xFF"), "A\xFF");
}

}  // namespace
}  // namespace quarrow::core

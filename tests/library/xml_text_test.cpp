// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/xml_text.h"

#include <gtest/gtest.h>

#include <string>

namespace quarrow::library {
namespace {

// Runs tables of inputs through the entity decoder and the UTF-8 sequence check. The decoder turns
// well-formed references into characters and leaves whatever it cannot decode exactly as it was.
// The sequence check returns the length of a valid sequence, -1 for one that is only cut short and
// 0 for one that no further bytes could make valid.
TEST(UnescapeEntitiesTest, decodesTheFivePredefinedEntitiesAndCharacterReferences)
{
    struct Case {
        const char* name;
        const char* input;
        const char* expected;
    };
    // Decoded text is not scanned again, so "&amp;amp;" yields "&amp;" and stops there. In "&bad
    // &amp;" the search must go on right after the first ampersand. Taking everything up to the
    // semicolon as one name would lose the good entity.
    const Case cases[] = {
        {"plain text is unchanged", "Road Trip", "Road Trip"},
        {"ampersand", "R&amp;B", "R&B"},
        {"all five", "&lt;&gt;&quot;&apos;&amp;", "<>\"'&"},
        {"decoded once only", "&amp;amp;", "&amp;"},
        {"decimal reference", "Caf&#233;", "Caf\u00e9"},
        {"hexadecimal reference", "Caf&#xE9; &#x1F600;", "Caf\u00e9 \U0001F600"},
        {"leading zeros", "&#0065;&#x0041;", "AA"},
        {"references side by side", "&#65;&#66;&amp;", "AB&"},
        {"a bare ampersand stays", "Simon & Garfunkel", "Simon & Garfunkel"},
        {"no semicolon stays", "&amp", "&amp"},
        {"unknown entity stays", "&nbsp;&copy;", "&nbsp;&copy;"},
        {"entity names are case-sensitive", "&AMP;", "&AMP;"},
        {"empty reference stays", "&#; &#x; &;", "&#; &#x; &;"},
        {"bad digits stay", "&#12a; &#xZZ;", "&#12a; &#xZZ;"},
        {"capital X is not a hexadecimal reference", "&#X41;", "&#X41;"},
        {"NUL is not a character XML allows", "&#0;", "&#0;"},
        {"surrogates stay", "&#xD800;", "&#xD800;"},
        {"beyond Unicode stays", "&#x110000; &#99999999999999999999;", "&#x110000; &#99999999999999999999;"},
        {"a malformed one does not hide the next", "&bad &amp;", "&bad &"},
        {"ampersand at the end", "Tom &", "Tom &"},
        {"UTF-8 text passes through", "\u00e9&amp;\u4e00", "\u00e9&\u4e00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(unescapeEntities(c.input), c.expected);
    }
}

TEST(Utf8SequenceTest, tellsValidCutAndInvalidSequencesApart)
{
    struct Case {
        const char* name;
        std::string bytes;
        int expected;
    };
    // E6 98 is the start of a three-byte character and gives -1. E6 28 is just as short, but 28
    // cannot continue a sequence, so it gives 0. C0 AF is an overlong slash, ED A0 80 is U+D800
    // and F4 90 80 80 is U+110000.
    const Case cases[] = {
        {"2 bytes", "\xC3\xA9", 2},
        {"3 bytes", "\xE6\x98\xA5", 3},
        {"4 bytes", "\xF0\x9F\x8E\xB8", 4},
        {"the last character Unicode has", "\xF4\x8F\xBF\xBD", 4},
        {"2 bytes cut", "\xC3", -1},
        {"3 bytes cut after 2", "\xE6\x98", -1},
        {"4 bytes cut after 3", "\xF0\x9F\x8E", -1},
        {"a lone continuation byte", "\x80", 0},
        {"an overlong form", "\xC0\xAF", 0},
        {"an overlong 3-byte form", "\xE0\x80\xAF", 0},
        {"a surrogate", "\xED\xA0\x80", 0},
        {"U+FFFE, which XML does not allow", "\xEF\xBF\xBE", 0},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", 0},
        {"a byte no sequence starts with", "\xF8\x88\x80\x80", 0},
        {"a cut sequence already wrong", "\xE6\x28", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The size is passed along because a cut sequence can only be recognised by where the
        // bytes end.
        EXPECT_EQ(utf8Sequence(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size()), c.expected);
    }
}

}  // namespace
}  // namespace quarrow::library

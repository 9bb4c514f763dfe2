// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/texts/texts.h"

#include <gtest/gtest.h>

namespace quarrow::core {
namespace {

// Runs formatText over a table of formats and arguments and compares each result with the expected
// text. The rows fix how far the digits of a marker reach: with ten arguments %10 is the tenth,
// but with the single argument "one" it is %1 followed by a plain 0, which gives "one0".
TEST(FormatTextTest, fillsNumberedMarkersWithTheArguments)
{
    struct Case {
        const char* name;
        const char* format;
        // The arrays behind these lists live as long as the cases array, so the views are still
        // valid when the loop reads them.
        std::initializer_list<std::string_view> arguments;
        const char* expected;
    };
    const Case cases[] = {
        {"position then count", "Copying file %1 of %2", {"3", "12"}, "Copying file 3 of 12"},
        {"markers in another order", "%2 Dateien, Nummer %1", {"3", "12"}, "12 Dateien, Nummer 3"},
        {"a marker used twice", "%1 and %1", {"x"}, "x and x"},
        {"arguments are not scanned again", "%1 %2", {"%2", "b"}, "%2 b"},
        {"a marker without an argument stays", "%1 %3", {"a"}, "a %3"},
        {"a percent sign without digits stays", "100% of %1", {"it"}, "100% of it"},
        {"%0 is no marker", "%0%1", {"a"}, "%0a"},
        {"two-digit markers", "%10|%1", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "ten"}, "ten|1"},
        {"a digit after a marker without that many arguments", "%10", {"one"}, "one0"},
        {"trailing percent", "50%", {}, "50%"},
        {"no arguments", "Copying music", {}, "Copying music"},
        {"an address with its own escapes",
         "Could not copy %1",
         {"file:///a%20b.mp3"},
         "Could not copy file:///a%20b.mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(formatText(c.format, c.arguments), c.expected);
    }
}

}  // namespace
}  // namespace quarrow::core

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Quoting for the commands the tests hand to the shell.

#include <string>

namespace quarrow::test {

/// Quotes text for the shell.
inline std::string quoted(const std::string& text)
{
    std::string out = "'";
    for (const char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

}  // namespace quarrow::test

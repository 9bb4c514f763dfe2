// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/xml_text.h"

#include <array>

namespace quarrow::library {

// Turns XML character and entity references into the UTF-8 bytes they stand for. unescapeEntities
// copies the plain stretches of a text and hands what lies between an '&' and a nearby ';' to
// referencedCharacter, whose code point appendUtf8 encodes through encodeUtf8. The encoder checks
// nothing itself: referencedCharacter has already dropped surrogates and values above 0x10FFFF,
// and a caller with code points from elsewhere must do the same.
int encodeUtf8(std::uint32_t c, char* out)
{
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

void appendUtf8(std::string& out, std::uint32_t c)
{
    char bytes[4];
    out.append(bytes, static_cast<std::size_t>(encodeUtf8(c, bytes)));
}

std::optional<std::uint32_t> referencedCharacter(std::string_view name)
{
    struct Named {
        std::string_view name;
        char character;
    };
    static constexpr std::array<Named, 5> kNamed = {
        {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}}};
    for (const Named& named : kNamed) {
        if (name == named.name) {
            return static_cast<std::uint32_t>(named.character);
        }
    }
    if (name.size() < 2 || name[0] != '#') {
        return std::nullopt;  // no other entity is ever expanded
    }
    // Only a lowercase x marks hexadecimal: "#X41" is read as decimal and fails at the 'X'.
    const bool hex = name[1] == 'x';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty()) {
        return std::nullopt;
    }
    std::uint32_t code = 0;
    for (const char c : digits) {
        unsigned digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (hex && c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (hex && c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            return std::nullopt;
        }
        code = code * (hex ? 16 : 10) + digit;
        // Tested after each digit, so code is at most 0x10FFFF before the next multiplication and
        // a long run of digits cannot wrap round to a valid character. Leading zeros pass.
        if (code > 0x10FFFF) {
            return std::nullopt;
        }
    }
    if (!isXmlChar(code)) {
        return std::nullopt;
    }
    return code;
}

std::string unescapeEntities(std::string_view text)
{
    // No reference of interest is longer than "&#x10FFFF;" with leading zeros kept in reason;
    // a far-away semicolon belongs to other text.
    constexpr std::size_t kLongestReference = 32;
    std::size_t ampersand = text.find('&');
    if (ampersand == std::string_view::npos) {
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size());
    std::size_t done = 0;
    while (ampersand != std::string_view::npos) {
        out.append(text.substr(done, ampersand - done));
        const std::size_t semicolon = text.find(';', ampersand + 1);
        std::optional<std::uint32_t> character;
        if (semicolon != std::string_view::npos && semicolon - ampersand <= kLongestReference) {
            character = referencedCharacter(text.substr(ampersand + 1, semicolon - ampersand - 1));
        }
        if (character) {
            appendUtf8(out, *character);
            // Resuming after the semicolon means the output is not decoded twice: "&amp;lt;"
            // becomes "&lt;", not "<".
            done = semicolon + 1;
        } else {
            out += '&';
            // Only the '&' is used up, so a reference inside the rejected stretch is still found:
            // in "&x&lt;" the name "x&lt" fails, then "&lt;" is decoded, giving "&x<".
            done = ampersand + 1;
        }
        ampersand = text.find('&', done);
    }
    out.append(text.substr(done));
    return out;
}

}  // namespace quarrow::library

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The rules of XML text: which characters XML allows, UTF-8 sequences, character and entity
// references, and the byte scans that find where plain text stops.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quarrow::library {

/// Returns whether c is XML white space: space, tab, LF or CR.
inline bool isXmlSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

/// Returns whether c may stand in a name: ASCII letters, digits, "-_.:" and every byte of a
/// multibyte character.
inline bool isXmlNameByte(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == ':' || c >= 0x80;
}

/// Returns whether the code point c is a character XML allows.
inline constexpr bool isXmlChar(std::uint32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

/// Returns the length of the UTF-8 sequence at s (whose first byte is 0x80 or more) holding a
/// character XML allows, 0 when it is invalid, or -1 when it needs more than avail bytes.
inline int utf8Sequence(const unsigned char* s, std::size_t avail)
{
    const unsigned char c = s[0];
    auto cont = [&](std::size_t i, unsigned char lo, unsigned char hi) { return s[i] >= lo && s[i] <= hi; };
    if (c < 0xC2) {
        return 0;
    }
    if (avail < 2) {
        return c < 0xF5 ? -1 : 0;
    }
    if (c < 0xE0) {
        return cont(1, 0x80, 0xBF) ? 2 : 0;
    }
    if (c < 0xF0) {
        const unsigned char lo = c == 0xE0 ? 0xA0 : 0x80;
        const unsigned char hi = c == 0xED ? 0x9F : 0xBF;  // no surrogates
        if (!cont(1, lo, hi)) {
            return 0;
        }
        if (avail < 3) {
            return -1;
        }
        if (!cont(2, 0x80, 0xBF)) {
            return 0;
        }
        if (c == 0xEF && s[1] == 0xBF && (s[2] == 0xBE || s[2] == 0xBF)) {
            return 0;  // U+FFFE and U+FFFF
        }
        return 3;
    }
    if (c < 0xF5) {
        const unsigned char lo = c == 0xF0 ? 0x90 : 0x80;
        const unsigned char hi = c == 0xF4 ? 0x8F : 0xBF;
        if (!cont(1, lo, hi)) {
            return 0;
        }
        if (avail < 3) {
            return -1;
        }
        if (!cont(2, 0x80, 0xBF)) {
            return 0;
        }
        if (avail < 4) {
            return -1;
        }
        return cont(3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

/// Writes the UTF-8 encoding of the code point c to out, which has room for 4 bytes; returns
/// its length.
int encodeUtf8(std::uint32_t c, char* out);

/// Appends the UTF-8 encoding of the code point c to out.
void appendUtf8(std::string& out, std::uint32_t c);

/// Returns the character a reference names by the text between '&' and ';' ("amp", "#233",
/// "#xE9"): one of the five predefined entities or a character reference. Gives nullopt for
/// any other name, malformed digits, and characters XML does not allow.
[[nodiscard]] std::optional<std::uint32_t> referencedCharacter(std::string_view name);

/// Replaces the five predefined entities and the decimal and hexadecimal character
/// references in text; anything malformed stays as it is.
[[nodiscard]] std::string unescapeEntities(std::string_view text);

/// Returns the first byte in [p, end) that text scanning must look at: '<', '&', a control
/// character (CR, LF and tab included) or any byte of a multibyte character.
inline const char* scanText(const char* p, const char* end)
{
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi8(0x20);
    const __m128i less = _mm_set1_epi8('<');
    const __m128i amp = _mm_set1_epi8('&');
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // A signed compare catches both the control characters and the bytes from 0x80 up.
        const __m128i hit =
            _mm_or_si128(_mm_cmplt_epi8(v, space), _mm_or_si128(_mm_cmpeq_epi8(v, less), _mm_cmpeq_epi8(v, amp)));
        const int mask = _mm_movemask_epi8(hit);
        if (mask != 0) {
            return p + __builtin_ctz(static_cast<unsigned>(mask));
        }
        p += 16;
    }
#endif
    while (p < end) {
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c >= 0x80 || c == '<' || c == '&') {
            return p;
        }
        ++p;
    }
    return p;
}

/// Returns the first byte in [p, end) that plain text cannot hold as it is: '<', '&', CR, a
/// control character other than tab and LF, or an invalid UTF-8 sequence (also one cut by end).
inline const char* scanPlainText(const char* p, const char* end)
{
    for (;;) {
        p = scanText(p, end);
        if (p == end) {
            return p;
        }
        const auto c = static_cast<unsigned char>(*p);
        if (c == '\t' || c == '\n') {
            ++p;
            continue;
        }
        if (c < 0x80) {
            return p;
        }
        const int n = utf8Sequence(reinterpret_cast<const unsigned char*>(p), static_cast<std::size_t>(end - p));
        if (n <= 0) {
            return p;
        }
        p += n;
    }
}

/// What scanEscapes stops at: the bytes of markup only ('&', '<', '>' and CR), or also every
/// control character and byte of a multibyte character, for text not known to be valid.
enum class EscapeScan : std::uint8_t { Markup, MarkupAndCharacters };

/// Returns the first byte in [p, end) that the text of an element cannot hold as it is.
inline const char* scanEscapes(const char* p, const char* end, EscapeScan scan)
{
    const bool check = scan == EscapeScan::MarkupAndCharacters;
#if defined(__SSE2__)
    const __m128i amp = _mm_set1_epi8('&');
    const __m128i less = _mm_set1_epi8('<');
    const __m128i greater = _mm_set1_epi8('>');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i space = _mm_set1_epi8(0x20);
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, amp), _mm_cmpeq_epi8(v, less)),
                                   _mm_or_si128(_mm_cmpeq_epi8(v, greater), _mm_cmpeq_epi8(v, cr)));
        if (check) {
            hit = _mm_or_si128(hit, _mm_cmplt_epi8(v, space));
        }
        const int mask = _mm_movemask_epi8(hit);
        if (mask != 0) {
            return p + __builtin_ctz(static_cast<unsigned>(mask));
        }
        p += 16;
    }
#endif
    for (; p < end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '&' || c == '<' || c == '>' || c == '\r' || (check && (c < 0x20 || c >= 0x80))) {
            return p;
        }
    }
    return p;
}

/// Returns text without the XML white space at its start and end.
inline std::string_view trimXmlSpace(std::string_view text)
{
    while (!text.empty() && isXmlSpace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isXmlSpace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace quarrow::library

// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/letter_case/letter_case.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <vector>

namespace quarrow::core {

namespace {

constexpr auto kFoldOptions = static_cast<utf8proc_option_t>(UTF8PROC_DECOMPOSE | UTF8PROC_CASEFOLD);

// The key of text that is not UTF-8 (the reader lets none through, but the order must stay
// sound): each character folded on its own, each stray byte as a value above any code point.
std::u32string brokenTextKey(std::string_view text)
{
    std::u32string key;
    std::array<utf8proc_int32_t, 32> buffer{};
    std::size_t position = 0;
    while (position < text.size()) {
        utf8proc_int32_t codePoint = 0;
        const utf8proc_ssize_t length =
            utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + position),
                             static_cast<utf8proc_ssize_t>(text.size() - position), &codePoint);
        if (length <= 0) {
            key += static_cast<char32_t>(0x110000 + static_cast<unsigned char>(text[position]));
            ++position;
            continue;
        }
        position += static_cast<std::size_t>(length);
        int boundClass = 0;
        const utf8proc_ssize_t count = utf8proc_decompose_char(
            codePoint, buffer.data(), static_cast<utf8proc_ssize_t>(buffer.size()), kFoldOptions, &boundClass);
        if (count <= 0 || count > static_cast<utf8proc_ssize_t>(buffer.size())) {
            key += static_cast<char32_t>(codePoint);
            continue;
        }
        for (utf8proc_ssize_t i = 0; i < count; ++i) {
            key += static_cast<char32_t>(buffer[static_cast<std::size_t>(i)]);
        }
    }
    return key;
}

/// Returns name mapped by utf8proc with options, or nullopt when it is no valid UTF-8.
std::optional<std::string> mapped(std::string_view name, int options)
{
    utf8proc_uint8_t* result = nullptr;
    const utf8proc_ssize_t length =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(name.data()), static_cast<utf8proc_ssize_t>(name.size()),
                     &result, static_cast<utf8proc_option_t>(options));
    std::optional<std::string> text;
    if (length >= 0 && result != nullptr) {
        text.emplace(reinterpret_cast<const char*>(result), static_cast<std::size_t>(length));
    }
    std::free(result);  // NOLINT(cppcoreguidelines-no-malloc): utf8proc_map allocates with malloc
    return text;
}

void appendCodePoint(std::string& text, utf8proc_int32_t value)
{
    std::array<utf8proc_uint8_t, 4> bytes{};
    const utf8proc_ssize_t length = utf8proc_encode_char(value, bytes.data());
    text.append(reinterpret_cast<const char*>(bytes.data()), static_cast<std::size_t>(length));
}

}  // namespace

bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string lowerAscii(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), [](char c) { return lowerAscii(c); });
    return result;
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
}

bool endsWithNoCase(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && equalsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

std::u32string nameSortKey(std::string_view name)
{
    if (name.empty()) {
        return {};
    }
    // Folding rarely makes text longer than this; when it does, the call says how long it gets.
    std::vector<utf8proc_int32_t> buffer(name.size() + 8);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const utf8proc_ssize_t count = utf8proc_decompose(reinterpret_cast<const utf8proc_uint8_t*>(name.data()),
                                                          static_cast<utf8proc_ssize_t>(name.size()), buffer.data(),
                                                          static_cast<utf8proc_ssize_t>(buffer.size()), kFoldOptions);
        if (count < 0) {
            return brokenTextKey(name);
        }
        if (static_cast<std::size_t>(count) <= buffer.size()) {
            return {buffer.begin(), buffer.begin() + count};
        }
        buffer.resize(static_cast<std::size_t>(count));
    }
    return brokenTextKey(name);
}

std::string nameFilterKey(std::string_view name)
{
    // Most names are ASCII: folding them needs no table.
    if (isAscii(name)) {
        return lowerAscii(name);
    }
    // Text that is not UTF-8 matches byte for byte.
    return mapped(name, kFoldOptions | UTF8PROC_STRIPMARK).value_or(std::string(name));
}

std::string folderNameKey(std::string_view name, bool ignoreCase)
{
    if (isAscii(name)) {
        return ignoreCase ? lowerAscii(name) : std::string(name);
    }
    int options = UTF8PROC_STABLE | UTF8PROC_COMPOSE;
    if (ignoreCase) {
        options |= UTF8PROC_CASEFOLD;
    }
    return mapped(name, options).value_or(std::string(name));
}

std::u32string copyNameCaseKey(std::string_view name)
{
    // Most names (persistent ids are hexadecimal) are ASCII and are folded here.
    if (isAscii(name)) {
        std::u32string key(name.size(), U'\0');
        std::transform(name.begin(), name.end(), key.begin(),
                       [](char c) { return static_cast<char32_t>(lowerAscii(c)); });
        return key;
    }
    return nameSortKey(name);
}

std::string fileNameCaseKey(std::string_view name)
{
    // Composed first, so that "é" as one code point and as "e" with its accent are one name.
    const std::string composed = mapped(name, UTF8PROC_STABLE | UTF8PROC_COMPOSE).value_or(std::string(name));

    // Upper case letter by letter, as the up-case tables of FAT, exFAT and NTFS do.
    std::string key;
    key.reserve(composed.size());
    for (std::size_t position = 0; position < composed.size();) {
        utf8proc_int32_t value = 0;
        const utf8proc_ssize_t length =
            utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(composed.data() + position),
                             static_cast<utf8proc_ssize_t>(composed.size() - position), &value);
        if (length <= 0) {
            key.push_back(composed[position]);
            ++position;
        } else {
            appendCodePoint(key, utf8proc_toupper(value));
            position += static_cast<std::size_t>(length);
        }
    }
    return key;
}

}  // namespace quarrow::core

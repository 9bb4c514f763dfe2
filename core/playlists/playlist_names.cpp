// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/playlists/playlist_names.h"

#include "core/letter_case/letter_case.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>

namespace quarrow::core {

namespace {

/// One code point of a name, or -1 for a byte that is no UTF-8, with its length in the text.
struct CodePoint {
    std::int32_t value;
    std::size_t length;
};

CodePoint decodeAt(std::string_view text, std::size_t position)
{
    utf8proc_int32_t value = 0;
    const utf8proc_ssize_t length = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + position),
                                                     static_cast<utf8proc_ssize_t>(text.size() - position), &value);
    if (length <= 0) {
        return {-1, 1};
    }
    return {value, static_cast<std::size_t>(length)};
}

std::size_t utf16Units(std::int32_t value)
{
    return value >= 0x10000 ? 2 : 1;
}

std::size_t utf16Units(std::string_view text)
{
    std::size_t units = 0;
    for (std::size_t position = 0; position < text.size();) {
        const CodePoint point = decodeAt(text, position);
        units += utf16Units(point.value);
        position += point.length;
    }
    return units;
}

bool isRefused(std::int32_t value)
{
    // C0 and C1 controls and DEL, and what Windows keeps for paths, devices and wildcards.
    if (value < 0x20 || (value >= 0x7F && value <= 0x9F)) {
        return true;
    }
    constexpr std::string_view kRefused = "<>:\"/\\|?*";
    return value < 0x80 && kRefused.find(static_cast<char>(value)) != std::string_view::npos;
}

/// Returns name with every refused character, every byte that is no UTF-8 and leading dots as "_".
std::string replaceRefused(std::string_view name)
{
    std::string result;
    result.reserve(name.size());
    bool leading = true;
    for (std::size_t position = 0; position < name.size();) {
        const CodePoint point = decodeAt(name, position);
        if (point.value < 0 || isRefused(point.value) || (leading && point.value == '.')) {
            result.push_back('_');
        } else {
            result.append(name.substr(position, point.length));
        }
        leading = leading && point.value == '.';
        position += point.length;
    }
    return result;
}

void removeTrailingDotsAndSpaces(std::string& text)
{
    while (!text.empty() && (text.back() == '.' || text.back() == ' ')) {
        text.pop_back();
    }
}

/// Returns the longest start of text within bytes and units, ending where a character ends: at
/// the end of a user-perceived character where one fits, else at the end of a code point.
std::string_view cutToFit(std::string_view text, std::size_t bytes, std::size_t units)
{
    std::size_t usedUnits = 0;
    std::size_t pointEnd = 0;
    std::size_t graphemeEnd = 0;
    std::int32_t previous = -1;
    utf8proc_int32_t state = 0;
    for (std::size_t position = 0; position < text.size();) {
        const CodePoint point = decodeAt(text, position);
        if (previous >= 0 && point.value >= 0 && utf8proc_grapheme_break_stateful(previous, point.value, &state)) {
            graphemeEnd = position;
        }
        usedUnits += utf16Units(point.value);
        if (position + point.length > bytes || usedUnits > units) {
            return text.substr(0, graphemeEnd > 0 ? graphemeEnd : pointEnd);
        }
        position += point.length;
        pointEnd = position;
        previous = point.value;
    }
    return text;
}

/// Returns where the device name that name starts with ends, or npos: Windows takes a name as the
/// device when the part before the first dot, without trailing spaces, is a device's name.
std::size_t deviceNameEnd(std::string_view name)
{
    std::string_view base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ') {
        base.remove_suffix(1);
    }
    static constexpr std::array<std::string_view, 6> kDevices = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    if (std::any_of(kDevices.begin(), kDevices.end(),
                    [base](std::string_view device) { return equalsNoCase(base, device); })) {
        return base.size();
    }
    // COM0 to COM9 and LPT0 to LPT9, also with the superscript digits 1, 2 and 3.
    if (base.size() >= 4 && (equalsNoCase(base.substr(0, 3), "COM") || equalsNoCase(base.substr(0, 3), "LPT"))) {
        const std::string_view digit = base.substr(3);
        if ((digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9') || digit == "\u00B9" || digit == "\u00B2" ||
            digit == "\u00B3") {
            return base.size();
        }
    }
    return std::string_view::npos;
}

/// Makes the file name of a stem whose refused characters are already replaced, with suffix
/// (" (2)" or nothing) and extension.
std::string fitName(std::string_view stem, std::string_view suffix, std::string_view extension)
{
    const std::size_t fixedBytes = suffix.size() + extension.size();
    const std::size_t fixedUnits = utf16Units(suffix) + utf16Units(extension);
    std::string name(stem);
    for (;;) {
        name = std::string(cutToFit(name, kMaxFileNameBytes - std::min(fixedBytes, kMaxFileNameBytes),
                                    kMaxFileNameUnits - std::min(fixedUnits, kMaxFileNameUnits)));
        removeTrailingDotsAndSpaces(name);
        if (name.empty()) {
            name = "_";
        }
        // A device name stays one with a suffix after a dot ("CON.x (2)"), never with one after a
        // space ("CON (2)"), so it is checked on the whole; its end always lies in the stem.
        const std::size_t deviceEnd = deviceNameEnd(name + std::string(suffix));
        if (deviceEnd == std::string_view::npos) {
            break;
        }
        name.insert(deviceEnd, "_");
    }
    return name + std::string(suffix) + std::string(extension);
}

}  // namespace

std::string portableFileName(std::string_view name, std::string_view extension)
{
    return fitName(replaceRefused(name), {}, extension);
}

std::vector<std::string> assignPortableFileNames(const std::vector<WantedFileName>& wanted, std::string_view extension,
                                                 const std::unordered_set<std::string>& taken)
{
    struct Candidate {
        std::string stem;
        std::string plain;
        std::string key;
    };
    std::vector<Candidate> candidates;
    candidates.reserve(wanted.size());
    for (const WantedFileName& name : wanted) {
        std::string stem = replaceRefused(name.name);
        std::string plain = fitName(stem, {}, extension);
        std::string key = fileNameCaseKey(plain);
        candidates.push_back(Candidate{std::move(stem), std::move(plain), std::move(key)});
    }
    std::vector<std::size_t> order(wanted.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const Candidate& left = candidates[a];
        const Candidate& right = candidates[b];
        if (left.key != right.key) {
            return left.key < right.key;
        }
        if (left.plain != right.plain) {
            return left.plain < right.plain;
        }
        if (wanted[a].order != wanted[b].order) {
            return wanted[a].order < wanted[b].order;
        }
        return a < b;
    });

    // Every plain name that can be had is given out before any number, so a playlist that is
    // itself named "Mix (2)" keeps its name beside two called "Mix".
    std::unordered_set<std::string> used = taken;
    std::vector<std::string> names(wanted.size());
    std::vector<std::size_t> clashing;
    for (const std::size_t index : order) {
        if (used.insert(candidates[index].key).second) {
            names[index] = candidates[index].plain;
        } else {
            clashing.push_back(index);
        }
    }
    for (const std::size_t index : clashing) {
        for (std::size_t number = 2;; ++number) {
            std::string name = fitName(candidates[index].stem, " (" + std::to_string(number) + ")", extension);
            if (used.insert(fileNameCaseKey(name)).second) {
                names[index] = std::move(name);
                break;
            }
        }
    }
    return names;
}

}  // namespace quarrow::core

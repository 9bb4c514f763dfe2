// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Names compared without regard to letter case, in one place: ASCII lower-casing, the ASCII
// prefix, suffix and equality tests, and the Unicode case keys, one for each question a name is
// asked (the lists' order and filter, a folder's names, copy names, playlist file names). The
// texts the window shows are in core/texts; this is about comparing names, not showing them.

#include <string>
#include <string_view>

namespace quarrow::core {

/// Returns whether every byte of text is ASCII.
[[nodiscard]] bool isAscii(std::string_view text);

/// Returns c lower-cased when it is an ASCII capital letter, else c.
[[nodiscard]] constexpr char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

/// Returns text with its ASCII capital letters lower-cased; every other byte as it is.
[[nodiscard]] std::string lowerAscii(std::string_view text);

// The tests below ignore the case of ASCII letters on both sides and compare every other byte
// exactly (so "file:" and "FILE:" are one prefix, "É" and "é" are not).

/// Returns whether a and b are the same text but for the case of ASCII letters.
[[nodiscard]] bool equalsNoCase(std::string_view a, std::string_view b);
/// Returns whether text begins with prefix but for the case of ASCII letters.
[[nodiscard]] bool startsWithNoCase(std::string_view text, std::string_view prefix);
/// Returns whether text ends with suffix but for the case of ASCII letters.
[[nodiscard]] bool endsWithNoCase(std::string_view text, std::string_view suffix);

// The Unicode case keys. Two names are the same for a question when their keys for it are equal.
// Text that is no valid UTF-8 gets a key of its own that matches only itself (or, for the order,
// sorts soundly).

/// The lists' order: the name case-folded and canonically decomposed, one code point per
/// element, so that a plain comparison of keys gives the order of the selection lists.
[[nodiscard]] std::u32string nameSortKey(std::string_view name);

/// The lists' filter: the name case-folded, decomposed and without its accents, as UTF-8; a
/// filter's text matches a name when its key lies anywhere in the name's key.
[[nodiscard]] std::string nameFilterKey(std::string_view name);

/// A folder's names as a file system sees them: composed (NFC), and case-folded where ignoreCase
/// (Windows paths), so that a name written decomposed (macOS) or in another case finds its file.
[[nodiscard]] std::string folderNameKey(std::string_view name, bool ignoreCase);

/// Copy names in an export folder that may ignore letter case: ASCII names lower-cased, others
/// as the lists fold them (nameSortKey).
[[nodiscard]] std::u32string copyNameCaseKey(std::string_view name);

/// File names on FAT, exFAT and NTFS: composed, then upper-cased letter by letter as their
/// up-case tables do, so that names that are one file there have one key.
[[nodiscard]] std::string fileNameCaseKey(std::string_view name);

}  // namespace quarrow::core

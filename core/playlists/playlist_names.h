// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// File names that every file system a player reads takes as they are: FAT, exFAT
// and NTFS refuse some characters and device names, count a name's length in
// UTF-16 units, and see names that differ only in letter case as one file.

#include "core/letter_case/letter_case.h"  // fileNameCaseKey: the names that clash

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace quarrow::core {

/// The longest file name in bytes (ext4, most Unix file systems) and in UTF-16 units (FAT, exFAT, NTFS).
inline constexpr std::size_t kMaxFileNameBytes = 255;
inline constexpr std::size_t kMaxFileNameUnits = 255;

/// Returns name made into a file name with extension (such as ".m3u8", kept whole) that FAT,
/// exFAT and NTFS accept: < > : " / \ | ? *, control characters and bytes that are no UTF-8 become
/// "_", so do leading dots (a hidden file is one a player does not show); trailing dots and
/// spaces go, a device name (CON, NUL, COM1, ...) gets a "_", and the name is cut at a character
/// boundary so that the whole stays within 255 bytes and 255 UTF-16 units. An empty result is "_".
[[nodiscard]] std::string portableFileName(std::string_view name, std::string_view extension);

/// A name asked of assignPortableFileNames.
struct WantedFileName {
    std::string name;   // the name as the user knows it, before it is made portable
    std::string order;  // decides, after the name, who keeps the plain name when names clash
};

/// Returns a distinct portable file name for each wanted name, in the order given: the one of
/// portableFileName, or where names would clash (also only by letter case, or with a key in
/// taken) the same with " (2)", " (3)", ... before the extension. Which one of the clashing names
/// keeps the plain name and who gets which number depends on the names and orders alone.
[[nodiscard]] std::vector<std::string> assignPortableFileNames(const std::vector<WantedFileName>& wanted,
                                                               std::string_view extension,
                                                               const std::unordered_set<std::string>& taken);

}  // namespace quarrow::core

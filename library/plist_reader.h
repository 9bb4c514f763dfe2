// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The XML property-list reader. It never throws and never recurses; on any
// fault it returns no document, a status and where it stopped.

#include "library/library_document.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace quarrow::library {

/// Why a read gave no document.
enum class ReadStatus : std::uint8_t {
    Ok,
    FileNotFound,      // nothing at the path, or a folder
    FileUnreadable,    // the file could not be opened or read
    NotPropertyList,   // the text is not an XML property list
    Truncated,         // the text ends inside the property list
    NotDictionary,     // the top-level value is not a dictionary
    BadEntity,         // an entity other than the five predefined ones
    BadUtf8,           // invalid UTF-8, or a character XML does not allow
    TooDeep,           // nesting deeper than kMaxDepth
    NumberOutOfRange,  // an integer or real that does not fit
    BadValue,          // a malformed integer, real, date or data value
    TooLarge           // more than the storage can address
};

/// The deepest nesting of containers the reader accepts.
inline constexpr int kMaxDepth = 512;

/// The outcome of a read: a document, or the reason and position of the fault.
struct ReadResult {
    LibraryPtr document;  // null unless status is Ok
    ReadStatus status = ReadStatus::Ok;
    std::uint64_t offset = 0;  // byte offset of the fault
    std::uint64_t line = 0;    // 1-based line of the fault, 0 when unknown
    /// Returns a one-line description such as "not a property list at line 3 (offset 57)".
    [[nodiscard]] std::string message() const;
};

/// The bytes the reader reads from a file at a time.
inline constexpr std::size_t kReadBlockSize = std::size_t{1} << 20;

/// Reads a library file, blockSize bytes at a time; gives no document when the file is
/// missing, unreadable, malformed or its top-level value is not a dictionary.
[[nodiscard]] ReadResult readLibrary(const std::filesystem::path& path, std::size_t blockSize = kReadBlockSize);

/// Reads a library from text in memory, with the same rules as readLibrary.
[[nodiscard]] ReadResult readLibraryFromText(std::string_view text);

}  // namespace quarrow::library

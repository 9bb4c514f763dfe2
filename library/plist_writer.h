// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The XML property-list writer, in the layout iTunes itself writes.

#include "library/file_io.h"
#include "library/library_document.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace quarrow::library {

/// Returns the whole document as XML property-list text.
[[nodiscard]] std::string writeLibraryToText(const LibraryDocument& document);

/// Replaces one library file atomically and durably, in two steps, so that a place that
/// cannot be written shows before anything else is done: open() makes the temporary file in
/// the destination's folder, write() fills and fsyncs it, renames it over the destination and
/// fsyncs the folder. On any failure, and when the writer goes without write(), the file
/// already at the destination stays whole and no temporary file is left. When the new text is
/// byte for byte the file already there, write() leaves that file as it is: it is compared
/// buffer by buffer as the text is made, and nothing is written, flushed or renamed.
class LibraryFileWriter {
public:
    LibraryFileWriter() = default;
    LibraryFileWriter(const LibraryFileWriter&) = delete;
    LibraryFileWriter& operator=(const LibraryFileWriter&) = delete;

    /// Makes the temporary file beside the file path reaches (followLinks); returns the error when it cannot.
    [[nodiscard]] std::error_code open(const std::filesystem::path& path);
    /// Writes the document in place of the destination; returns the error when it cannot.
    [[nodiscard]] std::error_code write(const LibraryDocument& document);
    /// Returns the file that write() replaces, once open() has succeeded.
    [[nodiscard]] const std::filesystem::path& destination() const { return m_destination; }
    /// After a write() that succeeded: whether the file there was the same and was left as it was.
    [[nodiscard]] bool leftUnchanged() const { return m_unchanged; }

private:
    std::filesystem::path m_destination;
    bool m_unchanged = false;
    AtomicReplacement m_replacement;
};

/// Writes the document to path as LibraryFileWriter does, in one call (a symbolic link at
/// path is written through). On failure the file already there stays whole, no temporary
/// file is left, and the error is returned.
[[nodiscard]] std::error_code writeLibrary(const LibraryDocument& document, const std::filesystem::path& path);

}  // namespace quarrow::library

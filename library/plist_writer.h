#pragma once

// The XML property-list writer, in the layout iTunes itself writes.

#include "library/library_document.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace quarrow::library {

/// Returns the whole document as XML property-list text.
[[nodiscard]] std::string writeLibraryToText(const LibraryDocument& document);

/// Returns the file that a write to path replaces: path itself, or the file that a symbolic link
/// at path ends at (a link to a link is followed too), so the link stays and its target is
/// replaced. Sets error, and returns an empty path, for a loop of links or an unreadable link.
[[nodiscard]] std::filesystem::path libraryFileDestination(const std::filesystem::path& path, std::error_code& error);

/// Returns whether fileName is of the form of the temporary files that writing a file named
/// name makes beside it: "." name "." sixteen lower-case hexadecimal digits ".tmp".
[[nodiscard]] bool isTemporaryNameOf(std::string_view fileName, std::string_view name);

/// Removes the temporary files that writes to destination left beside it when they were cut
/// short (a killed process, a power cut): the regular files whose names isTemporaryNameOf
/// destination's name. Only while no other write to destination runs. Returns how many went.
std::size_t removeStaleTemporaries(const std::filesystem::path& destination);

/// Replaces one library file atomically and durably, in two steps, so that a place that
/// cannot be written shows before anything else is done: open() makes the temporary file in
/// the destination's folder, write() fills and fsyncs it, renames it over the destination and
/// fsyncs the folder. On any failure, and when the writer goes without write(), the file
/// already at the destination stays whole and no temporary file is left.
class LibraryFileWriter {
public:
    LibraryFileWriter() = default;
    ~LibraryFileWriter();
    LibraryFileWriter(const LibraryFileWriter&) = delete;
    LibraryFileWriter& operator=(const LibraryFileWriter&) = delete;

    /// Makes the temporary file beside libraryFileDestination(path); returns the error when it cannot.
    [[nodiscard]] std::error_code open(const std::filesystem::path& path);
    /// Writes the document in place of the destination; returns the error when it cannot.
    [[nodiscard]] std::error_code write(const LibraryDocument& document);
    /// Returns the file that write() replaces, once open() has succeeded.
    [[nodiscard]] const std::filesystem::path& destination() const { return m_destination; }

private:
    void discard();

    std::filesystem::path m_destination;
    std::string m_name;
    std::string m_temporary;  // empty once renamed, or when there is none
    int m_folderFd = -1;
    int m_fd = -1;
};

/// Writes the document to path as LibraryFileWriter does, in one call (a symbolic link at
/// path is written through). On failure the file already there stays whole, no temporary
/// file is left, and the error is returned.
[[nodiscard]] std::error_code writeLibrary(const LibraryDocument& document, const std::filesystem::path& path);

}  // namespace quarrow::library

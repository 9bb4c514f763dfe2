#pragma once

// The file work of the export folder: naming copies after persistent ids,
// copying without ever leaving a partial file under a copy's name, and the
// one kind of file that may be removed.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quarrow::core {

/// Returns whether name is one safe file-name component: not empty, no "/" or NUL, not "." or "..".
[[nodiscard]] bool isSafeFileName(std::string_view name);

/// Returns the name of a track's copy: persistentId, then "." and the extension of the source
/// file's name with its letter case kept, or persistentId alone when the file has no extension.
/// Returns nullopt when persistentId is not a safe file-name component, so it never forms a path.
[[nodiscard]] std::optional<std::string> copyNameFor(std::string_view persistentId,
                                                     const std::filesystem::path& sourceFile);

/// Returns whether name is persistentId, or persistentId followed by "." and an extension.
[[nodiscard]] bool isCopyNameOf(std::string_view name, std::string_view persistentId);

/// What removeCopy did.
enum class RemoveResult {
    Removed,   // the copy is gone
    NotACopy,  // the file is not a copy of this track in the export folder; it was left alone
    Failed     // the file is such a copy but could not be removed
};

/// Removes file only when it lies directly inside exportFolder, is a file (or a link) and its name
/// is the copy name of persistentId; anything else is left untouched and gives NotACopy.
[[nodiscard]] RemoveResult removeCopy(const std::filesystem::path& file, const std::filesystem::path& exportFolder,
                                      std::string_view persistentId);

/// What copyIntoFolder did.
enum class CopyResult {
    Copied,          // the source was copied in whole under the name
    AlreadyPresent,  // a file of that name was there already and is taken as the copy
    Failed           // nothing was copied; no file under the name and no temporary file is left
};

/// Copies the regular file source into folder under name: into a temporary file of the folder,
/// flushed to disk, then renamed to name, never over a file already there. A source that is not a
/// regular file (a FIFO, a folder, a device) and any read or write error give Failed.
[[nodiscard]] CopyResult copyIntoFolder(const std::filesystem::path& source, const std::filesystem::path& folder,
                                        std::string_view name);

/// Flushes the folder's entries to disk, so renamed copies survive a power cut; errors are ignored.
void syncFolder(const std::filesystem::path& folder);

}  // namespace quarrow::core

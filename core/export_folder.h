#pragma once

// The file work of the export folder: naming copies after persistent ids,
// copying without ever leaving a partial file under a copy's name, and the
// one kind of file that may be removed.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

/// Copies files into one folder, each under a temporary name until it is complete and on disk.
///
/// add() copies a file into a temporary file of the folder; publish() makes every pending copy
/// durable with one flush of the filesystem, then renames each to its name, never over a file
/// already there. So a copy under its name is always whole, also after a crash or a power cut,
/// while many small files cost one flush instead of one each. Temporary files that are never
/// published are removed when the copier goes.
class FolderCopier {
public:
    explicit FolderCopier(std::filesystem::path folder);
    ~FolderCopier();
    FolderCopier(const FolderCopier&) = delete;
    FolderCopier& operator=(const FolderCopier&) = delete;

    /// Starts the copy of the regular file source under name. A file already under the name is
    /// taken as the copy; a source that is not a regular file (a FIFO, a folder, a device), an
    /// unsafe name and any read or write error fail. publish() gives the result.
    void add(const std::filesystem::path& source, std::string_view name);
    /// Returns whether so much is pending that it should be published now.
    [[nodiscard]] bool wantsPublish() const;
    /// Makes the pending copies durable, names them and returns each add()'s result, in order.
    /// A failed copy leaves neither a file under its name nor a temporary file.
    [[nodiscard]] std::vector<CopyResult> publish();

private:
    struct Pending {
        CopyResult result = CopyResult::Failed;
        std::string temporary;  // empty unless the copy waits for publish()
        std::string destination;
        int fd = -1;
    };
    void discard(Pending& pending);

    std::filesystem::path m_folder;
    std::vector<Pending> m_pending;
    std::size_t m_waiting = 0;
    std::uint64_t m_waitingBytes = 0;
};

/// Copies one file as FolderCopier does and publishes it at once.
[[nodiscard]] CopyResult copyIntoFolder(const std::filesystem::path& source, const std::filesystem::path& folder,
                                        std::string_view name);

}  // namespace quarrow::core

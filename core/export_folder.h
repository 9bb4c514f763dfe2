#pragma once

// The file work of the export folder: naming copies after persistent ids,
// copying without ever leaving a partial file under a copy's name, and the
// one kind of file that may be removed.

#include <cstdint>
#include <filesystem>
#include <memory>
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

/// Copies files into one folder so that a file under a copy's name is always whole, also after
/// a crash or a power cut.
///
/// add() copies the data on the caller's thread into a file of the folder that has no name yet
/// (O_TMPFILE; a hidden temporary name where the filesystem lacks it). A helper thread flushes
/// what has been written with one sync of the filesystem for all copies finished meanwhile, and
/// only then gives each its name, never over a file already there. So copying goes on while the
/// disk catches up, and many small files cost a few flushes instead of one each.
class FolderCopier {
public:
    /// How a copy waits for its name.
    enum class Waiting {
        Unnamed,    // without a name where the filesystem allows, else under a hidden name
        HiddenName  // always under a hidden name ".quarrow-copy-XXXXXX", as on FAT
    };

    explicit FolderCopier(std::filesystem::path folder, Waiting waiting = Waiting::Unnamed);
    /// Waits for the copies under way; a copy is named only when its data is on disk.
    ~FolderCopier();
    FolderCopier(const FolderCopier&) = delete;
    FolderCopier& operator=(const FolderCopier&) = delete;

    /// Copies the regular file source, to be named name. A file already under the name is taken
    /// as the copy; a source that is not a regular file (a FIFO, a folder, a device), an unsafe
    /// name and any read or write error fail, leaving nothing behind. publish() gives the result.
    void add(const std::filesystem::path& source, std::string_view name);
    /// Waits until every copy added so far is on disk under its name (or has failed) and returns
    /// each add()'s result since the last publish(), in order.
    [[nodiscard]] std::vector<CopyResult> publish();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

/// Copies one file as FolderCopier does and waits until it is named (or has failed).
[[nodiscard]] CopyResult copyIntoFolder(const std::filesystem::path& source, const std::filesystem::path& folder,
                                        std::string_view name,
                                        FolderCopier::Waiting waiting = FolderCopier::Waiting::Unnamed);

/// A small file for writeFilesIntoFolder.
struct FileToWrite {
    std::string name;
    std::string_view contents;
    /// Whether a file already under the name is replaced by the new one; else it stays and the write fails.
    bool replace = false;
};

/// Writes each file under a hidden temporary name (".quarrow-copy-XXXXXX", as the copies wait) in
/// folder, flushes them all with one sync of the filesystem and only then renames each to its
/// name, so a file under one of the names is always whole. Returns whether each file was written,
/// in order; a failed one leaves the file under its name as it was and no temporary file.
[[nodiscard]] std::vector<bool> writeFilesIntoFolder(const std::filesystem::path& folder,
                                                     const std::vector<FileToWrite>& files);

}  // namespace quarrow::core

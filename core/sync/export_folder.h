// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The file work of the export folder: naming copies after persistent ids,
// copying without ever leaving a partial file under a copy's name, and the
// one rule for which files are a track's copy, which decides both what an
// export takes over and what it may remove.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace quarrow::core {

/// Returns whether name is one safe file-name component: not empty, no "/" or NUL, not "." or "..".
[[nodiscard]] bool isSafeFileName(std::string_view name);

/// Returns whether name is a safe path below a folder: one or more safe file-name components
/// (isSafeFileName) joined by single "/".
[[nodiscard]] bool isSafeRelativeName(std::string_view name);
/// Returns whether name is one of Quarrow's own in an export folder, in any letter case: a name
/// starting with ".quarrow" (the record of copies, the playlist files' manifest, the temporary
/// forms of copies) or a hidden temporary of a library being saved (".NAME." … ".tmp").
[[nodiscard]] bool isQuarrowOwnName(std::string_view name);

/// Returns the name of a track's copy: persistentId, then "." and the extension of the source
/// file's name with its letter case kept, or persistentId alone when the file has no extension.
/// Returns nullopt when persistentId is not a safe file-name component, so it never forms a path,
/// and when the name would be one of Quarrow's own (isQuarrowOwnName).
[[nodiscard]] std::optional<std::string> copyNameFor(std::string_view persistentId,
                                                     const std::filesystem::path& sourceFile);

/// Returns whether name is persistentId, or persistentId followed by "." and an extension.
[[nodiscard]] bool isCopyNameOf(std::string_view name, std::string_view persistentId);

// Two names with one copyNameCaseKey (core/letter_case) are one name on a folder that ignores
// case, and ExportFolder::claim lets only one of them be claimed.

/// What ExportFolder::removeCopy did.
enum class RemoveResult {
    Removed,   // the copy is gone
    NotACopy,  // the file is not a copy of this track in the export folder; it was left alone
    Failed     // the file is such a copy but could not be removed
};

/// The export folder as one run finds it. Its names are listed once, so that whether a file is
/// a track's copy is decided by the name as the folder holds it: a case-insensitive folder (FAT,
/// exFAT) opens "p1.mp3" when asked for "P1.mp3", but lists it as "p1.mp3".
class ExportFolder {
public:
    /// What the folder lists under one name.
    enum class Kind : unsigned char { File, Link, Other };

    /// What the folder has under the name of a copy about to be made.
    enum class NameUse {
        Free,       // nothing answers to the name: the copy can be made
        Present,    // a file, or a link to one, under exactly this name: it is taken as the copy
        Occupied,   // a folder or a dangling link under the name: no copy can be made
        OtherCase,  // the folder opens, under the name, a file whose name differs in letter case
    };

    /// Lists folder; a folder that does not exist lists nothing. A folder that cannot be listed
    /// is asked name by name, and then letter case cannot be told apart.
    explicit ExportFolder(std::filesystem::path folder);
    /// A folder that lists exactly entries, for the rules on their own; names it does not list
    /// are looked up in folder.
    ExportFolder(std::filesystem::path folder, const std::vector<std::pair<std::string, Kind>>& entries);
    ~ExportFolder();
    ExportFolder(const ExportFolder&) = delete;
    ExportFolder& operator=(const ExportFolder&) = delete;

    /// Returns the folder's path as given.
    [[nodiscard]] const std::filesystem::path& path() const;

    /// Returns the name of file when file is track persistentId's copy: it lies directly in the
    /// folder, the folder lists its name exactly, the name is the track's copy name (isCopyNameOf)
    /// and it is a file or a link to one. Returns nullopt for anything else. Taking over an
    /// earlier export's entry and removing a copy both go by this one rule. May run on several
    /// threads at once (the other members may not).
    [[nodiscard]] std::optional<std::string> copyOf(const std::filesystem::path& file,
                                                    std::string_view persistentId) const;

    /// Returns the path of file below the folder ("Artist/Album/01 Song.mp3") when it lies in a
    /// folder below it (not directly in it), that folder lists its name exactly, and it is a
    /// file or a link to one; nullopt for anything else. Whose copy it is, the caller knows from
    /// what Quarrow wrote (the earlier export, the record of copies), never from its name. May run
    /// on several threads at once, as copyOf.
    [[nodiscard]] std::optional<std::string> fileBelow(const std::filesystem::path& file) const;

    /// Removes the file at the path name below the folder, which the caller knows to be a copy of
    /// ours (fileBelow found it); on Failed, *reason receives the system's reason.
    [[nodiscard]] RemoveResult removeFileBelow(std::string_view name, std::error_code* reason = nullptr);

    /// Renames the copy at from to to (paths below the folder), making to's folders as needed
    /// and never replacing a file under to; each folder made is added to *madeFolders. Returns the
    /// system's reason when it could not be done, the copy then still at from. The new name is not
    /// flushed to the disk: the caller flushes once after many moves.
    [[nodiscard]] std::error_code moveCopy(std::string_view from, std::string_view to,
                                           std::vector<std::string>* madeFolders);

    /// Makes the folders of path name below the folder that are missing, adding each made to
    /// *madeFolders (outermost first). Returns false when one could not be made.
    bool makeFoldersOf(std::string_view name, std::vector<std::string>* madeFolders);

    /// Removes each of folders (paths below the folder) that is empty, the innermost first; a
    /// folder that holds anything stays. Returns those removed.
    std::vector<std::string> removeEmptyFolders(std::vector<std::string> folders);

    /// Removes file when copyOf finds it to be the track's copy (a link, not what it points to);
    /// anything else is left untouched and gives NotACopy.
    /// On Failed, *reason (when given) receives the system's reason.
    [[nodiscard]] RemoveResult removeCopy(const std::filesystem::path& file, std::string_view persistentId,
                                          std::error_code* reason = nullptr);

    /// Returns what answers to name (a file name, or a path below the folder) in the folder; for OtherCase, *listedName
    /// receives the name as the folder lists it.
    [[nodiscard]] NameUse use(std::string_view name, std::string* listedName = nullptr) const;

    /// Forgets every claim, for the next plan over the same listing.
    void clearClaims();
    /// Makes room for count claims.
    void reserveClaims(std::size_t count);
    /// Claims name for one track of this run. Returns false, leaving *claimedName with the name
    /// claimed first, when an earlier claim differs from name in letter case alone, or is name:
    /// two tracks never share one copy name, on any folder.
    [[nodiscard]] bool claim(std::string_view name, std::string* claimedName = nullptr);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

/// Returns whether name is of the form of the hidden names under which FolderCopier's copies
/// wait for their own: ".quarrow-copy-" and six letters or digits, nothing else.
[[nodiscard]] bool isCopyTemporaryName(std::string_view name);
/// Returns a new hidden name for a copy being written, of the form isCopyTemporaryName knows.
[[nodiscard]] std::string newCopyTemporaryName();
/// Makes a new empty file in folder under a new name of that form, open for writing with mode,
/// and sets *path to it. Returns its descriptor, or -1 with errno telling why.
[[nodiscard]] int createCopyTemporary(const std::filesystem::path& folder, mode_t mode, std::string* path);
/// Brings folder's names to the disk after files were named there; a folder that cannot be
/// opened is passed over, since the names are there either way.
void flushFolderNames(const std::filesystem::path& folder);

/// Removes the copies that runs cut short (a killed process, a power cut) left in folder under
/// hidden names: the regular files directly inside whose names isCopyTemporaryName. Only while
/// no other copier works in folder. Returns how many went.
std::size_t removeStaleCopyTemporaries(const std::filesystem::path& folder);

/// What copyIntoFolder did.
enum class CopyResult {
    Copied,          // the source was copied in whole under the name
    AlreadyPresent,  // a file of that name was there already and is taken as the copy
    Failed,          // nothing was copied; no file under the name and no temporary file is left
    SourceChanged    // as Failed: the source was cut, grown or rewritten while it was copied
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
        HiddenName  // always under a hidden name (newCopyTemporaryName), as on FAT
    };

    explicit FolderCopier(std::filesystem::path folder, Waiting waiting = Waiting::Unnamed);
    /// Waits for the copies under way; a copy is named only when its data is on disk.
    ~FolderCopier();
    FolderCopier(const FolderCopier&) = delete;
    FolderCopier& operator=(const FolderCopier&) = delete;

    /// Copies the regular file source, to be named name. A file already under the name is taken
    /// as the copy; a source that is not a regular file (a FIFO, a folder, a device), an unsafe
    /// name and any read or write error fail, leaving nothing behind, and so does a source whose
    /// size or modification time changes before its copy is whole. publish() gives the result.
    void add(const std::filesystem::path& source, std::string_view name);
    /// Copies source as add() does, to take the place of the file under name only when whole:
    /// the copy waits under a hidden name and is renamed over the old file, which stays as it
    /// was when anything fails.
    void replace(const std::filesystem::path& source, std::string_view name);
    /// Returns the system's reason for each failed result of the last publish(), by position;
    /// empty codes for the others.
    [[nodiscard]] const std::vector<std::error_code>& lastErrors() const;
    /// Has each copy ask requested between chunks of some tens of megabytes, and fail (ECANCELED,
    /// leaving nothing) once it answers true, so a stop ends even the copy of a large file soon.
    void stopWhen(std::function<bool()> requested);
    /// Returns how many bytes of the sources have been copied since the copier was made.
    [[nodiscard]] std::uint64_t bytesCopied() const;
    /// Waits until every copy added so far is on disk under its name (or has failed) and returns
    /// each add()'s result since the last publish(), in order.
    [[nodiscard]] std::vector<CopyResult> publish();

private:
    void addCopy(const std::filesystem::path& source, std::string_view name, bool replace);

    struct State;
    std::unique_ptr<State> m_state;
};

/// Copies one file as FolderCopier does and waits until it is named (or has failed).
[[nodiscard]] CopyResult copyIntoFolder(const std::filesystem::path& source, const std::filesystem::path& folder,
                                        std::string_view name,
                                        FolderCopier::Waiting waiting = FolderCopier::Waiting::Unnamed);

namespace detail {

/// Installs a hook that each copy calls once it has opened its source and read the source's
/// size, before the first byte is copied; an empty function removes it. Not thread-safe: for tests.
void setCopyStartHook(std::function<void(const std::filesystem::path& source)> hook);

}  // namespace detail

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

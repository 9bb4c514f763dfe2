// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sync/export_folder.h"

#include "core/letter_case/letter_case.h"
#include "core/sync/copy_names.h"
#include "library/file_io.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <shared_mutex>
#include <system_error>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include <dirent.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarrow::core {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kBufferSize = std::size_t{1} << 20;
// Small enough that a stop is seen within a second or so on a slow stick, large enough to cost nothing.
constexpr std::size_t kKernelChunk = std::size_t{64} << 20;
// A group of written copies is flushed at once when it holds this many files or bytes, or has
// gathered this long; at most kMaxWaitingFiles copies wait, each holding a file open.
constexpr std::size_t kGroupFiles = 2048;
constexpr std::uint64_t kGroupBytes = std::uint64_t{256} << 20;
constexpr std::chrono::milliseconds kGroupWait{1000};
constexpr std::size_t kMaxWaitingFiles = 4096;
// A copy waiting for its name under a hidden one: the prefix and this many random letters and digits.
constexpr std::string_view kTemporaryPrefix = ".quarrow-copy-";
constexpr std::size_t kTemporaryLetters = 6;

// Returns how many copies may wait, each with a file open: raises this process's soft limit on
// open files towards what the waiting copies need when the hard limit allows (the 1024 that
// desktops start programs with exists for select(), which Quarrow does not use), and keeps
// half of the limit for everything else.
std::size_t waitingFileLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return 64;
    }
    const rlim_t wanted = 2 * kMaxWaitingFiles + 256;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(limit.rlim_max, wanted);
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) {
            limit = raised;
        }
    }
    if (limit.rlim_cur == RLIM_INFINITY) {
        return kMaxWaitingFiles;
    }
    return std::clamp<std::size_t>(static_cast<std::size_t>(limit.rlim_cur / 2), 16, kMaxWaitingFiles);
}

/// Answers whether the run asked the copier to stop; no function: never.
using StopCheck = std::function<bool()>;

bool stopAsked(const StopCheck& stop)
{
    return stop && stop();
}

/// Copies what is left of in to out; adds the bytes copied to total. Fails with ECANCELED on a stop.
bool copyByReadWrite(int in, int out, std::uint64_t& total, const StopCheck& stop)
{
    std::unique_ptr<char[]> buffer(new char[kBufferSize]);
    for (std::size_t chunks = 0;; ++chunks) {
        if (chunks % 32 == 31 && stopAsked(stop)) {
            errno = ECANCELED;
            return false;
        }
        const ssize_t got = ::read(in, buffer.get(), kBufferSize);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (got == 0) {
            return true;
        }
        if (library::writeAll(out, buffer.get(), static_cast<std::size_t>(got)) != 0) {
            return false;
        }
        total += static_cast<std::uint64_t>(got);
    }
}

// The kernel copies without a trip through user space (and may share blocks on
// filesystems that can); where it cannot, the plain loop takes over.
// size is what fstat gave: the copy stops there without asking the kernel once more.
// Returns the bytes copied, which fall short of size when the source was cut meanwhile.
std::optional<std::uint64_t> copyContents(int in, int out, std::uint64_t size, const StopCheck& stop)
{
    bool copiedAny = false;
    std::uint64_t total = 0;
    for (;;) {
        if (copiedAny && stopAsked(stop)) {
            errno = ECANCELED;
            return std::nullopt;
        }
        const ssize_t copied = ::copy_file_range(in, nullptr, out, nullptr, kKernelChunk, 0);
        if (copied > 0) {
            copiedAny = true;
            total += static_cast<std::uint64_t>(copied);
            if (total >= size) {
                return total;
            }
            continue;
        }
        if (copied == 0) {
            // Some filesystems (proc, some network mounts) report 0 at once for files that have content.
            if (copiedAny) {
                return total;
            }
            return copyByReadWrite(in, out, total, stop) ? std::optional(total) : std::nullopt;
        }
        if (errno == EINTR) {
            continue;
        }
        if (copiedAny || !(errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
                           errno == EBADF || errno == ETXTBSY || errno == EPERM)) {
            return std::nullopt;
        }
        break;
    }
    for (;;) {
        if (copiedAny && stopAsked(stop)) {
            errno = ECANCELED;
            return std::nullopt;
        }
        const ssize_t sent = ::sendfile(out, in, nullptr, kKernelChunk);
        if (sent > 0) {
            copiedAny = true;
            total += static_cast<std::uint64_t>(sent);
            continue;
        }
        if (sent == 0) {
            return total;
        }
        if (errno == EINTR) {
            continue;
        }
        if (copiedAny || !(errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
            return std::nullopt;
        }
        return copyByReadWrite(in, out, total, stop) ? std::optional(total) : std::nullopt;
    }
}

/// Returns whether the source is still as it was when its copy began: same size, same
/// modification time. A file cut, grown or rewritten meanwhile gives a copy that is not it.
bool isUnchanged(int fd, const struct stat& before)
{
    struct stat after {};
    return ::fstat(fd, &after) == 0 && after.st_size == before.st_size &&
           after.st_mtim.tv_sec == before.st_mtim.tv_sec && after.st_mtim.tv_nsec == before.st_mtim.tv_nsec;
}

std::function<void(const fs::path&)>& copyStartHook()
{
    static std::function<void(const fs::path&)> hook;
    return hook;
}

enum class Publish { Done, Exists, Failed };

// Gives the finished temporary file its name, never replacing what is already there.
Publish publishFile(const std::string& temporary, const std::string& destination)
{
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) == 0) {
        return Publish::Done;
    }
    if (errno == EEXIST) {
        return Publish::Exists;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
        return Publish::Failed;
    }
    // The filesystem lacks an exclusive rename: a hard link is exclusive too.
    if (::link(temporary.c_str(), destination.c_str()) == 0) {
        ::unlink(temporary.c_str());
        return Publish::Done;
    }
    if (errno == EEXIST) {
        return Publish::Exists;
    }
    // No hard links either (FAT on a USB stick): check, then rename.
    struct stat existing {};
    if (::lstat(destination.c_str(), &existing) == 0) {
        return Publish::Exists;
    }
    return ::rename(temporary.c_str(), destination.c_str()) == 0 ? Publish::Done : Publish::Failed;
}

bool isRegularFile(const fs::path& path)
{
    std::error_code error;
    return fs::is_regular_file(path, error) && !error;
}

}  // namespace

namespace detail {

void setCopyStartHook(std::function<void(const fs::path& source)> hook)
{
    copyStartHook() = std::move(hook);
}

}  // namespace detail

bool isCopyTemporaryName(std::string_view name)
{
    if (name.size() != kTemporaryPrefix.size() + kTemporaryLetters || !name.starts_with(kTemporaryPrefix)) {
        return false;
    }
    const std::string_view letters = name.substr(kTemporaryPrefix.size());
    return std::all_of(letters.begin(), letters.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

std::string newCopyTemporaryName()
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::minstd_rand random{std::random_device{}()};
    std::string name(kTemporaryPrefix);
    for (std::size_t i = 0; i < kTemporaryLetters; ++i) {
        name.push_back(kLetters[random() % (sizeof kLetters - 1)]);
    }
    return name;
}

int createCopyTemporary(const fs::path& folder, mode_t mode, std::string* path)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temporary = (folder / newCopyTemporaryName()).string();
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            *path = std::move(temporary);
            return fd;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    return -1;
}

void flushFolderNames(const fs::path& folder)
{
    if (const library::UniqueFd folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); folderFd) {
        (void)::fsync(folderFd.get());
    }
}

std::size_t removeStaleCopyTemporaries(const fs::path& folder)
{
    // A plain walk over the names: an export folder may hold a hundred thousand copies.
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr) {
        return 0;
    }
    const int fd = ::dirfd(directory);
    std::size_t removed = 0;
    // readdir is safe on a stream that no other thread reads, as this one is.
    while (const dirent* entry = ::readdir(directory)) {  // NOLINT(concurrency-mt-unsafe)
        if (!isCopyTemporaryName(entry->d_name)) {
            continue;
        }
        // Only a regular file of that very form: a link or a folder of such a name is the user's.
        struct stat status {};
        if (::fstatat(fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode) &&
            ::unlinkat(fd, entry->d_name, 0) == 0) {
            ++removed;
        }
    }
    ::closedir(directory);
    return removed;
}

bool isSafeFileName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

bool isSafeRelativeName(std::string_view name)
{
    for (;;) {
        const std::size_t slash = name.find('/');
        if (!isSafeFileName(name.substr(0, slash))) {
            return false;
        }
        if (slash == std::string_view::npos) {
            return true;
        }
        name.remove_prefix(slash + 1);
    }
}

bool isQuarrowOwnName(std::string_view name)
{
    constexpr std::string_view kOwnPrefix = ".quarrow";
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    const auto startsNoCase = [&](std::string_view text, std::string_view prefix) {
        return text.size() >= prefix.size() &&
               std::equal(prefix.begin(), prefix.end(), text.begin(), [&](char a, char b) { return a == lower(b); });
    };
    const auto endsNoCase = [&](std::string_view text, std::string_view suffix) {
        return text.size() >= suffix.size() &&
               std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                          [&](char a, char b) { return a == lower(b); });
    };
    return startsNoCase(name, kOwnPrefix) || (name.starts_with('.') && endsNoCase(name, ".tmp"));
}

std::optional<std::string> copyNameFor(std::string_view persistentId, const fs::path& sourceFile)
{
    if (!isSafeFileName(persistentId)) {
        return std::nullopt;
    }
    std::string name(persistentId);
    // "song.mp3" gives "mp3"; "song", ".hidden" and "song." have no extension.
    const std::string extension = sourceFile.filename().extension().string();
    if (extension.size() > 1) {
        name += extension;
    }
    if (isQuarrowOwnName(name)) {
        return std::nullopt;  // the record, the manifest or a temporary: never a copy
    }
    return name;
}

bool isCopyNameOf(std::string_view name, std::string_view persistentId)
{
    if (!isSafeFileName(persistentId) || !name.starts_with(persistentId) || isQuarrowOwnName(name)) {
        return false;
    }
    const std::string_view rest = name.substr(persistentId.size());
    return rest.empty() || (rest.size() > 1 && rest[0] == '.' && rest.find_first_of("./", 1) == std::string_view::npos);
}

namespace {

ExportFolder::Kind kindOfStatus(mode_t mode)
{
    if (S_ISREG(mode)) {
        return ExportFolder::Kind::File;
    }
    return S_ISLNK(mode) ? ExportFolder::Kind::Link : ExportFolder::Kind::Other;
}

}  // namespace

/// Texts kept for as long as an ExportFolder lives, in large blocks: a folder of a 100,000
/// copies lists as many names, and one allocation each would cost more than the listing.
class NameStore {
public:
    std::string_view keep(std::string_view text)
    {
        if (text.size() > kBlock / 4) {
            m_large.emplace_back(text);
            return m_large.back();
        }
        if (m_blocks.empty() || kBlock - m_used < text.size()) {
            m_blocks.push_back(std::make_unique<char[]>(kBlock));
            m_used = 0;
        }
        char* at = m_blocks.back().get() + m_used;
        std::memcpy(at, text.data(), text.size());
        m_used += text.size();
        return {at, text.size()};
    }

private:
    static constexpr std::size_t kBlock = std::size_t{64} * 1024;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    std::deque<std::string> m_large;  // a deque keeps its strings in place as it grows
    std::size_t m_used = 0;
};

struct ExportFolder::State {
    explicit State(fs::path path) : folder(std::move(path))
    {
        prefix = folder.lexically_normal().native();
        if (prefix.empty() || prefix.back() != '/') {
            prefix.push_back('/');
        }
    }

    /// Reads the folder's names; a folder that does not exist, or is a file, lists nothing.
    void list()
    {
        DIR* directory = ::opendir(folder.c_str());
        if (directory == nullptr) {
            listed = errno == ENOENT || errno == ENOTDIR;
            return;
        }
        const int fd = ::dirfd(directory);
        std::vector<std::pair<std::string_view, Kind>> found;
        for (;;) {
            errno = 0;
            // readdir is safe on a stream that no other thread reads, as this one is.
            const dirent* entry = ::readdir(directory);  // NOLINT(concurrency-mt-unsafe)
            if (entry == nullptr) {
                listed = errno == 0;
                break;
            }
            const std::string_view name(entry->d_name);
            if (name == "." || name == "..") {
                continue;
            }
            Kind kind = Kind::Other;
            if (entry->d_type == DT_REG) {
                kind = Kind::File;
            } else if (entry->d_type == DT_LNK) {
                kind = Kind::Link;
            } else if (entry->d_type == DT_UNKNOWN) {
                struct stat status {};
                if (::fstatat(fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0) {
                    kind = kindOfStatus(status.st_mode);
                }
            }
            found.emplace_back(names.keep(name), kind);
        }
        ::closedir(directory);
        if (listed) {
            // Filled at once into room for all, so a large folder costs no rehashing.
            entries.reserve(found.size());
            entries.insert(found.begin(), found.end());
        }
    }

    [[nodiscard]] std::string pathOf(std::string_view name) const
    {
        std::string path = prefix;
        path += name;
        return path;
    }

    /// The names of one folder below the export folder, listed when first asked for.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    struct SubListing {
        bool listed = false;                                 // false: not there, or it cannot be listed
        std::unordered_map<std::string_view, Kind> entries;  // the names kept in the folder's store
        std::optional<std::unordered_map<std::u32string, std::string_view>> folded;
    };

    /// Returns the listing of folder (a path below the export folder), listing it the first time.
    /// Safe on several threads; a listing is changed only by the members that may not run so.
    SubListing& subListing(std::string_view folderName) const
    {
        {
            const std::shared_lock lock(subMutex);
            const auto known = subListings.find(folderName);
            if (known != subListings.end()) {
                return *known->second;
            }
        }
        const std::unique_lock lock(subMutex);
        auto [found, added] = subListings.try_emplace(std::string(folderName));
        if (!added) {
            return *found->second;
        }
        found->second = std::make_unique<SubListing>();
        SubListing& listing = *found->second;
        DIR* directory = ::opendir(pathOf(folderName).c_str());
        if (directory == nullptr) {
            listing.listed = errno == ENOENT || errno == ENOTDIR;
            return listing;
        }
        const int fd = ::dirfd(directory);
        for (;;) {
            errno = 0;
            // readdir is safe on a stream that no other thread reads, as this one is.
            const dirent* entry = ::readdir(directory);  // NOLINT(concurrency-mt-unsafe)
            if (entry == nullptr) {
                listing.listed = errno == 0;
                break;
            }
            const std::string_view name(entry->d_name);
            if (name == "." || name == "..") {
                continue;
            }
            Kind kind = entry->d_type == DT_REG ? Kind::File : entry->d_type == DT_LNK ? Kind::Link : Kind::Other;
            if (entry->d_type == DT_UNKNOWN) {
                struct stat status {};
                kind = ::fstatat(fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 ? kindOfStatus(status.st_mode)
                                                                                       : Kind::Other;
            }
            listing.entries.emplace(names.keep(name), kind);  // under the lock held here
        }
        ::closedir(directory);
        if (!listing.listed) {
            listing.entries.clear();
        }
        return listing;
    }

    /// Notes that the folder now holds name (a file name or a path below it) as kind.
    void addName(std::string_view name, Kind kind)
    {
        const std::size_t slash = name.rfind('/');
        if (slash == std::string_view::npos) {
            const std::string_view kept = names.keep(name);
            entries.emplace(kept, kind);
            if (folded) {
                folded->emplace(copyNameCaseKey(kept), kept);
            }
            return;
        }
        SubListing& listing = subListing(name.substr(0, slash));
        const std::string_view leaf = names.keep(name.substr(slash + 1));
        listing.entries.emplace(leaf, kind);
        if (listing.folded) {
            listing.folded->emplace(copyNameCaseKey(leaf), leaf);
        }
    }

    /// Notes that name (a file name or a path below the folder) is gone.
    void forgetName(std::string_view name)
    {
        const std::size_t slash = name.rfind('/');
        if (slash == std::string_view::npos) {
            forget(name);
            return;
        }
        SubListing& listing = subListing(name.substr(0, slash));
        const std::string leaf(name.substr(slash + 1));
        listing.entries.erase(leaf);
        if (listing.folded) {
            const auto found = listing.folded->find(copyNameCaseKey(leaf));
            if (found != listing.folded->end() && found->second == leaf) {
                listing.folded->erase(found);
            }
        }
    }

    /// What the folder holds under exactly name, nullopt for nothing.
    [[nodiscard]] std::optional<Kind> kindOf(std::string_view name) const
    {
        if (const std::size_t slash = name.rfind('/'); slash != std::string_view::npos) {
            const SubListing& listing = subListing(name.substr(0, slash));
            if (listing.listed) {
                const auto found = listing.entries.find(name.substr(slash + 1));
                return found == listing.entries.end() ? std::nullopt : std::optional<Kind>(found->second);
            }
        } else if (listed) {
            const auto found = entries.find(name);
            return found == entries.end() ? std::nullopt : std::optional<Kind>(found->second);
        }
        struct stat status {};
        if (::lstat(pathOf(name).c_str(), &status) != 0) {
            return std::nullopt;
        }
        return kindOfStatus(status.st_mode);
    }

    /// Whether what the folder holds under name can serve as a copy: a file, or a link to one.
    [[nodiscard]] bool isFileOrLinkToFile(std::string_view name, Kind kind) const
    {
        if (kind != Kind::Link) {
            return kind == Kind::File;
        }
        struct stat status {};
        return ::stat(pathOf(name).c_str(), &status) == 0 && S_ISREG(status.st_mode);
    }

    /// Returns the name of file when it lies directly in the folder, else nullopt. The export
    /// writes its locations with the folder's own spelling, so that is compared first; another
    /// spelling (a link to the folder, "sub/..") is asked of the filesystem once per spelling.
    [[nodiscard]] std::optional<std::string_view> nameInFolder(const fs::path& file) const
    {
        const std::string& text = file.native();
        const std::size_t slash = text.rfind('/');
        if (slash == std::string::npos || slash + 1 == text.size()) {
            return std::nullopt;
        }
        const std::string_view name = std::string_view(text).substr(slash + 1);
        if (slash + 1 == prefix.size() && text.compare(0, prefix.size(), prefix) == 0) {
            return name;
        }
        const std::string parent = text.substr(0, slash == 0 ? 1 : slash);
        bool same = false;
        {
            const std::lock_guard lock(parentsMutex);
            const auto known = parents.find(parent);
            if (known != parents.end()) {
                return known->second ? std::optional<std::string_view>(name) : std::nullopt;
            }
        }
        std::error_code error;
        same = fs::equivalent(parent, folder, error) && !error;
        const std::lock_guard lock(parentsMutex);
        parents.emplace(parent, same);
        return same ? std::optional<std::string_view>(name) : std::nullopt;
    }

    /// The listed names by their case key, made when first needed: a run that copies nothing
    /// never needs it.
    const std::unordered_map<std::u32string, std::string_view>& byCaseKey() const
    {
        if (!folded) {
            folded.emplace();
            folded->reserve(entries.size());
            for (const auto& [name, kind] : entries) {
                folded->emplace(copyNameCaseKey(name), name);
            }
        }
        return *folded;
    }

    void forget(std::string_view name)
    {
        entries.erase(name);
        if (folded) {
            const auto found = folded->find(copyNameCaseKey(name));
            if (found != folded->end() && found->second == name) {
                folded->erase(found);
            }
        }
    }

    const fs::path folder;
    std::string prefix;       // the folder's path, lexically normal, ending in "/"
    bool listed = false;      // false: the folder could not be listed, and each name is looked up
    mutable NameStore names;  // the listed and the claimed names (the listings below fill it under subMutex)
    std::unordered_map<std::string_view, Kind> entries;
    mutable std::optional<std::unordered_map<std::u32string, std::string_view>> folded;
    mutable std::mutex parentsMutex;                        // copyOf runs on several threads at once
    mutable std::unordered_map<std::string, bool> parents;  // another spelling of a parent: the folder?
    std::unordered_map<std::u32string, std::string_view> claims;
    mutable std::shared_mutex subMutex;
    mutable std::unordered_map<std::string, std::unique_ptr<SubListing>, NameHash, std::equal_to<>>
        subListings;  // by path below the folder
};

ExportFolder::ExportFolder(fs::path folder) : m_state(std::make_unique<State>(std::move(folder)))
{
    m_state->list();
}

ExportFolder::ExportFolder(fs::path folder, const std::vector<std::pair<std::string, Kind>>& entries)
    : m_state(std::make_unique<State>(std::move(folder)))
{
    m_state->listed = true;
    for (const auto& [name, kind] : entries) {
        m_state->entries.emplace(m_state->names.keep(name), kind);
    }
}

ExportFolder::~ExportFolder() = default;

const fs::path& ExportFolder::path() const
{
    return m_state->folder;
}

std::optional<std::string> ExportFolder::copyOf(const fs::path& file, std::string_view persistentId) const
{
    // The name first: a file not named so (a readable copy) needs no look at its folder.
    if (!isCopyNameOf(file.filename().native(), persistentId)) {
        return std::nullopt;
    }
    const std::optional<std::string_view> name = m_state->nameInFolder(file);
    if (!name || !isCopyNameOf(*name, persistentId)) {
        return std::nullopt;
    }
    const std::optional<Kind> kind = m_state->kindOf(*name);
    if (!kind || !m_state->isFileOrLinkToFile(*name, *kind)) {
        return std::nullopt;
    }
    return std::string(*name);
}

RemoveResult ExportFolder::removeCopy(const fs::path& file, std::string_view persistentId, std::error_code* reason)
{
    const std::optional<std::string> name = copyOf(file, persistentId);
    if (!name) {
        return RemoveResult::NotACopy;
    }
    std::error_code error;
    fs::remove(m_state->pathOf(*name), error);
    if (error) {
        if (reason != nullptr) {
            *reason = error;
        }
        return RemoveResult::Failed;
    }
    m_state->forget(*name);
    return RemoveResult::Removed;
}

std::optional<std::string> ExportFolder::fileBelow(const fs::path& file) const
{
    const std::string& text = file.native();
    const std::string& prefix = m_state->prefix;
    if (text.size() <= prefix.size() || text.compare(0, prefix.size(), prefix) != 0) {
        return std::nullopt;
    }
    const std::string_view name = std::string_view(text).substr(prefix.size());
    if (name.find('/') == std::string_view::npos || !isSafeRelativeName(name)) {
        return std::nullopt;
    }
    const std::optional<Kind> kind = m_state->kindOf(name);
    if (!kind || !m_state->isFileOrLinkToFile(name, *kind)) {
        return std::nullopt;
    }
    return std::string(name);
}

RemoveResult ExportFolder::removeFileBelow(std::string_view name, std::error_code* reason)
{
    if (!isSafeRelativeName(name)) {
        return RemoveResult::NotACopy;
    }
    if (::unlink(m_state->pathOf(name).c_str()) != 0 && errno != ENOENT) {
        if (reason != nullptr) {
            *reason = std::error_code(errno, std::generic_category());
        }
        return RemoveResult::Failed;
    }
    m_state->forgetName(name);
    return RemoveResult::Removed;
}

bool ExportFolder::makeFoldersOf(std::string_view name, std::vector<std::string>* madeFolders)
{
    State& state = *m_state;
    for (const std::string_view parent : parentFoldersOf(name)) {
        const std::string path = state.pathOf(parent);
        if (::mkdir(path.c_str(), 0777) == 0) {
            state.addName(parent, Kind::Other);
            // A folder just made holds nothing: no need to list it.
            const std::unique_lock lock(state.subMutex);
            auto& listing = state.subListings[std::string(parent)];
            listing = std::make_unique<State::SubListing>();
            listing->listed = true;
            if (madeFolders != nullptr) {
                madeFolders->emplace_back(parent);
            }
            continue;
        }
        struct stat status {};
        if (errno != EEXIST || ::stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
            return false;
        }
    }
    return true;
}

std::error_code ExportFolder::moveCopy(std::string_view from, std::string_view to,
                                       std::vector<std::string>* madeFolders)
{
    State& state = *m_state;
    if (!isSafeRelativeName(from) || !isSafeRelativeName(to)) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    if (!makeFoldersOf(to, madeFolders)) {
        return {errno != 0 ? errno : EIO, std::generic_category()};
    }
    const std::string source = state.pathOf(from);
    const std::string destination = state.pathOf(to);
    switch (publishFile(source, destination)) {
    case Publish::Done:
        break;
    case Publish::Exists:
        return std::make_error_code(std::errc::file_exists);
    case Publish::Failed:
        return {errno, std::generic_category()};
    }
    const std::optional<Kind> kind = state.kindOf(from);
    state.forgetName(from);
    state.addName(to, kind.value_or(Kind::File));
    // Not flushed here, one rename at a time: the record written after the moves flushes the
    // whole file system once, and until then the record lists the copy under both names.
    return {};
}

std::vector<std::string> ExportFolder::removeEmptyFolders(std::vector<std::string> folders)
{
    const auto depth = [](const std::string& name) { return std::count(name.begin(), name.end(), '/'); };
    std::sort(folders.begin(), folders.end(), [&depth](const std::string& a, const std::string& b) {
        return depth(a) != depth(b) ? depth(a) > depth(b) : a < b;
    });
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    std::vector<std::string> removed;
    for (std::string& folder : folders) {
        // rmdir removes only an empty folder: whatever anyone put there keeps it.
        if (isSafeRelativeName(folder) && ::rmdir(m_state->pathOf(folder).c_str()) == 0) {
            m_state->forgetName(folder);
            {
                const std::unique_lock lock(m_state->subMutex);
                m_state->subListings.erase(folder);
            }
            removed.push_back(std::move(folder));
        }
    }
    return removed;
}

ExportFolder::NameUse ExportFolder::use(std::string_view name, std::string* listedName) const
{
    const State& state = *m_state;
    if (const std::optional<Kind> kind = state.kindOf(name)) {
        return state.isFileOrLinkToFile(name, *kind) ? NameUse::Present : NameUse::Occupied;
    }
    std::string otherName;
    if (const std::size_t slash = name.rfind('/'); slash != std::string_view::npos) {
        State::SubListing& listing = state.subListing(name.substr(0, slash));
        if (!listing.listed) {
            return NameUse::Free;
        }
        if (!listing.folded) {
            listing.folded.emplace();
            for (const auto& [entry, kind] : listing.entries) {
                listing.folded->emplace(copyNameCaseKey(entry), entry);
            }
        }
        const auto other = listing.folded->find(copyNameCaseKey(name.substr(slash + 1)));
        if (other == listing.folded->end()) {
            return NameUse::Free;
        }
        otherName = std::string(name.substr(0, slash + 1));
        otherName += other->second;
    } else {
        if (!state.listed) {
            return NameUse::Free;
        }
        const auto& byKey = state.byCaseKey();
        const auto other = byKey.find(copyNameCaseKey(name));
        if (other == byKey.end()) {
            return NameUse::Free;
        }
        otherName = other->second;
    }
    // A name listed only in other letter case: a case-insensitive folder opens that file under
    // this name too, so no copy can be made under it; a case-sensitive one has room for both.
    struct stat status {};
    if (::lstat(state.pathOf(name).c_str(), &status) != 0) {
        return NameUse::Free;
    }
    if (listedName != nullptr) {
        *listedName = std::move(otherName);
    }
    return NameUse::OtherCase;
}

void ExportFolder::clearClaims()
{
    m_state->claims.clear();
}

void ExportFolder::reserveClaims(std::size_t count)
{
    m_state->claims.reserve(count);
}

bool ExportFolder::claim(std::string_view name, std::string* claimedName)
{
    const auto [claimed, inserted] = m_state->claims.try_emplace(copyNameCaseKey(name));
    if (inserted) {
        claimed->second = m_state->names.keep(name);
    } else if (claimedName != nullptr) {
        *claimedName = claimed->second;
    }
    return inserted;
}

struct FolderCopier::State {
    /// A copy whose data is written and waits for the flush before it gets its name.
    struct Written {
        std::size_t ticket = 0;
        int fd = -1;
        std::string temporary;  // empty for a file without a name
        std::string destination;
        bool replace = false;  // renamed over the file under the name
    };

    State(fs::path folderPath, bool unnamed)
        : folder(std::move(folderPath)), unnamedFiles(unnamed && fs::exists("/proc/self/fd"))
    {}

    /// Gives a flushed copy its name, never over a file already there.
    static CopyResult name(Written& written, std::error_code& error)
    {
        if (written.replace) {
            if (::rename(written.temporary.c_str(), written.destination.c_str()) == 0) {
                written.temporary.clear();
                return CopyResult::Copied;
            }
            error = std::error_code(errno, std::generic_category());
            return CopyResult::Failed;
        }
        if (!written.temporary.empty()) {
            switch (publishFile(written.temporary, written.destination)) {
            case Publish::Done:
                written.temporary.clear();
                return CopyResult::Copied;
            case Publish::Exists:
                return isRegularFile(written.destination) ? CopyResult::AlreadyPresent : CopyResult::Failed;
            case Publish::Failed:
                error = std::error_code(errno, std::generic_category());
                return CopyResult::Failed;
            }
        }
        char procPath[64];
        std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", written.fd);
        if (::linkat(AT_FDCWD, procPath, AT_FDCWD, written.destination.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            return CopyResult::Copied;
        }
        if (errno == EEXIST) {
            return isRegularFile(written.destination) ? CopyResult::AlreadyPresent : CopyResult::Failed;
        }
        error = std::error_code(errno, std::generic_category());
        return CopyResult::Failed;
    }

    /// Flushes a group of written copies, names them and records their results.
    void flushGroup(std::vector<Written>& group, std::unique_lock<std::mutex>& lock)
    {
        lock.unlock();
        // One flush of the filesystem for every copy written meanwhile; a write error anywhere
        // fails them all, and the next run copies them again.
        const bool flushed = ::syncfs(group.front().fd) == 0;
        const std::error_code flushError =
            flushed ? std::error_code() : std::error_code(errno, std::generic_category());
        bool named = false;
        std::vector<std::tuple<std::size_t, CopyResult, std::error_code>> outcomes;
        outcomes.reserve(group.size());
        for (Written& written : group) {
            std::error_code error = flushError;
            const CopyResult result = flushed ? name(written, error) : CopyResult::Failed;
            named = named || result == CopyResult::Copied;
            ::close(written.fd);
            if (!written.temporary.empty()) {
                ::unlink(written.temporary.c_str());
            }
            outcomes.emplace_back(written.ticket, result, error);
        }
        if (named) {
            // The new names themselves must reach the disk too, in every folder that got one.
            std::vector<std::string> folders{folder.native()};
            for (const Written& written : group) {
                std::string parent = fs::path(written.destination).parent_path().native();
                if (std::find(folders.begin(), folders.end(), parent) == folders.end()) {
                    folders.push_back(std::move(parent));
                }
            }
            for (const std::string& parent : folders) {
                flushFolderNames(parent);
            }
        }
        lock.lock();
        for (const auto& [ticket, result, error] : outcomes) {
            results[ticket] = result;
            errors[ticket] = error;
        }
        inFlight -= group.size();
        changed.notify_all();
    }

    /// Takes the queued copies as one group and flushes them; the lock is held on entry and exit.
    void flushQueue(std::unique_lock<std::mutex>& lock)
    {
        std::vector<Written> group;
        group.swap(queue);
        queueBytes = 0;
        if (!group.empty()) {
            flushGroup(group, lock);
        }
    }

    void flushLoop()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return stopping || !queue.empty(); });
            if (queue.empty()) {
                return;
            }
            // Let a group gather, so that small files share their flushes; publish() does not wait.
            changed.wait_for(lock, kGroupWait, [this] {
                return stopping || draining || queue.size() >= kGroupFiles || queueBytes >= kGroupBytes ||
                       inFlight >= maxWaiting;
            });
            flushQueue(lock);
        }
    }

    const fs::path folder;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<CopyResult> results;      // by ticket, since the last publish()
    std::vector<std::error_code> errors;  // by ticket: why a copy failed
    std::vector<std::error_code> lastErrors;
    std::atomic<std::uint64_t> bytesCopied{0};
    StopCheck stop;  // asked between chunks of a copy
    std::vector<Written> queue;
    std::uint64_t queueBytes = 0;
    std::size_t inFlight = 0;  // written and not yet named
    const std::size_t maxWaiting = waitingFileLimit();
    bool stopping = false;
    bool draining = false;     // publish() waits
    bool flushInline = false;  // no helper thread could be started: add() flushes full groups itself
    std::thread flusher;
    bool unnamedFiles;  // O_TMPFILE, which needs /proc to give the file its name
};

FolderCopier::FolderCopier(fs::path folder, Waiting waiting)
    : m_state(std::make_unique<State>(std::move(folder), waiting == Waiting::Unnamed))
{}

FolderCopier::~FolderCopier()
{
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
    }
    m_state->changed.notify_all();
    if (m_state->flusher.joinable()) {
        m_state->flusher.join();
    }
}

void FolderCopier::add(const fs::path& source, std::string_view name)
{
    addCopy(source, name, false);
}

void FolderCopier::replace(const fs::path& source, std::string_view name)
{
    addCopy(source, name, true);
}

const std::vector<std::error_code>& FolderCopier::lastErrors() const
{
    return m_state->lastErrors;
}

void FolderCopier::stopWhen(std::function<bool()> requested)
{
    m_state->stop = std::move(requested);
}

std::uint64_t FolderCopier::bytesCopied() const
{
    return m_state->bytesCopied.load();
}

void FolderCopier::addCopy(const fs::path& source, std::string_view name, bool replace)
{
    State& state = *m_state;
    std::size_t ticket = 0;
    {
        const std::lock_guard lock(state.mutex);
        ticket = state.results.size();
        state.results.push_back(CopyResult::Failed);
        state.errors.emplace_back();
    }
    const auto settle = [&state, ticket](CopyResult result) {
        const std::lock_guard lock(state.mutex);
        state.results[ticket] = result;
    };
    const auto fail = [&state, ticket](int code) {
        const std::lock_guard lock(state.mutex);
        state.errors[ticket] = std::error_code(code, std::generic_category());
    };
    if (!isSafeRelativeName(name)) {
        fail(EINVAL);
        return;
    }
    State::Written written;
    written.ticket = ticket;
    written.destination = (state.folder / name).string();
    written.replace = replace;
    std::error_code error;
    if (!replace && fs::exists(fs::symlink_status(written.destination, error))) {
        // Taken as the copy, never compared or overwritten; a folder or a dangling link is no copy.
        settle(isRegularFile(written.destination) ? CopyResult::AlreadyPresent : CopyResult::Failed);
        return;
    }

    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; it is refused just below,
    // and it changes nothing for a regular file.
    library::UniqueFd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat sourceStatus {};
    if (in.get() < 0 || ::fstat(in.get(), &sourceStatus) != 0) {
        fail(errno);
        return;
    }
    if (!S_ISREG(sourceStatus.st_mode)) {
        fail(S_ISDIR(sourceStatus.st_mode) ? EISDIR : EINVAL);
        return;
    }
    {
        // Each waiting copy holds a file open: wait for the flush when too many do.
        std::unique_lock lock(state.mutex);
        state.changed.wait(lock, [&state] { return state.inFlight < state.maxWaiting; });
    }

    const mode_t mode = sourceStatus.st_mode & 0777;
    int out = -1;
    if (state.unnamedFiles && !replace) {
        out = ::open(state.folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (out < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
            state.unnamedFiles = false;  // the filesystem cannot (FAT): hidden temporary names instead
        }
    }
    if (out < 0 && (!state.unnamedFiles || replace)) {
        out = createCopyTemporary(state.folder, mode, &written.temporary);
    }
    if (out < 0) {
        fail(errno);
        return;
    }
    written.fd = out;
    if (const auto& hook = copyStartHook()) {
        hook(source);
    }
    errno = 0;
    const auto size = static_cast<std::uint64_t>(sourceStatus.st_size);
    const std::optional<std::uint64_t> copied = copyContents(in.get(), out, size, state.stop);
    // A copy counts only when it holds the whole file as it was, and it still is so.
    const bool whole = copied && *copied == size;
    if (!whole || !isUnchanged(in.get(), sourceStatus)) {
        if (!copied) {
            fail(errno != 0 ? errno : EIO);
        }
        ::close(out);
        if (!written.temporary.empty()) {
            ::unlink(written.temporary.c_str());
        }
        if (copied) {
            settle(CopyResult::SourceChanged);
        }
        return;
    }
    // Like a copy in a file manager, the copy keeps the source's modification time.
    const struct timespec times[2] = {sourceStatus.st_atim, sourceStatus.st_mtim};
    (void)::futimens(out, times);
    state.bytesCopied += static_cast<std::uint64_t>(sourceStatus.st_size);

    bool wake = false;
    {
        std::unique_lock lock(state.mutex);
        state.queue.push_back(std::move(written));
        state.queueBytes += static_cast<std::uint64_t>(sourceStatus.st_size);
        ++state.inFlight;
        if (!state.flusher.joinable() && !state.flushInline) {
            state.flushInline = !library::startThread(state.flusher, [&state] { state.flushLoop(); });
        }
        // The helper needs waking only to start a group or to flush a full one.
        const bool full =
            state.queue.size() >= kGroupFiles || state.queueBytes >= kGroupBytes || state.inFlight >= state.maxWaiting;
        wake = state.queue.size() == 1 || full;
        if (state.flushInline && full) {
            state.flushQueue(lock);
        }
    }
    if (wake) {
        state.changed.notify_all();
    }
}

std::vector<CopyResult> FolderCopier::publish()
{
    State& state = *m_state;
    std::unique_lock lock(state.mutex);
    if (state.flushInline) {
        state.flushQueue(lock);
    }
    state.draining = true;
    state.changed.notify_all();
    state.changed.wait(lock, [&state] { return state.inFlight == 0; });
    state.draining = false;
    std::vector<CopyResult> results;
    results.swap(state.results);
    state.lastErrors.clear();
    state.lastErrors.swap(state.errors);
    return results;
}

CopyResult copyIntoFolder(const fs::path& source, const fs::path& folder, std::string_view name,
                          FolderCopier::Waiting waiting)
{
    FolderCopier copier(folder, waiting);
    copier.add(source, name);
    return copier.publish().front();
}

std::vector<bool> writeFilesIntoFolder(const fs::path& folder, const std::vector<FileToWrite>& files)
{
    struct Written {
        int fd = -1;
        std::string temporary;  // empty: the file could not be written
    };
    std::vector<Written> written(files.size());
    int anyFd = -1;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!isSafeFileName(files[i].name)) {
            continue;
        }
        written[i].fd = createCopyTemporary(folder, 0666, &written[i].temporary);
        if (written[i].temporary.empty()) {
            continue;
        }
        if (library::writeAll(written[i].fd, files[i].contents.data(), files[i].contents.size()) != 0) {
            ::close(written[i].fd);
            ::unlink(written[i].temporary.c_str());
            written[i].temporary.clear();
            continue;
        }
        anyFd = written[i].fd;
    }

    // One flush for all of them; a write error anywhere fails them all.
    const bool flushed = anyFd >= 0 && ::syncfs(anyFd) == 0;
    std::vector<bool> results(files.size(), false);
    bool named = false;
    for (std::size_t i = 0; i < files.size(); ++i) {
        Written& file = written[i];
        if (file.temporary.empty()) {
            continue;
        }
        const bool closed = ::close(file.fd) == 0;
        const std::string destination = (folder / files[i].name).string();
        if (flushed && closed) {
            if (files[i].replace) {
                results[i] = ::rename(file.temporary.c_str(), destination.c_str()) == 0;
            } else {
                results[i] = publishFile(file.temporary, destination) == Publish::Done;
            }
        }
        if (!results[i]) {
            ::unlink(file.temporary.c_str());
        }
        named = named || results[i];
    }
    if (named) {
        flushFolderNames(folder);
    }
    return results;
}

}  // namespace quarrow::core

// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/file_io.h"

#include "library/write_faults.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace quarrow::library {

namespace detail {
namespace {
// Wraps descriptors, writes buffers whole and replaces files by way of a temporary neighbour.
// replaceFileAtomically() shows the full path: AtomicReplacement::open() creates the temporary
// file, the callback fills it, and commit() syncs, closes and renames it, then syncs the folder;
// discard() clears up what is left. Failures travel as errno values, with 0 for success, until
// errorOf() turns them into error codes. A single hook shared by the process can make the open,
// sync, rename or folder sync step fail on demand.
std::function<int(WriteStep)>& faultHook()
{
    static std::function<int(WriteStep)> hook;
    return hook;
}
}  // namespace

void setWriteFaultHook(std::function<int(WriteStep)> hook)
{
    // No lock guards the hook, so set it while no other thread is replacing a file. An empty
    // function switches it off.
    faultHook() = std::move(hook);
}

int injectedWriteFault(WriteStep step)
{
    const auto& hook = faultHook();
    return hook ? hook(step) : 0;
}
}  // namespace detail

using detail::injectedWriteFault;
using detail::WriteStep;

void UniqueFd::reset(int fd)
{
    // The result of this close is dropped; a writer that must learn of a failure calls close()
    // instead.
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    m_fd = fd;
}

int UniqueFd::close()
{
    // Ownership ends before the close, so the destructor does not close the same number again
    // after a failure, when it may already belong to another file.
    const int fd = release();
    return fd >= 0 && ::close(fd) != 0 ? errno : 0;
}

int writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        // A write may take only part of the data: if 4 of 10 bytes went out, the next round starts
        // at the fifth with 6 left.
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

bool startThread(std::thread& thread, std::function<void()> work)
{
    try {
        // thread must not be joinable on entry, since assigning over a running thread calls
        // std::terminate. work has been moved from by the time a failure shows, so a caller that
        // falls back needs its own copy.
        thread = std::thread(std::move(work));
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

std::string temporaryNameFor(std::string_view name)
{
    // The shift binds before the ^, so the process id lands in the upper 32 bits of the seed. One
    // generator per thread needs no lock.
    static thread_local std::mt19937_64 random{std::random_device{}() ^ static_cast<std::uint64_t>(::getpid()) << 32};
    char suffix[24];
    // The suffix takes 18 bytes: a dot, 16 zero-padded digits and the terminator.
    // isTemporaryNameFor() relies on that fixed width.
    std::snprintf(suffix, sizeof suffix, ".%016llx", static_cast<unsigned long long>(random()));
    // Appended piece by piece: gcc 12 warns wrongly about a chain of + here.
    std::string temporary;
    temporary.reserve(name.size() + 24);
    temporary += '.';
    temporary += name;
    temporary += suffix;
    temporary += ".tmp";
    return temporary;
}

bool isTemporaryNameFor(std::string_view fileName, std::string_view name)
{
    constexpr std::size_t kDigits = 16;
    constexpr std::string_view kSuffix = ".tmp";
    // The length is compared first, so the indexing after it stays in range. For "a.xml" it must
    // be 1 + 5 + 1 + 16 + 4 = 27.
    if (name.empty() || fileName.size() != 1 + name.size() + 1 + kDigits + kSuffix.size() || fileName[0] != '.' ||
        fileName.substr(1, name.size()) != name || fileName[1 + name.size()] != '.' || !fileName.ends_with(kSuffix)) {
        return false;
    }
    for (const char c : fileName.substr(2 + name.size(), kDigits)) {
        // Only lower-case digits count, as %llx writes no others.
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

namespace {

std::error_code errorOf(int error)
{
    return {error, std::generic_category()};
}

}  // namespace

std::size_t removeStaleTemporaries(const std::filesystem::path& destination)
{
    const std::string name = destination.filename().string();
    std::filesystem::path folder = destination.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    std::size_t removed = 0;
    std::error_code error;
    // A folder that cannot be read, or a failed step, ends the loop quietly with the count so far.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        struct stat status {};
        // A link or a folder of that name is nobody's temporary file.
        if (isTemporaryNameFor(it->path().filename().native(), name) && ::lstat(it->path().c_str(), &status) == 0 &&
            S_ISREG(status.st_mode) && ::unlink(it->path().c_str()) == 0) {
            ++removed;
        }
    }
    return removed;
}

std::filesystem::path followLinks(const std::filesystem::path& path, std::error_code& error)
{
    // As many links as the kernel follows in a path before it calls it a loop.
    constexpr int kMaxLinks = 40;
    error.clear();
    std::filesystem::path file = path;
    for (int links = 0;; ++links) {
        struct stat status {};
        // A failed lstat also ends the walk without an error, so a dangling link yields the path
        // of its missing target.
        if (::lstat(file.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return file;  // a file, a folder, or nothing yet
        }
        // links counts those already followed: 40 are allowed, and a 41st gives ELOOP.
        if (links == kMaxLinks) {
            error = errorOf(ELOOP);
            return {};
        }
        // The extra byte reveals a cut-off target: for a size of 10 the buffer holds 11, and a
        // result of 11 means the link grew since lstat. A reported size of 0 gets room for 256.
        std::string target(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 256) + 1, '\0');
        const ssize_t length = ::readlink(file.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size()) {
            error = errorOf(length < 0 ? errno : ENAMETOOLONG);
            return {};
        }
        target.resize(static_cast<std::size_t>(length));
        file = target.starts_with('/') ? std::filesystem::path(target) : file.parent_path() / target;
    }
}

std::error_code AtomicReplacement::open(const std::filesystem::path& path)
{
    discard();
    m_name = path.filename().string();
    if (m_name.empty() || m_name == "." || m_name == "..") {
        return std::make_error_code(std::errc::is_a_directory);
    }
    struct stat existing {};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        return std::make_error_code(std::errc::is_a_directory);
    }
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    // The temporary file is created, renamed and unlinked relative to this descriptor, so these
    // steps stay in one folder even if its path changes meanwhile.
    m_folder.reset(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!m_folder) {
        return errorOf(errno);
    }
    // A few names in turn, should one be taken already.
    constexpr int kNameAttempts = 16;
    int error = injectedWriteFault(WriteStep::Open);
    // O_EXCL makes a taken name fail with EEXIST, which leaves error at 0 and tries another name;
    // other failures end the loop.
    for (int attempt = 0; error == 0 && attempt < kNameAttempts; ++attempt) {
        m_temporary = temporaryNameFor(m_name);
        m_file.reset(::openat(m_folder.get(), m_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (m_file) {
            break;
        }
        if (errno != EEXIST) {
            error = errno;
        }
    }
    if (!m_file) {
        // Clearing the name keeps discard() from unlinking a file that someone else made under it.
        m_temporary.clear();  // none was made
        discard();
        return errorOf(error != 0 ? error : EEXIST);
    }
    if (exists && S_ISREG(existing.st_mode)) {
        ::fchmod(m_file.get(), existing.st_mode & 07777);  // the new file keeps the permissions of the one it replaces
    }
    return {};
}

std::error_code AtomicReplacement::commit(int writeError)
{
    if (!m_file) {
        return std::make_error_code(std::errc::bad_file_descriptor);
    }
    int error = writeError;
    if (error == 0) {
        // The data must reach the disk before the rename, or a power cut could leave the
        // destination's name on incomplete contents.
        error = injectedWriteFault(WriteStep::Sync);
        if (error == 0 && ::fsync(m_file.get()) != 0) {
            error = errno;
        }
    }
    // The file is closed even after a failure, but an earlier error takes precedence over the one
    // from closing.
    if (const int closed = m_file.close(); closed != 0 && error == 0) {
        error = closed;
    }
    if (error == 0) {
        error = injectedWriteFault(WriteStep::Rename);
        if (error == 0 && ::renameat(m_folder.get(), m_temporary.c_str(), m_folder.get(), m_name.c_str()) != 0) {
            error = errno;
        }
    }
    if (error != 0) {
        discard();
        return errorOf(error);
    }
    m_temporary.clear();  // it is the destination now
    // The rename is durable only once the folder is synced.
    error = injectedWriteFault(WriteStep::SyncFolder);
    if (error == 0 && ::fsync(m_folder.get()) != 0) {
        error = errno;
    }
    discard();
    return error == 0 ? std::error_code() : errorOf(error);
}

void AtomicReplacement::discard()
{
    m_file.reset();
    // The unlink needs the folder descriptor, so the folder is released last. Calling this again
    // does nothing.
    if (m_folder && !m_temporary.empty()) {
        ::unlinkat(m_folder.get(), m_temporary.c_str(), 0);
    }
    m_temporary.clear();
    m_folder.reset();
}

std::error_code replaceFileAtomically(const std::filesystem::path& path, const std::function<int(int fd)>& write)
{
    AtomicReplacement replacement;
    if (const std::error_code error = replacement.open(path)) {
        return error;
    }
    // If write throws, commit() is not reached and the destructor of replacement removes the
    // temporary file.
    return replacement.commit(write(replacement.fd()));
}

}  // namespace quarrow::library

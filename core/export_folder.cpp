#include "core/export_folder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarrow::core {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kBufferSize = std::size_t{1} << 20;
constexpr std::size_t kKernelChunk = std::size_t{1} << 30;
// How much may wait for one flush: few enough open files, little enough unwritten data.
constexpr std::size_t kMaxWaitingFiles = 256;
constexpr std::uint64_t kMaxWaitingBytes = std::uint64_t{256} << 20;

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    [[nodiscard]] int get() const { return m_fd; }
    /// Closes now and answers whether the close succeeded (a late write error shows up here).
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool copyByReadWrite(int in, int out)
{
    std::unique_ptr<char[]> buffer(new char[kBufferSize]);
    for (;;) {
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
        if (!writeAll(out, buffer.get(), static_cast<std::size_t>(got))) {
            return false;
        }
    }
}

// The kernel copies without a trip through user space (and may share blocks on
// filesystems that can); where it cannot, the plain loop takes over.
bool copyContents(int in, int out)
{
    bool copiedAny = false;
    for (;;) {
        const ssize_t copied = ::copy_file_range(in, nullptr, out, nullptr, kKernelChunk, 0);
        if (copied > 0) {
            copiedAny = true;
            continue;
        }
        if (copied == 0) {
            // Some filesystems (proc, some network mounts) report 0 at once for files that have content.
            return copiedAny || copyByReadWrite(in, out);
        }
        if (errno == EINTR) {
            continue;
        }
        if (copiedAny || !(errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
                           errno == EBADF || errno == ETXTBSY || errno == EPERM)) {
            return false;
        }
        break;
    }
    for (;;) {
        const ssize_t sent = ::sendfile(out, in, nullptr, kKernelChunk);
        if (sent > 0) {
            copiedAny = true;
            continue;
        }
        if (sent == 0) {
            return true;
        }
        if (errno == EINTR) {
            continue;
        }
        if (copiedAny || !(errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
            return false;
        }
        return copyByReadWrite(in, out);
    }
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

bool isSafeFileName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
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
    return name;
}

bool isCopyNameOf(std::string_view name, std::string_view persistentId)
{
    if (!isSafeFileName(persistentId) || !name.starts_with(persistentId)) {
        return false;
    }
    const std::string_view rest = name.substr(persistentId.size());
    return rest.empty() || (rest.size() > 1 && rest[0] == '.' && rest.find_first_of("./", 1) == std::string_view::npos);
}

RemoveResult removeCopy(const fs::path& file, const fs::path& exportFolder, std::string_view persistentId)
{
    const fs::path name = file.filename();
    if (!isCopyNameOf(name.native(), persistentId)) {
        return RemoveResult::NotACopy;
    }
    std::error_code error;
    // The same folder, however it is spelled (a trailing "/", a link to it, "sub/..").
    if (!fs::equivalent(file.parent_path(), exportFolder, error) || error) {
        return RemoveResult::NotACopy;
    }
    const fs::path inFolder = exportFolder / name;
    const fs::file_status status = fs::symlink_status(inFolder, error);
    if (error || !(fs::is_regular_file(status) || fs::is_symlink(status))) {
        return RemoveResult::NotACopy;
    }
    return fs::remove(inFolder, error) && !error ? RemoveResult::Removed : RemoveResult::Failed;
}

FolderCopier::FolderCopier(fs::path folder) : m_folder(std::move(folder)) {}

FolderCopier::~FolderCopier()
{
    for (Pending& pending : m_pending) {
        discard(pending);
    }
}

void FolderCopier::discard(Pending& pending)
{
    if (pending.fd >= 0) {
        ::close(pending.fd);
        pending.fd = -1;
    }
    if (!pending.temporary.empty()) {
        ::unlink(pending.temporary.c_str());
        pending.temporary.clear();
    }
}

void FolderCopier::add(const fs::path& source, std::string_view name)
{
    Pending& pending = m_pending.emplace_back();
    if (!isSafeFileName(name)) {
        return;
    }
    const fs::path destination = m_folder / name;
    pending.destination = destination.string();
    std::error_code error;
    if (fs::exists(fs::symlink_status(destination, error))) {
        // Taken as the copy, never compared or overwritten; a folder or a dangling link is no copy.
        pending.result = isRegularFile(destination) ? CopyResult::AlreadyPresent : CopyResult::Failed;
        return;
    }

    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; it is refused just below.
    FileDescriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat sourceStatus {};
    if (in.get() < 0 || ::fstat(in.get(), &sourceStatus) != 0 || !S_ISREG(sourceStatus.st_mode)) {
        return;
    }
    const int flags = ::fcntl(in.get(), F_GETFL);
    if (flags >= 0) {
        ::fcntl(in.get(), F_SETFL, flags & ~O_NONBLOCK);
    }
    ::posix_fadvise(in.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

    std::string temporary = (m_folder / ".quarrow-copy-XXXXXX").string();
    const int out = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (out < 0) {
        return;
    }
    pending.temporary = std::move(temporary);
    pending.fd = out;
    if (!copyContents(in.get(), out)) {
        discard(pending);
        return;
    }
    // Like a copy in a file manager: the source's permissions and modification time.
    // Filesystems that cannot hold them (FAT) refuse, which does not matter.
    (void)::fchmod(out, sourceStatus.st_mode & 0777);
    const struct timespec times[2] = {sourceStatus.st_atim, sourceStatus.st_mtim};
    (void)::futimens(out, times);
    pending.result = CopyResult::Copied;
    ++m_waiting;
    m_waitingBytes += static_cast<std::uint64_t>(sourceStatus.st_size);
}

bool FolderCopier::wantsPublish() const
{
    return m_waiting >= kMaxWaitingFiles || m_waitingBytes >= kMaxWaitingBytes;
}

std::vector<CopyResult> FolderCopier::publish()
{
    if (m_waiting > 0) {
        // One flush of the filesystem writes every pending copy; each fsync then only confirms
        // that its file made it, so a write error still fails just that copy.
        for (const Pending& pending : m_pending) {
            if (pending.fd >= 0) {
                (void)::syncfs(pending.fd);
                break;
            }
        }
        for (Pending& pending : m_pending) {
            if (pending.fd >= 0) {
                bool ok = ::fsync(pending.fd) == 0;
                ok = ::close(pending.fd) == 0 && ok;
                pending.fd = -1;
                if (!ok) {
                    pending.result = CopyResult::Failed;
                    discard(pending);
                }
            }
        }
        bool renamed = false;
        for (Pending& pending : m_pending) {
            if (pending.temporary.empty()) {
                continue;
            }
            switch (publishFile(pending.temporary, pending.destination)) {
            case Publish::Done:
                pending.temporary.clear();
                renamed = true;
                break;
            case Publish::Exists:
                discard(pending);
                pending.result = isRegularFile(pending.destination) ? CopyResult::AlreadyPresent : CopyResult::Failed;
                break;
            case Publish::Failed:
                discard(pending);
                pending.result = CopyResult::Failed;
                break;
            }
        }
        if (renamed) {
            // The new names themselves must reach the disk too.
            FileDescriptor folder(::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (folder.get() >= 0) {
                (void)::fsync(folder.get());
            }
        }
    }
    std::vector<CopyResult> results;
    results.reserve(m_pending.size());
    for (const Pending& pending : m_pending) {
        results.push_back(pending.result);
    }
    m_pending.clear();
    m_waiting = 0;
    m_waitingBytes = 0;
    return results;
}

CopyResult copyIntoFolder(const fs::path& source, const fs::path& folder, std::string_view name)
{
    FolderCopier copier(folder);
    copier.add(source, name);
    return copier.publish().front();
}

}  // namespace quarrow::core

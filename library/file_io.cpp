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
std::function<int(WriteStep)>& faultHook()
{
    static std::function<int(WriteStep)> hook;
    return hook;
}
}  // namespace

void setWriteFaultHook(std::function<int(WriteStep)> hook)
{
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
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    m_fd = fd;
}

int UniqueFd::close()
{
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
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

bool startThread(std::thread& thread, std::function<void()> work)
{
    try {
        thread = std::thread(std::move(work));
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

std::string temporaryNameFor(std::string_view name)
{
    static thread_local std::mt19937_64 random{std::random_device{}() ^ static_cast<std::uint64_t>(::getpid()) << 32};
    char suffix[24];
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

std::error_code replaceFileAtomically(const std::filesystem::path& path, const std::function<int(int fd)>& write)
{
    auto errorOf = [](int error) { return std::error_code(error, std::generic_category()); };
    const std::string name = path.filename().string();
    if (name.empty() || name == "." || name == "..") {
        return std::make_error_code(std::errc::is_a_directory);
    }
    struct stat existing {};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        return std::make_error_code(std::errc::is_a_directory);
    }
    std::filesystem::path folderPath = path.parent_path();
    if (folderPath.empty()) {
        folderPath = ".";
    }
    const UniqueFd folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder) {
        return errorOf(errno);
    }

    // A few names in turn, should one be taken already.
    constexpr int kNameAttempts = 16;
    std::string temporary;
    UniqueFd file;
    int error = injectedWriteFault(WriteStep::Open);
    for (int attempt = 0; error == 0 && attempt < kNameAttempts; ++attempt) {
        temporary = temporaryNameFor(name);
        file.reset(::openat(folder.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (file) {
            break;
        }
        if (errno != EEXIST) {
            error = errno;
        }
    }
    if (!file) {
        return errorOf(error != 0 ? error : EEXIST);
    }
    if (exists && S_ISREG(existing.st_mode)) {
        ::fchmod(file.get(), existing.st_mode & 07777);  // the new file keeps the permissions of the one it replaces
    }

    error = write(file.get());
    if (error == 0) {
        error = injectedWriteFault(WriteStep::Sync);
        if (error == 0 && ::fsync(file.get()) != 0) {
            error = errno;
        }
    }
    if (const int closed = file.close(); closed != 0 && error == 0) {
        error = closed;
    }
    if (error == 0) {
        error = injectedWriteFault(WriteStep::Rename);
        if (error == 0 && ::renameat(folder.get(), temporary.c_str(), folder.get(), name.c_str()) != 0) {
            error = errno;
        }
    }
    if (error != 0) {
        ::unlinkat(folder.get(), temporary.c_str(), 0);
        return errorOf(error);
    }
    // The rename is durable only once the folder is synced.
    error = injectedWriteFault(WriteStep::SyncFolder);
    if (error == 0 && ::fsync(folder.get()) != 0) {
        error = errno;
    }
    return error == 0 ? std::error_code() : errorOf(error);
}

}  // namespace quarrow::library

// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/system/folder_lock.h"

#include <cerrno>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarrow::core {

namespace {

// How often a held lock is tried again: short against the wait, long enough to cost nothing.
constexpr std::chrono::milliseconds kRetryEvery{50};

}  // namespace

FolderLocks::~FolderLocks()
{
    releaseAll();
}

void FolderLocks::releaseAll()
{
    for (const Held& held : m_held) {
        ::close(held.fd);  // closing the last descriptor of the lock releases it
    }
    m_held.clear();
}

FolderLocks::Result FolderLocks::lock(const std::filesystem::path& folder, std::chrono::milliseconds wait,
                                      const std::function<void()>& onWait, const std::function<bool()>& giveUp)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        return Result::Locked;
    }
    for (const Held& held : m_held) {
        // A second lock of one folder through another descriptor would wait for this run itself.
        if (held.device == status.st_dev && held.inode == status.st_ino) {
            ::close(fd);
            return Result::Locked;
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    bool waited = false;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            m_held.push_back(Held{fd, status.st_dev, status.st_ino});
            return Result::Locked;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EWOULDBLOCK) {
            ::close(fd);  // a filesystem without locks: the run goes on as before there were any
            return Result::Locked;
        }
        const bool late = std::chrono::steady_clock::now() >= deadline;
        if (late || (giveUp && giveUp())) {
            ::close(fd);
            releaseAll();
            return late ? Result::Busy : Result::GaveUp;
        }
        if (!waited && onWait) {
            onWait();
        }
        waited = true;
        std::this_thread::sleep_for(kRetryEvery);
    }
}

}  // namespace quarrow::core

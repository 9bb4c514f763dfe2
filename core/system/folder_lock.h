// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Exclusive locks on the folders one run of Quarrow works in, so that two runs (a scheduled
// resync and an export from the window, say) never work in one folder at once.

#include <chrono>
#include <filesystem>
#include <functional>
#include <vector>

#include <sys/types.h>

namespace quarrow::core {

/// Holds exclusive locks on folders until it goes. The locks are the system's own (flock on
/// the folder itself): nothing is written into a folder, and a killed run holds nothing.
class FolderLocks {
public:
    /// What lock() did.
    enum class Result {
        Locked,  // every folder is held (a folder that cannot be locked at all is passed over)
        Busy,    // another run held a folder all the while; none of them is held
        GaveUp   // the wait was given up before the folder came free; none of them is held
    };

    FolderLocks() = default;
    ~FolderLocks();
    FolderLocks(const FolderLocks&) = delete;
    FolderLocks& operator=(const FolderLocks&) = delete;

    /// Adds a lock on folder (once, however it is spelled or linked), waiting up to wait while
    /// another run holds it; onWait runs once when the first attempt finds it held, and the wait
    /// ends early when giveUp answers true. A folder that does not exist, cannot be opened or
    /// lies where locks are not to be had is passed over.
    [[nodiscard]] Result lock(const std::filesystem::path& folder, std::chrono::milliseconds wait,
                              const std::function<void()>& onWait = {}, const std::function<bool()>& giveUp = {});

private:
    void releaseAll();

    struct Held {
        int fd;
        dev_t device;
        ino_t inode;
    };
    std::vector<Held> m_held;
};

}  // namespace quarrow::core

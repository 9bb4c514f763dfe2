// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Work over many independent items on a few threads.

#include "library/file_io.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace quarrow::core {

/// Runs work(begin, end) over the items 0 to count in parts, on a few threads when there are
/// many: on a large export each item waits for lookups and the filesystem, and the items do not
/// depend on each other.
inline void inParts(std::size_t count, const std::function<void(std::size_t, std::size_t)>& work)
{
    constexpr std::size_t kPerThread = 4096;  // fewer items are not worth a thread
    constexpr std::size_t kMaxThreads = 8;    // the filesystem answers no faster to more
    const auto threads =
        std::min<std::size_t>({kMaxThreads, std::max(1U, std::thread::hardware_concurrency()), count / kPerThread});
    if (threads <= 1) {
        work(0, count);
        return;
    }
    std::vector<std::thread> helpers;
    const std::size_t chunk = (count + threads - 1) / threads;
    for (std::size_t begin = chunk; begin < count; begin += chunk) {
        const std::size_t end = std::min(count, begin + chunk);
        std::thread helper;
        if (library::startThread(helper, [&work, begin, end] { work(begin, end); })) {
            helpers.push_back(std::move(helper));
        } else {
            work(begin, end);  // no thread to be had: this thread does that part too
        }
    }
    work(0, std::min(count, chunk));
    for (std::thread& helper : helpers) {
        helper.join();
    }
}

}  // namespace quarrow::core

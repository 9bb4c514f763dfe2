// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How a task thread reaches the main thread.

#include <functional>

namespace quarrow::core {

/// Hands work from a task thread to the main thread, in the order handed over.
class MainThread {
public:
    virtual ~MainThread() = default;
    /// Runs work on the main thread and returns when it has run.
    virtual void invokeBlocking(std::function<void()> work) = 0;
    /// Queues work for the main thread and returns at once.
    virtual void invokeQueued(std::function<void()> work) = 0;
};

}  // namespace quarrow::core

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The hand-over from a task thread to the main thread, over Qt's queued calls.

#include "core/system/main_thread.h"

#include <QObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace quarrow::window {

/// Whether the window still takes work from the tasks; shared by the window and its task threads.
class WindowPresence {
public:
    /// Returns whether the window has gone; from then on hand-offs and pauses return at once.
    [[nodiscard]] bool isGone() const { return m_gone.load(); }
    /// Marks the window as gone and wakes a task that pauses.
    void markGone();
    /// Sleeps for duration, or less when the window goes meanwhile.
    void pause(std::chrono::milliseconds duration);

private:
    std::atomic<bool> m_gone{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
};

/// Returns whether the caller runs on the main thread (the application's), or no application runs.
[[nodiscard]] bool onMainThread();

/// Runs work on the thread of a context object that lives on the main thread.
class QtMainThread : public core::MainThread {
public:
    /// context must outlive every task that uses this hand-off.
    QtMainThread(QObject& context, std::shared_ptr<WindowPresence> presence);

    // Waits for work through a blocking queued call; returns at once when the window has gone.
    void invokeBlocking(std::function<void()> work) override;
    // Queues work behind everything handed over before; dropped when the window has gone.
    void invokeQueued(std::function<void()> work) override;

private:
    QObject& m_context;
    std::shared_ptr<WindowPresence> m_presence;
};

}  // namespace quarrow::window

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Running the window's tasks: one at a time, each on a thread of its own, with its calls handed
// over to the main thread. When the window goes, the hand-offs skip their work and pauses end.

#include "core/system/main_thread.h"

#include <QObject>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace quarrow::window {

class QtMainThread;
class WindowPresence;

class TaskRunner {
public:
    TaskRunner();
    /// Waits for a running task as finish() does.
    ~TaskRunner();
    TaskRunner(const TaskRunner&) = delete;
    TaskRunner& operator=(const TaskRunner&) = delete;

    /// The hand-off to the main thread that the tasks use.
    [[nodiscard]] core::MainThread& mainThread();

    /// Returns whether a task thread is running.
    [[nodiscard]] bool isRunning() const { return m_running.load(); }
    /// Returns whether the window has gone.
    [[nodiscard]] bool isGone() const;
    /// The window has gone: from now on a running task's hand-offs skip their work, its pauses end
    /// at once, and no task starts.
    void markGone();

    /// Asks the running task to stop at its next chance (taken back by the next start).
    void requestStop() { m_stopRequested = true; }
    /// Withdraws the request to stop, when it comes too late or another outcome is to show.
    void withdrawStop() { m_stopRequested = false; }
    /// Returns whether a stop was asked for, and withdraws it.
    [[nodiscard]] bool takeStopRequest() { return m_stopRequested.exchange(false); }
    /// Returns whether the task is to stop: the window has gone, or a stop was asked for.
    [[nodiscard]] bool shouldStop() const;

    /// The pause after a status line, cut short when the window goes.
    void pause(std::chrono::milliseconds duration) const;

    /// Runs body on a thread of its own and, once it has returned, ended on the main thread
    /// (unless the window has gone by then). Returns false, running nothing, while a task runs
    /// or after the window has gone. Main thread only.
    bool start(std::function<void()> body, std::function<void()> ended);

    /// The window goes for good: marks it gone, then delivers the running task's hand-offs (each skips its
    /// work now) until the task has ended, and joins it. Main thread only.
    void finish();

private:
    // The task threads hand their calls to this object; it lives until the last task has ended.
    std::unique_ptr<QObject> m_handOff;
    std::shared_ptr<WindowPresence> m_presence;
    std::unique_ptr<QtMainThread> m_mainThread;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stopRequested{false};
    std::thread m_task;
};

}  // namespace quarrow::window

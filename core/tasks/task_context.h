// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a background task needs of the rest of the system, and the ways a task talks to the
// window: TaskReporter hands each progress call, status line and outcome of the load to the main
// thread, HandedOverProgress an export run's progress.

#include "core/export/export_request.h"
#include "core/settings/settings.h"
#include "core/system/main_thread.h"
#include "core/tasks/app_state.h"
#include "core/tasks/progress.h"
#include "core/texts/texts.h"

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow::core {

/// What a task needs of the rest of the system.
struct TaskContext {
    AppState& state;
    MainThread& mainThread;
    TaskWindow& window;  // called only through mainThread
    Settings& settings;
    const Texts& texts;
    Environment environment;
    /// The pause after each status line: 0.6 seconds in the window, nothing elsewhere.
    std::function<void()> pause;
    /// Answers whether a process with this bundle identifier runs.
    std::function<bool(std::string_view bundleIdentifier)> isApplicationRunning;
    /// Answers whether nobody waits for the task any more (the window has closed); null means never.
    std::function<bool()> shouldStop = {};
};

/// A task's calls to the window, each run on the main thread. Every call but queueProgress and
/// queueStopProgress waits until the window has taken it.
class TaskReporter {
public:
    explicit TaskReporter(TaskContext& context) : m_context(context) {}

    /// Returns the text of key with its markers filled.
    [[nodiscard]] std::string text(std::string_view key, std::initializer_list<std::string_view> arguments = {}) const;

    /// The task has reached percent.
    void progress(double percent);
    /// The same, without waiting: for frequent updates between two steps.
    void queueProgress(double percent);
    /// Shows the text of key as the status line, then pauses.
    void status(std::string_view key);
    /// Shows line, already localized, as the status line without waiting and without the pause.
    void queueStatusText(std::string line);
    /// Reports percent and shows line as the status line, without waiting and without the pause:
    /// for the many steps of a long copy.
    void queueProgressText(double percent, std::string line);
    /// Reports percent, then shows the status line of key and pauses.
    void step(double percent, std::string_view key);

    /// Returns whether nobody waits for the task any more.
    [[nodiscard]] bool stopRequested() const { return m_context.shouldStop && m_context.shouldStop(); }

    /// The outcomes: exactly one of them ends a task.
    void stopProgress();
    void queueStopProgress();
    void stopSuccess(const std::string& message);
    void stopError(const std::string& message);
    void stopSevere(const std::string& message);
    void stopLoadFailed(const std::string& message, const LoadFailure& failure);

private:
    TaskContext& m_context;
};

/// An export run's progress handed to a window's progress calls on the main thread: the bar and
/// the status lines wait for the window, the frequent lines of a long copy do not.
class HandedOverProgress final : public ExportProgress {
public:
    /// mainThread and window must outlive this object; pause follows each status line.
    HandedOverProgress(MainThread& mainThread, Progress& window, std::function<void()> pause,
                       std::function<bool()> shouldStop)
        : m_mainThread(mainThread), m_window(window), m_pause(std::move(pause)), m_shouldStop(std::move(shouldStop))
    {}

    void progress(double percent) override;
    void status(const std::string& line) override;
    void progressText(double percent, std::string line) override;
    [[nodiscard]] bool shouldStop() const override { return m_shouldStop && m_shouldStop(); }

private:
    MainThread& m_mainThread;
    Progress& m_window;
    std::function<void()> m_pause;
    std::function<bool()> m_shouldStop;
};

}  // namespace quarrow::core

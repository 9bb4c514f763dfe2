// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a background task needs of the rest of the system, and the one way a task talks to the
// window: TaskReporter hands each progress call, status line, question and outcome to the main
// thread.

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
    /// An extraction then stops between two copies, saves nothing and ends with stopProgress.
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

    /// Returns whether the synchronize switch is on.
    [[nodiscard]] bool isSynchronizeOn();
    /// Asks where to save the exported library; nullopt when the user cancels.
    [[nodiscard]] std::optional<std::string> runSavePanel(const std::string& folder, const std::string& fileName);
    /// Asks whether to create the missing export folder; false ends the run with nothing changed.
    [[nodiscard]] bool askCreateExportFolder(const std::string& folder);
    /// Asks whether to go on removing count of the copies copies; false ends the run.
    [[nodiscard]] bool askRemoveMany(std::size_t count, std::size_t copies);
    /// Hands the window the lines of the files that could not be copied or removed.
    void setOutcomeDetails(const std::vector<std::string>& lines);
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

}  // namespace quarrow::core

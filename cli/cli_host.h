// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the command line puts behind the core's task interfaces: a main thread that runs
// handed-over work at once, a reporter that writes status lines to stderr and records how the
// task ended, and the settings, texts and folders a task context needs.

#include "cli/output.h"
#include "core/export/extract_task.h"
#include "core/load/load_task.h"
#include "core/tasks/app_state.h"
#include "platform/qt_platform.h"

#include <QCommandLineOption>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow::cli {

/// The command line has no event loop: the task runs on the main thread, so handed-over
/// work runs at once, in order, whether or not the caller would wait for it.
class CliMainThread final : public core::MainThread {
public:
    void invokeBlocking(std::function<void()> work) override { work(); }
    void invokeQueued(std::function<void()> work) override { work(); }
};

/// How a task ended.
enum class Outcome {
    None,      // no outcome call yet
    Progress,  // stopProgress: ended without a message
    Success,   // stopSuccess
    Error,     // stopError
    Severe     // stopSevere
};

/// Whether status lines are written.
enum class StatusLines { Show, Hide };

/// Where a command's tasks report: status lines and outcome messages go to stderr.
class CliReporter final : public core::TaskWindow, public core::ExportProgress {
public:
    /// Writes status lines and outcome messages to output, which must outlive the reporter.
    explicit CliReporter(Output& output, StatusLines statusLines = StatusLines::Show);

    void startProgress() override;
    void updateProgress(double percent) override;
    void updateStatus(const std::string& text) override;
    void stopProgress() override;
    void stopSuccess(const std::string& text) override;
    void stopError(const std::string& text) override;
    void stopSevere(const std::string& text) override;
    /// As stopSevere, with the reason of a read fault on a line of its own.
    void stopLoadFailed(const std::string& text, const core::LoadFailure& failure) override;
    void reloadPlaylistTable() override {}
    void reloadArtistTable() override {}

    // An export run's progress.
    void progress(double percent) override { updateProgress(percent); }
    void status(const std::string& line) override { updateStatus(line); }
    void progressText(double percent, std::string line) override
    {
        updateProgress(percent);
        updateStatus(line);
    }
    /// Says line on a line of its own.
    void notice(const std::string& line) override;
    [[nodiscard]] bool shouldStop() const override { return stopWhen && stopWhen(); }
    /// Answers whether an export is to stop at its next chance; null: never.
    std::function<bool()> stopWhen;

    /// Returns how the task ended.
    [[nodiscard]] Outcome outcome() const { return m_outcome; }
    /// Returns the text of the outcome call, empty for stopProgress.
    [[nodiscard]] const std::string& outcomeText() const { return m_outcomeText; }
    /// Returns 0 when the task ended with stopProgress or stopSuccess, 1 otherwise.
    [[nodiscard]] int exitStatus() const;

private:
    void finish(Outcome outcome, const std::string& text);

    /// Ends the self-updating status line on a terminal, so what follows starts on a line of its own.
    void endStatusLine();

    Output& m_output;
    StatusLines m_statusLines;
    bool m_terminal = false;  // stderr is a terminal: status lines replace each other in place
    bool m_lineOpen = false;  // a status line stands without its newline
    double m_percent = 0;
    Outcome m_outcome = Outcome::None;
    std::string m_outcomeText;
};

/// Opens the settings for a command, read-only: the application's usual store, or the INI
/// file settingsFile when it is not empty. Values set on it stay in this process.
[[nodiscard]] std::unique_ptr<platform::QtSettings> openSettings(const QString& settingsFile);

/// The files and folder a command names for this run, in place of the stored ones.
struct RunPaths {
    std::optional<std::string> source;
    std::optional<std::string> target;
};

/// Returns store with paths standing in for the stored ones.
[[nodiscard]] std::unique_ptr<core::Settings> withRunPaths(std::unique_ptr<core::Settings> store,
                                                           const RunPaths& paths);

/// Everything a task run from the command line needs.
struct CliHost {
    /// Installs the translations once per process and takes the settings to use; the reporter
    /// writes to output.
    CliHost(Output& output, std::unique_ptr<core::Settings> store, StatusLines statusLines);

    /// Returns a task context over this host: no pauses, the real running-process check.
    [[nodiscard]] core::TaskContext context();

    core::AppState state;
    CliMainThread mainThread;
    CliReporter reporter;
    std::unique_ptr<core::Settings> settings;
    platform::QtTexts texts;
    core::Environment environment;
};

/// Puts the rules given with --map before the user's stored rules for sourceLibrary, in settings
/// (which keeps them in this process only). Returns false after a message naming command when a
/// rule cannot be read.
[[nodiscard]] bool addMapRules(core::Settings& settings, const std::string& sourceLibrary, const QStringList& rules,
                               std::string_view command, Output& output);

}  // namespace quarrow::cli

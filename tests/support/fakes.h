// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Test doubles for the interfaces through which the tasks reach the rest of the system.
// RecordingWindow and InlineMainThread together record every call a task makes of the
// window, in order, with whether the task waited for it.

#include "core/export/extract_task.h"
#include "core/load/load_task.h"
#include "core/tasks/app_state.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace quarrow::test {

/// Runs handed-over work at once on the calling thread and remembers how it was handed over.
class InlineMainThread final : public core::MainThread {
public:
    /// How the work now running was handed over.
    enum class Call { None, Blocking, Queued };

    void invokeBlocking(std::function<void()> work) override { run(Call::Blocking, work); }
    void invokeQueued(std::function<void()> work) override { run(Call::Queued, work); }

    /// Returns how the work now running was handed over; None outside handed-over work.
    [[nodiscard]] Call current() const { return m_current; }

    int blockingCalls = 0;
    int queuedCalls = 0;

private:
    void run(Call how, const std::function<void()>& work)
    {
        (how == Call::Blocking ? blockingCalls : queuedCalls)++;
        const Call outer = m_current;
        m_current = how;
        work();
        m_current = outer;
    }
    Call m_current = Call::None;
};

/// A TaskWindow that records each call as a line such as "updateProgress(10) wait",
/// "stopProgress queued", or "updateStatus(x) direct" when a task skipped the main thread.
class RecordingWindow final : public core::TaskWindow {
public:
    explicit RecordingWindow(const InlineMainThread& mainThread) : m_mainThread(mainThread) {}

    void startProgress() override { record("startProgress"); }
    void updateProgress(double percent) override { record("updateProgress(" + number(percent) + ")"); }
    void updateStatus(const std::string& text) override { record("updateStatus(" + text + ")"); }
    void stopProgress() override { record("stopProgress"); }
    void stopSuccess(const std::string& text) override { record("stopSuccess(" + text + ")"); }
    void stopError(const std::string& text) override { record("stopError(" + text + ")"); }
    void stopSevere(const std::string& text) override { record("stopSevere(" + text + ")"); }
    void reloadPlaylistTable() override { record("reloadPlaylistTable"); }
    void reloadArtistTable() override { record("reloadArtistTable"); }

    // The window's part of an export, as BasicFakeHost::exportAsWindow plays it.
    std::optional<std::string> saveDialog(const std::string& proposed)
    {
        const std::filesystem::path path(proposed);
        record("saveDialog(" + path.parent_path().string() + ", " + path.filename().string() + ")");
        return saveDialogAnswer;
    }
    bool askCreateExportFolder(const std::string& folder)
    {
        record("askCreateExportFolder(" + folder + ")");
        return createFolderAnswer;
    }
    bool askRemoveMany(std::size_t count, std::size_t copies)
    {
        record("askRemoveMany(" + std::to_string(count) + ", " + std::to_string(copies) + ")");
        return removeManyAnswer;
    }
    void showOutcome(const core::ExportOutcome& outcome)
    {
        switch (outcome.kind) {
        case core::ExportOutcome::Kind::Saved:
            if (!outcome.problems.empty()) {
                record("setOutcomeDetails");
                details = outcome.problems;
            }
            stopSuccess(outcome.message);
            break;
        case core::ExportOutcome::Kind::Failed:
            stopError(outcome.message);
            break;
        case core::ExportOutcome::Kind::Stopped:
        case core::ExportOutcome::Kind::NeedsAnswers:
            stopProgress();
            break;
        }
    }

    /// Every call so far, in order.
    std::vector<std::string> calls;
    /// Called after each call is recorded, with its line, to look at the state at that moment.
    std::function<void(const std::string&)> onCall;
    /// Whether the switch is on when Export is pressed.
    bool synchronize = false;
    /// What the questions answer.
    bool createFolderAnswer = true;
    bool removeManyAnswer = true;
    /// The problems the last outcome message lists.
    std::vector<std::string> details;
    /// What the save dialog answers; nullopt is a cancelled dialog.
    std::optional<std::string> saveDialogAnswer;

private:
    static std::string number(double value)
    {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", value);
        return buffer;
    }
    void record(std::string line)
    {
        switch (m_mainThread.current()) {
        case InlineMainThread::Call::Blocking:
            line += " wait";
            break;
        case InlineMainThread::Call::Queued:
            line += " queued";
            break;
        case InlineMainThread::Call::None:
            line += " direct";
            break;
        }
        calls.push_back(line);
        if (onCall) {
            onCall(line);
        }
    }
    const InlineMainThread& m_mainThread;
};

/// A TaskWindow that keeps only how the last task ended ("stopProgress", or the outcome's text):
/// for runs too long to record every call.
class QuietWindow final : public core::TaskWindow {
public:
    void startProgress() override {}
    void updateProgress(double) override {}
    void updateStatus(const std::string&) override {}
    void stopProgress() override { ended = "stopProgress"; }
    void stopSuccess(const std::string& text) override { ended = text; }
    void stopError(const std::string& text) override { ended = text; }
    void stopSevere(const std::string& text) override { ended = text; }
    void reloadPlaylistTable() override {}
    void reloadArtistTable() override {}

    std::optional<std::string> saveDialog(const std::string&) { return output; }
    bool askCreateExportFolder(const std::string&) { return true; }
    bool askRemoveMany(std::size_t, std::size_t) { return true; }
    void showOutcome(const core::ExportOutcome& outcome)
    {
        switch (outcome.kind) {
        case core::ExportOutcome::Kind::Saved:
        case core::ExportOutcome::Kind::Failed:
            ended = outcome.message;
            break;
        case core::ExportOutcome::Kind::Stopped:
        case core::ExportOutcome::Kind::NeedsAnswers:
            ended = "stopProgress";
            break;
        }
    }

    /// Whether the switch is on when Export is pressed.
    bool synchronize = false;
    /// What the save dialog answers.
    std::string output;
    /// How the last task ended.
    std::string ended;
};

/// An in-memory settings store that also logs every write.
class MemorySettings final : public core::Settings {
public:
    [[nodiscard]] std::optional<std::string> stringValue(std::string_view key) const override
    {
        const std::lock_guard lock(m_mutex);
        if (auto found = strings.find(key); found != strings.end()) {
            return found->second;
        }
        return std::nullopt;
    }
    [[nodiscard]] std::optional<bool> boolValue(std::string_view key) const override
    {
        const std::lock_guard lock(m_mutex);
        if (auto found = booleans.find(key); found != booleans.end()) {
            return found->second;
        }
        return std::nullopt;
    }
    void setString(std::string_view key, const std::string& value) override
    {
        const std::lock_guard lock(m_mutex);
        booleans.erase(std::string(key));
        strings.insert_or_assign(std::string(key), value);
        writes.push_back("set " + std::string(key) + "=" + value);
    }
    void setBool(std::string_view key, bool value) override
    {
        const std::lock_guard lock(m_mutex);
        strings.erase(std::string(key));
        booleans.insert_or_assign(std::string(key), value);
        writes.push_back("set " + std::string(key) + "=" + (value ? "true" : "false"));
    }
    void remove(std::string_view key) override
    {
        const std::lock_guard lock(m_mutex);
        strings.erase(std::string(key));
        booleans.erase(std::string(key));
        writes.push_back("remove " + std::string(key));
    }

    std::map<std::string, std::string, std::less<>> strings;
    std::map<std::string, bool, std::less<>> booleans;
    /// Every write so far, as "set Key=value" or "remove Key".
    std::vector<std::string> writes;

private:
    mutable std::mutex m_mutex;
};

/// A string table that answers each key with the key itself, or with a text given for it.
class EchoTexts final : public core::Texts {
public:
    [[nodiscard]] std::string text(std::string_view key) const override
    {
        if (auto found = overrides.find(key); found != overrides.end()) {
            return found->second;
        }
        return std::string(key);
    }
    std::map<std::string, std::string, std::less<>> overrides;
};

/// Everything a task needs, faked, around a Window (given the main thread when it takes it):
/// build one, adjust it, then run a task on context().
template <class Window>
struct BasicFakeHost {
    core::AppState state;
    InlineMainThread mainThread;
    Window window = makeWindow(mainThread);
    MemorySettings settings;
    EchoTexts texts;
    core::Environment environment{"/nonexistent-home", "/nonexistent-home/Music"};
    /// The number of pauses the task made.
    int pauses = 0;
    /// What the running-process check answers.
    bool applicationRunning = false;
    /// Every bundle identifier the task asked about.
    std::vector<std::string> askedRunning;
    /// What the task hears when it asks whether to stop; null: it never asks.
    std::function<bool()> shouldStop;

    core::TaskContext context()
    {
        return core::TaskContext{
            .state = state,
            .mainThread = mainThread,
            .window = window,
            .settings = settings,
            .texts = texts,
            .environment = environment,
            .pause = [this] { ++pauses; },
            .isApplicationRunning =
                [this](std::string_view bundleIdentifier) {
                    askedRunning.emplace_back(bundleIdentifier);
                    return applicationRunning;
                },
            .shouldStop = shouldStop,
        };
    }

    /// Runs an export as the window does: the request the settings give with window.synchronize,
    /// saved where the window's save dialog answers (a cancel runs nothing), the questions the run
    /// asks answered by the window, the outcome shown and, when saved, taken as the last export.
    core::ExportOutcome exportAsWindow()
    {
        core::ExportRequest request = core::exportRequestFor(state, settings, environment, window.synchronize);
        const std::optional<std::string> chosen = window.saveDialog(request.outputPath);
        if (!chosen) {
            return {};
        }
        request.outputPath = *chosen;
        core::HandedOverProgress progress(
            mainThread, window, [this] { ++pauses; }, shouldStop);
        core::ExportOutcome outcome = core::runExport(request, texts, progress);
        if (outcome.kind == core::ExportOutcome::Kind::NeedsAnswers) {
            request.answers.asked = true;
            bool goOn = true;
            if (outcome.questions.createFolder) {
                goOn = window.askCreateExportFolder(request.exportFolder);
                request.answers.createMissingFolder = true;
            }
            if (const std::optional<core::RemovalCount> removing = outcome.questions.removeMany; goOn && removing) {
                goOn = window.askRemoveMany(removing->count, removing->copies);
                request.answers.removeMany = removing;
            }
            // A declined question ends the export there, as a stop does.
            outcome = goOn ? core::runExport(request, texts, progress) : core::ExportOutcome{};
        }
        mainThread.invokeBlocking([this, &outcome] { window.showOutcome(outcome); });
        core::adoptExport(outcome, state, settings);
        return outcome;
    }

private:
    static Window makeWindow(const InlineMainThread& thread)
    {
        if constexpr (std::is_constructible_v<Window, const InlineMainThread&>) {
            return Window(thread);
        } else {
            return Window();
        }
    }
};

/// The host of the task tests: every window call recorded.
using FakeHost = BasicFakeHost<RecordingWindow>;
/// The host of long runs (the benchmarks): only the outcome kept.
using QuietHost = BasicFakeHost<QuietWindow>;

}  // namespace quarrow::test

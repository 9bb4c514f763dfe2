// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A host for running the tasks in a benchmark: no window, no pauses, settings in memory.

#include "core/app_state.h"
#include "core/extract_task.h"
#include "core/tasks.h"

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quarrow::bench {

class InlineMainThread final : public core::MainThread {
public:
    void invokeBlocking(std::function<void()> work) override { work(); }
    void invokeQueued(std::function<void()> work) override { work(); }
};

/// Remembers how the last task ended: "stopProgress", or the outcome's text.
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
    bool isSynchronizeOn() override { return synchronize; }
    std::optional<std::string> runSavePanel(const std::string&, const std::string&) override { return output; }

    bool synchronize = false;
    std::string output;
    std::string ended;
};

class MapSettings final : public core::Settings {
public:
    std::optional<std::string> stringValue(std::string_view key) const override
    {
        const auto found = strings.find(std::string(key));
        return found == strings.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    std::optional<bool> boolValue(std::string_view key) const override
    {
        const auto found = booleans.find(std::string(key));
        return found == booleans.end() ? std::nullopt : std::optional<bool>(found->second);
    }
    void setString(std::string_view key, const std::string& value) override { strings[std::string(key)] = value; }
    void setBool(std::string_view key, bool value) override { booleans[std::string(key)] = value; }
    void remove(std::string_view key) override
    {
        strings.erase(std::string(key));
        booleans.erase(std::string(key));
    }
    std::map<std::string, std::string> strings;
    std::map<std::string, bool> booleans;
};

class KeyTexts final : public core::Texts {
public:
    std::string text(std::string_view key) const override { return std::string(key); }
};

/// A fresh state, as a new start of the program would have.
struct Host {
    core::AppState state;
    InlineMainThread mainThread;
    QuietWindow window;
    MapSettings settings;
    KeyTexts texts;

    core::TaskContext context()
    {
        return core::TaskContext{
            .state = state,
            .mainThread = mainThread,
            .window = window,
            .settings = settings,
            .texts = texts,
            .environment = {},
            .pause = [] {},
            .isApplicationRunning = [](std::string_view) { return false; },
        };
    }
    /// Runs the loading task; false, with a message, when it failed.
    bool load()
    {
        core::TaskContext taskContext = context();
        core::threadLoad(taskContext);
        if (window.ended != "stopProgress") {
            std::fprintf(stderr, "the load failed: %s\n", window.ended.c_str());
            return false;
        }
        return true;
    }
    /// Runs the extraction; false, with a message, when it did not save.
    bool extract(std::size_t* problems = nullptr)
    {
        core::TaskContext taskContext = context();
        const core::ExtractReport report = core::runExtraction(taskContext);
        if (problems != nullptr) {
            *problems = report.problems.size();
        }
        if (window.ended != "message.extract_success" && window.ended != "message.extract_problem") {
            std::fprintf(stderr, "the extraction failed: %s\n", window.ended.c_str());
            return false;
        }
        return true;
    }
};

}  // namespace quarrow::bench

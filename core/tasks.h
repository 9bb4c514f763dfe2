// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The two background tasks: loading and extraction.

#include "core/app_state.h"
#include "core/interfaces.h"

#include <functional>
#include <string_view>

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

/// Reads the source and target libraries and refills the lists; ends with exactly one outcome call.
void threadLoad(TaskContext& context);

/// Resolves the ticks into a new library, synchronizes the export folder when the switch is on,
/// and saves; ends with exactly one outcome call.
void threadExtract(TaskContext& context);

}  // namespace quarrow::core

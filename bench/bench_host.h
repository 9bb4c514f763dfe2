// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A host for running the tasks in a benchmark: no window, no pauses, settings in memory.

#include "core/export/extract_task.h"
#include "core/load/load_task.h"
#include "core/tasks/app_state.h"
#include "support/fakes.h"

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quarrow::bench {

/// A fresh state, as a new start of the program would have.
struct Host : test::QuietHost {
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
        const core::ExportOutcome outcome = exportAsWindow();
        if (problems != nullptr) {
            *problems = outcome.problems.size();
        }
        if (outcome.kind != core::ExportOutcome::Kind::Saved) {
            std::fprintf(stderr, "the extraction failed: %s\n", window.ended.c_str());
            return false;
        }
        return true;
    }
};

}  // namespace quarrow::bench

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The extraction task, and what the command line needs beyond its ending call.

#include "core/tasks/task_context.h"

#include <string>
#include <vector>

namespace quarrow::core {

/// Resolves the ticks into a new library, synchronizes the export folder when the switch is on,
/// and saves; ends with exactly one outcome call.
void threadExtract(TaskContext& context);

/// What one extraction leaves besides its effects: the texts of the file operations that failed.
struct ExtractReport {
    /// One "message.cant_remove" or "message.cant_copy" text per failed removal or copy, in order.
    std::vector<std::string> problems;
};

/// Runs the extraction exactly as threadExtract does (ending with exactly one outcome call) and
/// returns its problems, which the window never shows and the command line prints.
[[nodiscard]] ExtractReport runExtraction(TaskContext& context);

}  // namespace quarrow::core

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The loading task.

#include "core/tasks/task_context.h"

namespace quarrow::core {

/// Reads the source and target libraries and refills the lists; ends with exactly one outcome call.
void threadLoad(TaskContext& context);

}  // namespace quarrow::core

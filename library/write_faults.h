// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A seam for tests: makes chosen steps of an atomic file replacement fail as a full disk or a
// failing device would, so the failure paths can be checked for real.

#include <functional>

namespace quarrow::library::detail {

/// The steps of an atomic write that can be made to fail.
enum class WriteStep { Open, Write, Sync, Rename, SyncFolder };

/// Installs a hook that returns an errno value to fail a step with, or 0 to let it run;
/// an empty function removes it. Not thread-safe: for tests only.
void setWriteFaultHook(std::function<int(WriteStep)> hook);

/// Returns the errno the hook fails step with, 0 when there is no hook or it lets step run.
[[nodiscard]] int injectedWriteFault(WriteStep step);

}  // namespace quarrow::library::detail

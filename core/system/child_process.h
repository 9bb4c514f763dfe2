// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Running a helper program to its end: its input handed over, its output and error output
// gathered, and a way to end it early from another thread.

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow::core {

/// How a helper program ended.
struct ProcessResult {
    bool started = false;    // false: the program could not be started (not installed)
    bool cancelled = false;  // ended early through the cancel flag
    int exitCode = -1;       // the exit status, or -1 when a signal ended it
    std::string output;      // standard output, up to the limit asked for
    std::string errors;      // standard error, its last 64 KiB

    [[nodiscard]] bool succeeded() const { return started && !cancelled && exitCode == 0; }
};

/// Runs arguments[0] (looked up in PATH) with the rest as its arguments, writes input to its
/// standard input and waits for its end. Keeps at most outputLimit bytes of standard output.
/// When cancel becomes true the program is killed and the result says so.
[[nodiscard]] ProcessResult runProcess(const std::vector<std::string>& arguments, std::string_view input = {},
                                       std::size_t outputLimit = 0, const std::atomic<bool>* cancel = nullptr);

}  // namespace quarrow::core

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Running a helper program to its end: its input handed over, its output and error output
// gathered, and a way to end it early from another thread. A helper never outlives Quarrow: it
// runs in a process group of its own that is ended with it, and the system ends it when the
// thread that started it ends, however Quarrow ends (kill -9 included). runProcess waits for the
// helper on the thread that started it, so that thread lives as long as the helper does.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow::core {

/// How a helper program ended.
struct ProcessResult {
    bool started = false;     // false: the program could not be started (not installed)
    bool cancelled = false;   // ended early through the cancel flag
    bool stalled = false;     // ended because its progress stood still (see ProcessWatch)
    int exitCode = -1;        // the exit status, or -1 when a signal ended it
    std::string output;       // standard output, up to the limit asked for
    std::string errors;       // standard error, its last 64 KiB
    std::string errorsStart;  // standard error, its first 16 KiB (a program's header lines)

    [[nodiscard]] bool succeeded() const { return started && !cancelled && !stalled && exitCode == 0; }
};

/// How a run tells a helper at work from one that is stuck.
struct ProcessWatch {
    /// A helper whose progress stands still this long is ended (zero: never).
    std::chrono::milliseconds stallLimit{0};
    /// Progress is this file growing, or a growing "out_time_us=" in its standard output (what
    /// ffmpeg's "-progress pipe:1" reports).
    std::filesystem::path growingFile;
};

/// Runs arguments[0] (looked up in PATH) with the rest as its arguments, writes input to its
/// standard input and waits for its end. Keeps at most outputLimit bytes of standard output.
/// When cancel becomes true the program is killed and the result says so, also when it has
/// closed its pipes but lives on; so is a program whose progress stands still as watch says.
/// The program and anything it started in its process group are ended before this returns.
[[nodiscard]] ProcessResult runProcess(const std::vector<std::string>& arguments, std::string_view input = {},
                                       std::size_t outputLimit = 0, const std::atomic<bool>* cancel = nullptr,
                                       const ProcessWatch& watch = {});

}  // namespace quarrow::core

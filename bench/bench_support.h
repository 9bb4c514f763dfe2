// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the benchmark programs share: timing and the make-library inputs they measure on.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <system_error>
#include <vector>

#include <sys/wait.h>

namespace quarrow::bench {

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

/// Returns the median of rounds runs of run (each returning seconds): the figure a shared,
/// noisy machine gives most steadily.
inline double medianOf(int rounds, const std::function<double()>& run)
{
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        times.push_back(run());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

/// Runs a shell command as a whole process and returns how long it took; ends the benchmark when
/// its exit status is not one of allowed.
inline double processSeconds(const std::string& command, std::initializer_list<int> allowed = {0})
{
    const Clock::time_point start = Clock::now();
    const int status = std::system(command.c_str());
    const double seconds = secondsSince(start);
    const int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (std::find(allowed.begin(), allowed.end(), exitStatus) == allowed.end()) {
        std::fprintf(stderr, "failed (%d): %s\n", exitStatus, command.c_str());
        std::exit(1);
    }
    return seconds;
}

/// Returns text quoted for the shell.
inline std::string shellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

/// Runs a shell command, or ends the benchmark when it fails.
inline void runOrExit(const std::string& command)
{
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}

/// Returns a make-library output with this many tracks in cache, made once and reused; with an
/// audio folder, its tracks' files are made there too.
inline std::string makeLibrary(const std::filesystem::path& cache, int tracks,
                               const std::filesystem::path& audioFolder = {})
{
    const std::string name = "lib-" + std::to_string(tracks) + (audioFolder.empty() ? "" : "-audio") + ".xml";
    const std::filesystem::path path = cache / name;
    std::error_code error;
    if (std::filesystem::exists(path, error)) {
        return path.string();
    }
    std::filesystem::create_directories(cache, error);
    const std::string part = path.string() + ".part";
    std::fprintf(stderr, "making %s ...\n", path.c_str());
    std::string command = "'" + std::string(QUARROW_SHARED_DIR) + "/tools/make-library' --tracks " +
                          std::to_string(tracks) + " --output '" + part + "'";
    if (!audioFolder.empty()) {
        std::filesystem::remove_all(audioFolder, error);
        command += " --audio-dir '" + audioFolder.string() + "'";
    }
    runOrExit(command + " && mv '" + part + "' '" + path.string() + "'");
    return path.string();
}

}  // namespace quarrow::bench

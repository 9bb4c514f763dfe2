// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Runs the built quarrow-cli as a user would, with its home inside a test's own folder so the
// user's real settings stay out of it.

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace quarrow::test {

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

/// Quotes text for the shell.
inline std::string quoted(const std::string& text)
{
    std::string out = "'";
    for (const char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

/// Runs quarrow-cli with arguments (already quoted), HOME in folder and the C locale;
/// returns its exit status and what it printed.
inline CliRun runQuarrowCli(const std::filesystem::path& folder, const std::string& arguments)
{
    const std::filesystem::path errPath = folder / "stderr.txt";
    const std::string command = "HOME=" + quoted((folder / "home").string()) +
                                " XDG_CONFIG_HOME=" + quoted((folder / "home" / ".config").string()) +
                                " LANG=C LC_ALL=C LANGUAGE= " + quoted(QUARROW_CLI) + " " + arguments + " 2>" +
                                quoted(errPath.string());
    CliRun run;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    std::array<char, 4096> buffer{};
    std::size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        run.out.append(buffer.data(), got);
    }
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(errPath, std::ios::binary);
    run.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    in.close();
    std::error_code ignored;
    std::filesystem::remove(errPath, ignored);
    return run;
}

}  // namespace quarrow::test

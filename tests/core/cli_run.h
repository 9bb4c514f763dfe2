// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Runs the built quarrow-cli as a user would, with its home inside a test's own folder so the
// user's real settings stay out of it.

#include "shell_quote.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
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

/// Returns the shell command that runs quarrow-cli with arguments (already quoted), HOME in
/// folder and the C locale, or the locale named ("de_DE.UTF-8", its language then the texts').
inline std::string quarrowCliCommand(const std::filesystem::path& folder, const std::string& arguments,
                                     const std::string& locale = {})
{
    const std::string environment =
        locale.empty() ? std::string(" LANG=C LC_ALL=C LANGUAGE= ")
                       : " LANG=" + locale + " LC_ALL=" + locale + " LANGUAGE=" + locale.substr(0, 2) + " ";
    return "HOME=" + quoted((folder / "home").string()) +
           " XDG_CONFIG_HOME=" + quoted((folder / "home" / ".config").string()) + environment + quoted(QUARROW_CLI) +
           " " + arguments;
}

/// Runs quarrow-cli as quarrowCliCommand says; returns its exit status and what it printed.
inline CliRun runQuarrowCli(const std::filesystem::path& folder, const std::string& arguments,
                            const std::string& locale = {})
{
    const std::filesystem::path errPath = folder / "stderr.txt";
    const std::string command = quarrowCliCommand(folder, arguments, locale) + " 2>" + quoted(errPath.string());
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

/// A quarrow-cli run in the background whose stderr goes into a pipe that nobody reads until
/// finish(): once the pipe is full, the run stops at its next status line and waits there.
class CliProcess {
public:
    CliProcess(const std::filesystem::path& folder, const std::string& arguments)
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            return;
        }
        const std::string command = "exec env " + quarrowCliCommand(folder, arguments);
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        ::posix_spawn_file_actions_adddup2(&actions, ends[1], 2);
        const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
        if (::posix_spawn(&m_pid, "/bin/sh", &actions, nullptr, const_cast<char* const*>(argv), environ) != 0) {
            m_pid = -1;
        }
        ::posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        m_err = ends[0];
    }
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;
    ~CliProcess() { (void)finish(); }

    [[nodiscard]] bool started() const { return m_pid > 0; }
    /// Sends the run a signal, as a user's kill would.
    void signal(int number) const
    {
        if (m_pid > 0) {
            ::kill(m_pid, number);
        }
    }

    /// Reads what the run prints on stderr, lets it end and returns its exit status and stderr.
    CliRun finish()
    {
        CliRun run;
        if (m_err >= 0) {
            std::array<char, 4096> buffer{};
            ssize_t got = 0;
            while ((got = ::read(m_err, buffer.data(), buffer.size())) > 0 || (got < 0 && errno == EINTR)) {
                run.err.append(buffer.data(), static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
            }
            ::close(m_err);
            m_err = -1;
        }
        if (m_pid > 0) {
            int status = 0;
            while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {}
            m_pid = -1;
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return run;
    }

private:
    pid_t m_pid = -1;
    int m_err = -1;
};

}  // namespace quarrow::test

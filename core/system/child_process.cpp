// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/system/child_process.h"

#include <cerrno>
#include <csignal>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quarrow::core {

namespace {

constexpr std::size_t kErrorTail = std::size_t{64} * 1024;
// How often a waiting run looks at the cancel flag.
constexpr int kPollMilliseconds = 100;

class Pipe {
public:
    Pipe()
    {
        if (::pipe2(m_ends, O_CLOEXEC) != 0) {
            m_ends[0] = m_ends[1] = -1;
        }
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    ~Pipe()
    {
        closeRead();
        closeWrite();
    }
    [[nodiscard]] bool valid() const { return m_ends[0] >= 0; }
    [[nodiscard]] int read() const { return m_ends[0]; }
    [[nodiscard]] int write() const { return m_ends[1]; }
    void closeRead() { closeEnd(0); }
    void closeWrite() { closeEnd(1); }

private:
    void closeEnd(int which)
    {
        if (m_ends[which] >= 0) {
            ::close(m_ends[which]);
            m_ends[which] = -1;
        }
    }
    int m_ends[2] = {-1, -1};
};

void append(std::string& text, const char* data, std::size_t size, std::size_t limit)
{
    if (text.size() < limit) {
        text.append(data, std::min(size, limit - text.size()));
    }
}

}  // namespace

ProcessResult runProcess(const std::vector<std::string>& arguments, std::string_view input, std::size_t outputLimit,
                         const std::atomic<bool>* cancel)
{
    ProcessResult result;
    Pipe in;
    Pipe out;
    Pipe err;
    if (arguments.empty() || !in.valid() || !out.valid() || !err.valid()) {
        return result;
    }
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, in.read(), STDIN_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, out.write(), STDOUT_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, err.write(), STDERR_FILENO);
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    // The program starts with no signal blocked and SIGPIPE at its default, whatever this thread has.
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setsigdefault(&attributes, &defaults);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    in.closeRead();
    out.closeWrite();
    err.closeWrite();
    if (spawned != 0) {
        return result;
    }
    result.started = true;

    // A program that stops reading its input must not block this thread, nor end the process
    // with SIGPIPE: the signal is held back on this thread while it writes, then dropped.
    ::fcntl(in.write(), F_SETFL, O_NONBLOCK);
    sigset_t pipeSignal;
    sigset_t previousMask;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &previousMask);
    std::size_t written = 0;
    if (input.empty()) {
        in.closeWrite();
    }
    bool killed = false;
    char buffer[16384];
    while (out.read() >= 0 || err.read() >= 0) {
        if (!killed && cancel != nullptr && cancel->load()) {
            ::kill(pid, SIGKILL);
            killed = true;
        }
        pollfd fds[3] = {{in.write(), POLLOUT, 0}, {out.read(), POLLIN, 0}, {err.read(), POLLIN, 0}};
        if (::poll(fds, 3, kPollMilliseconds) < 0 && errno != EINTR) {
            // Its pipes can no longer be watched: end the program rather than wait on it unheard,
            // and say why it failed (it was not cancelled).
            result.errors.append(std::error_code(errno, std::generic_category()).message());
            ::kill(pid, SIGKILL);
            break;
        }
        if (fds[0].revents & (POLLERR | POLLHUP)) {
            in.closeWrite();
        } else if (fds[0].revents & POLLOUT) {
            const ssize_t done = ::write(in.write(), input.data() + written, input.size() - written);
            if (done > 0) {
                written += static_cast<std::size_t>(done);
            }
            if ((done < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) {
                in.closeWrite();
            }
        }
        for (int i = 1; i < 3; ++i) {
            if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                continue;
            }
            Pipe& pipe = i == 1 ? out : err;
            const ssize_t got = ::read(pipe.read(), buffer, sizeof buffer);
            if (got > 0) {
                if (i == 1) {
                    append(result.output, buffer, static_cast<std::size_t>(got), outputLimit);
                } else {
                    result.errors.append(buffer, static_cast<std::size_t>(got));
                    if (result.errors.size() > 2 * kErrorTail) {
                        result.errors.erase(0, result.errors.size() - kErrorTail);
                    }
                }
            } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
                pipe.closeRead();
            }
        }
    }
    in.closeWrite();
    sigset_t pending;
    sigpending(&pending);
    if (sigismember(&pending, SIGPIPE) == 1 && sigismember(&previousMask, SIGPIPE) == 0) {
        const timespec now{0, 0};
        (void)::sigtimedwait(&pipeSignal, nullptr, &now);
    }
    ::pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    result.cancelled = killed;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (result.errors.size() > kErrorTail) {
        result.errors.erase(0, result.errors.size() - kErrorTail);
    }
    return result;
}

}  // namespace quarrow::core

// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/system/child_process.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quarrow::core {

namespace {

constexpr std::size_t kErrorTail = std::size_t{64} * 1024;
constexpr std::size_t kErrorStart = std::size_t{16} * 1024;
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

/// Returns the program that execvp would run for name: name itself when it holds a "/", else the
/// first executable file of that name in PATH. Looked up before the fork, since the child may
/// only make system calls.
std::string programPath(const std::string& name)
{
    if (name.find('/') != std::string::npos) {
        return name;
    }
    const char* pathVariable = std::getenv("PATH");  // NOLINT(concurrency-mt-unsafe): nobody sets it meanwhile
    std::string_view path = pathVariable != nullptr ? pathVariable : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const std::size_t colon = path.find(':');
        const std::string_view folder = path.substr(0, colon);
        std::string candidate = folder.empty() ? std::string(".") : std::string(folder);
        candidate += '/';
        candidate += name;
        struct stat status {};
        if (::stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        if (colon == std::string_view::npos) {
            return {};
        }
        path.remove_prefix(colon + 1);
    }
}

/// Starts program with argv in a process group of its own, its standard streams on the pipes'
/// ends, ended by the system when the calling thread ends. Returns its id, or -1 when it could
/// not be started (then nothing runs).
pid_t startChild(const std::string& program, char* const* argv, int in, int out, int err)
{
    Pipe status;  // closed by the exec; carries the errno of a failed one
    if (!status.valid()) {
        return -1;
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only system calls from here on: another thread may have held a lock at the fork.
        (void)::setpgid(0, 0);
        (void)::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) {
            ::_exit(127);  // the parent ended before the death signal was asked for
        }
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        for (const int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
            (void)::sigaction(signal, &standard, nullptr);
        }
        sigset_t none;
        sigemptyset(&none);
        (void)::sigprocmask(SIG_SETMASK, &none, nullptr);  // NOLINT(concurrency-mt-unsafe): one thread after fork
        if (::dup2(in, STDIN_FILENO) < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0) {
            const int error = errno;
            (void)!::write(status.write(), &error, sizeof error);
            ::_exit(127);
        }
        ::execve(program.c_str(), argv, environ);
        const int error = errno;
        (void)!::write(status.write(), &error, sizeof error);
        ::_exit(127);
    }
    status.closeWrite();
    if (pid < 0) {
        return -1;
    }
    (void)::setpgid(pid, pid);  // also here, so that the group is there before the first kill
    int error = 0;
    ssize_t got = 0;
    while ((got = ::read(status.read(), &error, sizeof error)) < 0 && errno == EINTR) {}
    if (got > 0) {
        int ignored = 0;
        while (::waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {}
        return -1;
    }
    return pid;
}

/// Ends the program and everything in its process group. Only while the program is not reaped,
/// so that its id cannot name another process.
void endGroup(pid_t pid)
{
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
}

/// Returns whether the program has ended, leaving it to be reaped.
bool hasEnded(pid_t pid)
{
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

/// Follows a run's progress: the largest "out_time_us=" of its output and the size of a file.
class ProgressWatch {
public:
    explicit ProgressWatch(const ProcessWatch& watch) : m_watch(watch), m_last(std::chrono::steady_clock::now()) {}

    void output(std::string_view chunk)
    {
        if (m_watch.stallLimit.count() == 0) {
            return;
        }
        m_line += chunk;
        std::size_t end = 0;
        while ((end = m_line.find('\n')) != std::string::npos) {
            constexpr std::string_view kKey = "out_time_us=";
            const std::string_view line = std::string_view(m_line).substr(0, end);
            std::int64_t value = 0;
            if (line.starts_with(kKey) &&
                std::from_chars(line.data() + kKey.size(), line.data() + line.size(), value).ec == std::errc() &&
                value > m_time) {
                m_time = value;
                m_last = std::chrono::steady_clock::now();
            }
            m_line.erase(0, end + 1);
        }
        if (m_line.size() > 4096) {
            m_line.clear();
        }
    }

    /// Returns whether the run's progress has stood still for the limit.
    [[nodiscard]] bool stalled()
    {
        if (m_watch.stallLimit.count() == 0) {
            return false;
        }
        const auto now = std::chrono::steady_clock::now();
        if (!m_watch.growingFile.empty() && now - m_lastLook >= std::chrono::milliseconds(500)) {
            m_lastLook = now;
            struct stat status {};
            if (::stat(m_watch.growingFile.c_str(), &status) == 0 && status.st_size > m_size) {
                m_size = status.st_size;
                m_last = now;
            }
        }
        return now - m_last >= m_watch.stallLimit;
    }

private:
    const ProcessWatch& m_watch;
    std::chrono::steady_clock::time_point m_last;
    std::chrono::steady_clock::time_point m_lastLook{};
    std::string m_line;
    std::int64_t m_time = -1;
    off_t m_size = -1;
};

}  // namespace

ProcessResult runProcess(const std::vector<std::string>& arguments, std::string_view input, std::size_t outputLimit,
                         const std::atomic<bool>* cancel, const ProcessWatch& watch)
{
    ProcessResult result;
    Pipe in;
    Pipe out;
    Pipe err;
    if (arguments.empty() || !in.valid() || !out.valid() || !err.valid()) {
        return result;
    }
    const std::string program = programPath(arguments[0]);
    if (program.empty()) {
        return result;
    }
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t pid = startChild(program, argv.data(), in.read(), out.write(), err.write());
    in.closeRead();
    out.closeWrite();
    err.closeWrite();
    if (pid < 0) {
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
    ProgressWatch progress(watch);
    bool killed = false;
    const auto end = [&](bool stalled) {
        if (!killed) {
            endGroup(pid);
            killed = true;
            result.cancelled = !stalled;
            result.stalled = stalled;
        }
    };
    int waits = 0;
    char buffer[16384];
    // Until its pipes close, then until it ends: a program that closes them and lives on is still
    // watched, and ended on a stop or when it stalls.
    while (!killed) {
        if (cancel != nullptr && cancel->load()) {
            end(false);
            break;
        }
        if (progress.stalled()) {
            end(true);
            break;
        }
        if (out.read() < 0 && err.read() < 0) {
            if (hasEnded(pid)) {
                break;
            }
            // Most programs end right after closing their pipes: look again soon, then less often.
            ::usleep(static_cast<useconds_t>(std::min(kPollMilliseconds, 1 << std::min(waits++, 7)) * 1000));
            continue;
        }
        pollfd fds[3] = {{in.write(), POLLOUT, 0}, {out.read(), POLLIN, 0}, {err.read(), POLLIN, 0}};
        if (::poll(fds, 3, kPollMilliseconds) < 0 && errno != EINTR) {
            // Its pipes can no longer be watched: end the program rather than wait on it unheard,
            // and say why it failed (it was not cancelled).
            result.errors.append(std::error_code(errno, std::generic_category()).message());
            endGroup(pid);
            killed = true;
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
                    progress.output(std::string_view(buffer, static_cast<std::size_t>(got)));
                    append(result.output, buffer, static_cast<std::size_t>(got), outputLimit);
                } else {
                    append(result.errorsStart, buffer, static_cast<std::size_t>(got), kErrorStart);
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
    if (!killed) {
        endGroup(pid);  // what it started and left behind in its group goes with it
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
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (result.errors.size() > kErrorTail) {
        result.errors.erase(0, result.errors.size() - kErrorTail);
    }
    return result;
}

}  // namespace quarrow::core

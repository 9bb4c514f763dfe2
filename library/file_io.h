// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Files and threads as the library uses them: an owned descriptor, whole writes, temporary
// names, replacing a file atomically, and starting a helper thread where the system allows.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

namespace quarrow::library {

/// A file descriptor that is closed when its owner goes.
class UniqueFd {
public:
    UniqueFd() = default;
    /// Takes ownership of fd (-1 for none).
    explicit UniqueFd(int fd) : m_fd(fd) {}
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        reset(other.release());
        return *this;
    }
    ~UniqueFd() { reset(); }

    /// Returns the descriptor, -1 when there is none.
    [[nodiscard]] int get() const { return m_fd; }
    /// Returns whether there is a descriptor.
    explicit operator bool() const { return m_fd >= 0; }
    /// Gives up ownership and returns the descriptor.
    [[nodiscard]] int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    /// Closes the descriptor held and takes fd instead.
    void reset(int fd = -1);
    /// Closes the descriptor now; returns 0, or the errno of a failed close (data may be lost).
    [[nodiscard]] int close();

private:
    int m_fd = -1;
};

/// Writes all size bytes of data to fd, going on after interruptions by signals; returns 0,
/// or the errno of the write that failed.
[[nodiscard]] int writeAll(int fd, const char* data, std::size_t size);

/// Starts work on a new thread held in thread; returns false, leaving thread empty, when the
/// system has no thread to give (the caller then does the work itself).
[[nodiscard]] bool startThread(std::thread& thread, std::function<void()> work);

/// Returns a new, hidden temporary name for a file that is to become name: ".NAME.<16 hex
/// digits>.tmp"; names made one after another differ.
[[nodiscard]] std::string temporaryNameFor(std::string_view name);

/// Replaces the file at path with the bytes write puts into a temporary file beside it, so the
/// path holds either its old file or the whole new one, also after a crash. write gets the
/// temporary file's descriptor and returns 0 or an errno. A replaced regular file's permissions
/// stay. Returns the first failure; the temporary file is then removed and path is untouched.
[[nodiscard]] std::error_code replaceFileAtomically(const std::filesystem::path& path,
                                                    const std::function<int(int fd)>& write);

}  // namespace quarrow::library

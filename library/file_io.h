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

/// Returns whether fileName has the form temporaryNameFor gives names for a file named name.
[[nodiscard]] bool isTemporaryNameFor(std::string_view fileName, std::string_view name);

/// Removes the temporary files that replacements of destination left beside it when they were
/// cut short (a killed process, a power cut): the regular files whose names isTemporaryNameFor
/// destination's name. Only while nothing else replaces destination. Returns how many went.
std::size_t removeStaleTemporaries(const std::filesystem::path& destination);

/// Returns the file that writing through path reaches: path itself, or the file that a symbolic
/// link at path ends at (a link to a link is followed too; a relative link is read from its own
/// folder). Sets error, and returns an empty path, for a loop of links or an unreadable link.
[[nodiscard]] std::filesystem::path followLinks(const std::filesystem::path& path, std::error_code& error);

/// Replaces one file atomically and durably, in two steps, so that a place that cannot be
/// written shows before anything is written: open() makes a temporary file beside the
/// destination, commit() fsyncs it, renames it over the destination and fsyncs the folder. Until
/// commit() succeeds, and when any step fails, the destination stays as it was and no temporary
/// file is left. A replaced regular file's permissions stay.
class AtomicReplacement {
public:
    AtomicReplacement() = default;
    ~AtomicReplacement() { discard(); }
    AtomicReplacement(const AtomicReplacement&) = delete;
    AtomicReplacement& operator=(const AtomicReplacement&) = delete;

    /// Makes the temporary file for replacing path (path itself: a link there would be
    /// replaced, not followed); returns the error when it cannot.
    [[nodiscard]] std::error_code open(const std::filesystem::path& path);
    /// Returns the temporary file's descriptor to write to, -1 when none is open.
    [[nodiscard]] int fd() const { return m_file.get(); }
    /// Puts the temporary file in the destination's place, unless writeError (the errno of the
    /// caller's writing, 0 when it went well) says otherwise; returns the first failure.
    [[nodiscard]] std::error_code commit(int writeError = 0);
    /// Removes the temporary file, if any; the destination stays as it was.
    void discard();

private:
    UniqueFd m_folder;
    UniqueFd m_file;
    std::string m_name;
    std::string m_temporary;  // empty when there is none
};

/// Replaces the file at path as AtomicReplacement does, with the bytes write puts into the
/// temporary file's descriptor (returning 0 or an errno), in one call.
[[nodiscard]] std::error_code replaceFileAtomically(const std::filesystem::path& path,
                                                    const std::function<int(int fd)>& write);

}  // namespace quarrow::library

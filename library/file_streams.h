// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The two helper threads that stream a file: one reads it a chunk ahead of the reader, one
// writes the writer's buffers while it makes the next. Private to the library.

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <sys/types.h>
#include <thread>

namespace quarrow::library::detail {

/// Reads a file a chunk ahead on a thread of its own, into two buffers in turn, so that the
/// copying out of the page cache overlaps parsing. Each buffer has room for carry bytes in
/// front of its chunk, where the reader puts what it has not read yet of the previous one.
class ChunkReader {
public:
    ChunkReader(int fd, std::size_t chunkSize, std::size_t carry);
    ~ChunkReader();
    ChunkReader(const ChunkReader&) = delete;
    ChunkReader& operator=(const ChunkReader&) = delete;

    /// Waits for buffer index to be filled; returns where its bytes start (after the carry
    /// room) and how many there are, 0 at the end of the file or on an error.
    std::size_t take(int index, char*& data, bool& error);
    /// Hands buffer index back to be filled with the next chunk.
    void giveBack(int index);

private:
    struct Buffer {
        std::unique_ptr<char[]> data;
        std::size_t size = 0;
        bool wanted = false;
        bool ready = false;
    };
    void run();
    std::size_t fill(Buffer& buffer, bool& failed);

    int m_fd;
    std::size_t m_chunkSize;
    std::size_t m_carry;
    bool m_inline = false;
    Buffer m_buffers[2];
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stop = false;
    bool m_error = false;
    bool m_atEnd = false;  // touched by the reading thread only (or by take when inline)
    std::thread m_thread;
};

/// Writes the buffers handed over on a thread of its own, so that making the text, copying
/// it into the kernel and the disk's writeback overlap; each buffer's range is sent on its
/// way to the disk at once, which leaves little for the final fsync.
///
/// Given the file that the new one is to replace (existing, read from its start), each buffer is
/// first compared with the same range of that file, read into one buffer of the same size; while
/// they agree nothing is written. At the first difference the range that agreed is copied over
/// from the existing file inside the kernel, and writing goes on as without it. So an unchanged
/// file costs a read of it and no write, and no more than one buffer of it is in memory at once.
class FileTarget {
public:
    explicit FileTarget(int fd, int existing = -1);
    ~FileTarget() { finish(); }
    FileTarget(const FileTarget&) = delete;
    FileTarget& operator=(const FileTarget&) = delete;

    /// Waits for the previous buffer, then starts writing this one; false after a failure.
    /// The buffer must stay as it is until the next call or finish.
    bool submit(const char* data, std::size_t size);
    /// Waits for everything handed over; returns the first errno, 0 when all went well.
    int finish();
    /// After finish(): whether everything handed over is, byte for byte, the whole existing file,
    /// so nothing was written to fd.
    [[nodiscard]] bool unchanged() const { return m_matching; }

private:
    void run();
    int write(const char* data, std::size_t size);
    [[nodiscard]] bool sameAsExisting(const char* data, std::size_t size);
    [[nodiscard]] int copyMatchedPart();

    int m_fd;
    int m_existing;
    bool m_matching;  // all handed over so far is the existing file's start, and nothing is written
    std::unique_ptr<char[]> m_compared;
    std::size_t m_comparedSize = 0;
    off_t m_offset = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    const char* m_job = nullptr;
    std::size_t m_jobSize = 0;
    int m_error = 0;
    bool m_stop = false;
    bool m_inline = false;
    std::thread m_thread;
};

}  // namespace quarrow::library::detail

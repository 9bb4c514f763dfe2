// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/file_streams.h"

#include "library/file_io.h"
#include "library/write_faults.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace quarrow::library::detail {

// Room past a chunk, so that scans reading 16 bytes at a time never pass the buffer's end.
constexpr std::size_t kTail = 16;

// Streams a file in and out through two helper threads, each sharing flags with its caller under a
// mutex and a condition variable. The reading side fills two buffers in turn: the caller takes 0,
// then 1, then 0 again, and gives each back to be refilled. The writing side holds a single job,
// so the caller can make the next buffer while the last is compared or written; finish waits for
// that job and settles the result. When no thread starts, take and submit do the work themselves.
ChunkReader::ChunkReader(int fd, std::size_t chunkSize, std::size_t carry)
    : m_fd(fd), m_chunkSize(chunkSize), m_carry(carry)
{
    assert(chunkSize > 0 && "a chunk holds at least one byte");
    for (Buffer& buffer : m_buffers) {
        buffer.data.reset(new char[m_carry + m_chunkSize + kTail]);
        buffer.wanted = true;
    }
    // Without a thread each chunk is read when it is taken.
    m_inline = !startThread(m_thread, [this] { run(); });
}

// The flag is set under the mutex so that a thread about to wait cannot miss it.
ChunkReader::~ChunkReader()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

// The bytes stay the caller's until giveBack, since run leaves a buffer alone while wanted is
// false. A failure stays set for later calls, and bytes read before it still count in the size.
std::size_t ChunkReader::take(int index, char*& data, bool& error)
{
    Buffer& buffer = m_buffers[index];
    if (m_inline) {
        bool failed = false;
        buffer.size = fill(buffer, failed);
        m_error = m_error || failed;
        data = buffer.data.get() + m_carry;
        error = m_error;
        return buffer.size;
    }
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return buffer.ready; });
    data = buffer.data.get() + m_carry;
    error = m_error;
    return buffer.size;
}

// ready must fall as wanted rises, or the next take of this buffer would return the old chunk
// again.
void ChunkReader::giveBack(int index)
{
    {
        std::lock_guard lock(m_mutex);
        m_buffers[index].ready = false;
        m_buffers[index].wanted = true;
    }
    m_changed.notify_all();
}

void ChunkReader::run()
{
    int next = 0;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [&] { return m_stop || m_buffers[next].wanted; });
        if (m_stop) {
            return;
        }
        Buffer& buffer = m_buffers[next];
        buffer.wanted = false;
        // With wanted and ready both false the buffer belongs to this thread, so the slow read can
        // run unlocked.
        lock.unlock();
        bool failed = false;
        const std::size_t got = fill(buffer, failed);
        lock.lock();
        buffer.size = got;
        buffer.ready = true;
        m_error = m_error || failed;
        m_changed.notify_all();
        next ^= 1;
    }
}

std::size_t ChunkReader::fill(Buffer& buffer, bool& failed)
{
    std::size_t got = 0;
    // read may return less than asked: if 60 of 100 bytes come, the next call asks for 40 at
    // offset 60. Once m_atEnd is set, later calls return 0 without reading.
    while (!m_atEnd && got < m_chunkSize) {
        const ssize_t n = ::read(m_fd, buffer.data.get() + m_carry + got, m_chunkSize - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            failed = n < 0;
            m_atEnd = true;
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    return got;
}

FileTarget::FileTarget(int fd, int existing) : m_fd(fd), m_existing(existing), m_matching(existing >= 0)
{
    // Without a thread each buffer is written as it is handed over.
    m_inline = !startThread(m_thread, [this] { run(); });
}

// With a thread, true means that the buffer was accepted; its own failure shows in the next submit
// or in finish. data must not be null, since a null m_job stands for no job.
bool FileTarget::submit(const char* data, std::size_t size)
{
    if (m_inline) {
        if (m_error == 0) {
            m_error = write(data, size);
        }
        return m_error == 0;
    }
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_job == nullptr; });
    if (m_error != 0) {
        return false;
    }
    m_job = data;
    m_jobSize = size;
    m_changed.notify_all();
    return true;
}

// May be called again, as the destructor does. While the contents still match, each call reads
// m_existing once more, so it must stay open until then.
int FileTarget::finish()
{
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_job == nullptr; });
        m_stop = true;
        m_changed.notify_all();
    }
    if (m_thread.joinable()) {
        m_thread.join();
    }
    if (m_matching && m_error == 0) {
        // All agreed so far; the same only if the existing file ends here too.
        char next = 0;
        // If 8 bytes agreed with a file of 10, the read at offset 8 gets 1 byte: the lengths
        // differ, and those 8 bytes still have to be copied. A failed read counts as a difference
        // too.
        ssize_t got = 0;
        do {
            got = ::pread(m_existing, &next, 1, m_offset);
        } while (got < 0 && errno == EINTR);
        if (got != 0) {
            m_matching = false;
            m_error = copyMatchedPart();
        }
    }
    if (m_error != 0) {
        m_matching = false;
    }
    return m_error;
}

bool FileTarget::sameAsExisting(const char* data, std::size_t size)
{
    if (m_comparedSize < size) {
        m_compared.reset(new char[size]);
        m_comparedSize = size;
    }
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(m_existing, m_compared.get() + got, size - got, m_offset + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;  // shorter, or unreadable: written anew
        }
        got += static_cast<std::size_t>(n);
    }
    return std::memcmp(m_compared.get(), data, size) == 0;
}

int FileTarget::copyMatchedPart()
{
    // The start that agreed is the existing file's: the kernel copies it without it passing
    // through here, else it is read and written back a buffer at a time.
    off_t from = 0;
    bool inKernel = true;
    while (from < m_offset) {
        const auto left = static_cast<std::size_t>(m_offset - from);
        ssize_t n = -1;
        if (inKernel) {
            // The call advances from itself and, given no output offset, writes at m_fd's own file
            // position and moves that along.
            n = ::copy_file_range(m_existing, &from, m_fd, nullptr, left, 0);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            // Falling back is allowed while nothing has been copied; later failures are returned.
            if (n <= 0 && from == 0 &&
                (n == 0 || errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                inKernel = false;
                continue;
            }
            if (n < 0) {
                return errno;
            }
            if (n == 0) {
                return EIO;  // the existing file shrank under us
            }
            continue;
        }
        if (!m_compared) {
            m_compared.reset(new char[std::size_t{1} << 20]);
            m_comparedSize = std::size_t{1} << 20;
        }
        // Capped at left, as bytes from m_offset on are not known to agree.
        n = ::pread(m_existing, m_compared.get(), std::min(left, m_comparedSize), from);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return n < 0 ? errno : EIO;
        }
        if (const int error = writeAll(m_fd, m_compared.get(), static_cast<std::size_t>(n))) {
            return error;
        }
        from += n;
    }
#if defined(SYNC_FILE_RANGE_WRITE)
    if (m_offset > 0) {
        ::sync_file_range(m_fd, 0, m_offset, SYNC_FILE_RANGE_WRITE);
    }
#endif
    return 0;
}

void FileTarget::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_job != nullptr || m_stop; });
        if (m_job == nullptr) {
            return;
        }
        const char* data = m_job;
        const std::size_t size = m_jobSize;
        lock.unlock();
        const int error = write(data, size);
        lock.lock();
        if (error != 0 && m_error == 0) {
            m_error = error;
        }
        // Cleared after the write, since submit and finish take null to mean the buffer is free
        // again.
        m_job = nullptr;
        m_changed.notify_all();
    }
}

int FileTarget::write(const char* data, std::size_t size)
{
    if (const int fault = injectedWriteFault(WriteStep::Write)) {
        return fault;
    }
    if (m_matching) {
        if (sameAsExisting(data, size)) {
            m_offset += static_cast<off_t>(size);
            return 0;
        }
        // Nothing has been written yet. If two buffers of 100 bytes agreed and the third differs,
        // 200 bytes are copied, then the whole third buffer goes after them and m_offset becomes
        // 300.
        m_matching = false;
        if (const int error = copyMatchedPart()) {
            return error;
        }
    }
    if (const int error = writeAll(m_fd, data, size)) {
        return error;
    }
    const off_t start = m_offset;
    m_offset += static_cast<off_t>(size);
#if defined(SYNC_FILE_RANGE_WRITE)
    ::sync_file_range(m_fd, start, m_offset - start, SYNC_FILE_RANGE_WRITE);
#else
    (void)start;
#endif
    return 0;
}

}  // namespace quarrow::library::detail

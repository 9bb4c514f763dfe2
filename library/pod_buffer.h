// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The growable arrays the library stores documents in. Private to the library.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace quarrow::library::detail {

/// A growable array of trivially copyable elements on malloc/realloc. Reserving a
/// generous capacity costs address space only: pages count once they are written.
template <typename T>
class PodBuffer {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    PodBuffer() = default;
    PodBuffer(const PodBuffer&) = delete;
    PodBuffer& operator=(const PodBuffer&) = delete;
    PodBuffer(PodBuffer&& other) noexcept { swap(other); }
    PodBuffer& operator=(PodBuffer&& other) noexcept
    {
        swap(other);
        return *this;
    }
    ~PodBuffer() { std::free(m_data); }

    /// Grows the capacity to at least count elements; returns false when memory runs out.
    bool reserve(std::size_t count)
    {
        if (count <= m_capacity) {
            return true;
        }
        if (count > SIZE_MAX / sizeof(T)) {
            return false;
        }
        void* grown = std::realloc(m_data, count * sizeof(T));
        if (grown == nullptr) {
            return false;
        }
        m_data = static_cast<T*>(grown);
        m_capacity = count;
        adviseHugePages();
        return true;
    }
    /// Makes room for count more elements, growing by half when full.
    bool ensureRoom(std::size_t count)
    {
        if (m_capacity - m_size >= count) {
            return true;
        }
        std::size_t wanted = m_size + count;
        std::size_t grown = m_capacity + m_capacity / 2 + 16;
        return reserve(grown > wanted ? grown : wanted);
    }

    T* data() { return m_data; }
    const T* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_capacity; }
    T& operator[](std::size_t i) { return m_data[i]; }
    const T& operator[](std::size_t i) const { return m_data[i]; }
    void setSize(std::size_t size) { m_size = size; }
    /// Appends without a capacity check; call ensureRoom first.
    void pushUnchecked(const T& value) { m_data[m_size++] = value; }
    void appendUnchecked(const T* values, std::size_t count)
    {
        if (count != 0) {
            std::memcpy(m_data + m_size, values, count * sizeof(T));
        }
        m_size += count;
    }
    /// Returns the bytes actually in use, for memory accounting.
    std::size_t bytesUsed() const { return m_size * sizeof(T); }

private:
    /// Large buffers fill up front to back: huge pages cut the page faults of filling them.
    void adviseHugePages()
    {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
        const auto begin = reinterpret_cast<std::uintptr_t>(m_data);
        const std::uintptr_t end = begin + m_capacity * sizeof(T);
        const std::uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
        const std::uintptr_t last = end & ~(kHuge - 1);
        if (last > first + 2 * kHuge) {
            ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
        }
#endif
    }
    void swap(PodBuffer& other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
    }
    T* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

}  // namespace quarrow::library::detail

#pragma once

// The storage of a document read from a file: one preorder array of 12-byte
// nodes, one arena of decoded string and data bytes, and a table of interned
// dictionary keys. Private to the library.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <type_traits>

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

/// What a node holds; kept in the low bits of Node::head.
enum class NodeCode : std::uint8_t {
    Dictionary,
    Array,
    String,
    Data,
    Integer,   // signed 64-bit
    Unsigned,  // above INT64_MAX
    Real,
    True,
    False,
    Date
};

inline constexpr std::uint32_t kCodeMask = 0xF;
inline constexpr std::uint32_t kDeadBit = 0x10;  // an entry replaced by a later one under the same key
inline constexpr unsigned kKeyShift = 5;
inline constexpr std::uint32_t kMaxKeyId = (1u << (32 - kKeyShift)) - 1;

/// One value: kind and key id in head; then a container's live child count and
/// the index past its subtree, a string's arena offset and length, or 64 bits of number.
struct Node {
    std::uint32_t head;
    std::uint32_t a;
    std::uint32_t b;

    NodeCode code() const { return static_cast<NodeCode>(head & kCodeMask); }
    bool dead() const { return (head & kDeadBit) != 0; }
    std::uint32_t keyId() const { return head >> kKeyShift; }
    bool isContainer() const { return code() == NodeCode::Dictionary || code() == NodeCode::Array; }
    std::uint64_t bits() const { return static_cast<std::uint64_t>(a) | (static_cast<std::uint64_t>(b) << 32); }
};
static_assert(sizeof(Node) == 12);

/// Interned dictionary keys: id 0 means "no key" (array elements, the root).
class KeyTable {
public:
    KeyTable();
    KeyTable(const KeyTable&) = delete;
    KeyTable& operator=(const KeyTable&) = delete;

    /// Returns the id of key, adding it when new; 0 when the table is full or memory runs out.
    std::uint32_t intern(std::string_view key);
    /// Returns the id of key, 0 when it was never interned.
    std::uint32_t find(std::string_view key) const;
    std::string_view text(std::uint32_t id) const
    {
        const Ref& ref = m_refs[id];
        return {m_text.data() + ref.offset, ref.length};
    }
    std::size_t count() const { return m_refs.size(); }  // including the id 0
    std::size_t bytesUsed() const;

private:
    struct Ref {
        std::uint32_t offset;
        std::uint32_t length;
    };
    struct Slot {
        std::uint32_t hash;
        std::uint32_t id;  // 0: empty
    };
    static std::uint32_t hashOf(std::string_view key);
    bool grow();

    PodBuffer<char> m_text;
    PodBuffer<Ref> m_refs;
    PodBuffer<Slot> m_slots;
    std::size_t m_mask = 0;
};

/// The whole storage of a document read from a file.
struct CompactStore {
    PodBuffer<Node> nodes;
    PodBuffer<char> arena;
    KeyTable keys;

    const Node& node(std::uint32_t index) const { return nodes[index]; }
    /// Returns the index after the subtree starting at index.
    std::uint32_t next(std::uint32_t index) const
    {
        const Node& n = nodes[index];
        return n.isContainer() ? n.b : index + 1;
    }
    /// Returns the first live node at or after index and before limit.
    std::uint32_t skipDead(std::uint32_t index, std::uint32_t limit) const
    {
        while (index < limit && nodes[index].dead()) {
            index = next(index);
        }
        return index;
    }
    std::string_view bytes(const Node& n) const { return {arena.data() + n.a, n.b}; }
    /// Returns the child of dictionary node index under key id, or 0 when there is none.
    std::uint32_t findChild(std::uint32_t index, std::uint32_t keyId) const
    {
        const Node& parent = nodes[index];
        for (std::uint32_t i = index + 1; i < parent.b; i = next(i)) {
            const Node& child = nodes[i];
            if (child.keyId() == keyId && !child.dead()) {
                return i;
            }
        }
        return 0;
    }
    std::size_t bytesUsed() const { return nodes.bytesUsed() + arena.bytesUsed() + keys.bytesUsed(); }
};

}  // namespace quarrow::library::detail

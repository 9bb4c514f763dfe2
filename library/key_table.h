// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The dictionary keys of a document read from a file, each stored once under a small id.
// Private to the library.

#include "library/pod_buffer.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quarrow::library::detail {

/// Where a node's key id starts in its head; the bits below hold its kind and flags.
inline constexpr unsigned kKeyShift = 5;
/// The largest key id a node can carry.
inline constexpr std::uint32_t kMaxKeyId = (1u << (32 - kKeyShift)) - 1;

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

}  // namespace quarrow::library::detail

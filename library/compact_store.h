// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The storage of a document read from a file: one preorder array of 12-byte
// nodes, one arena of decoded string and data bytes, and the table of its
// dictionary keys. Private to the library.

#include "library/key_table.h"
#include "library/pod_buffer.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quarrow::library::detail {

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

/// The whole storage of a document read from a file.
struct CompactStore {
    PodBuffer<Node> nodes;
    PodBuffer<char> arena;
    KeyTable keys;
    /// The dictionaries in the root's "Tracks" dictionary, in order, replaced ones too, and the
    /// node of that dictionary (0 for none): the document indexes its tracks from the list
    /// instead of walking the tree, whose nodes far apart cost a wait for memory each.
    PodBuffer<std::uint32_t> trackDictionaries;
    std::uint32_t tracksNode = 0;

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
    std::size_t bytesUsed() const
    {
        return nodes.bytesUsed() + arena.bytesUsed() + keys.bytesUsed() + trackDictionaries.bytesUsed();
    }
};

}  // namespace quarrow::library::detail

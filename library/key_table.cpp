// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/key_table.h"

#include "library/text_hash.h"

#include <cstring>
#include <limits>

namespace quarrow::library::detail {

// Stores the characters of keys end to end in m_text, their offsets and lengths in m_refs by id,
// and finds ids through a hash table probed slot by slot. The slot count is a power of two, so
// m_mask picks the starting slot and wraps the probe. The table doubles when more than three
// quarters full, as from 64 slots to 128 at the 48th key, and the free slots left end the search
// for an absent key.
KeyTable::KeyTable()
{
    m_refs.reserve(64);
    m_refs.pushUnchecked(Ref{0, 0});  // id 0: no key
    m_slots.reserve(64);
    std::memset(m_slots.data(), 0, 64 * sizeof(Slot));
    m_slots.setSize(64);
    m_mask = 63;
}

std::uint32_t KeyTable::hashOf(std::string_view key)
{
    return static_cast<std::uint32_t>(hashText(key)) | 1u;  // never 0, so a slot's hash tells it is used
}

std::uint32_t KeyTable::find(std::string_view key) const
{
    const std::uint32_t hash = hashOf(key);
    for (std::size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
        const Slot& slot = m_slots[i];
        if (slot.id == 0) {
            return 0;
        }
        if (slot.hash == hash && text(slot.id) == key) {
            return slot.id;
        }
    }
}

bool KeyTable::grow()
{
    const std::size_t capacity = (m_mask + 1) * 2;
    PodBuffer<Slot> slots;
    if (!slots.reserve(capacity)) {
        return false;
    }
    std::memset(slots.data(), 0, capacity * sizeof(Slot));
    slots.setSize(capacity);
    const std::size_t mask = capacity - 1;
    for (std::size_t i = 0; i <= m_mask; ++i) {
        const Slot& slot = m_slots[i];
        if (slot.id == 0) {
            continue;
        }
        // The stored hash gives the new start without reading any text, and as the keys are
        // distinct none need comparing.
        std::size_t j = slot.hash & mask;
        while (slots[j].id != 0) {
            j = (j + 1) & mask;
        }
        slots[j] = slot;
    }
    m_slots = std::move(slots);
    m_mask = mask;
    return true;
}

std::uint32_t KeyTable::intern(std::string_view key)
{
    const std::uint32_t hash = hashOf(key);
    std::size_t i = hash & m_mask;
    for (;; i = (i + 1) & m_mask) {
        const Slot& slot = m_slots[i];
        if (slot.id == 0) {
            break;
        }
        if (slot.hash == hash && text(slot.id) == key) {
            return slot.id;
        }
    }
    // The next id is the number of refs, so it must still fit a node's key bits; text offsets must
    // fit 32 bits.
    if (m_refs.size() > kMaxKeyId || m_text.size() + key.size() > std::numeric_limits<std::uint32_t>::max()) {
        return 0;
    }
    // Both buffers get their room before either is changed, so a failure here adds nothing.
    if (!m_refs.ensureRoom(1) || !m_text.ensureRoom(key.size())) {
        return 0;
    }
    const auto id = static_cast<std::uint32_t>(m_refs.size());
    m_refs.pushUnchecked(Ref{static_cast<std::uint32_t>(m_text.size()), static_cast<std::uint32_t>(key.size())});
    m_text.appendUnchecked(key.data(), key.size());
    m_slots[i] = Slot{hash, id};
    // Keep the table at most three quarters full so probes stay short.
    if (m_refs.size() * 4 > (m_mask + 1) * 3 && !grow()) {
        return 0;
    }
    return id;
}

std::size_t KeyTable::bytesUsed() const
{
    return m_text.bytesUsed() + m_refs.bytesUsed() + m_slots.bytesUsed();
}

}  // namespace quarrow::library::detail

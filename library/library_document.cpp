// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/library_document.h"

#include "library/document_builder.h"

#include "library/compact_store.h"
#include "library/file_io.h"
#include "library/text_hash.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstring>
#include <limits>
#include <system_error>
#include <thread>

namespace quarrow::library {

namespace {

// Makes documents from a parsed or a built store and indexes them. Both factories set the root and
// the owner of its storage, then call buildIndex, which goes through tracks, playlists and artists
// and fills the hash indexes before the document is handed out as const. For parsed stores a key's
// id is looked up once, and tracks can come from a ready list. The indexes use open addressing
// over a power of two of slots, where a slot with an absent value is free.
std::uint64_t hashKey(std::int64_t key)
{
    auto h = static_cast<std::uint64_t>(key) * 0x9E3779B97F4A7C15ull;
    // Slots are picked by the low bits, and those of the product depend on the low bits of key
    // alone: with 64 slots, keys 64 and 128 would both start at slot 0. The shift brings higher
    // bits in.
    return h ^ (h >> 29);
}

std::uint64_t hashKey(std::string_view key)
{
    return detail::hashText(key);
}

/// Finds one key in many dictionaries, looking its id up once per compact store.
class KeyFinder {
public:
    explicit KeyFinder(std::string_view key) : m_key(key) {}
    Value find(const Value& dictionary)
    {
        const detail::CompactStore* store = dictionary.compactStore();
        if (store == nullptr) {
            return dictionary.find(m_key);
        }
        if (store->node(dictionary.compactIndex()).code() != detail::NodeCode::Dictionary) {
            return {};
        }
        // An id of 0 is kept too: the key was never interned, so no dictionary of this store has
        // it and the search is skipped.
        if (store != m_store) {
            m_store = store;
            m_id = store->keys.find(m_key);
        }
        const std::uint32_t child = m_id == 0 ? 0 : store->findChild(dictionary.compactIndex(), m_id);
        // Node 0 is the root, which is nobody's child, so 0 can mean not found.
        return child == 0 ? Value() : Value::fromCompact(store, child);
    }

private:
    std::string_view m_key;
    const detail::CompactStore* m_store = nullptr;
    std::uint32_t m_id = 0;
};

/// Gathers pairs for an index and hands them over a batch at a time, in order.
template <typename Key>
class IndexBatch {
public:
    explicit IndexBatch(FlatIndex<Key>& index) : m_index(index) {}
    // The pairs left over go in here, so an index is complete only once its batch is destroyed.
    ~IndexBatch() { flush(); }
    IndexBatch(const IndexBatch&) = delete;
    IndexBatch& operator=(const IndexBatch&) = delete;

    void add(Key key, Value value)
    {
        m_keys[m_count] = key;
        m_values[m_count] = value;
        if (++m_count == kSize) {
            flush();
        }
    }

private:
    void flush()
    {
        m_index.insertFirstAll(m_keys, m_values, m_count);
        m_count = 0;
    }
    static constexpr std::size_t kSize = 64;
    FlatIndex<Key>& m_index;
    Key m_keys[kSize];
    Value m_values[kSize];
    std::size_t m_count = 0;
};

/// Calls visit with the key and value of each dictionary in tracks, in order: from the reader's
/// list of them when tracks was read from a file, else by walking it.
template <typename Visit>
void forEachTrack(const Value& tracks, Visit&& visit)
{
    const detail::CompactStore* store = tracks.compactStore();
    // The list serves the one dictionary it was made for; a tracksNode of 0, the root's index,
    // means there is none.
    if (store != nullptr && store->tracksNode != 0 && store->tracksNode == tracks.compactIndex()) {
        const std::uint32_t* list = store->trackDictionaries.data();
        const std::size_t count = store->trackDictionaries.size();
        // The nodes are far apart, but known ahead: fetching them early hides the wait.
        constexpr std::size_t kAhead = 16;
        for (std::size_t i = 0; i < count; ++i) {
            if (i + kAhead < count) {
                __builtin_prefetch(&store->node(list[i + kAhead]));
            }
            const detail::Node& node = store->node(list[i]);
            if (!node.dead()) {
                visit(store->keys.text(node.keyId()), Value::fromCompact(store, list[i]));
            }
        }
        return;
    }
    for (const Entry& entry : tracks.entries()) {
        if (entry.value.isDictionary()) {
            visit(entry.key, entry.value);
        }
    }
}

/// Returns the number whose canonical decimal text key is, or nullopt ("007", "+7" and "" are not).
std::optional<std::int64_t> decimalKey(std::string_view key)
{
    // The longest canonical number, -9223372036854775808, has 20 characters.
    if (key.empty() || key.size() > 20) {
        return std::nullopt;
    }
    const bool negative = key.front() == '-';
    const std::string_view digits = negative ? key.substr(1) : key;
    // Refuses "-", "-0" and "007" but lets "0" through, so that no two keys give the same number.
    if (digits.empty() || (digits.front() == '0' && (digits.size() > 1 || negative))) {
        return std::nullopt;
    }
    std::int64_t number = 0;
    // Parsing stops at the first character that is no digit, so end is checked too: "12a" would
    // otherwise give 12.
    auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), number);
    if (ec != std::errc() || end != key.data() + key.size()) {
        return std::nullopt;
    }
    return number;
}

}  // namespace

// ---------------------------------------------------------------- document

LibraryDocument::~LibraryDocument() = default;

LibraryPtr LibraryDocument::fromCompact(std::shared_ptr<const detail::CompactStore> store)
{
    assert(store && store->nodes.size() > 0 && store->node(0).code() == detail::NodeCode::Dictionary &&
           "a document's root is a dictionary");
    std::shared_ptr<LibraryDocument> document(new LibraryDocument());
    document->m_root = Value::fromCompact(store.get(), 0);
    // m_root and the index point into the store without owning it, so the document has to hold it
    // as long as it lives.
    document->m_compact = std::move(store);
    document->buildIndex();
    return document;
}

LibraryPtr LibraryDocument::fromBuilt(std::unique_ptr<detail::BuiltStore> store, Value root,
                                      std::vector<LibraryPtr> retained)
{
    assert(root.isDictionary() && "a document's root is a dictionary");
    std::shared_ptr<LibraryDocument> document(new LibraryDocument());
    document->m_root = root;
    document->m_built = std::move(store);
    document->m_retained = std::move(retained);
    document->buildIndex();
    return document;
}

void LibraryDocument::buildIndex()
{
    // These finders remember the last store without a lock, so byKey, which may run on another
    // thread, must not use them.
    KeyFinder persistentIdOf("Persistent ID");
    KeyFinder playlistIdOf("Playlist Persistent ID");
    KeyFinder masterOf("Master");
    const Value tracks = m_root.find("Tracks");
    if (tracks.isDictionary()) {
        auto byKey = [&] {
            m_index.trackByKey.reserve(tracks.size());
            IndexBatch<std::int64_t> batch(m_index.trackByKey);
            forEachTrack(tracks, [&](std::string_view key, const Value& track) {
                if (auto id = decimalKey(key)) {
                    batch.add(*id, track);
                }
            });
        };
        // Large libraries build their two track indexes side by side; they share nothing.
        std::thread second;
        if (tracks.size() < 20000 || !startThread(second, byKey)) {
            byKey();
        }
        m_index.trackByPersistentId.reserve(tracks.size());
        {
            IndexBatch<std::string_view> batch(m_index.trackByPersistentId);
            forEachTrack(tracks, [&](std::string_view, const Value& track) {
                if (auto persistentId = persistentIdOf.find(track).asString()) {
                    batch.add(*persistentId, track);  // the first one stays
                }
            });
        }
        // byKey holds tracks by reference and fills m_index, so it must have ended before the
        // document is used; destroying a joinable std::thread would also terminate the program.
        if (second.joinable()) {
            second.join();
        }
    }
    const Value playlists = m_root.find("Playlists");
    if (playlists.isArray()) {
        m_index.playlistByPersistentId.reserve(playlists.size());
        for (const Value playlist : playlists.elements()) {
            if (!playlist.isDictionary()) {
                continue;
            }
            if (auto persistentId = playlistIdOf.find(playlist).asString()) {
                m_index.playlistByPersistentId.insertFirst(*persistentId, playlist);
            }
            if (!m_index.masterPlaylist && masterOf.find(playlist).asBoolean() == true) {
                m_index.masterPlaylist = playlist;
            }
        }
    }
    const Value artists = m_root.find("Artists");
    m_index.artists.reserve(artists.size());
    for (const Value artist : artists.elements()) {
        if (auto name = artist.asString()) {
            m_index.artists.insertFirst(*name, artist);
        }
    }
}

// ---------------------------------------------------------------- flat index

// An index is at most this full, as a fraction of its slots: fuller, it probes longer; emptier,
// its slots cost more memory than the values it finds (a third of a large library's own).
constexpr std::size_t kLoadNumerator = 3;
constexpr std::size_t kLoadDenominator = 4;

// Picks the smallest power of two, from 16 up, that keeps count keys within the load limit: 96
// keys get 128 slots (96 * 4 = 128 * 3), 97 get 256. The table does not shrink. Stored keys are
// placed anew, since their slots depend on the mask.
template <typename Key>
void FlatIndex<Key>::reserve(std::size_t count)
{
    std::size_t capacity = 16;
    while (capacity * kLoadNumerator < count * kLoadDenominator) {
        capacity *= 2;
    }
    if (capacity <= m_slots.size()) {
        return;
    }
    std::vector<Slot> old;
    old.swap(m_slots);
    m_slots.resize(capacity);
    m_size = 0;
    for (const Slot& slot : old) {
        if (slot.value) {
            insertFirst(slot.key.get(), slot.value);
        }
    }
}

// Asking for as many keys as there are slots exceeds the limit and so doubles the table, 16 slots
// to 32; an empty one starts with 16.
template <typename Key>
void FlatIndex<Key>::grow()
{
    reserve(m_slots.empty() ? 8 : m_slots.size());
}

template <typename Key>
bool FlatIndex<Key>::insertFirst(Key key, Value value)
{
    return insertHashed(key, value, hashKey(key));
}

// The first pass over each group of up to 32 hashes the keys and prefetches their slots, the
// second inserts with those hashes. If an insert grows the table midway, the prefetches are merely
// wasted, as insertHashed works out its mask anew.
template <typename Key>
void FlatIndex<Key>::insertFirstAll(const Key* keys, const Value* values, std::size_t count)
{
    constexpr std::size_t kBatch = 32;
    std::uint64_t hashes[kBatch];
    for (std::size_t start = 0; start < count; start += kBatch) {
        const std::size_t n = std::min(kBatch, count - start);
        const std::size_t mask = m_slots.empty() ? 0 : m_slots.size() - 1;
        for (std::size_t i = 0; i < n; ++i) {
            hashes[i] = hashKey(keys[start + i]);
            if (!m_slots.empty()) {
                __builtin_prefetch(&m_slots[hashes[i] & mask], 1);
            }
        }
        for (std::size_t i = 0; i < n; ++i) {
            insertHashed(keys[start + i], values[start + i], hashes[i]);
        }
    }
}

// value must be present, since a slot with an absent one counts as free. Checking the load before
// probing ensures a free slot to end the loop: with 12 keys in 16 slots the next insert grows the
// table (13 * 4 > 16 * 3), even if its key is already stored.
template <typename Key>
bool FlatIndex<Key>::insertHashed(Key key, Value value, std::uint64_t hash)
{
    if ((m_size + 1) * kLoadDenominator > m_slots.size() * kLoadNumerator) {
        grow();
    }
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot& slot = m_slots[i];
        if (!slot.value) {
            slot.key = detail::IndexKey<Key>::of(key, hash);
            slot.value = value;
            ++m_size;
            return true;
        }
        if (slot.key.matches(key, hash)) {
            return false;
        }
    }
}

template <typename Key>
Value FlatIndex<Key>::find(Key key) const
{
    if (m_slots.empty()) {
        return {};
    }
    const std::size_t mask = m_slots.size() - 1;
    const std::uint64_t hash = hashKey(key);
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        // Keys are not removed, so a free slot proves that key was not placed further on.
        if (!slot.value) {
            return {};
        }
        if (slot.key.matches(key, hash)) {
            return slot.value;
        }
    }
}

// The member bodies are in this file, so each key type used elsewhere needs a line here, and a
// hashKey overload.
template class FlatIndex<std::int64_t>;
template class FlatIndex<std::string_view>;

}  // namespace quarrow::library

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A library document: the dictionary at the root of a library file, with the
// indexes that keep every lookup over it constant-time.
//
// Documents are immutable once made and are shared between threads as
// std::shared_ptr<const LibraryDocument>. A document built in memory (the
// exported library) may refer to values of other documents; it keeps those
// documents alive for as long as it lives.

#include "library/plist_value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow::library {

namespace detail {
struct CompactStore;
struct BuiltStore;
}  // namespace detail

class DocumentBuilder;

class LibraryDocument;
using LibraryPtr = std::shared_ptr<const LibraryDocument>;

namespace detail {

/// A key as an index slot keeps it: integers as they are.
template <typename Key>
struct IndexKey {
    Key key{};
    static IndexKey of(Key key, std::uint64_t /*hash*/) { return {key}; }
    [[nodiscard]] bool matches(Key other, std::uint64_t /*hash*/) const { return key == other; }
    [[nodiscard]] Key get() const { return key; }
};

/// Texts keep part of their hash beside them, in the room of a string_view, so that a probe
/// passing other keys seldom reads their text.
template <>
struct IndexKey<std::string_view> {
    const char* data = nullptr;
    std::uint32_t size = 0;
    std::uint32_t hash = 0;
    static IndexKey of(std::string_view key, std::uint64_t hash)
    {
        return {key.data(), static_cast<std::uint32_t>(key.size()), static_cast<std::uint32_t>(hash >> 32)};
    }
    [[nodiscard]] bool matches(std::string_view other, std::uint64_t otherHash) const
    {
        return hash == static_cast<std::uint32_t>(otherHash >> 32) && get() == other;
    }
    [[nodiscard]] std::string_view get() const { return {data, size}; }
};

}  // namespace detail

/// A map from keys to values, filled once with open addressing; the first value stored
/// under a key stays.
template <typename Key>
class FlatIndex {
public:
    /// Makes room for count keys.
    void reserve(std::size_t count);
    /// Stores value under key unless the key is present; returns whether it was stored.
    bool insertFirst(Key key, Value value);
    /// Does insertFirst for count pairs in order, fetching their slots from memory together:
    /// in a large index waiting for memory takes longer than the inserting.
    void insertFirstAll(const Key* keys, const Value* values, std::size_t count);
    /// Returns the value under key, nothing when absent.
    [[nodiscard]] Value find(Key key) const;
    /// Returns whether key is present.
    [[nodiscard]] bool contains(Key key) const { return static_cast<bool>(find(key)); }
    /// Returns the number of keys.
    [[nodiscard]] std::size_t size() const { return m_size; }

private:
    struct Slot {
        detail::IndexKey<Key> key;
        Value value;  // absent: the slot is free
    };
    void grow();
    bool insertHashed(Key key, Value value, std::uint64_t hash);
    std::vector<Slot> m_slots;
    std::size_t m_size = 0;
};

/// Indexes over one document, built once when the document is made.
struct LibraryIndex {
    /// "Tracks" entries by the track id their key is the decimal text of.
    FlatIndex<std::int64_t> trackByKey;
    /// The first track in "Tracks" order carrying each "Persistent ID".
    FlatIndex<std::string_view> trackByPersistentId;
    /// The first playlist in "Playlists" order carrying each "Playlist Persistent ID".
    FlatIndex<std::string_view> playlistByPersistentId;
    /// The first playlist whose "Master" is true, or nothing.
    Value masterPlaylist;
    /// The strings of "Artists", each mapped to its own value.
    FlatIndex<std::string_view> artists;
};

/// The root dictionary of a library file together with its storage and indexes.
class LibraryDocument {
public:
    LibraryDocument(const LibraryDocument&) = delete;
    LibraryDocument& operator=(const LibraryDocument&) = delete;
    ~LibraryDocument();

    /// Returns the root dictionary (always a dictionary).
    [[nodiscard]] Value root() const { return m_root; }
    /// Returns the indexes built when the document was made.
    [[nodiscard]] const LibraryIndex& index() const { return m_index; }

    /// Makes a document from a parsed store whose node 0 is a dictionary.
    static LibraryPtr fromCompact(std::shared_ptr<const detail::CompactStore> store);
    /// Makes a document from a finished builder's storage (see DocumentBuilder::finish).
    static LibraryPtr fromBuilt(std::unique_ptr<detail::BuiltStore> store, Value root,
                                std::vector<LibraryPtr> retained);

private:
    LibraryDocument() = default;
    void buildIndex();

    Value m_root;
    std::shared_ptr<const detail::CompactStore> m_compact;
    std::unique_ptr<detail::BuiltStore> m_built;
    std::vector<LibraryPtr> m_retained;
    LibraryIndex m_index;
};

}  // namespace quarrow::library

// Most users of documents also build them.
#include "library/document_builder.h"

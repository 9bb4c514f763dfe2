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

class LibraryDocument;
using LibraryPtr = std::shared_ptr<const LibraryDocument>;

/// A map from keys to values, filled once with open addressing; the first value stored
/// under a key stays.
template <typename Key>
class FlatIndex {
public:
    /// Makes room for count keys.
    void reserve(std::size_t count);
    /// Stores value under key unless the key is present; returns whether it was stored.
    bool insertFirst(Key key, Value value);
    /// Returns the value under key, nothing when absent.
    [[nodiscard]] Value find(Key key) const;
    /// Returns whether key is present.
    [[nodiscard]] bool contains(Key key) const { return static_cast<bool>(find(key)); }
    /// Returns the number of keys.
    [[nodiscard]] std::size_t size() const { return m_size; }

private:
    struct Slot {
        Key key{};
        Value value;  // absent: the slot is free
    };
    void grow();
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
    /// Makes a document from a finished builder's storage.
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

class DocumentBuilder;

/// A dictionary under construction in a DocumentBuilder.
class MutableDictionary {
public:
    /// Appends an entry; the caller guarantees that the key is not present yet.
    void append(std::string_view key, Value value);
    /// Replaces the value under key, or appends the entry when the key is absent.
    void set(std::string_view key, Value value);
    /// Removes the entry under key; does nothing when it is absent.
    void remove(std::string_view key);
    /// Returns the value under key, or nothing.
    [[nodiscard]] Value find(std::string_view key) const;
    /// Returns the number of entries.
    [[nodiscard]] std::size_t size() const;
    /// Returns a handle to this dictionary, valid as long as the builder or its document.
    [[nodiscard]] Value value() const;

private:
    friend class DocumentBuilder;
    friend class Value;
    friend class DictionaryRange;
    MutableDictionary() = default;

    /// A replaced or removed entry of the base, named by the base's node index.
    struct Change {
        std::uint32_t node;
        bool removed;
        Value value;
    };
    /// Returns the base's node under key, or 0 when the base has none or it was removed.
    [[nodiscard]] std::uint32_t baseNode(std::string_view key) const;
    /// Returns the change made to the base's node, or nullptr.
    [[nodiscard]] const Change* changeOf(std::uint32_t node) const;

    // A shallow copy of a dictionary read from a file holds that dictionary as its base and
    // only what was changed since: the base's entries come first, in the base's order, with
    // the changes applied; m_entries follow. Any other dictionary holds all its entries in
    // m_entries.
    Value m_base;                   // a compact dictionary, or nothing
    std::vector<Change> m_changes;  // by node
    std::vector<Entry> m_entries;
    std::uint32_t m_removed = 0;  // base entries removed
};

/// An array under construction in a DocumentBuilder.
class MutableArray {
public:
    /// Appends an element.
    void append(Value value);
    /// Returns the number of elements.
    [[nodiscard]] std::size_t size() const;
    /// Returns a handle to this array, valid as long as the builder or its document.
    [[nodiscard]] Value value() const;

private:
    friend class DocumentBuilder;
    friend class Value;
    friend class ArrayRange;
    MutableArray() = default;
    std::vector<Value> m_elements;
};

/// Builds a new document that may share values of other documents by reference.
class DocumentBuilder {
public:
    DocumentBuilder();
    ~DocumentBuilder();
    DocumentBuilder(const DocumentBuilder&) = delete;
    DocumentBuilder& operator=(const DocumentBuilder&) = delete;

    /// Returns the root dictionary of the document being built.
    MutableDictionary& root();
    /// Makes a new, empty dictionary owned by the builder.
    MutableDictionary& newDictionary();
    /// Makes a new, empty array owned by the builder.
    MutableArray& newArray();
    /// Makes a shallow copy of a dictionary: a new dictionary holding the same values.
    /// An absent or non-dictionary value gives an empty dictionary.
    MutableDictionary& shallowCopy(Value dictionary);
    /// Stores a copy of text for the builder's lifetime and returns a view of it.
    std::string_view keep(std::string_view text);
    /// Keeps a document alive for as long as the built one, since values of it are referenced.
    void retain(LibraryPtr document);
    /// Finishes the document, builds its indexes and hands it over; the builder is then empty.
    [[nodiscard]] LibraryPtr finish();

private:
    std::unique_ptr<detail::BuiltStore> m_store;
    MutableDictionary* m_root = nullptr;
    std::vector<LibraryPtr> m_retained;
};

}  // namespace quarrow::library

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// New documents built in memory (the exported library): dictionaries and arrays under
// construction, which may hold values of other documents by reference.

#include "library/library_document.h"
#include "library/plist_value.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace quarrow::library {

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

namespace detail {

/// The containers and texts a DocumentBuilder made; they move into the finished document.
struct BuiltStore {
    std::vector<std::unique_ptr<MutableDictionary>> dictionaries;
    std::vector<std::unique_ptr<MutableArray>> arrays;
    std::vector<std::unique_ptr<char[]>> textBlocks;
    std::size_t blockUsed = 0;
    std::size_t blockSize = 0;
};

}  // namespace detail

}  // namespace quarrow::library

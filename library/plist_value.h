// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Property-list values as Quarrow holds them.
//
// A `Value` is a small, copyable, non-owning handle. It names either a node of
// a document read from a file (stored compactly, see detail::CompactStore) or a
// node built in memory by a DocumentBuilder (the exported library), or it
// carries a scalar inline. Whoever holds the LibraryDocument keeps every Value
// taken from it valid; Values never outlive their document.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>

namespace quarrow::library {

/// The kinds of the property-list format; Absent stands for "nothing".
enum class Kind : std::uint8_t { Absent, Dictionary, Array, String, Integer, Real, Boolean, Date, Data };

namespace detail {
struct CompactStore;
}  // namespace detail

class MutableDictionary;
class MutableArray;

class Value;

/// Iterates the elements of an array value in order.
class ArrayRange {
public:
    class iterator {
    public:
        using value_type = Value;
        using difference_type = std::ptrdiff_t;
        using iterator_category = std::forward_iterator_tag;
        Value operator*() const;
        iterator& operator++();
        iterator operator++(int)
        {
            auto old = *this;
            ++*this;
            return old;
        }
        bool operator==(const iterator& other) const { return m_pos == other.m_pos; }

    private:
        friend class ArrayRange;
        friend class Value;
        const void* m_owner = nullptr;  // CompactStore or MutableArray
        std::uint32_t m_pos = 0;
        bool m_compact = false;
    };
    iterator begin() const { return m_begin; }
    iterator end() const { return m_end; }
    [[nodiscard]] bool empty() const { return m_begin == m_end; }

private:
    friend class Value;
    iterator m_begin, m_end;
};

/// One entry of a dictionary: its key and its value.
struct Entry;

/// Iterates the entries of a dictionary value in the order the document holds them.
class DictionaryRange {
public:
    class iterator {
    public:
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        using iterator_category = std::forward_iterator_tag;
        Entry operator*() const;
        iterator& operator++();
        iterator operator++(int)
        {
            auto old = *this;
            ++*this;
            return old;
        }
        bool operator==(const iterator& other) const { return m_pos == other.m_pos && m_index == other.m_index; }

    private:
        friend class DictionaryRange;
        friend class Value;
        /// Moves a MutableDictionary's iterator past the base's replaced and removed entries.
        void skipBaseGaps();
        const void* m_owner = nullptr;  // CompactStore or MutableDictionary
        std::uint32_t m_pos = 0;        // a compact node, of the dictionary or of a MutableDictionary's base
        std::uint32_t m_limit = 0;      // the end of those nodes, for skipping replaced entries
        std::uint32_t m_index = 0;      // a MutableDictionary's own entry, once past its base
        bool m_compact = false;
    };
    iterator begin() const { return m_begin; }
    iterator end() const { return m_end; }
    [[nodiscard]] bool empty() const { return m_begin == m_end; }

private:
    friend class Value;
    iterator m_begin, m_end;
};

/// A handle to one property-list value, or to nothing.
class Value {
public:
    /// Makes the absent value ("nothing").
    Value() = default;

    /// Makes an inline string; the text must outlive every document holding the value.
    static Value string(std::string_view text);
    /// Makes an inline signed integer.
    static Value integer(std::int64_t number);
    /// Makes an inline unsigned integer (values above INT64_MAX keep their kind and value).
    static Value unsignedInteger(std::uint64_t number);
    /// Makes an inline real.
    static Value real(double number);
    /// Makes an inline boolean.
    static Value boolean(bool truth);
    /// Makes an inline date, in whole seconds since 1970-01-01T00:00:00Z.
    static Value date(std::int64_t secondsSinceEpoch);
    /// Makes inline data; the bytes must outlive every document holding the value.
    static Value data(std::string_view bytes);

    /// Returns the kind, Kind::Absent for nothing.
    [[nodiscard]] Kind kind() const;
    /// Returns whether the value is present.
    explicit operator bool() const { return m_tag != Tag::Absent; }
    [[nodiscard]] bool isDictionary() const { return kind() == Kind::Dictionary; }
    [[nodiscard]] bool isArray() const { return kind() == Kind::Array; }

    /// Returns the text of a string, nullopt for any other kind.
    [[nodiscard]] std::optional<std::string_view> asString() const;
    /// Returns a signed integer, nullopt for other kinds and for unsigned values above INT64_MAX.
    [[nodiscard]] std::optional<std::int64_t> asInteger() const;
    /// Returns whether an integer is above INT64_MAX and so must be read with asUnsigned().
    [[nodiscard]] bool isBigUnsigned() const;
    /// Returns a non-negative integer as unsigned, nullopt for negative numbers and other kinds.
    [[nodiscard]] std::optional<std::uint64_t> asUnsigned() const;
    /// Returns a real, nullopt for other kinds.
    [[nodiscard]] std::optional<double> asReal() const;
    /// Returns a boolean, nullopt for other kinds.
    [[nodiscard]] std::optional<bool> asBoolean() const;
    /// Returns a date in seconds since the epoch (UTC), nullopt for other kinds.
    [[nodiscard]] std::optional<std::int64_t> asDate() const;
    /// Returns the bytes of data, nullopt for other kinds.
    [[nodiscard]] std::optional<std::string_view> asData() const;

    /// Returns the number of entries of a dictionary or elements of an array, 0 otherwise.
    [[nodiscard]] std::size_t size() const;
    /// Returns the dictionary's value under key, nothing when absent or not a dictionary.
    /// Linear in the dictionary's size; documents index their large dictionaries.
    [[nodiscard]] Value find(std::string_view key) const;
    /// Returns the entries of a dictionary in document order, empty for other kinds.
    [[nodiscard]] DictionaryRange entries() const;
    /// Returns the elements of an array in order, empty for other kinds.
    [[nodiscard]] ArrayRange elements() const;

    /// Returns whether both handles name the same node (not a deep comparison).
    [[nodiscard]] bool sameNode(const Value& other) const;

    // Handles made by the library's own code.
    static Value fromCompact(const detail::CompactStore* store, std::uint32_t index);
    static Value fromMutable(const MutableDictionary* dictionary);
    static Value fromMutable(const MutableArray* array);
    /// Returns the compact store and node index of a value read from a file, or nullptr.
    [[nodiscard]] const detail::CompactStore* compactStore() const
    {
        return m_tag == Tag::Compact ? static_cast<const detail::CompactStore*>(m_payload.pointer) : nullptr;
    }
    [[nodiscard]] std::uint32_t compactIndex() const { return m_extra; }

private:
    enum class Tag : std::uint8_t {
        Absent,
        Compact,
        MutableDictionary,
        MutableArray,
        String,
        Integer,
        UnsignedInteger,
        Real,
        Boolean,
        Date,
        Data
    };
    union Payload {
        const void* pointer;
        std::int64_t integer;
        std::uint64_t unsignedInteger;
        double real;
    };
    Payload m_payload{nullptr};
    std::uint32_t m_extra = 0;  // compact node index, or string/data length
    Tag m_tag = Tag::Absent;

    friend class ArrayRange;
    friend class DictionaryRange;
    friend class DocumentBuilder;
};

struct Entry {
    std::string_view key;
    Value value;
};

/// Returns whether two values have the same kind and the same content, recursively.
[[nodiscard]] bool deepEqual(const Value& left, const Value& right);

}  // namespace quarrow::library

// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/plist_value.h"

#include "library/compact_store.h"
#include "library/library_document.h"
#include "library/text_hash.h"

#include <bit>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <vector>

namespace quarrow::library {

using detail::CompactStore;
using detail::Node;
using detail::NodeCode;

// ---------------------------------------------------------------- values

Value Value::string(std::string_view text)
{
    // Only the address and length are kept, so the characters must outlive the value and every
    // view asString gives from it.
    Value v;
    v.m_tag = Tag::String;
    v.m_payload.pointer = text.data();
    v.m_extra = static_cast<std::uint32_t>(text.size());
    return v;
}

Value Value::integer(std::int64_t number)
{
    Value v;
    v.m_tag = Tag::Integer;
    v.m_payload.integer = number;
    return v;
}

Value Value::unsignedInteger(std::uint64_t number)
{
    Value v;
    // A number that fits the signed range is stored as Integer, so equal numbers made here share
    // one tag. 9223372036854775807 is an Integer; one more is an UnsignedInteger, and
    // isBigUnsigned depends on this split.
    if (number <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        v.m_tag = Tag::Integer;
        v.m_payload.integer = static_cast<std::int64_t>(number);
    } else {
        v.m_tag = Tag::UnsignedInteger;
        v.m_payload.unsignedInteger = number;
    }
    return v;
}

Value Value::real(double number)
{
    Value v;
    v.m_tag = Tag::Real;
    v.m_payload.real = number;
    return v;
}

Value Value::boolean(bool truth)
{
    Value v;
    v.m_tag = Tag::Boolean;
    // The truth goes into the integer slot as 0 or 1, so sameNode can compare it as a plain 64-bit
    // payload.
    v.m_payload.integer = truth ? 1 : 0;
    return v;
}

Value Value::date(std::int64_t secondsSinceEpoch)
{
    Value v;
    v.m_tag = Tag::Date;
    v.m_payload.integer = secondsSinceEpoch;
    return v;
}

Value Value::data(std::string_view bytes)
{
    // Borrows the bytes just as string() does; only the tag tells the two apart.
    Value v;
    v.m_tag = Tag::Data;
    v.m_payload.pointer = bytes.data();
    v.m_extra = static_cast<std::uint32_t>(bytes.size());
    return v;
}

Value Value::fromCompact(const CompactStore* store, std::uint32_t index)
{
    // The value is a reference to a node, not a copy: store and index are looked up again on each
    // access, so the store must outlive the value.
    Value v;
    v.m_tag = Tag::Compact;
    v.m_payload.pointer = store;
    v.m_extra = index;
    return v;
}

Value Value::fromMutable(const MutableDictionary* dictionary)
{
    // Refers to the live dictionary, so later changes to it show through this value; it must not
    // be used after the dictionary is gone.
    Value v;
    v.m_tag = Tag::MutableDictionary;
    v.m_payload.pointer = dictionary;
    return v;
}

Value Value::fromMutable(const MutableArray* array)
{
    Value v;
    v.m_tag = Tag::MutableArray;
    v.m_payload.pointer = array;
    return v;
}

namespace {

Kind kindOfCode(NodeCode code)
{
    // Kind is coarser than the node codes: signed and unsigned integers share one kind, and so do
    // true and false. With no default case, a compiler can warn when a new code is not handled.
    switch (code) {
    case NodeCode::Dictionary:
        return Kind::Dictionary;
    case NodeCode::Array:
        return Kind::Array;
    case NodeCode::String:
        return Kind::String;
    case NodeCode::Data:
        return Kind::Data;
    case NodeCode::Integer:
    case NodeCode::Unsigned:
        return Kind::Integer;
    case NodeCode::Real:
        return Kind::Real;
    case NodeCode::True:
    case NodeCode::False:
        return Kind::Boolean;
    case NodeCode::Date:
        return Kind::Date;
    }
    return Kind::Absent;
}

const CompactStore* storeOf(const void* pointer)
{
    // Valid only for a value tagged Compact. The payload pointer is untyped, and under another tag
    // it leads to a different object.
    return static_cast<const CompactStore*>(pointer);
}

}  // namespace

Kind Value::kind() const
{
    // For a compact value the tag says only where it lives, so the kind comes from the node's
    // code.
    switch (m_tag) {
    case Tag::Absent:
        return Kind::Absent;
    case Tag::Compact:
        return kindOfCode(storeOf(m_payload.pointer)->node(m_extra).code());
    case Tag::MutableDictionary:
        return Kind::Dictionary;
    case Tag::MutableArray:
        return Kind::Array;
    case Tag::String:
        return Kind::String;
    case Tag::Integer:
    case Tag::UnsignedInteger:
        return Kind::Integer;
    case Tag::Real:
        return Kind::Real;
    case Tag::Boolean:
        return Kind::Boolean;
    case Tag::Date:
        return Kind::Date;
    case Tag::Data:
        return Kind::Data;
    }
    return Kind::Absent;
}

std::optional<std::string_view> Value::asString() const
{
    if (m_tag == Tag::String) {
        return std::string_view(static_cast<const char*>(m_payload.pointer), m_extra);
    }
    // The accessors share this pattern: a value held directly answers from its payload, a compact
    // one from its node, and a value of another type gives nullopt with no conversion.
    if (m_tag == Tag::Compact) {
        const CompactStore* store = storeOf(m_payload.pointer);
        const Node& n = store->node(m_extra);
        if (n.code() == NodeCode::String) {
            // The view points into the store's own bytes and lasts no longer than they do.
            return store->bytes(n);
        }
    }
    return std::nullopt;
}

std::optional<std::int64_t> Value::asInteger() const
{
    if (m_tag == Tag::Integer) {
        return m_payload.integer;
    }
    if (m_tag == Tag::Compact) {
        const Node& n = storeOf(m_payload.pointer)->node(m_extra);
        // A node coded Unsigned is left out, so a number above the signed range gives nullopt here
        // even though kind() says Integer; asUnsigned reads those.
        if (n.code() == NodeCode::Integer) {
            // The node keeps the 64 raw bits, and the cast brings back a negative number.
            return static_cast<std::int64_t>(n.bits());
        }
    }
    return std::nullopt;
}

bool Value::isBigUnsigned() const
{
    if (m_tag == Tag::UnsignedInteger) {
        return true;
    }
    return m_tag == Tag::Compact && storeOf(m_payload.pointer)->node(m_extra).code() == NodeCode::Unsigned;
}

std::optional<std::uint64_t> Value::asUnsigned() const
{
    if (m_tag == Tag::UnsignedInteger) {
        return m_payload.unsignedInteger;
    }
    if (m_tag == Tag::Compact) {
        const Node& n = storeOf(m_payload.pointer)->node(m_extra);
        if (n.code() == NodeCode::Unsigned) {
            return n.bits();
        }
    }
    // Ordinary integers are accepted when not negative: 5 gives 5, while -1 gives nullopt rather
    // than a huge wrapped number.
    if (auto number = asInteger(); number && *number >= 0) {
        return static_cast<std::uint64_t>(*number);
    }
    return std::nullopt;
}

std::optional<double> Value::asReal() const
{
    if (m_tag == Tag::Real) {
        return m_payload.real;
    }
    if (m_tag == Tag::Compact) {
        const Node& n = storeOf(m_payload.pointer)->node(m_extra);
        if (n.code() == NodeCode::Real) {
            // The bits are reinterpreted, not converted, which preserves -0.0 and NaN exactly.
            // Integers are not widened to reals by this accessor.
            return std::bit_cast<double>(n.bits());
        }
    }
    return std::nullopt;
}

std::optional<bool> Value::asBoolean() const
{
    if (m_tag == Tag::Boolean) {
        return m_payload.integer != 0;
    }
    if (m_tag == Tag::Compact) {
        const Node& n = storeOf(m_payload.pointer)->node(m_extra);
        // A compact boolean has its truth in the code itself, so no payload is read.
        if (n.code() == NodeCode::True) {
            return true;
        }
        if (n.code() == NodeCode::False) {
            return false;
        }
    }
    return std::nullopt;
}

std::optional<std::int64_t> Value::asDate() const
{
    if (m_tag == Tag::Date) {
        return m_payload.integer;
    }
    if (m_tag == Tag::Compact) {
        const Node& n = storeOf(m_payload.pointer)->node(m_extra);
        if (n.code() == NodeCode::Date) {
            return static_cast<std::int64_t>(n.bits());
        }
    }
    return std::nullopt;
}

std::optional<std::string_view> Value::asData() const
{
    if (m_tag == Tag::Data) {
        return std::string_view(static_cast<const char*>(m_payload.pointer), m_extra);
    }
    if (m_tag == Tag::Compact) {
        const CompactStore* store = storeOf(m_payload.pointer);
        const Node& n = store->node(m_extra);
        // String nodes are refused here, although both kinds get their bytes from the store in the
        // same way.
        if (n.code() == NodeCode::Data) {
            return store->bytes(n);
        }
    }
    return std::nullopt;
}

std::size_t Value::size() const
{
    switch (m_tag) {
    case Tag::Compact: {
        const Node& n = storeOf(m_payload.pointer)->node(m_extra);
        // The node's a field is taken as a child count only for containers; a scalar has size 0.
        return n.isContainer() ? n.a : 0;
    }
    case Tag::MutableDictionary:
        return static_cast<const MutableDictionary*>(m_payload.pointer)->size();
    case Tag::MutableArray:
        return static_cast<const MutableArray*>(m_payload.pointer)->size();
    default:
        return 0;
    }
}

Value Value::find(std::string_view key) const
{
    if (m_tag == Tag::Compact) {
        const CompactStore* store = storeOf(m_payload.pointer);
        if (store->node(m_extra).code() != NodeCode::Dictionary) {
            return {};
        }
        // Keys are compared as numbers inside the store. Id 0 means the store does not know the
        // key, so none of its dictionaries can hold it and the children need no search.
        const std::uint32_t id = store->keys.find(key);
        if (id == 0) {
            return {};
        }
        const std::uint32_t child = store->findChild(m_extra, id);
        // 0 can stand for "no such child" because a child comes after its container and so cannot
        // have index 0. The caller gets an absent value, the same answer as for a value that is
        // not a dictionary.
        return child == 0 ? Value() : fromCompact(store, child);
    }
    if (m_tag == Tag::MutableDictionary) {
        return static_cast<const MutableDictionary*>(m_payload.pointer)->find(key);
    }
    return {};
}

DictionaryRange Value::entries() const
{
    DictionaryRange range;
    if (m_tag == Tag::Compact) {
        const CompactStore* store = storeOf(m_payload.pointer);
        const Node& n = store->node(m_extra);
        if (n.code() != NodeCode::Dictionary) {
            return range;
        }
        // Children lie between the node and the index in b, which is the end position of both
        // iterators. Dead nodes are skipped at once, so a dictionary with no live child starts at
        // its end.
        range.m_begin.m_owner = range.m_end.m_owner = store;
        range.m_begin.m_compact = range.m_end.m_compact = true;
        range.m_begin.m_pos = store->skipDead(m_extra + 1, n.b);
        range.m_end.m_pos = n.b;
        range.m_begin.m_limit = range.m_end.m_limit = n.b;
    } else if (m_tag == Tag::MutableDictionary) {
        const auto* dictionary = static_cast<const MutableDictionary*>(m_payload.pointer);
        range.m_begin.m_owner = range.m_end.m_owner = dictionary;
        // A mutable dictionary is walked in two stages: first the children of its compact base
        // with the changes laid over them, then the entries held in m_entries. Without a base only
        // the second stage runs.
        if (const CompactStore* store = dictionary->m_base.compactStore()) {
            const std::uint32_t index = dictionary->m_base.compactIndex();
            const std::uint32_t limit = store->node(index).b;
            range.m_begin.m_pos = index + 1;
            range.m_end.m_pos = limit;
            range.m_begin.m_limit = range.m_end.m_limit = limit;
            // Must come after owner, position and limit are set, because it reads all three. It
            // moves past removed children at the front, so that begin already stands on a visible
            // entry.
            range.m_begin.skipBaseGaps();
        }
        // The end lies past both stages: the position at the base's limit and the index at the
        // number of added entries.
        range.m_end.m_index = static_cast<std::uint32_t>(dictionary->m_entries.size());
    }
    return range;
}

ArrayRange Value::elements() const
{
    ArrayRange range;
    if (m_tag == Tag::Compact) {
        const CompactStore* store = storeOf(m_payload.pointer);
        const Node& n = store->node(m_extra);
        if (n.code() != NodeCode::Array) {
            return range;
        }
        range.m_begin.m_owner = range.m_end.m_owner = store;
        range.m_begin.m_compact = range.m_end.m_compact = true;
        // The first element directly follows the array's node. Unlike entries(), no dead nodes are
        // skipped here.
        range.m_begin.m_pos = m_extra + 1;
        range.m_end.m_pos = n.b;
    } else if (m_tag == Tag::MutableArray) {
        const auto* array = static_cast<const MutableArray*>(m_payload.pointer);
        range.m_begin.m_owner = range.m_end.m_owner = array;
        // For a mutable array the position is a plain index into m_elements, so changing the
        // array's length during a walk leaves this end out of date.
        range.m_end.m_pos = static_cast<std::uint32_t>(array->m_elements.size());
    }
    return range;
}

bool Value::sameNode(const Value& other) const
{
    // Tests identity, not content: the same text at two addresses differs, as does a compact value
    // from a mutable one. deepEqual compares content.
    if (m_tag != other.m_tag) {
        return false;
    }
    switch (m_tag) {
    case Tag::Absent:
        return true;
    case Tag::Compact:
        return m_payload.pointer == other.m_payload.pointer && m_extra == other.m_extra;
    case Tag::MutableDictionary:
    case Tag::MutableArray:
    case Tag::String:
    case Tag::Data:
        return m_payload.pointer == other.m_payload.pointer && m_extra == other.m_extra;
    default:
        // Scalars have no address, so their 64 raw bits are compared; as reals, 0.0 and -0.0 are
        // therefore different.
        return m_payload.unsignedInteger == other.m_payload.unsignedInteger;
    }
}

// ---------------------------------------------------------------- iterators

Value ArrayRange::iterator::operator*() const
{
    if (m_compact) {
        return Value::fromCompact(static_cast<const CompactStore*>(m_owner), m_pos);
    }
    return static_cast<const MutableArray*>(m_owner)->m_elements[m_pos];
}

ArrayRange::iterator& ArrayRange::iterator::operator++()
{
    if (m_compact) {
        // next() steps over a nested container together with its contents, so the walk stays at
        // one level.
        m_pos = static_cast<const CompactStore*>(m_owner)->next(m_pos);
    } else {
        ++m_pos;
    }
    return *this;
}

Entry DictionaryRange::iterator::operator*() const
{
    if (m_compact) {
        const auto* store = static_cast<const CompactStore*>(m_owner);
        return Entry{store->keys.text(store->node(m_pos).keyId()), Value::fromCompact(store, m_pos)};
    }
    const auto* dictionary = static_cast<const MutableDictionary*>(m_owner);
    // Positions below the limit belong to the base stage; from the limit on, m_index selects an
    // added entry.
    if (m_pos < m_limit) {
        const CompactStore* store = dictionary->m_base.compactStore();
        const std::string_view key = store->keys.text(store->node(m_pos).keyId());
        const MutableDictionary::Change* change = dictionary->changeOf(m_pos);
        // A changed value takes the place of the stored one while key and position stay those of
        // the base, so replacing a value keeps the order. Removed entries do not reach this line,
        // as skipBaseGaps passes over them.
        return Entry{key, change != nullptr ? change->value : Value::fromCompact(store, m_pos)};
    }
    return dictionary->m_entries[m_index];
}

DictionaryRange::iterator& DictionaryRange::iterator::operator++()
{
    if (m_compact) {
        const auto* store = static_cast<const CompactStore*>(m_owner);
        // The next sibling may itself be dead, so each step skips again, up to the limit.
        m_pos = store->skipDead(store->next(m_pos), m_limit);
    } else if (m_pos < m_limit) {
        m_pos = static_cast<const MutableDictionary*>(m_owner)->m_base.compactStore()->next(m_pos);
        // Once this reaches the limit, the next dereference reads m_entries, and m_index moves
        // only from then on.
        skipBaseGaps();
    } else {
        ++m_index;
    }
    return *this;
}

void DictionaryRange::iterator::skipBaseGaps()
{
    const auto* dictionary = static_cast<const MutableDictionary*>(m_owner);
    const CompactStore* store = dictionary->m_base.compactStore();
    // Two sorts of gap can alternate: nodes dead in the store and children this dictionary marks
    // as removed. After passing one sort, the loop has to look for the other again.
    for (;;) {
        m_pos = store->skipDead(m_pos, m_limit);
        // The limit is not a child of this dictionary, so the walk stops before asking for a
        // change at that position.
        if (m_pos == m_limit) {
            return;
        }
        const MutableDictionary::Change* change = dictionary->changeOf(m_pos);
        if (change == nullptr || !change->removed) {
            return;
        }
        m_pos = store->next(m_pos);
    }
}

// ---------------------------------------------------------------- deep comparison

namespace {

bool sameReal(double a, double b)
{
    if (a != a && b != b) {
        return true;  // both NaN
    }
    // Comparing bits keeps 0.0 and -0.0 apart, which == would call equal.
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

bool sameScalar(const Value& a, const Value& b, Kind kind)
{
    switch (kind) {
    case Kind::String:
        return a.asString() == b.asString();
    case Kind::Integer:
        // Both must be on the same side of the signed limit before a common accessor is chosen.
        // asInteger gives nullopt for big numbers, so comparing those with it would make any two
        // of them equal.
        return a.isBigUnsigned() == b.isBigUnsigned() &&
               (a.isBigUnsigned() ? a.asUnsigned() == b.asUnsigned() : a.asInteger() == b.asInteger());
    case Kind::Real:
        // The dereferences need both values to be reals; deepEqual compares the kinds before
        // calling.
        return sameReal(*a.asReal(), *b.asReal());
    case Kind::Boolean:
        return a.asBoolean() == b.asBoolean();
    case Kind::Date:
        return a.asDate() == b.asDate();
    case Kind::Data:
        return a.asData() == b.asData();
    default:
        // Reached for two absent values, which count as equal.
        return true;
    }
}

}  // namespace

bool deepEqual(const Value& left, const Value& right)
{
    const Kind leftKind = left.kind();
    if (leftKind != Kind::Array && leftKind != Kind::Dictionary) {
        return leftKind == right.kind() && sameScalar(left, right, leftKind);  // no work list needed
    }
    // A work list of pairs still to compare, so nesting depth costs no stack.
    std::vector<std::pair<Value, Value>> work;
    work.emplace_back(left, right);
    std::unordered_map<std::string_view, Value> byKey;
    while (!work.empty()) {
        // The pair is copied out before pop_back destroys it, and the pushes below may move the
        // list's storage.
        auto [a, b] = work.back();
        work.pop_back();
        const Kind kind = a.kind();
        if (kind != b.kind()) {
            return false;
        }
        if (kind == Kind::Array) {
            // With equal sizes, testing only the left iterator against its end is enough to keep
            // the right one in range.
            if (a.size() != b.size()) {
                return false;
            }
            // The ranges are temporaries, but each iterator carries its own owner and position and
            // does not depend on them.
            auto ai = a.elements().begin();
            auto ae = a.elements().end();
            auto bi = b.elements().begin();
            for (; ai != ae; ++ai, ++bi) {
                work.emplace_back(*ai, *bi);
            }
        } else if (kind == Kind::Dictionary) {
            if (a.size() != b.size()) {
                return false;
            }
            // Usually both hold their keys in the same order; match pairwise while they do.
            auto ai = a.entries().begin();
            auto ae = a.entries().end();
            auto bi = b.entries().begin();
            for (; ai != ae; ++ai, ++bi) {
                Entry ea = *ai;
                Entry eb = *bi;
                // For keys a, b, c against a, c, b the first pair is queued here and the loop
                // breaks at b; only the remaining keys go through the map.
                if (ea.key != eb.key) {
                    break;
                }
                work.emplace_back(ea.value, eb.value);
            }
            if (ai == ae) {
                continue;
            }
            // The map is shared by all dictionaries on the work list, so keys left from an earlier
            // one must go first. Its keys are views of text held by the right-hand side, not
            // copies.
            byKey.clear();
            for (auto rest = bi; rest != b.entries().end(); ++rest) {
                Entry e = *rest;
                byKey.emplace(e.key, e.value);
            }
            for (; ai != ae; ++ai) {
                Entry ea = *ai;
                auto found = byKey.find(ea.key);
                if (found == byKey.end()) {
                    // With equal sizes and distinct keys, finding each remaining left key on the
                    // right proves the key sets equal, so no search the other way is needed.
                    return false;
                }
                // Only the keys are settled at this point; the values wait on the list, and a
                // difference in them is found in a later round.
                work.emplace_back(ea.value, found->second);
            }
        } else if (!sameScalar(a, b, kind)) {
            return false;
        }
    }
    return true;
}

}  // namespace quarrow::library

// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/document_builder.h"

#include "library/compact_store.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace quarrow::library {

namespace {

// Builds a tree of dictionaries and arrays in memory, whose values may refer into other documents.
// The builder owns the containers and text blocks through m_store; finish() passes that store, the
// root handle and the retained documents to the new LibraryDocument. A copy of a file-backed
// dictionary is an overlay: m_base stays untouched, m_changes records its replaced or removed
// nodes, and m_entries holds additions. Lookups therefore try the base through baseNode() first,
// then m_entries.
constexpr std::size_t kTextBlock = std::size_t{64} << 10;  // the builder keeps short texts in blocks of this size

/// Returns where the change to node is or belongs in changes, which are kept by node.
template <typename Changes>
auto changeAt(Changes& changes, std::uint32_t node)
{
    // This is a binary search, so new changes must be inserted at the returned position to keep
    // the nodes ascending. With nodes 4 and 9, a search for 7 gives the position of 9 and one for
    // 12 gives end(), so callers still compare the node found.
    return std::lower_bound(changes.begin(), changes.end(), node,
                            [](const auto& change, std::uint32_t n) { return change.node < n; });
}

}  // namespace

// ---------------------------------------------------------------- mutable containers

void MutableDictionary::append(std::string_view key, Value value)
{
    // Nothing looks for a duplicate here: find() would return the earlier entry while size()
    // counted both.
    m_entries.push_back(Entry{key, value});
}

// Zero can mean absent because a child's index is at least one past its dictionary's. A removed
// node gives 0 too, which sends set() on to m_entries, so a key removed and then set again moves
// behind the base's entries.
std::uint32_t MutableDictionary::baseNode(std::string_view key) const
{
    const detail::CompactStore* store = m_base.compactStore();
    if (store == nullptr) {
        return 0;
    }
    const std::uint32_t id = store->keys.find(key);
    const std::uint32_t node = id == 0 ? 0 : store->findChild(m_base.compactIndex(), id);
    if (node == 0) {
        return 0;
    }
    const Change* change = changeOf(node);
    return change != nullptr && change->removed ? 0 : node;
}

const MutableDictionary::Change* MutableDictionary::changeOf(std::uint32_t node) const
{
    auto found = changeAt(m_changes, node);
    return found != m_changes.end() && found->node == node ? &*found : nullptr;
}

void MutableDictionary::set(std::string_view key, Value value)
{
    if (const std::uint32_t node = baseNode(key)) {
        auto at = changeAt(m_changes, node);
        if (at != m_changes.end() && at->node == node) {
            at->value = value;
        } else {
            // A replacement is tied to the base's node, so the key keeps its place in the order.
            m_changes.insert(at, Change{node, false, value});
        }
        return;
    }
    for (Entry& entry : m_entries) {
        if (entry.key == key) {
            entry.value = value;
            return;
        }
    }
    m_entries.push_back(Entry{key, value});
}

void MutableDictionary::remove(std::string_view key)
{
    if (const std::uint32_t node = baseNode(key)) {
        auto at = changeAt(m_changes, node);
        if (at != m_changes.end() && at->node == node) {
            *at = Change{node, true, Value()};
        } else {
            m_changes.insert(at, Change{node, true, Value()});
        }
        // baseNode() has ruled out nodes already removed, so this counts a base entry once. With 5
        // entries in the base, 2 removed and 3 added, size() gives 5 - 2 + 3 = 6.
        ++m_removed;
        return;
    }
    auto found = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.key == key; });
    if (found != m_entries.end()) {
        m_entries.erase(found);
    }
}

Value MutableDictionary::find(std::string_view key) const
{
    if (const std::uint32_t node = baseNode(key)) {
        const Change* change = changeOf(node);
        // A change found here is a replacement, since baseNode() gives 0 for removed nodes.
        return change != nullptr ? change->value : Value::fromCompact(m_base.compactStore(), node);
    }
    for (const Entry& entry : m_entries) {
        if (entry.key == key) {
            return entry.value;
        }
    }
    return {};
}

std::size_t MutableDictionary::size() const
{
    return m_base.size() - m_removed + m_entries.size();
}

Value MutableDictionary::value() const
{
    return Value::fromMutable(this);
}

void MutableArray::append(Value value)
{
    m_elements.push_back(value);
}

std::size_t MutableArray::size() const
{
    return m_elements.size();
}

Value MutableArray::value() const
{
    return Value::fromMutable(this);
}

// ---------------------------------------------------------------- builder

DocumentBuilder::DocumentBuilder() : m_store(std::make_unique<detail::BuiltStore>())
{
    m_root = &newDictionary();
}

DocumentBuilder::~DocumentBuilder() = default;

MutableDictionary& DocumentBuilder::root()
{
    assert(m_store && "the builder is empty after finish()");
    return *m_root;
}

MutableDictionary& DocumentBuilder::newDictionary()
{
    assert(m_store && "the builder is empty after finish()");
    // Each container has its own heap allocation, so references and handles to it still hold when
    // this vector grows or the store moves into the document.
    m_store->dictionaries.emplace_back(new MutableDictionary());
    return *m_store->dictionaries.back();
}

MutableArray& DocumentBuilder::newArray()
{
    assert(m_store && "the builder is empty after finish()");
    m_store->arrays.emplace_back(new MutableArray());
    return *m_store->arrays.back();
}

MutableDictionary& DocumentBuilder::shallowCopy(Value dictionary)
{
    MutableDictionary& copy = newDictionary();
    if (dictionary.m_tag == Value::Tag::MutableDictionary) {
        // The original may still change: the copy shares its base and takes its changes and
        // entries as they are now.
        const auto& original = *static_cast<const MutableDictionary*>(dictionary.m_payload.pointer);
        copy.m_base = original.m_base;
        // The node indexes in these changes have meaning only within the base copied above, so the
        // two must be taken together.
        copy.m_changes = original.m_changes;
        copy.m_entries = original.m_entries;
        copy.m_removed = original.m_removed;
    } else if (dictionary.isDictionary()) {
        copy.m_base = dictionary;  // read from a file, so it never changes
    }
    return copy;
}

std::string_view DocumentBuilder::keep(std::string_view text)
{
    assert(m_store && "the builder is empty after finish()");
    detail::BuiltStore& store = *m_store;
    if (text.empty()) {
        return {};
    }
    if (text.size() > kTextBlock / 4) {
        // Large texts get a block of their own, so the shared block is not wasted.
        auto block = std::make_unique<char[]>(text.size());
        std::memcpy(block.get(), text.data(), text.size());
        std::string_view kept(block.get(), text.size());
        // The new block goes before the last one, because blockUsed and blockSize describe the
        // last. In an empty list it does become the last, but blockSize is then still 0, so the
        // next short text opens a fresh block.
        store.textBlocks.insert(store.textBlocks.end() - (store.textBlocks.empty() ? 0 : 1), std::move(block));
        return kept;
    }
    // Blocks are not resized, as views into them are already handed out. With 65000 of 65536 bytes
    // used, a text of 600 does not fit the remaining 536 and starts a new block.
    if (store.textBlocks.empty() || store.blockSize - store.blockUsed < text.size()) {
        store.textBlocks.push_back(std::make_unique<char[]>(kTextBlock));
        store.blockSize = kTextBlock;
        store.blockUsed = 0;
    }
    char* target = store.textBlocks.back().get() + store.blockUsed;
    std::memcpy(target, text.data(), text.size());
    store.blockUsed += text.size();
    return {target, text.size()};
}

void DocumentBuilder::retain(LibraryPtr document)
{
    if (document && std::find(m_retained.begin(), m_retained.end(), document) == m_retained.end()) {
        m_retained.push_back(std::move(document));
    }
}

LibraryPtr DocumentBuilder::finish()
{
    assert(m_store && "finish() is called once");
    // The handle is taken while the store is still here; moving the store leaves the root
    // dictionary at its address.
    Value root = m_root->value();
    m_root = nullptr;
    return LibraryDocument::fromBuilt(std::move(m_store), root, std::move(m_retained));
}

}  // namespace quarrow::library

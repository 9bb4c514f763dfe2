#include "library/library_document.h"

#include "library/compact_store.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstring>
#include <limits>

namespace quarrow::library {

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

namespace {

constexpr std::size_t kTextBlock = 64 * 1024;

/// Returns the number whose canonical decimal text key is, or nullopt ("007", "+7" and "" are not).
std::optional<std::int64_t> decimalKey(std::string_view key)
{
    if (key.empty() || key.size() > 20) {
        return std::nullopt;
    }
    const bool negative = key.front() == '-';
    const std::string_view digits = negative ? key.substr(1) : key;
    if (digits.empty() || (digits.front() == '0' && (digits.size() > 1 || negative))) {
        return std::nullopt;
    }
    std::int64_t number = 0;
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
    const Value tracks = m_root.find("Tracks");
    if (tracks.isDictionary()) {
        m_index.trackByKey.reserve(tracks.size());
        m_index.trackByPersistentId.reserve(tracks.size());
        for (const Entry& entry : tracks.entries()) {
            if (!entry.value.isDictionary()) {
                continue;
            }
            if (auto id = decimalKey(entry.key)) {
                m_index.trackByKey.emplace(*id, entry.value);
            }
            if (auto persistentId = entry.value.find("Persistent ID").asString()) {
                m_index.trackByPersistentId.emplace(*persistentId, entry.value);  // the first one stays
            }
        }
    }
    const Value playlists = m_root.find("Playlists");
    if (playlists.isArray()) {
        m_index.playlistByPersistentId.reserve(playlists.size());
        for (const Value playlist : playlists.elements()) {
            if (!playlist.isDictionary()) {
                continue;
            }
            if (auto persistentId = playlist.find("Playlist Persistent ID").asString()) {
                m_index.playlistByPersistentId.emplace(*persistentId, playlist);
            }
            if (!m_index.masterPlaylist && playlist.find("Master").asBoolean() == true) {
                m_index.masterPlaylist = playlist;
            }
        }
    }
    const Value artists = m_root.find("Artists");
    for (const Value artist : artists.elements()) {
        if (auto name = artist.asString()) {
            m_index.artists.insert(*name);
        }
    }
}

// ---------------------------------------------------------------- mutable containers

void MutableDictionary::append(std::string_view key, Value value)
{
    m_entries.push_back(Entry{key, value});
}

void MutableDictionary::set(std::string_view key, Value value)
{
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
    auto found = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.key == key; });
    if (found != m_entries.end()) {
        m_entries.erase(found);
    }
}

Value MutableDictionary::find(std::string_view key) const
{
    for (const Entry& entry : m_entries) {
        if (entry.key == key) {
            return entry.value;
        }
    }
    return {};
}

std::size_t MutableDictionary::size() const
{
    return m_entries.size();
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
    if (dictionary.isDictionary()) {
        copy.m_entries.reserve(dictionary.size());
        for (const Entry& entry : dictionary.entries()) {
            copy.m_entries.push_back(entry);
        }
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
        store.textBlocks.insert(store.textBlocks.end() - (store.textBlocks.empty() ? 0 : 1), std::move(block));
        return kept;
    }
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
    Value root = m_root->value();
    m_root = nullptr;
    return LibraryDocument::fromBuilt(std::move(m_store), root, std::move(m_retained));
}

}  // namespace quarrow::library

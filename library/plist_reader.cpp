// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/plist_reader.h"

#include "library/compact_store.h"
#include "library/file_io.h"
#include "library/file_streams.h"
#include "library/plist_scalars.h"
#include "library/text_hash.h"
#include "library/xml_text.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quarrow::library {

using detail::ChunkReader;
using detail::CompactStore;
using detail::Node;
using detail::NodeCode;
using detail::PodBuffer;

namespace {

constexpr std::size_t kLook = 64;        // bytes a markup check may look ahead
constexpr std::size_t kTreeLook = 8192;  // bytes the tree step wants in its window, at most a chunk
constexpr std::size_t kCarry = 16384;    // room for the unread bytes carried into the next chunk
static_assert(kCarry > kTreeLook && kTreeLook > kLook, "every look-ahead fits in front of the next chunk");

enum class Name : std::uint8_t { Unknown, Plist, Dict, Array, Key, String, Integer, Real, True, False, Date, Data };

struct Tag {
    Name name = Name::Unknown;
    bool end = false;    // </name>
    bool empty = false;  // <name/>
};

Name nameOf(const char* p, std::size_t n)
{
    auto is = [&](const char* literal) { return std::memcmp(p, literal, n) == 0; };
    switch (n) {
    case 3:
        return is("key") ? Name::Key : Name::Unknown;
    case 4:
        if (is("dict")) {
            return Name::Dict;
        }
        if (is("real")) {
            return Name::Real;
        }
        if (is("true")) {
            return Name::True;
        }
        if (is("date")) {
            return Name::Date;
        }
        if (is("data")) {
            return Name::Data;
        }
        return Name::Unknown;
    case 5:
        if (is("array")) {
            return Name::Array;
        }
        if (is("plist")) {
            return Name::Plist;
        }
        if (is("false")) {
            return Name::False;
        }
        return Name::Unknown;
    case 6:
        return is("string") ? Name::String : Name::Unknown;
    case 7:
        return is("integer") ? Name::Integer : Name::Unknown;
    default:
        return Name::Unknown;
    }
}

std::string_view textOf(Name name)
{
    switch (name) {
    case Name::Plist:
        return "plist";
    case Name::Dict:
        return "dict";
    case Name::Array:
        return "array";
    case Name::Key:
        return "key";
    case Name::String:
        return "string";
    case Name::Integer:
        return "integer";
    case Name::Real:
        return "real";
    case Name::True:
        return "true";
    case Name::False:
        return "false";
    case Name::Date:
        return "date";
    case Name::Data:
        return "data";
    case Name::Unknown:
        break;
    }
    return {};
}

/// Compares short runs of bytes without a call, 8 at a time.
inline bool sameBytes(const char* a, const char* b, std::size_t n)
{
    while (n >= 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        if (x != y) {
            return false;
        }
        a += 8;
        b += 8;
        n -= 8;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

/// Remembers where short strings stand in the arena, so that the many that repeat (kinds,
/// genres, artists, albums) are stored once: a direct-mapped table of fixed size, small enough
/// to stay in the cache, where a newer string takes the place of an older one.
class StringCache {
public:
    StringCache() : m_slots(new Slot[kSlots]()) {}

    /// Returns true with offset set to an earlier copy of text in the arena; otherwise
    /// remembers that text is about to be appended at offset and returns false.
    bool findOrRemember(const PodBuffer<char>& arena, std::string_view text, std::size_t& offset)
    {
        if (text.empty() || text.size() > kLongest) {
            return false;
        }
        Slot& slot = m_slots[detail::hashText(text) & (kSlots - 1)];
        if (slot.length == text.size() && sameBytes(arena.data() + slot.offset, text.data(), text.size())) {
            offset = slot.offset;
            return true;
        }
        slot = Slot{static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(text.size())};
        return false;
    }

private:
    // 32 KB: a larger table keeps barely more strings, and its misses cost more than they save.
    static constexpr std::size_t kSlots = std::size_t{1} << 12;
    static constexpr std::size_t kLongest = 32;  // longer strings seldom repeat: names, paths
    struct Slot {
        std::uint32_t offset;
        std::uint32_t length;  // 0: empty
    };
    std::unique_ptr<Slot[]> m_slots;
};

class Parser {
public:
    explicit Parser(std::string_view text)
        : m_p(text.data()), m_end(text.data() + text.size()), m_bufStart(text.data()), m_eof(true)
    {
        reserveFor(text.size());
    }
    Parser(int fd, std::uint64_t sizeHint, std::size_t blockSize)
        : m_chunks(std::make_unique<ChunkReader>(fd, blockSize, kCarry)), m_treeLook(std::min(kTreeLook, blockSize))
    {
        m_p = m_end = m_bufStart = nullptr;
        reserveFor(sizeHint);
    }

    /// Parses the input; hands over the storage of the tree read into store, or gives the fault.
    ReadResult run(std::shared_ptr<CompactStore>& store)
    {
        ReadResult result;
        if (!m_outOfMemory && parseDocument()) {
            store = std::move(m_store);
            return result;
        }
        if (m_outOfMemory) {
            m_status = ReadStatus::TooLarge;
        }
        if (m_ioError) {
            m_status = ReadStatus::FileUnreadable;
        }
        result.status = m_status;
        result.offset = m_errOffset;
        return result;
    }

private:
    struct Frame {
        std::uint32_t node;
        std::uint32_t count = 0;
        std::uint32_t key = 0;      // the key read for the next value, when hasKey
        std::uint32_t lastKey = 0;  // the key of the previous entry, to predict the next
        bool isDict = false;
        bool hasKey = false;
        bool uncertain = false;  // a nested dictionary took a key of this one: check again on closing
        bool isTracks = false;   // the dictionary under the root's "Tracks" key
    };

    void reserveFor(std::uint64_t size)
    {
        // Every value takes at least 7 bytes of text and decoded text is never longer
        // than its source, so these capacities hold any input of this size. They cost
        // address space; only the pages written count.
        const std::uint64_t capped = std::min<std::uint64_t>(size, std::uint64_t{1} << 36);
        if (!m_store->nodes.reserve(static_cast<std::size_t>(capped / 7 + 16)) ||
            !m_store->arena.reserve(static_cast<std::size_t>(capped + 64))) {
            m_outOfMemory = true;
        }
        m_stack.reserve(64);
    }

    // ------------------------------------------------------------ input window

    // A position that is kept across a call that may read on (ensure, peek, refill and every
    // function that calls them) is a Pos: the window may have moved to the other buffer since,
    // and a pointer into the old one points at bytes being overwritten.
    using Pos = std::uint64_t;

    /// Returns the offset in the input of m_p.
    [[nodiscard]] Pos here() const { return m_base + static_cast<std::uint64_t>(m_p - m_bufStart); }

    bool fail(ReadStatus status, Pos at)
    {
        if (m_status == ReadStatus::Ok) {
            m_status = status;
            m_errOffset = at;
        }
        return false;
    }
    bool failHere(ReadStatus status) { return fail(status, here()); }
    bool truncated() { return fail(ReadStatus::Truncated, m_base + static_cast<std::uint64_t>(m_end - m_bufStart)); }

    /// Reads more of the file behind the unread bytes; false at the end of input.
    bool refill()
    {
        if (!m_chunks || m_eof) {
            return false;
        }
        const auto keep = static_cast<std::size_t>(m_end - m_p);
        if (keep > kCarry) {
            // Callers look ahead a few kilobytes at most; never copy in front of the buffer.
            assert(false && "the unread rest does not fit in front of the next chunk");
            m_eof = true;
            m_ioError = true;
            return false;
        }
        const int next = m_current ^ 1;
        char* data = nullptr;
        bool error = false;
        const std::size_t got = m_chunks->take(next, data, error);
        if (got == 0) {
            m_eof = true;
            m_ioError = error;
            return false;
        }
        // Callers look ahead a few kilobytes at most, so the unread rest fits before the chunk.
        char* start = data - keep;
        if (keep != 0) {
            std::memcpy(start, m_p, keep);
        }
        m_base += static_cast<std::uint64_t>(m_p - m_bufStart);
        m_bufStart = start;
        m_p = start;
        m_end = data + got;
        if (m_started) {
            m_chunks->giveBack(m_current);
        }
        m_started = true;
        m_current = next;
        return true;
    }
    bool ensure(std::size_t n) { return static_cast<std::size_t>(m_end - m_p) >= n || ensureSlow(n); }
    bool ensureSlow(std::size_t n)
    {
        while (static_cast<std::size_t>(m_end - m_p) < n) {
            if (!refill()) {
                return false;
            }
        }
        return true;
    }
    /// Returns whether the next bytes are literal (reading ahead as needed).
    bool startsWith(std::string_view literal)
    {
        ensure(literal.size());
        return static_cast<std::size_t>(m_end - m_p) >= literal.size() &&
               std::memcmp(m_p, literal.data(), literal.size()) == 0;
    }
    /// Returns the next byte, or -1 at the end of input.
    int peek()
    {
        if (m_p == m_end && !refill()) {
            return -1;
        }
        return static_cast<unsigned char>(*m_p);
    }

    /// What passSpecialChar does with the character it passes.
    enum class Passed : std::uint8_t { Skip, Append };

    /// Checks and passes one character at m_p that is a control character or starts a
    /// multibyte sequence, appending it to the arena when asked. The bytes are taken while they
    /// are in the window: the look-ahead for a sequence may move the window to another buffer.
    bool passSpecialChar(Passed passed)
    {
        const auto c = static_cast<unsigned char>(*m_p);
        int n = 1;
        if (c < 0x80) {
            if (c != '\t' && c != '\n' && c != '\r' && c < 0x20) {
                return failHere(ReadStatus::BadUtf8);
            }
        } else {
            ensure(4);
            n = utf8Sequence(reinterpret_cast<const unsigned char*>(m_p), static_cast<std::size_t>(m_end - m_p));
            if (n < 0) {
                return truncated();
            }
            if (n == 0) {
                return failHere(ReadStatus::BadUtf8);
            }
        }
        if (passed == Passed::Append && !append(m_p, static_cast<std::size_t>(n))) {
            return false;
        }
        m_p += n;
        return true;
    }

    // ------------------------------------------------------------ arena

    bool append(const char* p, std::size_t n)
    {
        PodBuffer<char>& arena = m_store->arena;
        if (!arena.ensureRoom(n)) {
            m_outOfMemory = true;
            return failHere(ReadStatus::TooLarge);
        }
        arena.appendUnchecked(p, n);
        return true;
    }

    // ------------------------------------------------------------ markup that is skipped

    bool skipComment()  // at "<!--"
    {
        m_p += 4;
        for (;;) {
            while (m_p < m_end) {
                const auto c = static_cast<unsigned char>(*m_p);
                if (c == '-') {
                    break;
                }
                if (c < 0x20 || c >= 0x80) {
                    if (!passSpecialChar(Passed::Skip)) {
                        return false;
                    }
                    continue;
                }
                ++m_p;
            }
            if (m_p == m_end) {
                if (!refill()) {
                    return truncated();
                }
                continue;
            }
            if (!ensure(3)) {
                return truncated();
            }
            if (m_p[1] == '-') {
                if (m_p[2] != '>') {
                    return failHere(ReadStatus::NotPropertyList);  // "--" inside a comment
                }
                m_p += 3;
                return true;
            }
            ++m_p;
        }
    }

    bool skipProcessingInstruction(bool atStart)  // at "<?"
    {
        const Pos start = here();
        m_p += 2;
        // Of the target only whether it is "xml" matters; it is read to its end however long it
        // is, and its multibyte characters are checked like those of the rest.
        std::size_t length = 0;
        char name[3] = {};
        for (int c = peek(); c >= 0 && isXmlNameByte(static_cast<unsigned char>(c)); c = peek()) {
            if (length < sizeof name) {
                name[length] = static_cast<char>(c);
            }
            const Pos before = here();
            if (c >= 0x80 && !passSpecialChar(Passed::Skip)) {
                return false;
            }
            m_p += c >= 0x80 ? 0 : 1;
            length += static_cast<std::size_t>(here() - before);
        }
        if (length == 0) {
            return peek() < 0 ? truncated() : fail(ReadStatus::NotPropertyList, start);
        }
        if (length == 3 && (name[0] | 0x20) == 'x' && (name[1] | 0x20) == 'm' && (name[2] | 0x20) == 'l' && !atStart) {
            return fail(ReadStatus::NotPropertyList, start);  // an XML declaration after the start
        }
        for (;;) {
            const int c = peek();
            if (c < 0) {
                return truncated();
            }
            if (c == '?') {
                if (!ensure(2)) {
                    return truncated();
                }
                if (m_p[1] == '>') {
                    m_p += 2;
                    return true;
                }
                ++m_p;
            } else if (c < 0x20 || c >= 0x80) {
                if (!passSpecialChar(Passed::Skip)) {
                    return false;
                }
            } else {
                ++m_p;
            }
        }
    }

    bool skipDoctype()  // at "<!DOCTYPE"
    {
        m_p += 9;
        char quote = 0;
        int brackets = 0;
        for (;;) {
            const int c = peek();
            if (c < 0) {
                return truncated();
            }
            if (c < 0x20 || c >= 0x80) {
                if (!passSpecialChar(Passed::Skip)) {
                    return false;
                }
                continue;
            }
            if (quote == 0 && brackets > 0 && c == '<' && startsWith("<!--")) {
                if (!skipComment()) {  // a comment in the internal subset may hold anything
                    return false;
                }
                continue;
            }
            ++m_p;
            if (quote != 0) {
                if (c == quote) {
                    quote = 0;
                }
            } else if (c == '"' || c == '\'') {
                quote = static_cast<char>(c);
            } else if (c == '[') {
                ++brackets;
            } else if (c == ']') {
                --brackets;
            } else if (c == '>' && brackets <= 0) {
                return true;
            }
        }
    }

    /// Passes whitespace; false at the end of input.
    bool skipSpace()
    {
        for (;;) {
            while (m_p < m_end) {
                if (!isXmlSpace(static_cast<unsigned char>(*m_p))) {
                    return true;
                }
                ++m_p;
            }
            if (!refill()) {
                return false;
            }
        }
    }

    /// Passes whitespace, comments and processing instructions between elements and
    /// stops at the '<' of the next tag.
    bool skipToTag()
    {
        for (;;) {
            if (!skipSpace()) {
                return truncated();
            }
            if (*m_p != '<') {
                return failHere(ReadStatus::NotPropertyList);  // text where an element belongs
            }
            if (!ensure(4)) {
                return truncated();
            }
            if (m_p[1] == '!') {
                if (m_p[2] == '-' && m_p[3] == '-') {
                    if (!skipComment()) {
                        return false;
                    }
                    continue;
                }
                return failHere(ReadStatus::NotPropertyList);
            }
            if (m_p[1] == '?') {
                if (!skipProcessingInstruction(false)) {
                    return false;
                }
                continue;
            }
            return true;
        }
    }

    // ------------------------------------------------------------ tags

    /// Decodes the reference at m_p ('&') into out; returns its length, 0 on failure.
    int decodeReference(char* out)
    {
        ensure(kLook);
        const Pos start = here();
        const char* limit = m_p + std::min<std::size_t>(kLook, static_cast<std::size_t>(m_end - m_p));
        const char* semi = m_p + 1;
        while (semi < limit && (isXmlNameByte(static_cast<unsigned char>(*semi)) || *semi == '#')) {
            ++semi;
        }
        if (semi == limit || *semi != ';') {
            // A name that runs to the end of the window may run to the end of the input: the
            // window may hold exactly what was asked for, with the end not yet seen.
            const auto scanned = static_cast<std::size_t>(semi - m_p);
            if (semi == m_end && !ensure(scanned + 1)) {
                truncated();
            } else {
                fail(ReadStatus::BadEntity, start);
            }
            return 0;
        }
        const std::optional<std::uint32_t> character =
            referencedCharacter(std::string_view(m_p + 1, static_cast<std::size_t>(semi - m_p - 1)));
        if (!character) {
            fail(ReadStatus::BadEntity, start);  // other entities are never expanded
            return 0;
        }
        const int length = encodeUtf8(*character, out);
        m_p = semi + 1;
        return length;
    }

    /// Passes the attributes of a start tag, after its name, up to and including '>' or "/>".
    bool skipAttributes(Tag& tag, Pos start)
    {
        bool spaced = false;
        for (;;) {
            for (;;) {
                const int ch = peek();
                if (ch < 0) {
                    return truncated();
                }
                if (!isXmlSpace(static_cast<unsigned char>(ch))) {
                    break;
                }
                spaced = true;
                ++m_p;
            }
            const int c = peek();
            if (c == '>') {
                ++m_p;
                return true;
            }
            if (c == '/') {
                if (!ensure(2)) {
                    return truncated();
                }
                if (m_p[1] != '>') {
                    return failHere(ReadStatus::NotPropertyList);
                }
                m_p += 2;
                tag.empty = true;
                return true;
            }
            if (!spaced || !isXmlNameByte(static_cast<unsigned char>(c)) || (c >= '0' && c <= '9') || c == '-' ||
                c == '.') {
                return fail(ReadStatus::NotPropertyList, start);
            }
            for (int ch = peek(); ch >= 0 && isXmlNameByte(static_cast<unsigned char>(ch)); ch = peek()) {
                ++m_p;
            }
            if (!skipSpace()) {
                return truncated();
            }
            if (*m_p != '=') {
                return fail(ReadStatus::NotPropertyList, start);
            }
            ++m_p;
            if (!skipSpace()) {
                return truncated();
            }
            const char quote = *m_p;
            if (quote != '"' && quote != '\'') {
                return fail(ReadStatus::NotPropertyList, start);
            }
            ++m_p;
            for (;;) {
                const int ch = peek();
                if (ch < 0) {
                    return truncated();
                }
                if (ch == quote) {
                    ++m_p;
                    break;
                }
                if (ch == '<') {
                    return failHere(ReadStatus::NotPropertyList);
                }
                if (ch == '&') {
                    char scratch[4];
                    if (decodeReference(scratch) == 0) {
                        return false;
                    }
                } else if (ch < 0x20 || ch >= 0x80) {
                    if (!passSpecialChar(Passed::Skip)) {
                        return false;
                    }
                } else {
                    ++m_p;
                }
            }
            // The next attribute needs whitespace before it, which the loop checks.
            const int after = peek();
            if (after < 0) {
                return truncated();
            }
            if (!isXmlSpace(static_cast<unsigned char>(after)) && after != '>' && after != '/') {
                return failHere(ReadStatus::NotPropertyList);
            }
            spaced = false;
        }
    }

    /// Reads the tag at m_p ('<'), which is not a comment or processing instruction.
    bool readTag(Tag& tag)
    {
        ensure(kLook);
        const Pos start = here();
        const char* p = m_p + 1;
        tag = Tag{};
        if (p < m_end && *p == '/') {
            tag.end = true;
            ++p;
        }
        const char* name = p;
        // No element of a property list has a longer name: a longer one is refused where it
        // starts, however far it runs.
        constexpr std::ptrdiff_t kLongestName = 7;
        while (p < m_end && p - name <= kLongestName && isXmlNameByte(static_cast<unsigned char>(*p))) {
            ++p;
        }
        if (p - name > kLongestName) {
            return fail(ReadStatus::NotPropertyList, start);
        }
        if (p == m_end) {
            return m_eof ? truncated() : fail(ReadStatus::NotPropertyList, start);
        }
        tag.name = nameOf(name, static_cast<std::size_t>(p - name));
        if (tag.name == Name::Unknown) {
            return fail(ReadStatus::NotPropertyList, start);
        }
        m_p = p;
        if (tag.end) {
            if (!skipSpace()) {
                return truncated();
            }
            if (*m_p != '>') {
                return failHere(ReadStatus::NotPropertyList);
            }
            ++m_p;
            return true;
        }
        if (*m_p == '>') {
            ++m_p;
            return true;
        }
        if (*m_p == '/' && m_p + 1 < m_end && m_p[1] == '>') {
            m_p += 2;
            tag.empty = true;
            return true;
        }
        if (!isXmlSpace(static_cast<unsigned char>(*m_p)) && *m_p != '/') {
            return fail(ReadStatus::NotPropertyList, start);
        }
        return skipAttributes(tag, start);
    }

    /// Reads the end tag of name at m_p.
    bool expectEnd(Name name)
    {
        const std::string_view text = textOf(name);
        if (ensure(text.size() + 3) && m_p[1] == '/' && std::memcmp(m_p + 2, text.data(), text.size()) == 0 &&
            m_p[2 + text.size()] == '>') {
            m_p += text.size() + 3;
            return true;
        }
        const Pos start = here();
        Tag tag;
        if (!readTag(tag)) {
            return false;
        }
        if (!tag.end || tag.name != name) {
            return fail(ReadStatus::NotPropertyList, start);
        }
        return true;
    }

    // ------------------------------------------------------------ text

    /// Appends the decoded character data at m_p to the arena and stops at the '<' of
    /// the next tag; comments, processing instructions and CDATA sections are handled.
    bool gatherText()
    {
        for (;;) {
            const char* start = m_p;
            const char* stop = scanText(m_p, m_end);
            if (stop != start && !append(start, static_cast<std::size_t>(stop - start))) {
                return false;
            }
            m_p = stop;
            if (stop == m_end) {
                if (!refill()) {
                    return truncated();
                }
                continue;
            }
            const auto c = static_cast<unsigned char>(*m_p);
            if (c == '<') {
                ensure(9);
                if (startsWith("<!--")) {
                    if (!skipComment()) {
                        return false;
                    }
                    continue;
                }
                if (startsWith("<![CDATA[")) {
                    if (!copyCdata()) {
                        return false;
                    }
                    continue;
                }
                if (startsWith("<?")) {
                    if (!skipProcessingInstruction(false)) {
                        return false;
                    }
                    continue;
                }
                if (m_end - m_p >= 2 && m_p[1] == '!') {
                    return failHere(ReadStatus::NotPropertyList);
                }
                return true;
            }
            if (c == '&') {
                char decoded[4];
                const int n = decodeReference(decoded);
                if (n == 0 || !append(decoded, static_cast<std::size_t>(n))) {
                    return false;
                }
                continue;
            }
            if (c == '\r') {
                // XML reads CR LF and a lone CR as one LF.
                ensure(2);
                m_p += (m_end - m_p >= 2 && m_p[1] == '\n') ? 2 : 1;
                if (!append("\n", 1)) {
                    return false;
                }
                continue;
            }
            if (!passSpecialChar(Passed::Append)) {
                return false;
            }
        }
    }

    bool copyCdata()  // at "<![CDATA["
    {
        m_p += 9;
        for (;;) {
            const int c = peek();
            if (c < 0) {
                return truncated();
            }
            if (c == ']') {
                if (!ensure(3)) {
                    return truncated();
                }
                if (m_p[1] == ']' && m_p[2] == '>') {
                    m_p += 3;
                    return true;
                }
                ++m_p;
                if (!append("]", 1)) {
                    return false;
                }
            } else if (c == '\r') {
                ensure(2);
                m_p += (m_end - m_p >= 2 && m_p[1] == '\n') ? 2 : 1;
                if (!append("\n", 1)) {
                    return false;
                }
            } else if (c < 0x20 || c >= 0x80) {
                if (!passSpecialChar(Passed::Append)) {
                    return false;
                }
            } else {
                const char ch = static_cast<char>(c);
                ++m_p;
                if (!append(&ch, 1)) {
                    return false;
                }
            }
        }
    }

    /// Gathers the text of a scalar element into the arena from offset and reads its end tag.
    bool scalarText(const Tag& tag, std::size_t& offset)
    {
        offset = m_store->arena.size();
        if (tag.empty) {
            return true;
        }
        return gatherText() && expectEnd(tag.name);
    }

    // ------------------------------------------------------------ values

    bool pushNode(NodeCode code, std::uint32_t key, std::uint32_t a, std::uint32_t b)
    {
        PodBuffer<Node>& nodes = m_store->nodes;
        if (nodes.size() >= std::numeric_limits<std::uint32_t>::max() - 1 || !nodes.ensureRoom(1)) {
            return failHere(ReadStatus::TooLarge);
        }
        nodes.pushUnchecked(Node{static_cast<std::uint32_t>(code) | (key << detail::kKeyShift), a, b});
        return true;
    }
    bool pushNumber(NodeCode code, std::uint32_t key, std::uint64_t bits)
    {
        return pushNode(code, key, static_cast<std::uint32_t>(bits), static_cast<std::uint32_t>(bits >> 32));
    }

    bool readKey(const Tag& tag, std::uint32_t& id)
    {
        std::size_t offset = 0;
        if (!scalarText(tag, offset)) {
            return false;
        }
        PodBuffer<char>& arena = m_store->arena;
        id = m_store->keys.intern(std::string_view(arena.data() + offset, arena.size() - offset));
        arena.setSize(offset);
        if (id == 0) {
            return failHere(ReadStatus::TooLarge);
        }
        return true;
    }

    bool readString(const Tag& tag, std::uint32_t key)
    {
        std::size_t offset = 0;
        if (!scalarText(tag, offset)) {
            return false;
        }
        const std::size_t end = m_store->arena.size();
        if (end > std::numeric_limits<std::uint32_t>::max()) {
            return failHere(ReadStatus::TooLarge);
        }
        return pushNode(tag.name == Name::String ? NodeCode::String : NodeCode::Data, key,
                        static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(end - offset));
    }

    bool pushInteger(bool negative, std::uint64_t magnitude, std::uint32_t key, Pos at)
    {
        constexpr std::uint64_t kSignedMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        if (negative) {
            if (magnitude > kSignedMax + 1) {
                return fail(ReadStatus::NumberOutOfRange, at);
            }
            return pushNumber(NodeCode::Integer, key, ~magnitude + 1);
        }
        return pushNumber(magnitude > kSignedMax ? NodeCode::Unsigned : NodeCode::Integer, key, magnitude);
    }

    /// Fails at at for a fault of a scalar's text; true when there is none.
    bool scalarFault(ScalarFault fault, Pos at)
    {
        switch (fault) {
        case ScalarFault::None:
            return true;
        case ScalarFault::Malformed:
            return fail(ReadStatus::BadValue, at);
        case ScalarFault::OutOfRange:
            return fail(ReadStatus::NumberOutOfRange, at);
        }
        return false;
    }

    /// Gathers the text of a scalar element and its end tag; text views it in the arena,
    /// which keeps it until the next append (the caller takes it off again).
    bool scalarTextView(const Tag& tag, std::size_t& offset, std::string_view& text)
    {
        if (!scalarText(tag, offset)) {
            return false;
        }
        PodBuffer<char>& arena = m_store->arena;
        text = std::string_view(arena.data() + offset, arena.size() - offset);
        arena.setSize(offset);
        return true;
    }

    bool readInteger(const Tag& tag, std::uint32_t key)
    {
        const Pos at = here();
        if (!tag.empty) {
            // The common case, plain digits followed by the end tag, is read in place.
            ensure(kLook);
            IntegerText integer;
            const char* p = m_end - m_p > 20 ? scanShortInteger(m_p, integer) : nullptr;
            if (p != nullptr && m_end - p >= 10 && std::memcmp(p, "</integer>", 10) == 0) {
                m_p = p + 10;
                return pushInteger(integer.negative, integer.magnitude, key, at);
            }
        }
        std::size_t offset = 0;
        std::string_view text;
        if (!scalarTextView(tag, offset, text)) {
            return false;
        }
        ScalarFault fault = ScalarFault::None;
        const IntegerText integer = parseInteger(text, fault);
        return scalarFault(fault, at) && pushInteger(integer.negative, integer.magnitude, key, at);
    }

    bool readReal(const Tag& tag, std::uint32_t key)
    {
        const Pos at = here();
        std::size_t offset = 0;
        std::string_view text;
        if (!scalarTextView(tag, offset, text)) {
            return false;
        }
        ScalarFault fault = ScalarFault::None;
        const double number = parseReal(text, fault);
        if (!scalarFault(fault, at)) {
            return false;
        }
        std::uint64_t bits;
        std::memcpy(&bits, &number, sizeof bits);
        return pushNumber(NodeCode::Real, key, bits);
    }

    bool readDate(const Tag& tag, std::uint32_t key)
    {
        const Pos at = here();
        std::size_t offset = 0;
        std::string_view text;
        if (!scalarTextView(tag, offset, text)) {
            return false;
        }
        const std::optional<std::int64_t> seconds = parseDate(text);
        if (!seconds) {
            return fail(ReadStatus::BadValue, at);
        }
        return pushNumber(NodeCode::Date, key, static_cast<std::uint64_t>(*seconds));
    }

    bool readData(const Tag& tag, std::uint32_t key)
    {
        const Pos at = here();
        std::size_t offset = 0;
        if (!scalarText(tag, offset)) {
            return false;
        }
        // Decoded in place: the bytes are never longer than their base64 text.
        PodBuffer<char>& arena = m_store->arena;
        const std::optional<std::size_t> length = decodeBase64InPlace(arena.data() + offset, arena.size() - offset);
        if (!length) {
            arena.setSize(offset);
            return fail(ReadStatus::BadValue, at);
        }
        arena.setSize(offset + *length);
        if (offset + *length > std::numeric_limits<std::uint32_t>::max()) {
            return failHere(ReadStatus::TooLarge);
        }
        return pushNode(NodeCode::Data, key, static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(*length));
    }

    bool readBoolean(const Tag& tag, std::uint32_t key)
    {
        const Pos at = here();
        std::size_t offset = 0;
        if (!scalarText(tag, offset)) {
            return false;
        }
        PodBuffer<char>& arena = m_store->arena;
        const bool blank = trimXmlSpace(std::string_view(arena.data() + offset, arena.size() - offset)).empty();
        arena.setSize(offset);
        if (!blank) {
            return fail(ReadStatus::BadValue, at);
        }
        return pushNode(tag.name == Name::True ? NodeCode::True : NodeCode::False, key, 0, 0);
    }

    // ------------------------------------------------------------ containers

    void closeContainer(const Frame& frame)
    {
        PodBuffer<Node>& nodes = m_store->nodes;
        Node& node = nodes[frame.node];
        node.a = frame.count;
        node.b = static_cast<std::uint32_t>(nodes.size());
        if (frame.isDict && frame.uncertain && frame.count > 1) {
            removeDuplicateKeys(frame.node);
        }
    }

    /// Makes the per-key tables as long as the key table.
    bool growKeyTables()
    {
        const std::size_t keyCount = m_store->keys.count();
        if (m_seenIn.size() >= keyCount) {
            return true;
        }
        const std::size_t old = m_seenIn.size();
        const std::size_t grown = std::max<std::size_t>(keyCount + 64, old * 2);
        if (!m_seenIn.reserve(grown) || !m_where.reserve(grown) || !m_nextKey.reserve(grown) ||
            !m_stamp.reserve(grown) || !m_stampWhere.reserve(grown)) {
            m_outOfMemory = true;
            return false;
        }
        for (PodBuffer<std::uint32_t>* table : {&m_seenIn, &m_nextKey, &m_stamp}) {
            std::memset(table->data() + old, 0, (grown - old) * sizeof(std::uint32_t));
            table->setSize(grown);
        }
        m_where.setSize(grown);
        m_stampWhere.setSize(grown);
        return true;
    }

    /// Records a new entry of a dictionary; an earlier entry under the same key is replaced.
    /// When a descendant has stamped the key since, the dictionary is checked again on closing.
    void noteChild(Frame& frame, std::uint32_t key, std::uint32_t index)
    {
        // While this dictionary is open only it and its descendants (later nodes) stamp keys.
        const std::uint32_t seen = m_seenIn[key];
        if (seen == frame.node + 1) {
            m_store->nodes[m_where[key]].head |= detail::kDeadBit;
            --frame.count;
        } else if (seen > frame.node + 1) {
            frame.uncertain = true;
        }
        m_seenIn[key] = frame.node + 1;
        m_where[key] = index;
    }

    /// Notes a new entry of frame for the document's track index: the dictionary under the
    /// root's "Tracks" key, and the dictionaries in it in order. Returns whether the entry is
    /// that dictionary; a later one under the same key starts the list again, as it replaces it.
    bool noteTrackEntry(const Frame& frame, std::uint32_t index, std::uint32_t key)
    {
        CompactStore& store = *m_store;
        if (store.nodes[index].code() != NodeCode::Dictionary) {
            return false;
        }
        if (frame.isTracks) {
            if (!store.trackDictionaries.ensureRoom(1)) {
                m_outOfMemory = true;
                return false;
            }
            store.trackDictionaries.pushUnchecked(index);
            return false;
        }
        if (frame.node != 0 || store.keys.text(key) != "Tracks") {
            return false;
        }
        store.tracksNode = index;
        store.trackDictionaries.setSize(0);
        return true;
    }

    /// Marks every entry whose key comes again later in the same dictionary as replaced,
    /// in one pass, with a per-key stamp of the dictionary last seen holding it.
    void removeDuplicateKeys(std::uint32_t dictionary)
    {
        const std::uint32_t serial = ++m_serial;
        PodBuffer<Node>& nodes = m_store->nodes;
        Node& parent = nodes[dictionary];
        for (std::uint32_t i = dictionary + 1; i < parent.b; i = m_store->next(i)) {
            if (nodes[i].dead()) {
                continue;
            }
            const std::uint32_t key = nodes[i].keyId();
            if (m_stamp[key] == serial) {
                nodes[m_stampWhere[key]].head |= detail::kDeadBit;
                --parent.a;
            }
            m_stamp[key] = serial;
            m_stampWhere[key] = i;
        }
    }

    /// Reads the common shapes of entries straight from the window, with no bounds checks
    /// but one per token, until it meets anything else; the general step takes that over.
    void fastEntries()
    {
        constexpr std::ptrdiff_t kSlack = 64;  // the longest fixed token, with room to spare
        const char* p = m_p;
        const char* const end = m_end;
        if (end - p <= kSlack) {
            return;
        }
        const char* const safe = end - kSlack;
        PodBuffer<Node>& nodes = m_store->nodes;
        PodBuffer<char>& arena = m_store->arena;
        detail::KeyTable& keys = m_store->keys;
        Frame* frame = &m_stack.back();
        while (p < safe) {
            while (p < safe && (*p == '\n' || *p == '\t' || *p == ' ')) {
                ++p;
            }
            if (p >= safe || *p != '<') {
                break;
            }
            if (p[1] == '/') {
                if (frame->isDict ? (std::memcmp(p, "</dict>", 7) != 0 || frame->hasKey)
                                  : std::memcmp(p, "</array>", 8) != 0) {
                    break;
                }
                p += frame->isDict ? 7 : 8;
                closeContainer(*frame);
                m_stack.pop_back();
                if (m_stack.empty()) {
                    break;
                }
                frame = &m_stack.back();
                continue;
            }
            std::uint32_t key = 0;
            if (frame->isDict) {
                if (frame->hasKey || std::memcmp(p, "<key>", 5) != 0) {
                    break;
                }
                const char* text = p + 5;
                // Dictionaries of one library repeat their keys in the same order.
                const std::uint32_t predicted = m_nextKey[frame->lastKey];
                if (predicted != 0) {
                    const std::string_view known = keys.text(predicted);
                    if (end - text > static_cast<std::ptrdiff_t>(known.size() + 6) &&
                        sameBytes(text, known.data(), known.size()) &&
                        std::memcmp(text + known.size(), "</key>", 6) == 0 && m_plainKey[predicted] == 1) {
                        key = predicted;
                        p = text + known.size() + 6;
                    }
                }
                if (key == 0) {
                    const char* stop = scanPlainText(text, end);
                    if (end - stop < 6 || std::memcmp(stop, "</key>", 6) != 0) {
                        break;
                    }
                    key = keys.intern(std::string_view(text, static_cast<std::size_t>(stop - text)));
                    if (key == 0 || !growKeyTables() || !notePlainKey(key)) {
                        break;
                    }
                    m_nextKey[frame->lastKey] = key;
                    p = stop + 6;
                }
                frame->lastKey = key;
                frame->key = key;
                frame->hasKey = true;  // until its value is read
                while (p < safe && (*p == '\n' || *p == '\t' || *p == ' ')) {
                    ++p;
                }
                if (p >= safe || *p != '<') {
                    break;
                }
            }
            if (nodes.size() == nodes.capacity() || nodes.size() >= std::numeric_limits<std::uint32_t>::max() - 1) {
                break;
            }
            const auto index = static_cast<std::uint32_t>(nodes.size());
            const std::uint32_t head = key << detail::kKeyShift;
            bool container = false;
            switch (p[1]) {
            case 'i': {
                if (std::memcmp(p, "<integer>", 9) != 0) {
                    goto general;
                }
                IntegerText integer;
                const char* q = scanShortInteger(p + 9, integer);
                constexpr auto kSignedMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
                if (q == nullptr || std::memcmp(q, "</integer>", 10) != 0 ||
                    (integer.negative && integer.magnitude > kSignedMax)) {
                    goto general;  // 19 digits fit; more, and the rare shapes, take the general step
                }
                const std::uint64_t bits = integer.negative ? ~integer.magnitude + 1 : integer.magnitude;
                const NodeCode code = integer.magnitude > kSignedMax ? NodeCode::Unsigned : NodeCode::Integer;
                nodes.pushUnchecked(Node{head | static_cast<std::uint32_t>(code), static_cast<std::uint32_t>(bits),
                                         static_cast<std::uint32_t>(bits >> 32)});
                p = q + 10;
                break;
            }
            case 's': {
                if (std::memcmp(p, "<string>", 8) != 0) {
                    goto general;
                }
                const char* text = p + 8;
                const char* stop = scanPlainText(text, end);
                if (end - stop < 9 || std::memcmp(stop, "</string>", 9) != 0) {
                    goto general;
                }
                const auto length = static_cast<std::size_t>(stop - text);
                std::size_t offset = arena.size();
                if (arena.capacity() - offset < length || offset + length > std::numeric_limits<std::uint32_t>::max()) {
                    goto general;
                }
                if (!m_strings.findOrRemember(arena, std::string_view(text, length), offset)) {
                    arena.appendUnchecked(text, length);
                }
                nodes.pushUnchecked(Node{head | static_cast<std::uint32_t>(NodeCode::String),
                                         static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(length)});
                p = stop + 9;
                break;
            }
            case 'd': {
                if (std::memcmp(p, "<date>", 6) == 0) {
                    std::int64_t seconds = 0;
                    if (std::memcmp(p + 26, "</date>", 7) != 0 || !parseFullDate(p + 6, seconds)) {
                        goto general;
                    }
                    const auto bits = static_cast<std::uint64_t>(seconds);
                    nodes.pushUnchecked(Node{head | static_cast<std::uint32_t>(NodeCode::Date),
                                             static_cast<std::uint32_t>(bits), static_cast<std::uint32_t>(bits >> 32)});
                    p += 33;
                    break;
                }
                if (std::memcmp(p, "<dict>", 6) == 0) {
                    if (m_stack.size() >= static_cast<std::size_t>(kMaxDepth)) {
                        goto general;
                    }
                    p += 6;
                    container = true;
                } else if (std::memcmp(p, "<dict/>", 7) == 0) {
                    p += 7;
                } else {
                    goto general;
                }
                nodes.pushUnchecked(Node{head | static_cast<std::uint32_t>(NodeCode::Dictionary), 0, index + 1});
                break;
            }
            case 'a':
                if (std::memcmp(p, "<array>", 7) == 0) {
                    if (m_stack.size() >= static_cast<std::size_t>(kMaxDepth)) {
                        goto general;
                    }
                    p += 7;
                    container = true;
                } else if (std::memcmp(p, "<array/>", 8) == 0) {
                    p += 8;
                } else {
                    goto general;
                }
                nodes.pushUnchecked(Node{head | static_cast<std::uint32_t>(NodeCode::Array), 0, index + 1});
                break;
            case 't':
                if (std::memcmp(p, "<true/>", 7) != 0) {
                    goto general;
                }
                nodes.pushUnchecked(Node{head | static_cast<std::uint32_t>(NodeCode::True), 0, 0});
                p += 7;
                break;
            case 'f':
                if (std::memcmp(p, "<false/>", 8) != 0) {
                    goto general;
                }
                nodes.pushUnchecked(Node{head | static_cast<std::uint32_t>(NodeCode::False), 0, 0});
                p += 8;
                break;
            default:
                goto general;
            }
            ++frame->count;
            if (frame->isDict) {
                frame->hasKey = false;
                noteChild(*frame, key, index);
            }
            const bool tracks = noteTrackEntry(*frame, index, key);
            if (container) {
                m_stack.push_back(Frame{index});
                m_stack.back().isDict = nodes[index].code() == NodeCode::Dictionary;
                m_stack.back().isTracks = tracks;
                frame = &m_stack.back();
            }
        }
    general:
        m_p = p;
    }

    /// Records whether a key's file text can be its decoded text (no reference, markup or CR
    /// in it), so that comparing the file's bytes with it may stand for reading the key.
    bool notePlainKey(std::uint32_t key)
    {
        if (m_plainKey.size() <= key) {
            const std::size_t old = m_plainKey.size();
            const std::size_t grown = std::max<std::size_t>(key + 64, old * 2);
            if (!m_plainKey.reserve(grown)) {
                m_outOfMemory = true;
                return false;
            }
            std::memset(m_plainKey.data() + old, 0, grown - old);
            m_plainKey.setSize(grown);
        }
        if (m_plainKey[key] == 0) {
            const std::string_view text = m_store->keys.text(key);
            const bool plain = text.find_first_of("&<\r") == std::string_view::npos;
            m_plainKey[key] = plain ? 1 : 2;
        }
        return true;
    }

    /// Reads the tree below the root dictionary, whose start tag has been read.
    bool parseTree(const Tag& rootTag)
    {
        if (!pushNode(NodeCode::Dictionary, 0, 0, 0)) {
            return false;
        }
        if (rootTag.empty) {
            Frame root{0};
            root.isDict = true;
            closeContainer(root);
            return true;
        }
        if (!growKeyTables()) {
            return false;
        }
        m_stack.push_back(Frame{0});
        m_stack.back().isDict = true;
        for (;;) {
            if (static_cast<std::size_t>(m_end - m_p) < m_treeLook / 2 && !m_eof) {
                ensure(m_treeLook);
            }
            fastEntries();
            if (m_stack.empty() || m_outOfMemory) {
                break;
            }
            if (!generalStep()) {
                return false;
            }
            if (m_stack.empty()) {
                break;
            }
        }
        return !m_outOfMemory;
    }

    /// Reads one tag and what belongs to it (a key, a value or the end of a container).
    bool generalStep()
    {
        if (!skipToTag()) {
            return false;
        }
        const Pos start = here();
        Tag tag;
        if (!readTag(tag)) {
            return false;
        }
        Frame& frame = m_stack.back();
        if (tag.end) {
            if (tag.name != (frame.isDict ? Name::Dict : Name::Array)) {
                return fail(ReadStatus::NotPropertyList, start);
            }
            if (frame.hasKey) {
                return fail(ReadStatus::BadValue, start);  // a key without a value
            }
            closeContainer(frame);
            m_stack.pop_back();
            return true;
        }
        std::uint32_t key = 0;
        if (frame.isDict) {
            if (!frame.hasKey) {
                if (tag.name != Name::Key) {
                    return fail(ReadStatus::NotPropertyList, start);
                }
                if (!readKey(tag, frame.key) || !growKeyTables() || !notePlainKey(frame.key)) {
                    return false;
                }
                frame.hasKey = true;
                frame.lastKey = frame.key;
                return true;
            }
            key = frame.key;
        }
        const auto index = static_cast<std::uint32_t>(m_store->nodes.size());
        bool ok = false;
        bool container = false;
        switch (tag.name) {
        case Name::Dict:
        case Name::Array: {
            const bool dict = tag.name == Name::Dict;
            if (!tag.empty && m_stack.size() >= static_cast<std::size_t>(kMaxDepth)) {
                return fail(ReadStatus::TooDeep, start);
            }
            ok = pushNode(dict ? NodeCode::Dictionary : NodeCode::Array, key, 0, index + 1);
            container = !tag.empty;
            break;
        }
        case Name::String:
            ok = readString(tag, key);
            break;
        case Name::Data:
            ok = readData(tag, key);
            break;
        case Name::Integer:
            ok = readInteger(tag, key);
            break;
        case Name::Real:
            ok = readReal(tag, key);
            break;
        case Name::Date:
            ok = readDate(tag, key);
            break;
        case Name::True:
        case Name::False:
            ok = readBoolean(tag, key);
            break;
        default:
            return fail(ReadStatus::NotPropertyList, start);
        }
        if (!ok || m_outOfMemory) {
            return false;
        }
        ++frame.count;
        if (frame.isDict) {
            frame.hasKey = false;
            noteChild(frame, key, index);
        }
        const bool tracks = noteTrackEntry(frame, index, key);
        if (container) {
            m_stack.push_back(Frame{index});
            m_stack.back().isDict = tag.name == Name::Dict;
            m_stack.back().isTracks = tracks;
        }
        return !m_outOfMemory;
    }

    bool parseDocument()
    {
        ensure(3);
        Pos begin = here();
        if (startsWith("\xEF\xBB\xBF")) {
            m_p += 3;
            begin = here();
        }
        bool sawDoctype = false;
        bool sawMarkup = false;
        for (;;) {
            if (!skipSpace()) {
                return sawMarkup ? truncated() : failHere(ReadStatus::NotPropertyList);
            }
            if (*m_p != '<') {
                return failHere(ReadStatus::NotPropertyList);
            }
            sawMarkup = true;
            if (startsWith("<?")) {
                if (!skipProcessingInstruction(here() == begin)) {
                    return false;
                }
            } else if (startsWith("<!--")) {
                if (!skipComment()) {
                    return false;
                }
            } else if (startsWith("<!DOCTYPE")) {
                if (sawDoctype) {
                    return failHere(ReadStatus::NotPropertyList);
                }
                sawDoctype = true;
                if (!skipDoctype()) {
                    return false;
                }
            } else if (static_cast<std::size_t>(m_end - m_p) < 2 && m_eof) {
                return truncated();
            } else if (m_p[1] == '!') {
                return failHere(ReadStatus::NotPropertyList);
            } else {
                break;
            }
        }
        Pos start = here();
        Tag tag;
        if (!readTag(tag)) {
            return false;
        }
        if (tag.name != Name::Plist || tag.end) {
            return fail(ReadStatus::NotPropertyList, start);
        }
        if (tag.empty) {
            return fail(ReadStatus::NotDictionary, start);
        }
        if (!skipToTag()) {
            return false;
        }
        start = here();
        if (!readTag(tag)) {
            return false;
        }
        if (tag.end || tag.name == Name::Key || tag.name == Name::Plist) {
            return fail(tag.end && tag.name == Name::Plist ? ReadStatus::NotDictionary : ReadStatus::NotPropertyList,
                        start);
        }
        if (tag.name != Name::Dict) {
            return fail(ReadStatus::NotDictionary, start);
        }
        if (!parseTree(tag)) {
            return false;
        }
        if (!skipToTag()) {
            return false;
        }
        start = here();
        if (!readTag(tag)) {
            return false;
        }
        if (!tag.end || tag.name != Name::Plist) {
            return fail(ReadStatus::NotPropertyList, start);  // a second value, or a stray tag
        }
        // After the top-level value only whitespace, comments and processing instructions.
        for (;;) {
            if (!skipSpace()) {
                return true;
            }
            if (startsWith("<!--")) {
                if (!skipComment()) {
                    return false;
                }
            } else if (startsWith("<?")) {
                if (!skipProcessingInstruction(false)) {
                    return false;
                }
            } else {
                return failHere(ReadStatus::NotPropertyList);
            }
        }
    }

    const char* m_p = nullptr;
    const char* m_end = nullptr;
    const char* m_bufStart = nullptr;
    std::unique_ptr<ChunkReader> m_chunks;
    std::size_t m_treeLook = kTreeLook;
    int m_current = 1;  // the buffer the window is in; the first refill takes buffer 0
    bool m_started = false;
    bool m_eof = false;
    bool m_ioError = false;
    bool m_outOfMemory = false;
    std::uint64_t m_base = 0;

    std::shared_ptr<CompactStore> m_store = std::make_shared<CompactStore>();
    StringCache m_strings;
    std::vector<Frame> m_stack;
    PodBuffer<std::uint32_t> m_seenIn;      // per key: 1 + the dictionary that last took it
    PodBuffer<std::uint32_t> m_where;       // per key: the entry it last went to
    PodBuffer<std::uint32_t> m_nextKey;     // per key: the key that followed it last time
    PodBuffer<std::uint8_t> m_plainKey;     // per key: 1 when its file text is its decoded text
    PodBuffer<std::uint32_t> m_stamp;       // per key: the last pass of removeDuplicateKeys to see it
    PodBuffer<std::uint32_t> m_stampWhere;  // per key: where that pass saw it
    std::uint32_t m_serial = 0;

    ReadStatus m_status = ReadStatus::Ok;
    std::uint64_t m_errOffset = 0;
};

/// Parses with a parser made of arguments, then makes the document, once the parser and its
/// tables are gone: the document's indexes then take the memory they held.
template <typename... Arguments>
ReadResult parse(Arguments&&... arguments)
{
    std::shared_ptr<CompactStore> store;
    ReadResult result = Parser(std::forward<Arguments>(arguments)...).run(store);
    if (store) {
        result.document = LibraryDocument::fromCompact(std::move(store));
    }
    return result;
}

std::uint64_t countLines(std::string_view text, std::uint64_t offset)
{
    const std::size_t limit = static_cast<std::size_t>(std::min<std::uint64_t>(offset, text.size()));
    std::uint64_t lines = 1;
    const char* p = text.data();
    const char* end = p + limit;
    while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)))) != nullptr) {
        ++lines;
        ++p;
    }
    return lines;
}

}  // namespace

std::string ReadResult::message() const
{
    std::string text;
    switch (status) {
    case ReadStatus::Ok:
        return "no error";
    case ReadStatus::FileNotFound:
        return "no such file";
    case ReadStatus::FileUnreadable:
        text = "the file cannot be read";
        break;
    case ReadStatus::NotPropertyList:
        text = "not a property list";
        break;
    case ReadStatus::Truncated:
        text = "the property list ends too early";
        break;
    case ReadStatus::NotDictionary:
        text = "the top-level value is not a dictionary";
        break;
    case ReadStatus::BadEntity:
        text = "an unknown or malformed entity reference";
        break;
    case ReadStatus::BadUtf8:
        text = "invalid UTF-8 or a character XML does not allow";
        break;
    case ReadStatus::TooDeep:
        text = "nesting deeper than " + std::to_string(kMaxDepth) + " levels";
        break;
    case ReadStatus::NumberOutOfRange:
        text = "a number out of range";
        break;
    case ReadStatus::BadValue:
        text = "a malformed value";
        break;
    case ReadStatus::TooLarge:
        text = "the file is too large";
        break;
    }
    if (status == ReadStatus::FileUnreadable && offset == 0) {
        return text;
    }
    if (line != 0) {
        text += " at line " + std::to_string(line) + " (offset " + std::to_string(offset) + ")";
    } else {
        text += " at offset " + std::to_string(offset);
    }
    return text;
}

ReadResult readLibraryFromText(std::string_view text)
{
    ReadResult result = parse(text);
    if (!result.document) {
        result.line = countLines(text, result.offset);
    }
    return result;
}

ReadResult readLibrary(const std::filesystem::path& path, std::size_t blockSize)
{
    ReadResult result;
    const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file) {
        result.status = (errno == ENOENT || errno == ENOTDIR) ? ReadStatus::FileNotFound : ReadStatus::FileUnreadable;
        return result;
    }
    const int fd = file.get();
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        result.status = ReadStatus::FileUnreadable;
        return result;
    }
    if (S_ISDIR(info.st_mode)) {
        result.status = ReadStatus::FileNotFound;
        return result;
    }
#if defined(POSIX_FADV_SEQUENTIAL)
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
    const std::uint64_t size = S_ISREG(info.st_mode) ? static_cast<std::uint64_t>(info.st_size) : 0;
    result = parse(fd, size, std::max<std::size_t>(blockSize, 1));
    if (!result.document && result.status != ReadStatus::FileUnreadable) {
        // Count the lines up to the fault only now, so reading never pays for it.
        std::uint64_t lines = 1;
        std::uint64_t position = 0;
        if (::lseek(fd, 0, SEEK_SET) == 0) {
            std::unique_ptr<char[]> buffer(new char[kReadBlockSize]);
            while (position < result.offset) {
                const ssize_t n = ::read(fd, buffer.get(), kReadBlockSize);
                if (n <= 0) {
                    break;
                }
                const auto take = static_cast<std::size_t>(
                    std::min<std::uint64_t>(static_cast<std::uint64_t>(n), result.offset - position));
                lines += countLines(std::string_view(buffer.get(), take), take) - 1;
                position += static_cast<std::uint64_t>(n);
            }
            result.line = lines;
        }
    }
    return result;
}

}  // namespace quarrow::library

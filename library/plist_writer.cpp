// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/plist_writer.h"

#include "library/compact_store.h"
#include "library/file_io.h"
#include "library/file_streams.h"
#include "library/plist_reader.h"
#include "library/plist_scalars.h"
#include "library/xml_text.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

namespace quarrow::library {

namespace {

// Fill level, 1,048,576 bytes, at which the walkers flush. They test it between values, so the
// buffer is made larger than this to hold the value that crosses the mark.
constexpr std::size_t kFlushAt = std::size_t{1} << 20;

// Turns a document into XML text and hands it to a sink in large blocks. Two walkers share one
// buffer: writeTree() follows containers built in memory with a stack of iterators, and
// writeCompact() runs over the nodes of a value read from a file. The first calls the second
// whenever it meets such a value. A failure sets m_failed, which ends the tree walk and stops
// every later hand-over. No flag is ever reset, so a Writer serves one write() call.
class Writer {
public:
    using Sink = bool (*)(void* context, const char* data, std::size_t size);

    // The sink returns false to report failure and is not called again after that. Both buffers
    // are allocated with plain new char[], which leaves them unfilled; only the bytes from
    // m_buffer up to m_out hold text.
    Writer(Sink sink, void* context) : m_sink(sink), m_context(context)
    {
        // Two buffers: the sink may still be writing the one handed over last.
        m_buffers[0].reset(new char[kBufferSize]);
        m_buffers[1].reset(new char[kBufferSize]);
        m_buffer = m_buffers[0].get();
        m_out = m_buffer;
        m_limit = m_buffer + kBufferSize;
    }

    /// Writes the document; returns false when the sink failed or the tree cannot be written.
    bool write(const LibraryDocument& document)
    {
        put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
            "<plist version=\"1.0\">\n");
        // A root read from a file goes to writeCompact() whole, at depth 0 and without a key. An
        // absent root has size 0 and so becomes an empty dictionary, which keeps the plist element
        // from being empty.
        const Value root = document.root();
        if (root.compactStore() != nullptr) {
            writeCompact(*root.compactStore(), root.compactIndex(), 0, {}, false);
        } else if (root.size() == 0) {
            put("<dict/>\n");
        } else {
            put("<dict>\n");
            // With the root's frame on it the stack has size 1, so the root's entries are indented
            // by one tab and its closing tag by none.
            m_stack.push_back(frameOf(root));
            writeTree();  // closes the root too
        }
        put("</plist>\n");
        // The last partial block leaves here. flush() also returns false when an earlier hand-over
        // failed, so this one result covers the whole run.
        return flush() && !m_tooDeep;
    }

    // Tells whether a byte was replaced by U+FFFD. write() still returns true in that case, so a
    // caller that needs the exact text must ask here as well.
    bool substituted() const { return m_substituted; }
    bool tooDeep() const { return m_tooDeep; }

private:
    // One container still being written. isDict tells which pair of iterators is in use; the other
    // pair stays default-made.
    struct Frame {
        bool isDict;
        DictionaryRange::iterator entry, entryEnd;
        ArrayRange::iterator element, elementEnd;
    };

    // The frame keeps iterators into the container, not a copy of its contents, so the document
    // must not change while it is being written.
    static Frame frameOf(const Value& container)
    {
        Frame frame{};
        frame.isDict = container.isDictionary();
        if (frame.isDict) {
            const DictionaryRange range = container.entries();
            frame.entry = range.begin();
            frame.entryEnd = range.end();
        } else {
            const ArrayRange range = container.elements();
            frame.element = range.begin();
            frame.elementEnd = range.end();
        }
        return frame;
    }

    // Works without recursion: each turn takes one entry or element from the top frame, and a
    // non-empty child container is pushed by writeValue() to be handled in the next turns. A
    // finished frame is popped and closed, and its parent goes on where its iterator stood.
    void writeTree()
    {
        while (!m_stack.empty() && !m_failed) {
            Frame& frame = m_stack.back();
            const std::size_t depth = m_stack.size();
            Value value;
            std::string_view key;
            if (frame.isDict) {
                if (frame.entry == frame.entryEnd) {
                    m_stack.pop_back();
                    closeContainer(depth, "</dict>\n");
                    continue;
                }
                const Entry entry = *frame.entry;
                // The iterator moves on before the value is written, because writeValue() may push
                // to m_stack, and a growing vector would leave frame dangling.
                ++frame.entry;
                key = entry.key;
                value = entry.value;
                if (!value) {
                    continue;  // an absent value has no text; the entry is left out
                }
                // A value read from a file may sit inside a built dictionary. writeCompact()
                // writes its key, its whole subtree and its closing tag, and does its own
                // flushing, so no frame is pushed.
                if (const detail::CompactStore* store = value.compactStore()) {
                    writeCompact(*store, value.compactIndex(), depth, key, true);
                    continue;
                }
                indent(depth);
                put("<key>");
                putEscaped(key, false);
                put("</key>");
            } else {
                if (frame.element == frame.elementEnd) {
                    m_stack.pop_back();
                    closeContainer(depth, "</array>\n");
                    continue;
                }
                value = *frame.element;
                ++frame.element;
                if (!value) {
                    continue;
                }
                if (const detail::CompactStore* store = value.compactStore()) {
                    writeCompact(*store, value.compactIndex(), depth, {}, false);
                    continue;
                }
                indent(depth);
            }
            writeValue(value, depth, frame.isDict);
            if (buffered() >= kFlushAt) {
                flush();
            }
        }
    }

    // depth is the stack size from before the pop, one more than the container's own indentation.
    // For the root it is 1, so its closing tag gets 0 tabs.
    void closeContainer(std::size_t depth, std::string_view tag)
    {
        indent(depth - 1);
        put(tag);
    }

    /// Writes a value after its indentation (and key); containers go on the next line.
    void writeValue(const Value& value, std::size_t depth, bool afterKey)
    {
        const Kind kind = value.kind();
        // Other scalars stay on the line of their key; these three kinds start a new line at the
        // key's indentation.
        if (kind == Kind::Dictionary || kind == Kind::Array || kind == Kind::Data) {
            if (afterKey) {
                put("\n");
                indent(depth);
            }
        }
        switch (kind) {
        case Kind::Dictionary:
        case Kind::Array: {
            const bool dict = kind == Kind::Dictionary;
            if (value.size() == 0) {
                put(dict ? "<dict/>\n" : "<array/>\n");
                return;
            }
            put(dict ? "<dict>\n" : "<array>\n");
            // A container indented by kMaxDepth tabs or more is refused, the same limit as in
            // writeCompact(). An empty one has returned above and is not counted. The opening tag
            // is already buffered, but with m_failed set no further block reaches the sink.
            if (m_stack.size() >= static_cast<std::size_t>(kMaxDepth)) {
                m_tooDeep = true;  // the reader would refuse it; also stops a cycle
                m_failed = true;
                return;
            }
            m_stack.push_back(frameOf(value));
            return;
        }
        case Kind::String:
            put("<string>");
            putEscaped(*value.asString(), value.compactStore() != nullptr);
            put("</string>\n");
            return;
        case Kind::Integer: {
            // The longest 64-bit numbers, such as -9223372036854775808, take 20 characters, so
            // to_chars cannot run out of room. Values above INT64_MAX must take the unsigned
            // branch, since asInteger() returns nullopt for them.
            char text[24];
            char* end = value.isBigUnsigned() ? std::to_chars(text, text + sizeof text, *value.asUnsigned()).ptr
                                              : std::to_chars(text, text + sizeof text, *value.asInteger()).ptr;
            put("<integer>");
            put(std::string_view(text, static_cast<std::size_t>(end - text)));
            put("</integer>\n");
            return;
        }
        case Kind::Real:
            writeReal(*value.asReal());
            return;
        case Kind::Boolean:
            put(*value.asBoolean() ? "<true/>\n" : "<false/>\n");
            return;
        case Kind::Date:
            writeDate(*value.asDate());
            return;
        case Kind::Data:
            writeData(*value.asData(), depth);
            return;
        case Kind::Absent:
            return;
        }
    }

    /// Writes the line of a common scalar entry in one go when nothing in it needs escaping;
    /// returns false, having written nothing, for everything else.
    bool writePlainLine(const detail::CompactStore& store, const detail::Node& node, std::size_t depth, bool hasKey)
    {
        using detail::NodeCode;
        static constexpr char kTabs[] = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
        const NodeCode code = node.code();
        // Containers and data need more than one line and reals have their own formatting, so they
        // are left to the caller, as are depths over 32, the most this copy of kTabs is used for.
        if (depth > 32 || code == NodeCode::Dictionary || code == NodeCode::Array || code == NodeCode::Data ||
            code == NodeCode::Real) {
            return false;
        }
        const std::string_view key = hasKey ? store.keys.text(node.keyId()) : std::string_view();
        const std::string_view text = code == NodeCode::String ? store.bytes(node) : std::string_view();
        // scanEscapes() returns the end pointer when it finds nothing to escape. The length cap
        // bounds the line, so that it fits an emptied buffer: at most 32 + 2048 + 96 = 2176 bytes.
        if (key.size() + text.size() > 2048 ||
            scanEscapes(key.data(), key.data() + key.size(), EscapeScan::Markup) != key.data() + key.size() ||
            scanEscapes(text.data(), text.data() + text.size(), EscapeScan::Markup) != text.data() + text.size()) {
            return false;
        }
        // One room check stands for all the copies below, which do no checking themselves. The 96
        // covers the fixed parts: an integer with a key needs 11 bytes of key tags, 20 of integer
        // tags and newline, and up to 24 for the digits.
        const std::size_t need = depth + key.size() + text.size() + 96;
        if (static_cast<std::size_t>(m_limit - m_out) < need) {
            flush();
        }
        char* o = m_out;
        auto copy = [&o](const char* data, std::size_t size) {
            if (size != 0) {  // an empty view may have no data pointer
                std::memcpy(o, data, size);
                o += size;
            }
        };
        copy(kTabs, depth);
        if (hasKey) {
            copy("<key>", 5);
            copy(key.data(), key.size());
            copy("</key>", 6);
        }
        switch (code) {
        case NodeCode::String:
            copy("<string>", 8);
            copy(text.data(), text.size());
            copy("</string>\n", 10);
            break;
        case NodeCode::Integer:
            copy("<integer>", 9);
            o = std::to_chars(o, o + 24, static_cast<std::int64_t>(node.bits())).ptr;
            copy("</integer>\n", 11);
            break;
        case NodeCode::Unsigned:
            copy("<integer>", 9);
            o = std::to_chars(o, o + 24, node.bits()).ptr;
            copy("</integer>\n", 11);
            break;
        case NodeCode::True:
            copy("<true/>\n", 8);
            break;
        case NodeCode::False:
            copy("<false/>\n", 9);
            break;
        default:  // a date
            // writeDate() appends through put(), which writes at m_out, so the indentation and key
            // must be counted in first or the date would overwrite them.
            m_out = o;
            writeDate(static_cast<std::int64_t>(node.bits()));
            return true;
        }
        m_out = o;
        return true;
    }

    /// Writes a value read from a file and its whole subtree by walking its nodes in order.
    void writeCompact(const detail::CompactStore& store, std::uint32_t index, std::size_t baseDepth,
                      std::string_view firstKey, bool firstHasKey)
    {
        using detail::NodeCode;
        // Nodes lie in document order, a container directly before its contents, and limit is the
        // index just past this subtree. Say a dictionary at 10 ends at 15 and holds an array at 12
        // that ends at 14: node 13 is written inside the array, and at i = 14 the array is closed
        // before node 14 is written as the dictionary's next entry.
        const std::uint32_t limit = store.next(index);
        // Entries of m_open above this mark belong to this call, and only those are closed here.
        const std::size_t bottom = m_open.size();
        for (std::uint32_t i = index; i < limit;) {
            // A loop, since several containers can end at the same index; the innermost is closed
            // first.
            while (m_open.size() > bottom && i >= m_open.back().end) {
                indent(m_open.back().depth);
                put(m_open.back().dict ? "</dict>\n" : "</array>\n");
                m_open.pop_back();
            }
            const detail::Node& node = store.node(i);
            // A dead node is left out together with everything below it, hence next() and not ++i.
            if (node.dead()) {
                i = store.next(i);
                continue;
            }
            // The first node takes its depth and key from the caller, because it may be placed
            // under a different key in a built dictionary. Nodes below it take both from the
            // innermost open container.
            const bool nested = m_open.size() > bottom;
            const std::size_t depth = nested ? m_open.back().depth + 1 : baseDepth;
            const bool hasKey = nested ? m_open.back().dict : firstHasKey;
            // Only nested nodes may go this way, since writePlainLine() looks the key up in the
            // store and knows nothing of firstKey. It accepts scalars only, so one step forward is
            // enough.
            if (nested && writePlainLine(store, node, depth, hasKey)) {
                ++i;
                if (buffered() >= kFlushAt) {
                    flush();
                }
                continue;
            }
            indent(depth);
            if (hasKey) {
                put("<key>");
                // Keys read from a file are known to be valid text; one from a builder is checked.
                if (nested) {
                    putEscaped(store.keys.text(node.keyId()), true);
                } else {
                    putEscaped(firstKey, false);
                }
                put("</key>");
            }
            switch (node.code()) {
            case NodeCode::Dictionary:
            case NodeCode::Array: {
                const bool dict = node.code() == NodeCode::Dictionary;
                if (hasKey) {
                    put("\n");
                    indent(depth);
                }
                // The jump to node.b passes over whatever nodes still lie in the range of an empty
                // container.
                if (node.a == 0) {
                    put(dict ? "<dict/>\n" : "<array/>\n");
                    i = node.b;
                    continue;
                }
                put(dict ? "<dict>\n" : "<array>\n");
                if (depth + 1 > static_cast<std::size_t>(kMaxDepth)) {
                    m_tooDeep = true;
                    m_failed = true;
                    return;
                }
                // node.b, the index just past the contents, tells the top of the loop when to
                // write the closing tag.
                m_open.push_back(Open{node.b, static_cast<std::uint32_t>(depth), dict});
                ++i;
                continue;
            }
            case NodeCode::String:
                put("<string>");
                putEscaped(store.bytes(node), true);
                put("</string>\n");
                break;
            case NodeCode::Data:
                if (hasKey) {
                    put("\n");
                    indent(depth);
                }
                writeData(store.bytes(node), depth);
                break;
            case NodeCode::Integer:
            case NodeCode::Unsigned: {
                char text[24];
                char* end = node.code() == NodeCode::Unsigned
                                ? std::to_chars(text, text + sizeof text, node.bits()).ptr
                                : std::to_chars(text, text + sizeof text, static_cast<std::int64_t>(node.bits())).ptr;
                put("<integer>");
                put(std::string_view(text, static_cast<std::size_t>(end - text)));
                put("</integer>\n");
                break;
            }
            case NodeCode::Real: {
                double number;
                const std::uint64_t bits = node.bits();
                // The node holds the bit pattern of the double. memcpy restores it, where a cast
                // of the integer would convert its numeric value.
                std::memcpy(&number, &bits, sizeof number);
                writeReal(number);
                break;
            }
            case NodeCode::True:
                put("<true/>\n");
                break;
            case NodeCode::False:
                put("<false/>\n");
                break;
            case NodeCode::Date:
                writeDate(static_cast<std::int64_t>(node.bits()));
                break;
            }
            ++i;
            if (buffered() >= kFlushAt) {
                flush();
            }
        }
        // Containers that end exactly at limit are still open, because the loop stopped before its
        // closing step could see that index.
        while (m_open.size() > bottom) {
            indent(m_open.back().depth);
            put(m_open.back().dict ? "</dict>\n" : "</array>\n");
            m_open.pop_back();
        }
    }

    void writeReal(double number)
    {
        char text[kRealTextSize];
        const std::size_t length = formatReal(number, text);
        put("<real>");
        put(std::string_view(text, length));
        put("</real>\n");
    }

    // The line is 6 bytes of opening tag, the date, and 8 bytes of closing tag and newline: a date
    // of 20 characters gives 34, within the 16 spare bytes of the array.
    void writeDate(std::int64_t seconds)
    {
        // The whole line at once: dates are many, and each put checks for room.
        char line[kDateTextSize + 16] = "<date>";
        char text[kDateTextSize];
        const std::size_t length = formatDate(seconds, text);
        std::memcpy(line + 6, text, length);
        std::memcpy(line + 6 + length, "</date>\n", 8);
        put(std::string_view(line, length + 14));
    }

    // Each turn passes all the remaining bytes and relies on encodeBase64Line() to take no more
    // than kBase64LineBytes of them. The encoded line may have at most 63 characters, as the
    // newline shares its array. Empty data gives just the two tags.
    void writeData(std::string_view bytes, std::size_t depth)
    {
        put("<data>\n");
        for (std::size_t start = 0; start < bytes.size(); start += kBase64LineBytes) {
            char line[64];
            std::size_t n = encodeBase64Line(bytes.substr(start), line);
            line[n++] = '\n';
            indent(depth);
            put(std::string_view(line, n));
        }
        indent(depth);
        put("</data>\n");
    }

    // Copies the runs between stops unchanged and deals with one stop at a time: "a&b" goes out as
    // "a", "&#38;" and "b". With trusted set only markup is looked for, so the text must already
    // be known to be valid; otherwise bad bytes would pass through unnoticed.
    void putEscaped(std::string_view text, bool trusted)
    {
        const char* p = text.data();
        const char* end = p + text.size();
        const EscapeScan scan = trusted ? EscapeScan::Markup : EscapeScan::MarkupAndCharacters;
        while (p < end) {
            const char* stop = scanEscapes(p, end, scan);
            put(std::string_view(p, static_cast<std::size_t>(stop - p)));
            if (stop == end) {
                return;
            }
            const auto c = static_cast<unsigned char>(*stop);
            p = stop + 1;
            switch (c) {
            case '&':
                put("&#38;");
                continue;
            case '<':
                put("&#60;");
                continue;
            case '>':
                put("&#62;");
                continue;
            case '\r':
                put("&#13;");  // a literal CR would read back as LF
                continue;
            case '\t':
            case '\n':
                put(std::string_view(stop, 1));
                continue;
            default:
                break;
            }
            // A stop at a non-ASCII byte is not yet an error: a valid sequence is copied whole.
            // Otherwise just one byte is replaced and the scan resumes at the next, so text after
            // a broken sequence survives.
            const int n = c >= 0x80 ? utf8Sequence(reinterpret_cast<const unsigned char*>(stop),
                                                   static_cast<std::size_t>(end - stop))
                                    : 0;
            if (n > 0) {
                put(std::string_view(stop, static_cast<std::size_t>(n)));
                p = stop + n;
            } else {
                // XML cannot carry this byte; U+FFFD keeps the file readable.
                put("\xEF\xBF\xBD");
                m_substituted = true;
            }
        }
    }

    // Writes up to 16 tabs at a time; a depth of 40 goes out as 16, 16 and 8.
    void indent(std::size_t depth)
    {
        static constexpr char kTabs[] = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
        while (depth > 16) {
            put(std::string_view(kTabs, 16));
            depth -= 16;
        }
        put(std::string_view(kTabs, depth));
    }

    void put(std::string_view text)
    {
        // Flushing first keeps the output in order. A text larger than a whole buffer then goes
        // straight to the sink from the caller's memory.
        if (static_cast<std::size_t>(m_limit - m_out) < text.size()) {
            flush();
            if (text.size() > kBufferSize) {
                if (!m_failed && !m_sink(m_context, text.data(), text.size())) {
                    m_failed = true;
                }
                return;
            }
        }
        if (!text.empty()) {
            std::memcpy(m_out, text.data(), text.size());
            m_out += text.size();
        }
    }
    // Takes the length from the array type, less the terminating null. A partly filled char array
    // would also match and be written to its full size, so such buffers are passed as a
    // string_view.
    template <std::size_t N>
    void put(const char (&literal)[N])
    {
        put(std::string_view(literal, N - 1));
    }
    std::size_t buffered() const { return static_cast<std::size_t>(m_out - m_buffer); }

    // Hands over the filled part and switches to the other buffer. A sink that keeps the pointer
    // must be done with it before it returns from the next call, since that block is refilled
    // afterwards. After a failure the text is dropped, so the put() calls that follow need no
    // checks.
    bool flush()
    {
        const std::size_t size = buffered();
        if (!m_failed && size != 0 && !m_sink(m_context, m_buffer, size)) {
            m_failed = true;
        }
        m_current ^= 1;
        m_buffer = m_buffers[m_current].get();
        m_out = m_buffer;
        m_limit = m_buffer + kBufferSize;
        return !m_failed;
    }

    // The 64 KiB beyond kFlushAt let a value that starts just below the mark be finished without a
    // flush in the middle.
    static constexpr std::size_t kBufferSize = kFlushAt + (std::size_t{64} << 10);

    Sink m_sink;
    void* m_context;
    std::unique_ptr<char[]> m_buffers[2];
    int m_current = 0;
    char* m_buffer = nullptr;
    char* m_out = nullptr;
    char* m_limit = nullptr;
    // A container of writeCompact() whose closing tag is still due: the node index where it ends,
    // the indentation of its tags, and which tag to write.
    struct Open {
        std::uint32_t end;
        std::uint32_t depth;
        bool dict;
    };
    std::vector<Open> m_open;
    std::vector<Frame> m_stack;
    bool m_failed = false;
    bool m_tooDeep = false;
    bool m_substituted = false;
};

// The string copies the bytes at once, so this sink keeps no hold on the buffer.
bool appendToString(void* context, const char* data, std::size_t size)
{
    static_cast<std::string*>(context)->append(data, size);
    return true;
}

bool writeToFile(void* context, const char* data, std::size_t size)
{
    return static_cast<detail::FileTarget*>(context)->submit(data, size);
}

}  // namespace

// An empty result means failure, as a written document has at least the XML header. Bytes that XML
// cannot carry do not count as failure here; they show as U+FFFD in the text.
std::string writeLibraryToText(const LibraryDocument& document)
{
    std::string text;
    Writer writer(appendToString, &text);
    if (!writer.write(document)) {
        return {};
    }
    return text;
}

// Links are resolved first, so that the replacement is made for the file a link points to and not
// for the link. write() depends on both m_destination and the open replacement, so this call has
// to come first and succeed.
std::error_code LibraryFileWriter::open(const std::filesystem::path& path)
{
    std::error_code error;
    m_destination = followLinks(path, error);
    return error ? error : m_replacement.open(m_destination);
}

std::error_code LibraryFileWriter::write(const LibraryDocument& document)
{
    if (m_replacement.fd() < 0) {
        return std::make_error_code(std::errc::bad_file_descriptor);
    }
    // The file there now, when it is one that can be read: a new text that is the same byte for
    // byte leaves it as it is.
    UniqueFd existing(::open(m_destination.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    // Only a regular file is compared. O_NONBLOCK above keeps the open from waiting on a pipe,
    // which is then dropped here.
    if (existing && (::fstat(existing.get(), &status) != 0 || !S_ISREG(status.st_mode))) {
        existing.reset();
    }
    detail::FileTarget target(m_replacement.fd(), existing.get());
    Writer writer(writeToFile, &target);
    const bool written = writer.write(document);
    // Called even when writing failed, and while writer still exists, because the target may still
    // be using one of its buffers. An error from the file takes precedence over EILSEQ, which also
    // reports a tree that is too deep.
    int error = target.finish();
    if (error == 0 && (!written || writer.substituted())) {
        error = EILSEQ;  // a text XML cannot hold: better no file than a changed one
    }
    m_unchanged = error == 0 && target.unchanged();
    if (m_unchanged) {
        m_replacement.discard();  // no write, no flush, no rename: the file stays as it was
        return {};
    }
    // Reached on failure too, with the error passed along; only an unchanged file bypasses it.
    return m_replacement.commit(error);
}

std::error_code writeLibrary(const LibraryDocument& document, const std::filesystem::path& path)
{
    LibraryFileWriter file;
    if (const std::error_code error = file.open(path)) {
        return error;
    }
    return file.write(document);
}

}  // namespace quarrow::library

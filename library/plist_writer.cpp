#include "library/plist_writer.h"

#include "library/compact_store.h"
#include "library/plist_reader.h"
#include "library/write_faults.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quarrow::library {

namespace detail {
namespace {
std::function<int(WriteStep)>& faultHook()
{
    static std::function<int(WriteStep)> hook;
    return hook;
}
}  // namespace

void setWriteFaultHook(std::function<int(WriteStep)> hook)
{
    faultHook() = std::move(hook);
}
}  // namespace detail

namespace {

using detail::WriteStep;

constexpr std::size_t kFlushAt = std::size_t{1} << 20;

int injectedFault(WriteStep step)
{
    const auto& hook = detail::faultHook();
    return hook ? hook(step) : 0;
}

/// Returns the first byte in [p, end) that needs escaping: & < > or CR, and when
/// checking, also control characters and the bytes of multibyte characters.
const char* scanEscapes(const char* p, const char* end, bool check)
{
#if defined(__SSE2__)
    const __m128i amp = _mm_set1_epi8('&');
    const __m128i less = _mm_set1_epi8('<');
    const __m128i greater = _mm_set1_epi8('>');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i space = _mm_set1_epi8(0x20);
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, amp), _mm_cmpeq_epi8(v, less)),
                                   _mm_or_si128(_mm_cmpeq_epi8(v, greater), _mm_cmpeq_epi8(v, cr)));
        if (check) {
            hit = _mm_or_si128(hit, _mm_cmplt_epi8(v, space));
        }
        const int mask = _mm_movemask_epi8(hit);
        if (mask != 0) {
            return p + __builtin_ctz(static_cast<unsigned>(mask));
        }
        p += 16;
    }
#endif
    for (; p < end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '&' || c == '<' || c == '>' || c == '\r' || (check && (c < 0x20 || c >= 0x80))) {
            return p;
        }
    }
    return p;
}

/// Returns the length of a valid UTF-8 sequence at s holding a character XML allows, or 0.
int validSequence(const unsigned char* s, std::size_t avail)
{
    const unsigned char c = s[0];
    auto cont = [&](std::size_t i, unsigned char lo, unsigned char hi) {
        return i < avail && s[i] >= lo && s[i] <= hi;
    };
    if (c >= 0xC2 && c < 0xE0) {
        return cont(1, 0x80, 0xBF) ? 2 : 0;
    }
    if (c >= 0xE0 && c < 0xF0) {
        if (!cont(1, c == 0xE0 ? 0xA0 : 0x80, c == 0xED ? 0x9F : 0xBF) || !cont(2, 0x80, 0xBF)) {
            return 0;
        }
        return (c == 0xEF && s[1] == 0xBF && s[2] >= 0xBE) ? 0 : 3;
    }
    if (c >= 0xF0 && c < 0xF5) {
        return cont(1, c == 0xF0 ? 0x90 : 0x80, c == 0xF4 ? 0x8F : 0xBF) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF)
                   ? 4
                   : 0;
    }
    return 0;
}

/// Civil date of a day count since 1970-01-01.
void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

class Writer {
public:
    using Sink = bool (*)(void* context, const char* data, std::size_t size);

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
        const Value root = document.root();
        if (root.compactStore() != nullptr) {
            writeCompact(*root.compactStore(), root.compactIndex(), 0, {}, false);
        } else if (root.size() == 0) {
            put("<dict/>\n");
        } else {
            put("<dict>\n");
            m_stack.push_back(frameOf(root));
            writeTree();  // closes the root too
        }
        put("</plist>\n");
        return flush() && !m_tooDeep;
    }

    bool substituted() const { return m_substituted; }
    bool tooDeep() const { return m_tooDeep; }

private:
    struct Frame {
        bool isDict;
        DictionaryRange::iterator entry, entryEnd;
        ArrayRange::iterator element, elementEnd;
    };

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
                ++frame.entry;
                key = entry.key;
                value = entry.value;
                if (!value) {
                    continue;  // an absent value has no text; the entry is left out
                }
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

    void closeContainer(std::size_t depth, std::string_view tag)
    {
        indent(depth - 1);
        put(tag);
    }

    /// Writes a value after its indentation (and key); containers go on the next line.
    void writeValue(const Value& value, std::size_t depth, bool afterKey)
    {
        const Kind kind = value.kind();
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
        if (depth > 32 || code == NodeCode::Dictionary || code == NodeCode::Array || code == NodeCode::Data ||
            code == NodeCode::Real) {
            return false;
        }
        const std::string_view key = hasKey ? store.keys.text(node.keyId()) : std::string_view();
        const std::string_view text = code == NodeCode::String ? store.bytes(node) : std::string_view();
        if (key.size() + text.size() > 2048 ||
            scanEscapes(key.data(), key.data() + key.size(), false) != key.data() + key.size() ||
            scanEscapes(text.data(), text.data() + text.size(), false) != text.data() + text.size()) {
            return false;
        }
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
        const std::uint32_t limit = store.next(index);
        const std::size_t bottom = m_open.size();
        for (std::uint32_t i = index; i < limit;) {
            while (m_open.size() > bottom && i >= m_open.back().end) {
                indent(m_open.back().depth);
                put(m_open.back().dict ? "</dict>\n" : "</array>\n");
                m_open.pop_back();
            }
            const detail::Node& node = store.node(i);
            if (node.dead()) {
                i = store.next(i);
                continue;
            }
            const bool nested = m_open.size() > bottom;
            const std::size_t depth = nested ? m_open.back().depth + 1 : baseDepth;
            const bool hasKey = nested ? m_open.back().dict : firstHasKey;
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
        while (m_open.size() > bottom) {
            indent(m_open.back().depth);
            put(m_open.back().dict ? "</dict>\n" : "</array>\n");
            m_open.pop_back();
        }
    }

    void writeReal(double number)
    {
        put("<real>");
        if (std::isnan(number)) {
            put("nan");
        } else if (std::isinf(number)) {
            put(number > 0 ? "+infinity" : "-infinity");
        } else {
            char text[40];
            char* end = std::to_chars(text, text + sizeof text, number).ptr;  // the shortest exact form
            put(std::string_view(text, static_cast<std::size_t>(end - text)));
        }
        put("</real>\n");
    }

    void writeDate(std::int64_t seconds)
    {
        std::int64_t days = seconds / 86400;
        std::int64_t rest = seconds % 86400;
        if (rest < 0) {
            rest += 86400;
            --days;
        }
        std::int64_t year;
        unsigned month, day;
        civilFromDays(days, year, month, day);
        if (year < 0 || year > 9999) {
            char text[64];
            const int n = std::snprintf(text, sizeof text, "<date>%04lld-%02u-%02uT%02d:%02d:%02dZ</date>\n",
                                        static_cast<long long>(year), month, day, static_cast<int>(rest / 3600),
                                        static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
            put(std::string_view(text, static_cast<std::size_t>(n)));
            return;
        }
        char text[] = "<date>YYYY-MM-DDTHH:MM:SSZ</date>\n";
        auto two = [&](int at, unsigned value) {
            text[at] = static_cast<char>('0' + value / 10);
            text[at + 1] = static_cast<char>('0' + value % 10);
        };
        two(6, static_cast<unsigned>(year / 100));
        two(8, static_cast<unsigned>(year % 100));
        two(11, month);
        two(14, day);
        two(17, static_cast<unsigned>(rest / 3600));
        two(20, static_cast<unsigned>(rest / 60 % 60));
        two(23, static_cast<unsigned>(rest % 60));
        put(std::string_view(text, sizeof text - 1));
    }

    void writeData(std::string_view bytes, std::size_t depth)
    {
        static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        put("<data>\n");
        // 45 bytes make a line of 60 characters, as iTunes lays it out.
        for (std::size_t start = 0; start < bytes.size(); start += 45) {
            const std::size_t count = std::min<std::size_t>(45, bytes.size() - start);
            char line[64];
            std::size_t n = 0;
            for (std::size_t i = 0; i < count; i += 3) {
                const auto b0 = static_cast<unsigned char>(bytes[start + i]);
                const auto b1 = i + 1 < count ? static_cast<unsigned char>(bytes[start + i + 1]) : 0u;
                const auto b2 = i + 2 < count ? static_cast<unsigned char>(bytes[start + i + 2]) : 0u;
                line[n++] = kAlphabet[b0 >> 2];
                line[n++] = kAlphabet[((b0 & 3) << 4) | (b1 >> 4)];
                line[n++] = i + 1 < count ? kAlphabet[((b1 & 15) << 2) | (b2 >> 6)] : '=';
                line[n++] = i + 2 < count ? kAlphabet[b2 & 63] : '=';
            }
            line[n++] = '\n';
            indent(depth);
            put(std::string_view(line, n));
        }
        indent(depth);
        put("</data>\n");
    }

    void putEscaped(std::string_view text, bool trusted)
    {
        const char* p = text.data();
        const char* end = p + text.size();
        const bool check = !trusted;
        while (p < end) {
            const char* stop = scanEscapes(p, end, check);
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
            const int n = c >= 0x80 ? validSequence(reinterpret_cast<const unsigned char*>(stop),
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
    template <std::size_t N>
    void put(const char (&literal)[N])
    {
        put(std::string_view(literal, N - 1));
    }
    std::size_t buffered() const { return static_cast<std::size_t>(m_out - m_buffer); }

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

    static constexpr std::size_t kBufferSize = kFlushAt + (std::size_t{64} << 10);

    Sink m_sink;
    void* m_context;
    std::unique_ptr<char[]> m_buffers[2];
    int m_current = 0;
    char* m_buffer = nullptr;
    char* m_out = nullptr;
    char* m_limit = nullptr;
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

bool appendToString(void* context, const char* data, std::size_t size)
{
    static_cast<std::string*>(context)->append(data, size);
    return true;
}

/// Writes the buffers handed over on a thread of its own, so that making the text, copying
/// it into the kernel and the disk's writeback overlap; each buffer's range is sent on its
/// way to the disk at once, which leaves little for the final fsync.
class FileTarget {
public:
    explicit FileTarget(int fd) : m_fd(fd)
    {
        try {
            m_thread = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            m_inline = true;  // no thread to be had: each buffer is written as it is handed over
        }
    }
    ~FileTarget() { finish(); }
    FileTarget(const FileTarget&) = delete;
    FileTarget& operator=(const FileTarget&) = delete;

    /// Waits for the previous buffer, then starts writing this one; false after a failure.
    bool submit(const char* data, std::size_t size)
    {
        if (m_inline) {
            if (m_error == 0) {
                m_error = writeAll(data, size);
            }
            return m_error == 0;
        }
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_job == nullptr; });
        if (m_error != 0) {
            return false;
        }
        m_job = data;
        m_jobSize = size;
        m_changed.notify_all();
        return true;
    }
    /// Waits for everything handed over; returns the first errno, 0 when all went well.
    int finish()
    {
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_job == nullptr; });
            m_stop = true;
            m_changed.notify_all();
        }
        if (m_thread.joinable()) {
            m_thread.join();
        }
        return m_error;
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_job != nullptr || m_stop; });
            if (m_job == nullptr) {
                return;
            }
            const char* data = m_job;
            std::size_t size = m_jobSize;
            lock.unlock();
            const int error = writeAll(data, size);
            lock.lock();
            if (error != 0 && m_error == 0) {
                m_error = error;
            }
            m_job = nullptr;
            m_changed.notify_all();
        }
    }
    int writeAll(const char* data, std::size_t size)
    {
        if (int fault = injectedFault(WriteStep::Write)) {
            return fault;
        }
        const off_t start = m_offset;
        while (size > 0) {
            const ssize_t n = ::write(m_fd, data, size);
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return errno;
            }
            data += n;
            size -= static_cast<std::size_t>(n);
            m_offset += n;
        }
#if defined(SYNC_FILE_RANGE_WRITE)
        ::sync_file_range(m_fd, start, m_offset - start, SYNC_FILE_RANGE_WRITE);
#endif
        return 0;
    }

    int m_fd;
    off_t m_offset = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    const char* m_job = nullptr;
    std::size_t m_jobSize = 0;
    int m_error = 0;
    bool m_stop = false;
    bool m_inline = false;
    std::thread m_thread;
};

bool writeToFile(void* context, const char* data, std::size_t size)
{
    return static_cast<FileTarget*>(context)->submit(data, size);
}

std::error_code errorOf(int error)
{
    return {error, std::generic_category()};
}

std::string temporaryName(const std::string& name)
{
    static thread_local std::mt19937_64 random{std::random_device{}() ^ static_cast<std::uint64_t>(::getpid()) << 32};
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%016llx", static_cast<unsigned long long>(random()));
    return "." + name + suffix + ".tmp";
}

}  // namespace

std::string writeLibraryToText(const LibraryDocument& document)
{
    std::string text;
    Writer writer(appendToString, &text);
    if (!writer.write(document)) {
        return {};
    }
    return text;
}

std::filesystem::path libraryFileDestination(const std::filesystem::path& path, std::error_code& error)
{
    // As many links as the kernel follows in a path before it calls it a loop.
    constexpr int kMaxLinks = 40;
    error.clear();
    std::filesystem::path destination = path;
    for (int links = 0;; ++links) {
        struct stat status {};
        if (::lstat(destination.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return destination;  // a file, a folder, or nothing yet: written at this path
        }
        if (links == kMaxLinks) {
            error = errorOf(ELOOP);
            return {};
        }
        std::string target(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 256) + 1, '\0');
        const ssize_t length = ::readlink(destination.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size()) {
            error = errorOf(length < 0 ? errno : ENAMETOOLONG);
            return {};
        }
        target.resize(static_cast<std::size_t>(length));
        // A relative link is read from the folder that holds it.
        destination = target.starts_with('/') ? std::filesystem::path(target) : destination.parent_path() / target;
    }
}

bool isTemporaryNameOf(std::string_view fileName, std::string_view name)
{
    // "." name "." 16 lower-case hex digits ".tmp", as temporaryName() forms them.
    constexpr std::size_t kDigits = 16;
    constexpr std::string_view kSuffix = ".tmp";
    if (name.empty() || fileName.size() != 1 + name.size() + 1 + kDigits + kSuffix.size() || fileName[0] != '.' ||
        fileName.substr(1, name.size()) != name || fileName[1 + name.size()] != '.' || !fileName.ends_with(kSuffix)) {
        return false;
    }
    const std::string_view digits = fileName.substr(2 + name.size(), kDigits);
    return std::all_of(digits.begin(), digits.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::size_t removeStaleTemporaries(const std::filesystem::path& destination)
{
    const std::string name = destination.filename().string();
    std::filesystem::path folder = destination.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    std::size_t removed = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string fileName = it->path().filename().string();
        struct stat status {};
        // A link or a folder of that name is nobody's temporary file of ours.
        if (isTemporaryNameOf(fileName, name) && ::lstat(it->path().c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
            ::unlink(it->path().c_str()) == 0) {
            ++removed;
        }
    }
    return removed;
}

LibraryFileWriter::~LibraryFileWriter()
{
    discard();
}

void LibraryFileWriter::discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_folderFd >= 0) {
        if (!m_temporary.empty()) {
            ::unlinkat(m_folderFd, m_temporary.c_str(), 0);
        }
        ::close(m_folderFd);
        m_folderFd = -1;
    }
    m_temporary.clear();
}

std::error_code LibraryFileWriter::open(const std::filesystem::path& path)
{
    discard();
    std::error_code resolved;
    m_destination = libraryFileDestination(path, resolved);
    if (resolved) {
        return resolved;
    }
    m_name = m_destination.filename().string();
    if (m_name.empty() || m_name == "." || m_name == "..") {
        return std::make_error_code(std::errc::is_a_directory);
    }
    struct stat existing {};
    const bool exists = ::stat(m_destination.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        return std::make_error_code(std::errc::is_a_directory);
    }
    std::filesystem::path folder = m_destination.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    m_folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_folderFd < 0) {
        return errorOf(errno);
    }

    int error = injectedFault(WriteStep::Open);
    for (int attempt = 0; error == 0 && attempt < 16; ++attempt) {
        m_temporary = temporaryName(m_name);
        m_fd = ::openat(m_folderFd, m_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            break;
        }
        if (errno != EEXIST) {
            error = errno;
        }
    }
    if (m_fd < 0) {
        m_temporary.clear();
        discard();
        return errorOf(error != 0 ? error : EEXIST);
    }
    if (exists && S_ISREG(existing.st_mode)) {
        ::fchmod(m_fd, existing.st_mode & 07777);  // the new file keeps the permissions of the one it replaces
    }
    return {};
}

std::error_code LibraryFileWriter::write(const LibraryDocument& document)
{
    if (m_fd < 0) {
        return std::make_error_code(std::errc::bad_file_descriptor);
    }
    bool written = false;
    bool substituted = false;
    int writeError = 0;
    {
        FileTarget target(m_fd);
        Writer writer(writeToFile, &target);
        written = writer.write(document);
        substituted = writer.substituted();
        writeError = target.finish();
    }
    int error = 0;
    if (!written || writeError != 0) {
        error = writeError != 0 ? writeError : EILSEQ;
    } else if (substituted) {
        error = EILSEQ;  // a text XML cannot hold; better no file than a changed one
    }
    if (error == 0) {
        error = injectedFault(WriteStep::Sync);
        if (error == 0 && ::fsync(m_fd) != 0) {
            error = errno;
        }
    }
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0) {
        error = injectedFault(WriteStep::Rename);
        if (error == 0 && ::renameat(m_folderFd, m_temporary.c_str(), m_folderFd, m_name.c_str()) != 0) {
            error = errno;
        }
    }
    if (error != 0) {
        discard();
        return errorOf(error);
    }
    m_temporary.clear();  // it is the file now
    // The rename is durable only once the folder is synced.
    error = injectedFault(WriteStep::SyncFolder);
    if (error == 0 && ::fsync(m_folderFd) != 0) {
        error = errno;
    }
    discard();
    return error == 0 ? std::error_code() : errorOf(error);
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

// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sync/copy_record.h"

#include "core/sync/export_folder.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <functional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarrow::core {

namespace fs = std::filesystem;

namespace {

// parse compares this line and the next byte for byte, so changing even a word of the text makes
// records already written unreadable.
constexpr std::string_view kHeader = "# The copies Quarrow made in this folder; it replaces and removes only these.\n";
constexpr std::string_view kVersionLine = "quarrow-copies 1\n";
// A line per copy of some 100 bytes: far beyond the largest library.
constexpr off_t kMaxRecordSize = off_t{1} << 30;
// Stands for a number that is not known and for an empty export file. As a number it is refused by
// numberOf, which turns it back into nullopt.
constexpr std::string_view kUnknown = "-";

/// Returns the regular file at path (never through a link); nullopt when it is absent or unreadable.
std::optional<std::string> readRecordFile(const fs::path& path, bool* present)
{
    // O_NOFOLLOW makes the open fail on a symbolic link, and O_NONBLOCK keeps a named pipe under
    // this name from holding up the run until somebody writes to it. A failure other than "no such
    // file" still counts as present, so the caller can tell an unreadable record from none.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    *present = fd >= 0 || errno != ENOENT;
    if (fd < 0) {
        return std::nullopt;
    }
    std::optional<std::string> content;
    struct stat status {};
    // The check is made on the open descriptor, so it is about the very file that is read, even if
    // the name is given to another one meanwhile.
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= kMaxRecordSize) {
        std::string text;
        // The extra byte leaves room for the read that finds the end: a file of 100 bytes fills
        // 100 of 101, and the next read returns 0 without the buffer having to grow.
        text.resize(static_cast<std::size_t>(status.st_size) + 1);
        std::size_t filled = 0;
        for (;;) {
            // Reached when the file has grown since its size was taken. A read into no room would
            // return 0 and pass for the end of the file.
            if (filled == text.size()) {
                text.resize(text.size() * 2);
            }
            const ssize_t got = ::read(fd, text.data() + filled, text.size() - filled);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                // Only a read that reached the end gives a result. After an error the part read so
                // far is dropped, so half a record is never parsed as a whole one.
                if (got == 0) {
                    text.resize(filled);
                    content = std::move(text);
                }
                break;
            }
            filled += static_cast<std::size_t>(got);
        }
    }
    ::close(fd);
    return content;
}

/// Names are written with "%", tab and control characters as "%XX", so that a line is one copy
/// and its fields are told apart by tabs whatever the names hold.
void appendEscaped(std::string& out, std::string_view name)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // The percent sign itself must be escaped, or a name that holds "%09" would come back with
        // a tab: "100%" is written as "100%25". Bytes from 0x80 up pass unchanged, so UTF-8 names
        // stay readable.
        if (c == '%' || byte < 0x20 || byte == 0x7F) {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
}

/// Reads an escaped field into out; false when it holds a "%" not followed by two hex digits.
bool unescapeInto(std::string_view text, std::string& out)
{
    std::size_t percent = text.find('%');
    // Most names hold no escape and are copied in one go.
    if (percent == std::string_view::npos) {
        out.assign(text);
        return true;
    }
    out.clear();
    out.reserve(text.size());
    while (percent != std::string_view::npos) {
        unsigned value = 0;
        // Both digits must lie within the text, and both must be used up by the conversion. In
        // "A%09B" the sign is at 1 and the digits end at 4, so "A" and a tab are appended and "B"
        // is left for the next round. On failure out may hold the part already decoded, so callers
        // must not use it.
        if (percent + 2 >= text.size() ||
            std::from_chars(text.data() + percent + 1, text.data() + percent + 3, value, 16).ptr !=
                text.data() + percent + 3) {
            return false;
        }
        out.append(text.substr(0, percent));
        out += static_cast<char>(value);
        text.remove_prefix(percent + 3);
        percent = text.find('%');
    }
    out.append(text);
    return true;
}

/// Returns whether name can be a copy or folder of the record: a relative path of safe parts,
/// none of them Quarrow's own, so that a damaged record never names a file outside the folder.
bool isRecordableName(std::string_view name)
{
    if (name.empty()) {
        return false;
    }
    while (!name.empty()) {
        const std::size_t slash = name.find('/');
        const std::string_view part = name.substr(0, slash);
        // Each part is judged by itself, so one bad folder anywhere in the path refuses the whole
        // name.
        if (!isSafeFileName(part) || isQuarrowOwnName(part)) {
            return false;
        }
        if (slash == std::string_view::npos) {
            break;
        }
        name.remove_prefix(slash + 1);
        // A slash at the end would leave an empty last part, so "A/" is refused while "A/b" is
        // accepted.
        if (name.empty()) {
            return false;
        }
    }
    return true;
}

/// The fields of a line, as many as a copy line has; count says how many the line holds in all.
struct Fields {
    // The fields are views into the line and last no longer than its text. Those beyond count stay
    // empty.
    std::array<std::string_view, 8> field;
    std::size_t count = 0;

    explicit Fields(std::string_view line)
    {
        for (;;) {
            const std::size_t tab = line.find('\t');
            // Further fields are counted but not kept, so a line with more fields than are known
            // here can still be read for its first eight.
            if (count < field.size()) {
                field[count] = line.substr(0, tab);
            }
            ++count;
            if (tab == std::string_view::npos) {
                return;
            }
            line.remove_prefix(tab + 1);
        }
    }
};

template <typename Number>
std::optional<Number> numberOf(std::string_view field)
{
    Number value{};
    // The whole field must be the number: "12x", "-" and the empty field give nullopt.
    if (field.empty() ||
        std::from_chars(field.data(), field.data() + field.size(), value).ptr != field.data() + field.size()) {
        return std::nullopt;
    }
    return value;
}

template <typename Number>
void appendNumber(std::string& out, const std::optional<Number>& value)
{
    if (!value) {
        out += kUnknown;
        return;
    }
    // The longest 64-bit number, sign included, has 20 characters, so the conversion cannot run
    // out of room.
    std::array<char, 24> digits{};
    const std::to_chars_result written = std::to_chars(digits.data(), digits.data() + digits.size(), *value);
    out.append(digits.data(), written.ptr);
}

/// The escaped length of name, at most: to size the record's text before it is written.
std::size_t escapedSizeAtMost(std::string_view name)
{
    // The worst case is a name in which each byte becomes "%XX", three characters.
    return name.size() * 3;
}

/// Returns the smallest power of two of at least 16 that is at least twice count.
std::size_t placesFor(std::size_t count)
{
    // The index is thus at most half full, which keeps searches short and guarantees the free
    // place at which they end. For 8 copies it has 16 places, for 9 it has 32.
    std::size_t places = 16;
    while (places < count * 2) {
        places *= 2;
    }
    return places;
}

}  // namespace

std::uint64_t CopyRecord::keyOf(std::string_view persistentId)
{
    // A persistent id is 16 hex digits: they are the key. Any other id is hashed.
    if (persistentId.size() == 16) {
        std::uint64_t key = 0;
        bool hex = true;
        for (const char c : persistentId) {
            // Setting this bit folds letters to lower case, so an id gets the same key in either
            // case. The ids themselves are still compared exactly in placeFor, so equal keys do
            // not make two ids one.
            const auto lower = static_cast<unsigned char>(c | 0x20);
            if (c >= '0' && c <= '9') {
                key = key << 4 | static_cast<unsigned>(c - '0');
            } else if (lower >= 'a' && lower <= 'f') {
                key = key << 4 | (lower - 'a' + 10U);
            } else {
                hex = false;
                break;
            }
        }
        if (hex) {
            return key;
        }
    }
    // The hash need not be the same from one run to the next, because keys are not written to the
    // record; the index is built anew when one is parsed.
    return std::hash<std::string_view>{}(persistentId);
}

const std::vector<RecordedCopy>& CopyRecord::copies() const
{
    // A record without copies has no list at all, so it lends out this shared empty one.
    static const std::vector<RecordedCopy> none;
    return m_copies ? m_copies->list : none;
}

CopyRecord::Copies& CopyRecord::own()
{
    if (!m_copies) {
        m_copies = std::make_shared<Copies>();
    } else if (m_copies.use_count() > 1) {
        // Copies of a record share their list and index until one of them is changed, and only
        // then is a private copy made. Every change must go through here, or it would show in the
        // other records too. References taken from m_copies earlier may refer to the shared data
        // afterwards.
        m_copies = std::make_shared<Copies>(*m_copies);
    }
    return *m_copies;
}

std::size_t CopyRecord::placeOf(std::uint64_t key) const
{
    // The ids' bits spread over the places (the finalizer of splitmix64).
    key ^= key >> 30;
    key *= 0xBF58476D1CE4E5B9ULL;
    key ^= key >> 27;
    key *= 0x94D049BB133111EBULL;
    key ^= key >> 31;
    // The index's size is a power of two, so this mask keeps the place in range. The index must
    // exist and not be empty.
    return static_cast<std::size_t>(key) & (m_copies->index.size() - 1);
}

std::optional<std::size_t> CopyRecord::placeFor(std::uint64_t key, std::string_view persistentId,
                                                std::string_view name) const
{
    if (!m_copies || m_copies->index.empty()) {
        return std::nullopt;
    }
    const std::vector<Slot>& index = m_copies->index;
    const std::size_t mask = index.size() - 1;
    std::size_t place = placeOf(key);
    // Looks on from the key's place, wrapping at the end, until it meets the copy itself or a free
    // place. The result is therefore either where the copy is or where it would go, and the caller
    // tells which by kNoCopy. Equal keys are not enough, as one id may have several copies under
    // different names.
    for (; index[place].position != kNoCopy; place = (place + 1) & mask) {
        if (index[place].key == key) {
            const RecordedCopy& copy = m_copies->list[index[place].position];
            if (copy.persistentId == persistentId && copy.name == name) {
                break;
            }
        }
    }
    return place;
}

void CopyRecord::reindex()
{
    const std::vector<RecordedCopy>& list = m_copies->list;
    std::vector<Slot>& index = m_copies->index;
    // Emptying the index first drops its old positions, and its new size follows the list.
    // m_copies must already exist.
    index.assign(placesFor(list.size()), Slot{});
    const std::size_t mask = index.size() - 1;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::uint64_t key = keyOf(list[i].persistentId);
        std::size_t place = placeOf(key);
        // Only a free place is looked for, with no comparison of copies, because set has already
        // kept the list free of duplicates.
        while (index[place].position != kNoCopy) {
            place = (place + 1) & mask;
        }
        index[place] = Slot{key, static_cast<std::uint32_t>(i)};
    }
}

std::optional<CopyRecord> CopyRecord::parse(std::string_view text)
{
    // Both opening lines must match exactly, so a record of another version is refused as a whole
    // instead of being read in part.
    if (!text.starts_with(kHeader) || !text.substr(kHeader.size()).starts_with(kVersionLine)) {
        return std::nullopt;
    }
    text.remove_prefix(kHeader.size() + kVersionLine.size());
    CopyRecord record;
    // The number of lines is an upper bound for the number of copies. List and index are sized
    // from it once, so that set neither moves the list nor rebuilds the index while the record is
    // read.
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    Copies& copies = record.own();
    copies.list.reserve(lines);
    copies.index.assign(placesFor(lines), Slot{});
    RecordedCopy copy;
    std::string folder;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // Every line is written with its end, so a last line without one was cut short (the
        // record truncated by hand or by a damaged disk), and what is left of it may still
        // parse as another copy or name another export.
        if (end == std::string_view::npos) {
            break;
        }
        const std::string_view line = text.substr(0, end);
        text = text.substr(end + 1);
        const Fields fields(line);
        const std::array<std::string_view, 8>& field = fields.field;
        // Lines of kinds this version does not know, and damaged lines, are passed over.
        if (field[0] == "folder" && fields.count >= 2) {
            // A folder with a bad escape or a refused name is left out, and the rest of the record
            // is still used.
            if (unescapeInto(field[1], folder) && isRecordableName(folder)) {
                record.addFolder(folder);
            }
            continue;
        }
        // Seven fields are required; the eighth, the export file, may be missing.
        if (field[0] != "copy" || fields.count < 7) {
            continue;
        }
        // Without a usable id and name the line says nothing about any file, so it is dropped.
        // Damage in the later fields costs only what those fields would have told.
        if (!unescapeInto(field[1], copy.persistentId) || !unescapeInto(field[2], copy.name) ||
            !isSafeFileName(copy.persistentId) || !isRecordableName(copy.name)) {
            continue;
        }
        copy.sourceSize = numberOf<std::uint64_t>(field[3]);
        copy.sourceModifiedNanoseconds = numberOf<std::int64_t>(field[4]);
        copy.targetKnown = true;
        copy.target.reset();
        // Three cases are kept apart: "copy" is a file copied as it was, known and without a
        // target; a conversion's text gives its target; and "?" or a text that cannot be parsed
        // leaves the target unknown.
        if (field[5] == "?") {
            copy.targetKnown = false;
        } else if (field[5] != "copy") {
            copy.target = parseConversionTarget(field[5]);
            if (!copy.target) {
                copy.targetKnown = false;
            }
        }
        copy.sampleRate = numberOf<int>(field[6]);
        // A failed unescape may have left part of a name behind, so the field is cleared then as
        // well as when it is missing or "-".
        if (fields.count < 8 || field[7] == kUnknown || !unescapeInto(field[7], copy.exportFile)) {
            copy.exportFile.clear();
        }
        (void)record.set(std::move(copy));
        // The moved-from copy is replaced by a fresh one, so the next line starts from the default
        // values. When two lines name the same id and file, the later one has replaced the earlier
        // in set.
        copy = RecordedCopy();
    }
    return record;
}

std::string CopyRecord::text() const
{
    // The text is made in one buffer sized beforehand.
    std::size_t size = kHeader.size() + kVersionLine.size();
    for (const std::string& folder : m_folders) {
        // The 8 are "folder", the tab and the line's end.
        size += 8 + escapedSizeAtMost(folder);
    }
    for (const RecordedCopy& copy : copies()) {
        size += 96 + escapedSizeAtMost(copy.persistentId) + escapedSizeAtMost(copy.name) +
                escapedSizeAtMost(copy.exportFile);
    }
    std::string out;
    out.reserve(size);
    out += kHeader;
    out += kVersionLine;
    // Folders and copies are written in the order in which the record holds them, and each line
    // ends in a line break, which parse relies on to tell a whole line from one cut short.
    for (const std::string& folder : m_folders) {
        out += "folder\t";
        appendEscaped(out, folder);
        out += '\n';
    }
    for (const RecordedCopy& copy : copies()) {
        out += "copy\t";
        appendEscaped(out, copy.persistentId);
        out += '\t';
        appendEscaped(out, copy.name);
        out += '\t';
        appendNumber(out, copy.sourceSize);
        out += '\t';
        appendNumber(out, copy.sourceModifiedNanoseconds);
        out += '\t';
        // Written so that parse finds the same three cases again: unknown, converted or copied as
        // it was.
        if (!copy.targetKnown) {
            out += '?';
        } else if (copy.target) {
            out += conversionTargetText(*copy.target);
        } else {
            out += "copy";
        }
        out += '\t';
        appendNumber(out, copy.sampleRate);
        out += '\t';
        if (copy.exportFile.empty()) {
            out += kUnknown;
        } else {
            appendEscaped(out, copy.exportFile);
        }
        out += '\n';
    }
    return out;
}

CopyRecord CopyRecord::readFrom(const fs::path& folder)
{
    bool present = false;
    const std::optional<std::string> text = readRecordFile(folder / kCopyRecordName, &present);
    std::optional<CopyRecord> record = text ? parse(*text) : std::nullopt;
    CopyRecord result = record ? std::move(*record) : CopyRecord();
    result.m_present = present;
    // An absent file gives an empty record that is not damaged. One that is there but cannot be
    // read or parsed also gives an empty record, marked as damaged, so the caller can tell a first
    // export from a lost record.
    result.m_damaged = present && !record;
    return result;
}

bool CopyRecord::writeTo(const fs::path& folder) const
{
    const fs::path path = folder / kCopyRecordName;
    // An empty record is stored as no file at all. Having none to remove is a success too.
    if (empty()) {
        return ::unlink(path.c_str()) == 0 || errno == ENOENT;
    }
    const std::string contents = text();
    return writeFilesIntoFolder(folder, {FileToWrite{std::string(kCopyRecordName), contents, true}}).front();
}

const RecordedCopy* CopyRecord::find(std::string_view persistentId, std::string_view name) const
{
    const std::optional<std::size_t> place = placeFor(keyOf(persistentId), persistentId, name);
    // A free place means that the copy is not recorded. The pointer returned goes into the
    // record's own list, so it must not be kept across a change of the record.
    if (!place || m_copies->index[*place].position == kNoCopy) {
        return nullptr;
    }
    return &m_copies->list[m_copies->index[*place].position];
}

std::vector<const RecordedCopy*> CopyRecord::copiesOf(std::string_view persistentId) const
{
    std::vector<const RecordedCopy*> copies;
    if (!m_copies || m_copies->index.empty()) {
        return copies;
    }
    const std::uint64_t key = keyOf(persistentId);
    const std::vector<Slot>& index = m_copies->index;
    const std::size_t mask = index.size() - 1;
    // Copies with the same id start from the same place, so all of them lie before the first free
    // place. Others can lie between them, which is why key and id are both checked.
    for (std::size_t place = placeOf(key); index[place].position != kNoCopy; place = (place + 1) & mask) {
        const RecordedCopy& copy = m_copies->list[index[place].position];
        if (index[place].key == key && copy.persistentId == persistentId) {
            copies.push_back(&copy);
        }
    }
    // The pointers go into one vector, so ordering them by address orders them by position.
    std::sort(copies.begin(), copies.end());  // in the record's order
    return copies;
}

bool CopyRecord::set(RecordedCopy copy)
{
    const std::uint64_t key = keyOf(copy.persistentId);
    const std::optional<std::size_t> place = placeFor(key, copy.persistentId, copy.name);
    if (place && m_copies->index[*place].position != kNoCopy) {
        const std::uint32_t position = m_copies->index[*place].position;
        // Compared before own() is called, so setting what is already recorded neither copies a
        // shared list nor reports a change.
        if (m_copies->list[position] == copy) {
            return false;
        }
        own().list[position] = std::move(copy);
        return true;
    }
    Copies& copies = own();  // the same index, when it was shared
    copies.list.push_back(std::move(copy));
    // The first copy finds no index, and later ones rebuild it once more than half of it would be
    // used. With 16 places the eighth copy still fits (16 is not more than 16), and the ninth
    // makes the index grow to 32.
    if (!place || copies.list.size() * 2 > copies.index.size()) {
        reindex();  // with the new copy
    } else {
        // The place found earlier still holds, since own() copies the index unchanged and nothing
        // has been entered since.
        copies.index[*place] = Slot{key, static_cast<std::uint32_t>(copies.list.size() - 1)};
    }
    return true;
}

void CopyRecord::remove(std::string_view persistentId, std::string_view name)
{
    // An unknown copy ends the call here, before anything is filtered. The id and the name must
    // both match, so other copies of the same track stay.
    if (find(persistentId, name) == nullptr) {
        return;
    }
    (void)keepOnly([&](const RecordedCopy& copy) { return copy.persistentId != persistentId || copy.name != name; });
}

void CopyRecord::addFolder(std::string_view name)
{
    // The set tells whether the name is new, and the vector keeps the order of arrival that text()
    // writes. The two must hold the same names, so they are changed together here and in
    // removeFolder.
    if (m_folderNames.emplace(name).second) {
        m_folders.emplace_back(name);
    }
}

void CopyRecord::removeFolder(std::string_view name)
{
    // The set answers first, so the vector is searched only for a folder that it holds.
    if (m_folderNames.erase(std::string(name)) != 0) {
        m_folders.erase(std::remove(m_folders.begin(), m_folders.end(), name), m_folders.end());
    }
}

}  // namespace quarrow::core

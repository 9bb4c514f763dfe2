// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sync/copy_record.h"

#include "core/sync/export_folder.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarrow::core {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHeader = "# The copies Quarrow made in this folder; it replaces and removes only these.\n";
constexpr std::string_view kVersionLine = "quarrow-copies 1\n";
// A line per copy of some 100 bytes: far beyond the largest library.
constexpr off_t kMaxRecordSize = off_t{1} << 30;
constexpr std::string_view kUnknown = "-";

/// Returns the regular file at path (never through a link); nullopt when it is absent or unreadable.
std::optional<std::string> readRecordFile(const fs::path& path, bool* present)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    *present = fd >= 0 || errno != ENOENT;
    if (fd < 0) {
        return std::nullopt;
    }
    std::optional<std::string> content;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= kMaxRecordSize) {
        std::string text;
        text.resize(static_cast<std::size_t>(status.st_size) + 1);
        std::size_t filled = 0;
        for (;;) {
            if (filled == text.size()) {
                text.resize(text.size() * 2);
            }
            const ssize_t got = ::read(fd, text.data() + filled, text.size() - filled);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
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
        if (c == '%' || byte < 0x20 || byte == 0x7F) {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
}

std::optional<std::string> unescaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        unsigned value = 0;
        if (i + 2 >= text.size() ||
            std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16).ptr != text.data() + i + 3) {
            return std::nullopt;
        }
        out += static_cast<char>(value);
        i += 2;
    }
    return out;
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
        if (!isSafeFileName(part) || isQuarrowOwnName(part)) {
            return false;
        }
        if (slash == std::string_view::npos) {
            break;
        }
        name.remove_prefix(slash + 1);
        if (name.empty()) {
            return false;
        }
    }
    return true;
}

std::vector<std::string_view> fieldsOf(std::string_view line)
{
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) {
            return fields;
        }
        line.remove_prefix(tab + 1);
    }
}

template <typename Number>
std::optional<Number> numberOf(std::string_view field)
{
    Number value{};
    if (field.empty() ||
        std::from_chars(field.data(), field.data() + field.size(), value).ptr != field.data() + field.size()) {
        return std::nullopt;
    }
    return value;
}

template <typename Number>
void appendNumber(std::string& out, const std::optional<Number>& value)
{
    if (value) {
        out += std::to_string(*value);
    } else {
        out += kUnknown;
    }
}

}  // namespace

std::string CopyRecord::keyOf(std::string_view persistentId, std::string_view name)
{
    std::string key(persistentId);
    key += '\0';
    key += name;
    return key;
}

void CopyRecord::reindex()
{
    m_byKey.clear();
    m_byTrack.clear();
    m_byKey.reserve(m_copies.size());
    m_byTrack.reserve(m_copies.size());
    for (std::size_t i = 0; i < m_copies.size(); ++i) {
        m_byKey[keyOf(m_copies[i].persistentId, m_copies[i].name)] = i;
        m_byTrack[m_copies[i].persistentId].push_back(i);
    }
}

std::optional<CopyRecord> CopyRecord::parse(std::string_view text)
{
    if (!text.starts_with(kHeader) || !text.substr(kHeader.size()).starts_with(kVersionLine)) {
        return std::nullopt;
    }
    text.remove_prefix(kHeader.size() + kVersionLine.size());
    CopyRecord record;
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
        const std::vector<std::string_view> fields = fieldsOf(line);
        // Lines of kinds this version does not know, and damaged lines, are passed over.
        if (fields[0] == "folder" && fields.size() >= 2) {
            if (std::optional<std::string> name = unescaped(fields[1]); name && isRecordableName(*name)) {
                record.addFolder(*name);
            }
            continue;
        }
        if (fields[0] != "copy" || fields.size() < 7) {
            continue;
        }
        RecordedCopy copy;
        std::optional<std::string> persistentId = unescaped(fields[1]);
        std::optional<std::string> name = unescaped(fields[2]);
        if (!persistentId || !name || !isSafeFileName(*persistentId) || !isRecordableName(*name)) {
            continue;
        }
        copy.persistentId = std::move(*persistentId);
        copy.name = std::move(*name);
        copy.sourceSize = numberOf<std::uint64_t>(fields[3]);
        copy.sourceModifiedNanoseconds = numberOf<std::int64_t>(fields[4]);
        if (fields[5] == "?") {
            copy.targetKnown = false;
        } else if (fields[5] != "copy") {
            copy.target = parseConversionTarget(fields[5]);
            if (!copy.target) {
                copy.targetKnown = false;
            }
        }
        copy.sampleRate = numberOf<int>(fields[6]);
        if (fields.size() >= 8 && fields[7] != kUnknown) {
            copy.exportFile = unescaped(fields[7]).value_or(std::string());
        }
        (void)record.set(std::move(copy));
    }
    return record;
}

std::string CopyRecord::text() const
{
    std::string out(kHeader);
    out += kVersionLine;
    out.reserve(out.size() + m_copies.size() * 80 + m_folders.size() * 40);
    for (const std::string& folder : m_folders) {
        out += "folder\t";
        appendEscaped(out, folder);
        out += '\n';
    }
    for (const RecordedCopy& copy : m_copies) {
        out += "copy\t";
        appendEscaped(out, copy.persistentId);
        out += '\t';
        appendEscaped(out, copy.name);
        out += '\t';
        appendNumber(out, copy.sourceSize);
        out += '\t';
        appendNumber(out, copy.sourceModifiedNanoseconds);
        out += '\t';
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
    result.m_damaged = present && !record;
    return result;
}

bool CopyRecord::writeTo(const fs::path& folder) const
{
    const fs::path path = folder / kCopyRecordName;
    if (empty()) {
        return ::unlink(path.c_str()) == 0 || errno == ENOENT;
    }
    const std::string contents = text();
    return writeFilesIntoFolder(folder, {FileToWrite{std::string(kCopyRecordName), contents, true}}).front();
}

const RecordedCopy* CopyRecord::find(std::string_view persistentId, std::string_view name) const
{
    const auto found = m_byKey.find(keyOf(persistentId, name));
    return found == m_byKey.end() ? nullptr : &m_copies[found->second];
}

std::vector<const RecordedCopy*> CopyRecord::copiesOf(std::string_view persistentId) const
{
    std::vector<const RecordedCopy*> copies;
    const auto found = m_byTrack.find(std::string(persistentId));
    if (found != m_byTrack.end()) {
        for (const std::size_t position : found->second) {
            copies.push_back(&m_copies[position]);
        }
    }
    return copies;
}

bool CopyRecord::set(RecordedCopy copy)
{
    std::string key = keyOf(copy.persistentId, copy.name);
    const auto found = m_byKey.find(key);
    if (found != m_byKey.end()) {
        if (m_copies[found->second] == copy) {
            return false;
        }
        m_copies[found->second] = std::move(copy);
        return true;
    }
    m_byKey.emplace(std::move(key), m_copies.size());
    m_byTrack[copy.persistentId].push_back(m_copies.size());
    m_copies.push_back(std::move(copy));
    return true;
}

void CopyRecord::remove(std::string_view persistentId, std::string_view name)
{
    if (find(persistentId, name) == nullptr) {
        return;
    }
    (void)keepOnly([&](const RecordedCopy& copy) { return copy.persistentId != persistentId || copy.name != name; });
}

void CopyRecord::addFolder(std::string_view name)
{
    if (m_folderNames.emplace(name).second) {
        m_folders.emplace_back(name);
    }
}

void CopyRecord::removeFolder(std::string_view name)
{
    if (m_folderNames.erase(std::string(name)) != 0) {
        m_folders.erase(std::remove(m_folders.begin(), m_folders.end(), name), m_folders.end());
    }
}

}  // namespace quarrow::core

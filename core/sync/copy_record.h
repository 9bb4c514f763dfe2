// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The record of the copies Quarrow made in an export folder: a hidden file beside them that
// names, for each copy, its track and what it was made from. A file under a copy's name is
// written over or removed only when this record or an earlier export vouches for it as that
// track's copy, and a copy the record lists serves again even when the export that named it
// was never saved (a stop, a crash, a failed save).

#include "core/convert/audio_conversion.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quarrow::core {

/// The record's name in the export folder.
inline constexpr std::string_view kCopyRecordName = ".quarrow-copies";

/// One copy the record lists.
struct RecordedCopy {
    std::string persistentId;
    std::string name;  // relative to the export folder, parts separated by "/"
    /// What the copy was made from: the source's size and modification time. Absent for a copy
    /// taken over from an earlier export, whose source was never looked at.
    std::optional<std::uint64_t> sourceSize;
    std::optional<std::int64_t> sourceModifiedNanoseconds;
    /// Whether target says what the copy is: false for a copy whose making was under way when
    /// the record was written (an earlier file may still be there under its name).
    bool targetKnown = true;
    std::optional<ConversionTarget> target;  // what it was converted into; nullopt: a copy byte for byte
    std::optional<int> sampleRate;           // of a converted copy, when known
    /// The export file of the run that made or took over the copy, as that run saved it; empty
    /// when not known. Two exports sharing one folder never replace each other's copies.
    std::string exportFile;

    friend bool operator==(const RecordedCopy&, const RecordedCopy&) = default;
};

/// The copies and folders Quarrow made in one export folder.
class CopyRecord {
public:
    /// The version of the format this Quarrow writes; a record of another version lists nothing.
    static constexpr int kVersion = 1;

    /// Reads the record in folder; an absent, unreadable or damaged one lists nothing.
    [[nodiscard]] static CopyRecord readFrom(const std::filesystem::path& folder);
    /// Reads the record's text; nullopt when it is no record of this version.
    [[nodiscard]] static std::optional<CopyRecord> parse(std::string_view text);
    /// Returns the record as its file holds it.
    [[nodiscard]] std::string text() const;
    /// Writes the record into folder, whole or not at all, as the copies are written; a record
    /// that lists nothing removes the file. Returns false when the file could not be written.
    [[nodiscard]] bool writeTo(const std::filesystem::path& folder) const;

    /// Returns whether the record file was there when it was read.
    [[nodiscard]] bool wasPresent() const { return m_present; }
    /// Returns whether the record file was there but could not be read or is no record: then
    /// nothing in the folder is known to be Quarrow's.
    [[nodiscard]] bool damaged() const { return m_damaged; }
    [[nodiscard]] bool empty() const { return m_copies.empty() && m_folders.empty(); }

    /// Returns the entry of the copy called name of track persistentId; nullptr when it has none.
    [[nodiscard]] const RecordedCopy* find(std::string_view persistentId, std::string_view name) const;
    /// Returns every copy of track persistentId the record lists.
    [[nodiscard]] std::vector<const RecordedCopy*> copiesOf(std::string_view persistentId) const;
    /// Returns every copy listed, in the record's order.
    [[nodiscard]] const std::vector<RecordedCopy>& copies() const { return m_copies; }

    /// Lists copy, replacing the entry of the same track and name. Returns whether the record changed.
    bool set(RecordedCopy copy);
    /// Drops the entry of the copy called name of track persistentId.
    void remove(std::string_view persistentId, std::string_view name);
    /// Keeps only the copies for which keep returns true. Returns whether any went.
    template <typename Keep>
    bool keepOnly(Keep keep)
    {
        std::vector<RecordedCopy> kept;
        kept.reserve(m_copies.size());
        for (RecordedCopy& copy : m_copies) {
            if (keep(static_cast<const RecordedCopy&>(copy))) {
                kept.push_back(std::move(copy));
            }
        }
        const bool changed = kept.size() != m_copies.size();
        m_copies = std::move(kept);
        if (changed) {
            reindex();
        }
        return changed;
    }

    /// The folders Quarrow made in the export folder (relative, "/" between parts), in order.
    [[nodiscard]] const std::vector<std::string>& folders() const { return m_folders; }
    void addFolder(std::string_view name);
    void removeFolder(std::string_view name);

private:
    void reindex();
    [[nodiscard]] static std::string keyOf(std::string_view persistentId, std::string_view name);

    bool m_present = false;
    bool m_damaged = false;
    std::vector<RecordedCopy> m_copies;
    std::unordered_map<std::string, std::size_t> m_byKey;  // persistent id, NUL, name: position in m_copies
    std::unordered_map<std::string, std::vector<std::size_t>> m_byTrack;
    std::vector<std::string> m_folders;
    std::unordered_set<std::string> m_folderNames;  // m_folders, to look up
};

}  // namespace quarrow::core

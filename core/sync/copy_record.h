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
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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
    [[nodiscard]] bool empty() const { return copies().empty() && m_folders.empty(); }

    /// Returns the entry of the copy called name of track persistentId; nullptr when it has none.
    [[nodiscard]] const RecordedCopy* find(std::string_view persistentId, std::string_view name) const;
    /// Returns every copy of track persistentId the record lists.
    [[nodiscard]] std::vector<const RecordedCopy*> copiesOf(std::string_view persistentId) const;
    /// Returns every copy listed, in the record's order.
    [[nodiscard]] const std::vector<RecordedCopy>& copies() const;

    /// Lists copy, replacing the entry of the same track and name. Returns whether the record changed.
    bool set(RecordedCopy copy);
    /// Drops the entry of the copy called name of track persistentId.
    void remove(std::string_view persistentId, std::string_view name);
    /// Keeps only the copies for which keep returns true, in their order. Returns whether any went.
    template <typename Keep>
    bool keepOnly(Keep keep)
    {
        std::size_t kept = 0;
        const std::vector<RecordedCopy>& listed = copies();
        while (kept < listed.size() && keep(listed[kept])) {
            ++kept;
        }
        if (kept == listed.size()) {
            return false;  // shared copies stay shared
        }
        std::vector<RecordedCopy>& list = own().list;
        for (std::size_t i = kept + 1; i < list.size(); ++i) {
            if (keep(static_cast<const RecordedCopy&>(list[i]))) {
                list[kept++] = std::move(list[i]);
            }
        }
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(kept), list.end());
        reindex();
        return true;
    }

    /// The folders Quarrow made in the export folder (relative, "/" between parts), in order.
    [[nodiscard]] const std::vector<std::string>& folders() const { return m_folders; }
    void addFolder(std::string_view name);
    void removeFolder(std::string_view name);

private:
    static constexpr std::uint32_t kNoCopy = 0xFFFFFFFF;
    /// One place of the index: the key of a track's persistent id and the position of one of its
    /// copies in the list (kNoCopy: a free place).
    struct Slot {
        std::uint64_t key = 0;
        std::uint32_t position = kNoCopy;
    };
    /// The copies in the record's order, and their index by persistent id: open addressing with
    /// linear probing over a power of two of places, at most half of them taken, so that a
    /// look-up hashes no string and allocates nothing.
    struct Copies {
        std::vector<RecordedCopy> list;
        std::vector<Slot> index;
    };

    /// Returns the copies to change, no longer shared with another record.
    Copies& own();
    void reindex();
    /// Returns the place of the copy called name of track persistentId (key: its id's key), or
    /// the free place where it would go; nullopt when there is no index yet.
    [[nodiscard]] std::optional<std::size_t> placeFor(std::uint64_t key, std::string_view persistentId,
                                                      std::string_view name) const;
    [[nodiscard]] std::size_t placeOf(std::uint64_t key) const;
    [[nodiscard]] static std::uint64_t keyOf(std::string_view persistentId);

    bool m_present = false;
    bool m_damaged = false;
    // Shared by a record and its copies until one of them changes (a run's copy of the record its
    // plan read, which the plan's actions point into); null: no copies.
    std::shared_ptr<Copies> m_copies;
    std::vector<std::string> m_folders;
    std::unordered_set<std::string> m_folderNames;  // m_folders, to look up
};

}  // namespace quarrow::core

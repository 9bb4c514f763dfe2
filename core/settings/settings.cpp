// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings/settings.h"

#include <cassert>
#include <utility>

namespace quarrow::core {

namespace {

// Joins folder and a relative path with exactly one separator between them.
std::string joinPath(std::string_view folder, std::string_view relative)
{
    std::string path(folder);
    // A lone "/" survives the trimming because it is the root itself: "/Users/a//" gives
    // "/Users/a/iTunes" for "iTunes", and "/" gives "/iTunes". An empty folder gets a separator
    // too, so the result then starts at the root.
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    path += relative;
    return path;
}

std::string defaultSourceLibrary(const Environment& environment)
{
    return joinPath(environment.musicFolder, "iTunes/iTunes Library.xml");
}

std::string defaultTargetLibrary(const Environment& environment)
{
    return joinPath(environment.homeFolder, "Desktop/Exported Library.xml");
}

std::string defaultExportFolder(const Environment& environment)
{
    return joinPath(environment.homeFolder, "Desktop/Exported Music");
}

// The text form of a flag's default. settingFlag compares it with "true", so a default of on would
// have to be spelled exactly that way.
std::string off(const Environment& /*environment*/)
{
    return "false";
}

// The same word that parseCopyNames reads as CopyNames::Ids. The two must stay equal, so that an
// absent key and a stored "ids" mean the same layout.
std::string idsNames(const Environment& /*environment*/)
{
    return "ids";
}

// One row per setting. The location base's default, the export folder's own URL, is formed
// by the export from the folder it is given.
constexpr SettingRow kSettingTable[] = {
    {kSettingSourceLibrary, defaultSourceLibrary, SettingType::Path},
    {kSettingTargetLibrary, defaultTargetLibrary, SettingType::Path},
    {kSettingExportFolder, defaultExportFolder, SettingType::Path},
    {kSettingSynchronize, off, SettingType::Flag},
    {kSettingWritePlaylistFiles, off, SettingType::Flag},
    {kSettingConvertFormat, nullptr, SettingType::ConversionFormat, true},
    {kSettingConvertAboveBitRate, off, SettingType::Flag, true},
    {kSettingLocationRules, nullptr, SettingType::LocationRules, true},
    {kSettingLocationBase, nullptr, SettingType::LocationBase, true},
    {kSettingUpdateChangedFiles, off, SettingType::Flag},
    {kSettingCopyNames, idsNames, SettingType::CopyNames, true},
    {kSettingPlaylistExportFolder, nullptr, SettingType::Path},
    {kSettingPlaylistExportPaths, nullptr, SettingType::ServerPathForm},
    {kSettingPlaylistExportBase, nullptr, SettingType::ServerBase},
    {kSettingWindowGeometry, nullptr, SettingType::Geometry},
};

}  // namespace

// The span looks into a constant table with static storage, so it and the rows it shows stay valid
// for the whole program.
std::span<const SettingRow> settingTable()
{
    return kSettingTable;
}

const SettingRow& settingRow(std::string_view key)
{
    // A linear search is enough for a table of this size, and it needs no second structure to keep
    // in step with the rows.
    for (const SettingRow& row : kSettingTable) {
        if (row.key == key) {
            return row;
        }
    }
    // A key without a row is a programming error and stops a build with assertions. Where NDEBUG
    // drops the assertion, the first row is returned, because a reference must refer to something.
    assert(false && "every setting has its row in the table");
    return kSettingTable[0];
}

std::optional<std::string> storedSetting(const Settings& settings, std::string_view key)
{
    const SettingRow& row = settingRow(key);
    if (row.type == SettingType::Flag) {
        // A flag is asked for as a bool first, so that one stored as a real bool comes out as
        // "true" or "false". When the store has no bool for the key, its text is returned
        // unchanged, which lets the parser judge it instead of hiding it behind the default.
        const std::optional<bool> flag = settings.boolValue(key);
        return flag ? std::optional<std::string>(*flag ? "true" : "false") : settings.stringValue(key);
    }
    return settings.stringValue(key);
}

std::string settingText(const Settings& settings, std::string_view key, const Environment& environment)
{
    // The default is taken only when the key is absent. A stored empty text counts as stored and
    // is returned empty.
    if (std::optional<std::string> stored = storedSetting(settings, key)) {
        return std::move(*stored);
    }
    const SettingRow& row = settingRow(key);
    // Path defaults are built from environment, so a caller that leaves it out gets one without
    // its home or music folder, such as "/Desktop/Exported Music". A row without a default yields
    // the empty text.
    return row.defaultOf != nullptr ? row.defaultOf(environment) : std::string();
}

bool settingFlag(const Settings& settings, std::string_view key)
{
    assert(settingRow(key).type == SettingType::Flag);
    if (const std::optional<bool> flag = settings.boolValue(key)) {
        return *flag;
    }
    // The default is called without a null check, so each row of type Flag must have one. An empty
    // Environment will do, as flag defaults do not look at it.
    return settingRow(key).defaultOf(Environment{}) == "true";
}

std::string sourceLibraryPath(const Settings& settings, const Environment& environment)
{
    return settingText(settings, kSettingSourceLibrary, environment);
}

std::string targetLibraryPath(const Settings& settings, const Environment& environment)
{
    return settingText(settings, kSettingTargetLibrary, environment);
}

std::string exportFolderPath(const Settings& settings, const Environment& environment)
{
    return settingText(settings, kSettingExportFolder, environment);
}

void OverrideSettings::setOverride(std::string_view key, std::string value)
{
    // The lock is taken here, and the mutex is not recursive, so a method that already holds it
    // must not call this one.
    std::lock_guard lock(m_mutex);
    m_overrides.insert_or_assign(std::string(key), std::move(value));
}

void OverrideSettings::overrideLibraries(const std::optional<std::string>& source,
                                         const std::optional<std::string>& target)
{
    // Each path is set under its own lock, so another thread can see the new source before the new
    // target. An absent argument leaves that key's present answer as it is.
    if (source) {
        setOverride(kSettingSourceLibrary, *source);
    }
    if (target) {
        setOverride(kSettingTargetLibrary, *target);
    }
}

std::optional<std::string> OverrideSettings::stringValue(std::string_view key) const
{
    // The lock also covers the read of the inner store, so the read cannot fall between the two
    // steps of a write. The inner store must therefore not call back into this one.
    std::lock_guard lock(m_mutex);
    if (const auto found = m_overrides.find(key); found != m_overrides.end()) {
        return found->second;
    }
    return m_inner.stringValue(key);
}

std::optional<bool> OverrideSettings::boolValue(std::string_view key) const
{
    std::lock_guard lock(m_mutex);
    return m_inner.boolValue(key);
}

// Each write ends the key's override under the same lock, so a reader sees either the override
// or the written value, never the stale stored one in between.
void OverrideSettings::endOverride(std::string_view key)
{
    // The caller must already hold m_mutex, as the three writers do. A key without an override is
    // left alone.
    if (const auto found = m_overrides.find(key); found != m_overrides.end()) {
        m_overrides.erase(found);
    }
}

void OverrideSettings::setString(std::string_view key, const std::string& value)
{
    std::lock_guard lock(m_mutex);
    endOverride(key);
    m_inner.setString(key, value);
}

void OverrideSettings::setBool(std::string_view key, bool value)
{
    std::lock_guard lock(m_mutex);
    endOverride(key);
    m_inner.setBool(key, value);
}

void OverrideSettings::remove(std::string_view key)
{
    std::lock_guard lock(m_mutex);
    // With the override and the stored value both gone, the key reads as absent, and settingText
    // forms its default again.
    endOverride(key);
    m_inner.remove(key);
}

}  // namespace quarrow::core

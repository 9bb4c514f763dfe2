// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings/settings.h"

namespace quarrow::core {

namespace {

// Joins folder and a relative path with exactly one separator between them.
std::string joinPath(std::string_view folder, std::string_view relative)
{
    std::string path(folder);
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    path += relative;
    return path;
}

}  // namespace

std::string sourceLibraryPath(const Settings& settings, const Environment& environment)
{
    if (auto stored = settings.stringValue(kSettingSourceLibrary)) {
        return *stored;
    }
    return joinPath(environment.musicFolder, "iTunes/iTunes Library.xml");
}

std::string targetLibraryPath(const Settings& settings, const Environment& environment)
{
    if (auto stored = settings.stringValue(kSettingTargetLibrary)) {
        return *stored;
    }
    return joinPath(environment.homeFolder, "Desktop/Exported Library.xml");
}

std::string exportFolderPath(const Settings& settings, const Environment& environment)
{
    if (auto stored = settings.stringValue(kSettingExportFolder)) {
        return *stored;
    }
    return joinPath(environment.homeFolder, "Desktop/Exported Music");
}

void OverrideSettings::setOverride(std::string_view key, std::string value)
{
    std::lock_guard lock(m_mutex);
    m_overrides.insert_or_assign(std::string(key), std::move(value));
}

void OverrideSettings::overrideLibraries(const std::optional<std::string>& source,
                                         const std::optional<std::string>& target)
{
    if (source) {
        setOverride(kSettingSourceLibrary, *source);
    }
    if (target) {
        setOverride(kSettingTargetLibrary, *target);
    }
}

std::optional<std::string> OverrideSettings::stringValue(std::string_view key) const
{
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
    endOverride(key);
    m_inner.remove(key);
}

}  // namespace quarrow::core

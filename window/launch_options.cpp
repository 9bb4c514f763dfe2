// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/launch_options.h"

#include <QCommandLineParser>

namespace quarrow::window {

namespace {

const QString kChooseLibrary = QStringLiteral("choose-library");
const QString kSettings = QStringLiteral("settings");
const QString kSource = QStringLiteral("source");
const QString kTarget = QStringLiteral("target");

std::optional<QString> optionalValue(const QCommandLineParser& parser, const QString& name)
{
    if (!parser.isSet(name)) {
        return std::nullopt;
    }
    return parser.value(name);
}

}  // namespace

void addLaunchOptions(QCommandLineParser& parser)
{
    // In the user's language: the translations are installed before the options are read.
    //% "Lists the playlists and artists of an iTunes library and exports the ticked ones into a smaller library,
    // optionally with a folder of their music."
    parser.setApplicationDescription(qtTrId("help.window.description"));
    parser.addHelpOption();
    parser.addVersionOption();
    //% "file"
    const QString file = qtTrId("help.value.file");
    parser.addOptions({
        //% "Ask which library file to read before the window opens (as holding Alt at launch does)."
        {kChooseLibrary, qtTrId("help.window.choose_library")},
        //% "Keep the settings in <file> instead of the user's settings."
        {kSettings, qtTrId("help.window.settings"), file},
        //% "Read the library <file> in this run instead of the stored one."
        {kSource, qtTrId("help.window.source"), file},
        //% "Take <file> as the last export in this run instead of the stored one."
        {kTarget, qtTrId("help.window.target"), file},
    });
}

LaunchOptions launchOptionsFrom(const QCommandLineParser& parser)
{
    LaunchOptions options;
    options.chooseLibrary = parser.isSet(kChooseLibrary);
    options.settingsFile = optionalValue(parser, kSettings);
    options.sourceLibrary = optionalValue(parser, kSource);
    options.targetLibrary = optionalValue(parser, kTarget);
    return options;
}

void OverrideSettings::setOverride(std::string_view key, std::string value)
{
    std::lock_guard lock(m_mutex);
    m_overrides.insert_or_assign(std::string(key), std::move(value));
}

void OverrideSettings::overrideLibraries(const LaunchOptions& options)
{
    if (options.sourceLibrary) {
        setOverride(core::kSettingSourceLibrary, options.sourceLibrary->toStdString());
    }
    if (options.targetLibrary) {
        setOverride(core::kSettingTargetLibrary, options.targetLibrary->toStdString());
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

}  // namespace quarrow::window

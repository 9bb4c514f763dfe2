// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The user's settings as the tasks see them: the store, its keys, the folders the defaults are
// formed from, the defaults, and the values one run sets without storing them.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace quarrow::core {

/// The user's preferences store. Thread-safe; each read or write takes effect whole.
/// Absent keys read as nullopt: readers form their defaults themselves.
class Settings {
public:
    virtual ~Settings() = default;
    [[nodiscard]] virtual std::optional<std::string> stringValue(std::string_view key) const = 0;
    [[nodiscard]] virtual std::optional<bool> boolValue(std::string_view key) const = 0;
    virtual void setString(std::string_view key, const std::string& value) = 0;
    virtual void setBool(std::string_view key, bool value) = 0;
    virtual void remove(std::string_view key) = 0;
};

inline constexpr std::string_view kSettingSourceLibrary = "SourceLibrary";
inline constexpr std::string_view kSettingTargetLibrary = "TargetLibrary";
inline constexpr std::string_view kSettingExportFolder = "ExportFolder";
inline constexpr std::string_view kSettingSynchronize = "Synchronize";
/// Where the user's own music folders lie, per source library: lines "library\tfrom\tto".
inline constexpr std::string_view kSettingLocationRules = "LocationRules";
/// The URL under which the export folder is seen where the exported library is used.
inline constexpr std::string_view kSettingLocationBase = "LocationBase";
/// What copies are converted into while synchronizing, "mp3:192", "aac:256" or "opus:160"; absent: no conversion.
inline constexpr std::string_view kSettingConvertFormat = "ConvertFormat";
/// Whether lossy sources above the conversion's bit rate are converted too (bool, off by default).
inline constexpr std::string_view kSettingConvertAboveBitRate = "ConvertAboveBitRate";
/// Whether a synchronizing run also writes a playlist file for players per exported playlist (off when absent).
inline constexpr std::string_view kSettingWritePlaylistFiles = "WritePlaylistFiles";
/// Whether a kept copy whose source file has changed (size or modification time) is copied again.
inline constexpr std::string_view kSettingUpdateChangedFiles = "UpdateChangedFiles";
/// How the export folder names its copies: "ids" (absent: after persistent ids) or "readable" (Artist/Album/NN Title).
inline constexpr std::string_view kSettingCopyNames = "CopyNames";
/// The window's size and place, as the window system encodes them (base64).
inline constexpr std::string_view kSettingWindowGeometry = "WindowGeometry";

/// The folders the defaults are formed from.
struct Environment {
    std::string homeFolder;   // the user's home folder
    std::string musicFolder;  // the user's Music folder
};

/// Returns "SourceLibrary", or its default: <music>/iTunes/iTunes Library.xml.
[[nodiscard]] std::string sourceLibraryPath(const Settings& settings, const Environment& environment);
/// Returns "TargetLibrary", or its default: <home>/Desktop/Exported Library.xml.
[[nodiscard]] std::string targetLibraryPath(const Settings& settings, const Environment& environment);
/// Returns "ExportFolder", or its default: <home>/Desktop/Exported Music.
[[nodiscard]] std::string exportFolderPath(const Settings& settings, const Environment& environment);

/// A settings store that answers some keys with values of this run and passes everything else
/// through. Writing a key passes the write through and ends its override, so a choice the user
/// makes (a new source library, a saved target) is both stored and used from then on.
class OverrideSettings final : public Settings {
public:
    /// Overrides keys of inner, which must outlive this store.
    explicit OverrideSettings(Settings& inner) : m_inner(inner) {}
    /// Overrides keys of inner, which this store keeps.
    explicit OverrideSettings(std::unique_ptr<Settings> inner) : m_owned(std::move(inner)), m_inner(*m_owned) {}

    /// Answers key with value until key is written or removed.
    void setOverride(std::string_view key, std::string value);
    /// Overrides the source and target library paths that this run names, where it names them.
    void overrideLibraries(const std::optional<std::string>& source, const std::optional<std::string>& target);

    [[nodiscard]] std::optional<std::string> stringValue(std::string_view key) const override;
    [[nodiscard]] std::optional<bool> boolValue(std::string_view key) const override;
    void setString(std::string_view key, const std::string& value) override;
    void setBool(std::string_view key, bool value) override;
    void remove(std::string_view key) override;

private:
    void endOverride(std::string_view key);

    std::unique_ptr<Settings> m_owned;
    Settings& m_inner;
    mutable std::mutex m_mutex;
    std::map<std::string, std::string, std::less<>> m_overrides;
};

}  // namespace quarrow::core

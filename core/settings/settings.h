// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The user's settings as the tasks see them: the store, its keys, the table that gives each key
// its type and its default, the one accessor that reads a setting through the table, and the
// values one run sets without storing them. Each type's parser is in setting_parsers.h.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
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
/// Where the playlists for a media server were last written (File > Export Playlists...).
inline constexpr std::string_view kSettingPlaylistExportFolder = "PlaylistExportFolder";
/// How those playlists name the files: "here", "relative" or "base" (absent: "here").
inline constexpr std::string_view kSettingPlaylistExportPaths = "PlaylistExportPaths";
/// The server's root of the library's music folder, for "base".
inline constexpr std::string_view kSettingPlaylistExportBase = "PlaylistExportBase";
/// The window's size and place, as the window system encodes them (base64).
inline constexpr std::string_view kSettingWindowGeometry = "WindowGeometry";

/// The folders the defaults are formed from.
struct Environment {
    std::string homeFolder;   // the user's home folder
    std::string musicFolder;  // the user's Music folder
};

/// What a setting holds, which says how its stored text is parsed (setting_parsers.h).
enum class SettingType {
    Path,              // a file or folder on this computer, any text
    Flag,              // on or off: "true", "false", "1" or "0"
    ConversionFormat,  // "mp3", "aac" or "opus", optionally with a bit rate ("mp3:192")
    LocationBase,      // a file: URL of a folder, or a path as another computer writes it ("E:\Music")
    LocationRules,     // lines "library\tfrom\tto" with "\t", "\n" and "\\" escaped in the fields
    ServerPathForm,    // how playlists for a media server name files: "here", "relative" or "base"
    ServerBase,        // the server's root of the music folder: a POSIX or Windows path, or a URL
    CopyNames,         // how the export folder names its copies: "ids" or "readable"
    Geometry           // what the window system gives, never read by a run
};

/// One setting: its key, its type and its default. A default is formed when the key is absent
/// and is never stored or registered. Settings without a default are absent until chosen.
struct SettingRow {
    std::string_view key;
    /// The value of an absent key; nullptr: none (absent means "not chosen").
    std::string (*defaultOf)(const Environment& environment);
    SettingType type;
    /// Whether a run checks the stored value first and stops, changing nothing, when Quarrow
    /// cannot use it (rather than taking the default in its place).
    bool checkedBeforeRuns = false;
};

/// The table of every setting, one row per key.
[[nodiscard]] std::span<const SettingRow> settingTable();
/// Returns the row of key, which must be one of the table's.
[[nodiscard]] const SettingRow& settingRow(std::string_view key);

// The accessor: every read of a setting goes through one of these.

/// Returns the stored text of key, or nullopt when it is absent (no default is formed).
[[nodiscard]] std::optional<std::string> storedSetting(const Settings& settings, std::string_view key);
/// Returns the stored text of key, or its default; empty when it has neither.
[[nodiscard]] std::string settingText(const Settings& settings, std::string_view key,
                                      const Environment& environment = {});
/// Returns the flag key as stored, or its default (off) when it is absent or no flag.
[[nodiscard]] bool settingFlag(const Settings& settings, std::string_view key);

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

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The small interfaces through which the tasks reach the rest of the system.
// The window implements them, so does the command line, so do the tests'
// recording fakes. Nothing here depends on Qt.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow::core {

/// The progress interface: seven operations that run on the main thread.
class Progress {
public:
    virtual ~Progress() = default;
    /// A task is starting: lock the controls, show an indeterminate bar and the waiting text.
    virtual void startProgress() = 0;
    /// The task has reached percent (0 to 100).
    virtual void updateProgress(double percent) = 0;
    /// The task is at the step text (already localized).
    virtual void updateStatus(const std::string& text) = 0;
    /// The task has ended without a message: unlock the controls.
    virtual void stopProgress() = 0;
    /// The task has succeeded: show text, unlock the controls.
    virtual void stopSuccess(const std::string& text) = 0;
    /// Show text as an error, unlock the controls.
    virtual void stopError(const std::string& text) = 0;
    /// The task has failed: show text as an error, leave the tables and extract locked.
    virtual void stopSevere(const std::string& text) = 0;
};

/// Why a load failed, for a window that offers more than the message.
struct LoadFailure {
    enum class Kind { ITunesRunning, SourceNotFound, SourceUnreadable };
    Kind kind = Kind::SourceUnreadable;
    /// The source library path the load tried.
    std::string path;
    /// The localized reason and line of a read fault; empty when there is none.
    std::string details;
};

/// The window as the tasks see it: the progress interface plus the other main-thread work.
/// Every operation runs on the main thread; tasks reach it through MainThread.
class TaskWindow : public Progress {
public:
    /// Reloads every row of the playlist table.
    virtual void reloadPlaylistTable() = 0;
    /// Reloads every row of the artist table.
    virtual void reloadArtistTable() = 0;
    /// Returns whether the synchronize switch is on.
    virtual bool isSynchronizeOn() = 0;
    /// Asks where to save the exported library, seeded with a folder and a file name;
    /// returns the chosen absolute path, or nullopt when the user cancels.
    virtual std::optional<std::string> runSavePanel(const std::string& folder, const std::string& fileName) = 0;
    /// Asks whether to create the export folder folder, which is missing at the start of a run
    /// (its drive may not be connected); returns false to end the run with nothing changed.
    virtual bool askCreateExportFolder(const std::string& folder)
    {
        (void)folder;
        return true;
    }
    /// Asks whether to go on with a run that removes count of the copies copies in the export
    /// folder; returns false to end the run with nothing changed.
    virtual bool askRemoveMany(std::size_t count, std::size_t copies)
    {
        (void)count;
        (void)copies;
        return true;
    }
    /// Receives, before the outcome call, one line per file that could not be copied or removed.
    virtual void setOutcomeDetails(const std::vector<std::string>& lines) { (void)lines; }
    /// The load has failed with text: by default stopSevere(text); a window may also show the
    /// failure's details and offer to choose another library.
    virtual void stopLoadFailed(const std::string& text, const LoadFailure& failure)
    {
        (void)failure;
        stopSevere(text);
    }
};

/// Hands work from a task thread to the main thread, in the order handed over.
class MainThread {
public:
    virtual ~MainThread() = default;
    /// Runs work on the main thread and returns when it has run.
    virtual void invokeBlocking(std::function<void()> work) = 0;
    /// Queues work for the main thread and returns at once.
    virtual void invokeQueued(std::function<void()> work) = 0;
};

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
/// Whether a synchronizing run also writes a playlist file for players per exported playlist (off when absent).
inline constexpr std::string_view kSettingWritePlaylistFiles = "WritePlaylistFiles";
/// Whether a kept copy whose source file has changed (size or modification time) is copied again.
inline constexpr std::string_view kSettingUpdateChangedFiles = "UpdateChangedFiles";
/// What copies are converted into while synchronizing, "mp3:192", "aac:256" or "opus:160"; absent: no conversion.
inline constexpr std::string_view kSettingConvertFormat = "ConvertFormat";
/// Whether lossy sources above the conversion's bit rate are converted too (bool, off by default).
inline constexpr std::string_view kSettingConvertAboveBitRate = "ConvertAboveBitRate";
/// The window's size and place, as the window system encodes them (base64).
inline constexpr std::string_view kSettingWindowGeometry = "WindowGeometry";

/// The localized string table, looked up by key at the moment of use, from any thread.
class Texts {
public:
    virtual ~Texts() = default;
    /// Returns the text of key; a key the table lacks gives the key itself.
    [[nodiscard]] virtual std::string text(std::string_view key) const = 0;
    /// Returns the number scaled / 10^decimals with decimals digits after the point (scaled 81,
    /// decimals 1: "8.1"), grouped in thousands. Every number in a text becomes text here. By
    /// default with the table's "number.group_separator" and "number.decimal_point"; the
    /// application's texts write numbers as the user's locale does, as the lists show them.
    [[nodiscard]] virtual std::string number(std::uint64_t scaled, unsigned decimals) const;
};

/// Replaces %1, %2, ... in format with the arguments, as Qt Linguist texts expect.
[[nodiscard]] std::string formatText(std::string_view format, std::initializer_list<std::string_view> arguments);

/// Returns bytes as a person reads them ("950 MB", "8.1 GB"), the number written as the texts write numbers.
[[nodiscard]] std::string formatByteSize(std::uint64_t bytes, const Texts& texts);
/// Returns count grouped in thousands as the texts write numbers ("1,234").
[[nodiscard]] std::string formatCount(std::uint64_t count, const Texts& texts);
/// Returns how long seconds are as "about 2 minutes left" and the like.
[[nodiscard]] std::string formatTimeLeft(double seconds, const Texts& texts);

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

}  // namespace quarrow::core

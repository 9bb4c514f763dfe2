// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a task tells the window while it runs and how it ends: the progress calls, and the
// window's other main-thread work as the tasks see it. The window implements them, so does the
// command line, so do the tests' recording fakes.

#include <string>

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
    /// The load has failed with text: by default stopSevere(text); a window may also show the
    /// failure's details and offer to choose another library.
    virtual void stopLoadFailed(const std::string& text, const LoadFailure& failure)
    {
        (void)failure;
        stopSevere(text);
    }
};

}  // namespace quarrow::core

// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/tasks/task_context.h"

#include <utility>

namespace quarrow::core {

// Carries the calls of a task or an export run to the window by wrapping each in a closure that
// the main thread runs. Blocking calls capture their strings by reference, since the caller's
// frame stands until the closure has run; queued calls outlive that frame and so own their
// strings. The closures hold the window itself, not the reporter, so a queued one needs only the
// window to be alive still.
std::string TaskReporter::text(std::string_view key, std::initializer_list<std::string_view> arguments) const
{
    std::string format = m_context.texts.text(key);
    // Without arguments formatText would leave each marker as it stands ("%1" stays "%1"), so the
    // looked-up text goes back as it is.
    if (arguments.size() == 0) {
        return format;
    }
    return formatText(format, arguments);
}

void TaskReporter::progress(double percent)
{
    TaskWindow& window = m_context.window;
    m_context.mainThread.invokeBlocking([&window, percent] { window.updateProgress(percent); });
}

void TaskReporter::queueProgress(double percent)
{
    TaskWindow& window = m_context.window;
    m_context.mainThread.invokeQueued([&window, percent] { window.updateProgress(percent); });
}

void TaskReporter::status(std::string_view key)
{
    TaskWindow& window = m_context.window;
    const std::string line = m_context.texts.text(key);
    m_context.mainThread.invokeBlocking([&window, &line] { window.updateStatus(line); });
    // The pause runs on the calling thread, after the window has taken the line, so the main
    // thread stays free. An empty function would throw when called, hence the test.
    if (m_context.pause) {
        m_context.pause();
    }
}

void TaskReporter::queueStatusText(std::string line)
{
    TaskWindow& window = m_context.window;
    m_context.mainThread.invokeQueued([&window, line = std::move(line)] { window.updateStatus(line); });
}

void TaskReporter::queueProgressText(double percent, std::string line)
{
    TaskWindow& window = m_context.window;
    // One closure carries both values, so no other queued work can come between the bar and its
    // line.
    m_context.mainThread.invokeQueued([&window, percent, line = std::move(line)] {
        window.updateProgress(percent);
        window.updateStatus(line);
    });
}

void TaskReporter::step(double percent, std::string_view key)
{
    // The bar moves first because status ends with the pause; the other way round it would lag
    // behind its line.
    progress(percent);
    status(key);
}

void TaskReporter::stopProgress()
{
    TaskWindow& window = m_context.window;
    m_context.mainThread.invokeBlocking([&window] { window.stopProgress(); });
}

void TaskReporter::queueStopProgress()
{
    TaskWindow& window = m_context.window;
    // Returns before the controls are unlocked, so the caller cannot take the window as finished
    // yet.
    m_context.mainThread.invokeQueued([&window] { window.stopProgress(); });
}

void TaskReporter::stopSuccess(const std::string& message)
{
    TaskWindow& window = m_context.window;
    m_context.mainThread.invokeBlocking([&window, &message] { window.stopSuccess(message); });
}

void TaskReporter::stopError(const std::string& message)
{
    TaskWindow& window = m_context.window;
    m_context.mainThread.invokeBlocking([&window, &message] { window.stopError(message); });
}

void TaskReporter::stopSevere(const std::string& message)
{
    TaskWindow& window = m_context.window;
    m_context.mainThread.invokeBlocking([&window, &message] { window.stopSevere(message); });
}

void TaskReporter::stopLoadFailed(const std::string& message, const LoadFailure& failure)
{
    TaskWindow& window = m_context.window;
    // The failure is lent only for this call; a window that needs it later must copy it.
    m_context.mainThread.invokeBlocking([&window, &message, &failure] { window.stopLoadFailed(message, failure); });
}

void HandedOverProgress::progress(double percent)
{
    Progress& window = m_window;
    m_mainThread.invokeBlocking([&window, percent] { window.updateProgress(percent); });
}

void HandedOverProgress::status(const std::string& line)
{
    Progress& window = m_window;
    m_mainThread.invokeBlocking([&window, &line] { window.updateStatus(line); });
    if (m_pause) {
        m_pause();
    }
}

void HandedOverProgress::progressText(double percent, std::string line)
{
    // Taken as a local reference so that the queued closure does not capture this object, which
    // may be gone when it runs.
    Progress& window = m_window;
    m_mainThread.invokeQueued([&window, percent, line = std::move(line)] {
        window.updateProgress(percent);
        window.updateStatus(line);
    });
}

}  // namespace quarrow::core

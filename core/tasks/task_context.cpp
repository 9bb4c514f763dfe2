// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/tasks/task_context.h"

#include <utility>

namespace quarrow::core {

std::string TaskReporter::text(std::string_view key, std::initializer_list<std::string_view> arguments) const
{
    std::string format = m_context.texts.text(key);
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
    m_context.mainThread.invokeQueued([&window, percent, line = std::move(line)] {
        window.updateProgress(percent);
        window.updateStatus(line);
    });
}

void TaskReporter::step(double percent, std::string_view key)
{
    progress(percent);
    status(key);
}

bool TaskReporter::isSynchronizeOn()
{
    TaskWindow& window = m_context.window;
    bool on = false;
    m_context.mainThread.invokeBlocking([&window, &on] { on = window.isSynchronizeOn(); });
    return on;
}

std::optional<std::string> TaskReporter::runSavePanel(const std::string& folder, const std::string& fileName)
{
    TaskWindow& window = m_context.window;
    std::optional<std::string> chosen;
    m_context.mainThread.invokeBlocking(
        [&window, &chosen, &folder, &fileName] { chosen = window.runSavePanel(folder, fileName); });
    return chosen;
}

bool TaskReporter::askCreateExportFolder(const std::string& folder)
{
    TaskWindow& window = m_context.window;
    bool create = false;
    m_context.mainThread.invokeBlocking([&window, &create, &folder] { create = window.askCreateExportFolder(folder); });
    return create;
}

bool TaskReporter::askRemoveMany(std::size_t count, std::size_t copies)
{
    TaskWindow& window = m_context.window;
    bool goOn = false;
    m_context.mainThread.invokeBlocking(
        [&window, &goOn, count, copies] { goOn = window.askRemoveMany(count, copies); });
    return goOn;
}

void TaskReporter::setOutcomeDetails(const std::vector<std::string>& lines)
{
    TaskWindow& window = m_context.window;
    m_context.mainThread.invokeBlocking([&window, &lines] { window.setOutcomeDetails(lines); });
}

void TaskReporter::stopProgress()
{
    TaskWindow& window = m_context.window;
    m_context.mainThread.invokeBlocking([&window] { window.stopProgress(); });
}

void TaskReporter::queueStopProgress()
{
    TaskWindow& window = m_context.window;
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
    m_context.mainThread.invokeBlocking([&window, &message, &failure] { window.stopLoadFailed(message, failure); });
}

}  // namespace quarrow::core

// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/task_runner.h"

#include "window/qt_main_thread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QThread>

#include <cassert>
#include <utility>

namespace quarrow::window {

TaskRunner::TaskRunner()
    : m_handOff(std::make_unique<QObject>())
    , m_presence(std::make_shared<WindowPresence>())
    , m_mainThread(std::make_unique<QtMainThread>(*m_handOff, m_presence))
{}

TaskRunner::~TaskRunner()
{
    finish();
}

core::MainThread& TaskRunner::mainThread()
{
    return *m_mainThread;
}

bool TaskRunner::isGone() const
{
    return m_presence->isGone();
}

void TaskRunner::markGone()
{
    m_presence->markGone();
}

bool TaskRunner::shouldStop() const
{
    return m_presence->isGone() || m_stopRequested.load();
}

void TaskRunner::pause(std::chrono::milliseconds duration) const
{
    m_presence->pause(duration);
}

bool TaskRunner::start(std::function<void()> body, std::function<void()> ended)
{
    assert(onMainThread() && "tasks are started from the main thread");
    if (m_running.load() || m_presence->isGone()) {
        return false;
    }
    m_stopRequested = false;
    if (m_task.joinable()) {
        m_task.join();  // the previous task has made its ending call and is returning
    }
    m_running = true;
    m_task = std::thread([this, body = std::move(body), ended = std::move(ended)] {
        body();
        m_running = false;
        QMetaObject::invokeMethod(
            m_handOff.get(),
            [presence = m_presence, ended] {
                if (!presence->isGone()) {
                    ended();
                }
            },
            Qt::QueuedConnection);
    });
    return true;
}

void TaskRunner::finish()
{
    m_presence->markGone();
    // A task may be waiting for a blocking hand-off; deliver those calls (each skips its work now
    // that the window is gone) until the task has ended.
    while (m_running.load()) {
        QCoreApplication::sendPostedEvents(m_handOff.get(), QEvent::MetaCall);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (m_task.joinable()) {
        m_task.join();
    }
    QCoreApplication::removePostedEvents(m_handOff.get());
}

}  // namespace quarrow::window

// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/qt_main_thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <cassert>
#include <utility>

namespace quarrow::window {

bool onMainThread()
{
    return QCoreApplication::instance() == nullptr ||
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

void WindowPresence::markGone()
{
    {
        std::lock_guard lock(m_mutex);
        m_gone = true;
    }
    m_wake.notify_all();
}

void WindowPresence::pause(std::chrono::milliseconds duration)
{
    std::unique_lock lock(m_mutex);
    m_wake.wait_for(lock, duration, [this] { return m_gone.load(); });
}

QtMainThread::QtMainThread(QObject& context, std::shared_ptr<WindowPresence> presence)
    : m_context(context), m_presence(std::move(presence))
{}

void QtMainThread::invokeBlocking(std::function<void()> work)
{
    assert(QThread::currentThread() != m_context.thread() && "a blocking hand-off from the main thread deadlocks");
    if (m_presence->isGone()) {
        return;
    }
    // The main thread keeps running its event loop until every task has ended, so this call is
    // always answered; once the window has gone the work is skipped there.
    QMetaObject::invokeMethod(
        &m_context,
        [&work, presence = m_presence] {
            if (!presence->isGone()) {
                work();
            }
        },
        Qt::BlockingQueuedConnection);
}

void QtMainThread::invokeQueued(std::function<void()> work)
{
    if (m_presence->isGone()) {
        return;
    }
    QMetaObject::invokeMethod(
        &m_context,
        [work = std::move(work), presence = m_presence] {
            if (!presence->isGone()) {
                work();
            }
        },
        Qt::QueuedConnection);
}

}  // namespace quarrow::window

// SPDX-License-Identifier: GPL-3.0-or-later
// The hand-over from a task thread to the main thread: order, waiting, and the window going away.

#include "window/qt_main_thread.h"

#include <QCoreApplication>
#include <QObject>
#include <QTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

using quarrow::window::QtMainThread;
using quarrow::window::WindowPresence;

namespace {

// What the main thread ran, in order; written on the main thread only.
struct Journal {
    std::mutex mutex;
    QStringList entries;
    void add(const QString& entry)
    {
        std::lock_guard lock(mutex);
        entries << entry;
    }
    QStringList read()
    {
        std::lock_guard lock(mutex);
        return entries;
    }
};

}  // namespace

class QtMainThreadTest : public QObject {
    Q_OBJECT
private slots:
    void keepsTheOrderAndWaitsWhereAsked();
    void goneWindowTakesNoMoreWork();
    void pauseEndsWhenTheWindowGoes();
};

void QtMainThreadTest::keepsTheOrderAndWaitsWhereAsked()
{
    QObject context;
    auto presence = std::make_shared<WindowPresence>();
    QtMainThread mainThread(context, presence);
    Journal journal;
    QStringList seenByTask;  // what had run when each blocking hand-off returned

    std::atomic<bool> done{false};
    std::thread task([&] {
        mainThread.invokeQueued([&] { journal.add(QStringLiteral("status 1 of 3")); });
        mainThread.invokeQueued([&] { journal.add(QStringLiteral("status 2 of 3")); });
        mainThread.invokeBlocking([&] {
            QVERIFY(QThread::currentThread() == context.thread());
            journal.add(QStringLiteral("progress 55"));
        });
        seenByTask << journal.read().join(QLatin1Char('|'));
        mainThread.invokeQueued([&] { journal.add(QStringLiteral("status 3 of 3")); });
        mainThread.invokeBlocking([&] { journal.add(QStringLiteral("save dialog")); });
        seenByTask << journal.read().join(QLatin1Char('|'));
        done = true;
    });
    QTRY_VERIFY(done.load());
    task.join();

    // Queued calls are not overtaken by the blocking call after them, and a blocking call has
    // run when it returns.
    QCOMPARE(journal.read(), (QStringList{QStringLiteral("status 1 of 3"), QStringLiteral("status 2 of 3"),
                                          QStringLiteral("progress 55"), QStringLiteral("status 3 of 3"),
                                          QStringLiteral("save dialog")}));
    QCOMPARE(seenByTask,
             (QStringList{QStringLiteral("status 1 of 3|status 2 of 3|progress 55"),
                          QStringLiteral("status 1 of 3|status 2 of 3|progress 55|status 3 of 3|save dialog")}));
}

void QtMainThreadTest::goneWindowTakesNoMoreWork()
{
    QObject context;
    auto presence = std::make_shared<WindowPresence>();
    QtMainThread mainThread(context, presence);
    Journal journal;

    // Handed over while the window was there, carried out after it went: dropped.
    std::thread before([&] { mainThread.invokeQueued([&] { journal.add(QStringLiteral("late status")); }); });
    before.join();
    presence->markGone();

    // With the main thread busy elsewhere, a blocking hand-off returns at once instead of waiting.
    std::thread after([&] {
        mainThread.invokeBlocking([&] { journal.add(QStringLiteral("stopSevere")); });
        mainThread.invokeQueued([&] { journal.add(QStringLiteral("stopProgress")); });
    });
    after.join();
    QCoreApplication::processEvents();
    QVERIFY(journal.read().isEmpty());
}

void QtMainThreadTest::pauseEndsWhenTheWindowGoes()
{
    auto presence = std::make_shared<WindowPresence>();
    std::atomic<bool> pausing{false};
    std::thread task([&] {
        pausing = true;
        presence->pause(std::chrono::hours(1));
    });
    QTRY_VERIFY(pausing.load());
    presence->markGone();
    task.join();  // a pause that ignored the window would keep the test here for an hour

    presence->pause(std::chrono::hours(1));  // and once gone, a pause returns at once
}

QTEST_MAIN(QtMainThreadTest)
#include "qt_main_thread_test.moc"

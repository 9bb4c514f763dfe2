// SPDX-License-Identifier: GPL-3.0-or-later
// The real window, driven through its controls: display states, boxes, the synchronize switch,
// the start-up and closing.

#include "window_fixture.h"

#include "window/elided_widgets.h"
#include "window/selection_table_model.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

using quarrow::test::answerCancel;
using quarrow::test::answerPath;
using quarrow::test::answerQuestion;
using quarrow::test::WindowFixture;
using quarrow::window::MainController;
using quarrow::window::Sender;

namespace {

// The six controls a task locks, in the order in which they are locked.
QList<QWidget*> lockables(const MainController& controller)
{
    // The order is part of the checks: enabledPattern turns it into positions, and EnabledOrder is
    // compared with it. The two lists and Extract come first because stopSevere leaves just these
    // three locked.
    return {controller.window()->tableArtist(),       controller.window()->tablePlaylist(),
            controller.window()->buttonExtract(),     controller.window()->buttonRefresh(),
            controller.window()->buttonSynchronize(), controller.window()->buttonChooseFolder()};
}

// "111000": which of the six controls are enabled, in lock order.
QString enabledPattern(const MainController& controller)
{
    // For example, "000111" means that the lists and Extract are locked while Refresh, the switch
    // and Choose Folder can be used.
    QString pattern;
    for (QWidget* control : lockables(controller)) {
        pattern += control->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    }
    return pattern;
}

// Returns a list and not just the first box, so that a test can tell one message from two. Closed
// boxes that are still children of the window are passed over.
QList<QMessageBox*> visibleMessages(const MainController& controller)
{
    QList<QMessageBox*> boxes;
    for (QMessageBox* box : controller.window()->findChildren<QMessageBox*>()) {
        if (box->isVisible()) {
            boxes << box;
        }
    }
    return boxes;
}

bool isIndeterminate(const QProgressBar* bar)
{
    // Qt shows a progress bar as busy, without a percentage, when its minimum and maximum are both
    // 0.
    return bar->minimum() == 0 && bar->maximum() == 0;
}

// Records the order in which widgets change their enabled state.
class EnabledOrder : public QObject {
public:
    // Records from the moment it is built, so it has to be made after the window is set up;
    // changes made during the start would otherwise stand in the list. Qt drops the filter from
    // the widgets when this object is destroyed.
    explicit EnabledOrder(const QList<QWidget*>& widgets)
    {
        for (QWidget* widget : widgets) {
            widget->installEventFilter(this);
        }
    }
    // Object names in the order of the changes. Locking and unlocking add the same name, so the
    // direction follows from the position in the list.
    QStringList changes;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt sends EnabledChange when the state really changes; a second setEnabled with the same
        // value adds no entry.
        if (event->type() == QEvent::EnabledChange) {
            changes << watched->objectName();
        }
        // False passes the event on, so the widget still reacts to its change as usual.
        return false;
    }
};

// Gives "<absent>" for a key that is not stored, which the tables below use as an expected value
// beside real paths.
QString readSetting(WindowFixture& fixture, std::string_view key)
{
    const auto value = fixture.settings.stringValue(key);
    return value ? QString::fromStdString(*value) : QStringLiteral("<absent>");
}

// Keeps three cases apart: stored true, stored false and nothing stored. A cancelled question must
// leave "<absent>", while turning the switch off stores "false".
QString readMode(WindowFixture& fixture)
{
    const auto value = fixture.settings.boolValue(quarrow::core::kSettingSynchronize);
    return value ? (*value ? QStringLiteral("true") : QStringLiteral("false")) : QStringLiteral("<absent>");
}

}  // namespace

// The tests either call the controller's progress methods directly, which needs no real task, or
// launch it and let its task run. Dialogs take the answers queued in the fixture and are recorded
// there, so a test compares what was asked with what was stored and shown. Each run of a test has
// a fixture and window of its own.
class WindowTest : public QObject {
    Q_OBJECT
private slots:
    void labellingLooksUpEachTextByKey_data();
    void labellingLooksUpEachTextByKey();
    void displayStates_data();
    void displayStates();
    void controlsLockAndUnlockInTheirOrder_data();
    void controlsLockAndUnlockInTheirOrder();
    void barAndStatusLine();
    void outcomeMessagesDoNotWait_data();
    void outcomeMessagesDoNotWait();
    void synchronizeSwitch_data();
    void synchronizeSwitch();
    void switchComesBackToItsFrame();
    void folderChoiceStoresANewFolder();
    void playlistFilesBoxFollowsTheSwitchAndStoresItsSetting();
    void startUpWithTheModeSaved_data();
    void startUpWithTheModeSaved();
    void startUpQuestion_data();
    void startUpQuestion();
    void closingEndsTheApplication();
    void closingWhileATaskRuns_data();
    void closingWhileATaskRuns();
};

void WindowTest::labellingLooksUpEachTextByKey_data()
{
    // The control is an object name, or "tabType:" and the number of a tab, because a tab's title
    // is not a widget that could be found by name.
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("key");
    QTest::newRow("description") << "labelDescription"
                                 << "view.description";
    QTest::newRow("playlist tab") << "tabType:0"
                                  << "view.tab.playlist_count";
    QTest::newRow("artist tab") << "tabType:1"
                                << "view.tab.artist_count";
    QTest::newRow("playlist header") << "tablePlaylist"
                                     << "view.table.playlist";
    QTest::newRow("artist header") << "tableArtist"
                                   << "view.table.artist";
    QTest::newRow("extract") << "buttonExtract"
                             << "view.button.extract";
    QTest::newRow("refresh") << "buttonRefresh"
                             << "view.button.refresh";
    QTest::newRow("synchronize") << "buttonSynchronize"
                                 << "view.button.synchronize";
    QTest::newRow("choose folder") << "buttonChooseFolder"
                                   << "view.button.choose_folder";
    QTest::newRow("stop") << "buttonStop"
                          << "view.button.stop";
    QTest::newRow("select all") << "buttonArtistAll"
                                << "view.button.select_all";
    QTest::newRow("select none") << "buttonPlaylistNone"
                                 << "view.button.select_none";
    QTest::newRow("playlist files") << "buttonPlaylistFiles"
                                    << "view.button.playlist_files";
    QTest::newRow("readable names") << "buttonReadableNames"
                                    << "view.button.readable_names";
}

// The fixture's texts come back as their own keys, so the text on a control shows which key was
// looked up for it. How the text is read depends on the kind of control, which the branches below
// work out from the name.
void WindowTest::labellingLooksUpEachTextByKey()
{
    QFETCH(QString, control);
    QFETCH(QString, key);
    WindowFixture fixture;
    MainController& controller = *fixture.controller;
    fixture.showLabelled();

    QString shown;
    if (control == QLatin1String("labelDescription")) {
        shown = controller.window()->labelDescription()->text();
    } else if (control.startsWith(QLatin1String("tabType:"))) {
        // "tabType:1" is cut at the colon, and the part after it, "1", is the index of the tab.
        shown = controller.window()->tabType()->tabText(control.section(QLatin1Char(':'), 1).toInt());
    } else if (auto* table = controller.window()->findChild<QTableView*>(control)) {
        // A list's label is the header of its first column, which the model supplies.
        shown = table->model()->headerData(0, Qt::Horizontal).toString();
    } else if (auto* button = controller.window()->findChild<QAbstractButton*>(control)) {
        // QAbstractButton covers the push buttons as well as the check boxes, so one branch serves
        // both.
        shown = button->text();
    } else {
        // A misspelled name in the table fails here with that name, instead of passing on to a
        // comparison with an empty text.
        QFAIL(qPrintable(QStringLiteral("no control named ") + control));
    }
    QCOMPARE(shown, key);
}

void WindowTest::displayStates_data()
{
    // The outcome names the controller call that ends the task; "none" ends nothing, so the busy
    // state itself is checked. The box column holds the object name of the message expected, empty
    // for no message.
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("enabled");
    QTest::addColumn<bool>("barShown");
    QTest::addColumn<QString>("box");
    QTest::newRow("busy") << "none"
                          << "000000" << true << "";
    QTest::newRow("idle after stopProgress") << "stopProgress"
                                             << "111111" << false << "";
    QTest::newRow("idle after stopSuccess") << "stopSuccess"
                                            << "111111" << false << "messageSuccess";
    QTest::newRow("idle after stopError") << "stopError"
                                          << "111111" << false << "messageError";
    // A severe failure leaves the lists and Extract locked, while Refresh, the switch and Choose
    // Folder come back, so that the user can still load again or choose another folder.
    QTest::newRow("failed after stopSevere") << "stopSevere"
                                             << "000111" << false << "messageError";
}

// Goes from idle to busy and on to the state after the chosen outcome, comparing the controls, the
// bar, the status line and the boxes at once, without running the event loop in between.
void WindowTest::displayStates()
{
    QFETCH(QString, outcome);
    QFETCH(QString, enabled);
    QFETCH(bool, barShown);
    QFETCH(QString, box);
    WindowFixture fixture;
    MainController& controller = *fixture.controller;
    fixture.showLabelled();
    // The starting point has to be the idle state, or the checks after the outcome would prove
    // nothing.
    QCOMPARE(enabledPattern(controller), QStringLiteral("111111"));
    QVERIFY(!controller.window()->progress()->isVisible());
    QVERIFY(!controller.window()->status()->isVisible());

    controller.startProgress();
    controller.updateProgress(30);
    controller.updateStatus("status.read_source_library");
    if (outcome == QLatin1String("stopProgress")) {
        controller.stopProgress();
    } else if (outcome == QLatin1String("stopSuccess")) {
        controller.stopSuccess("message.extract_success");
    } else if (outcome == QLatin1String("stopError")) {
        controller.stopError("message.cant_copy");
    } else if (outcome == QLatin1String("stopSevere")) {
        controller.stopSevere("message.itunes_open");
    }

    QCOMPARE(enabledPattern(controller), enabled);
    // The bar and the status line share one expected value, since they appear and disappear
    // together.
    QCOMPARE(controller.window()->progress()->isVisible(), barShown);
    QCOMPARE(controller.window()->status()->isVisible(), barShown);
    QVERIFY(controller.window()->tabType()->isEnabled());  // the tabs are never locked
    const QList<QMessageBox*> boxes = visibleMessages(controller);
    // The count is checked before the name, so first() below has a box to return and a second
    // message would be noticed.
    QCOMPARE(boxes.size(), box.isEmpty() ? 0 : 1);
    if (!box.isEmpty()) {
        QCOMPARE(boxes.first()->objectName(), box);
    }

    // From failed or idle, the next task is busy again.
    if (outcome != QLatin1String("none")) {
        controller.startProgress();
        QCOMPARE(enabledPattern(controller), QStringLiteral("000000"));
    }
}

void WindowTest::controlsLockAndUnlockInTheirOrder_data()
{
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QStringList>("changes");
    // These are the object names of the controls in lockables, in the same order; a change there
    // has to be made here too.
    const QStringList all = {QStringLiteral("tableArtist"),       QStringLiteral("tablePlaylist"),
                             QStringLiteral("buttonExtract"),     QStringLiteral("buttonRefresh"),
                             QStringLiteral("buttonSynchronize"), QStringLiteral("buttonChooseFolder")};
    const QStringList firstThree = all.mid(0, 3);
    // Six changes for locking and six for unlocking, both in the same order.
    QTest::newRow("stopProgress") << "stopProgress" << all + all;
    // A severe failure first unlocks the six and then locks the first three again: 6 + 6 + 3 = 15
    // changes.
    QTest::newRow("stopSevere") << "stopSevere" << all + all + firstThree;
}

void WindowTest::controlsLockAndUnlockInTheirOrder()
{
    QFETCH(QString, outcome);
    QFETCH(QStringList, changes);
    WindowFixture fixture;
    MainController& controller = *fixture.controller;
    fixture.showLabelled();
    // Installed after the window is labelled and shown, so the list starts empty with the controls
    // enabled.
    EnabledOrder order(lockables(controller));

    controller.startProgress();
    if (outcome == QLatin1String("stopSevere")) {
        controller.stopSevere("message.source_library_not_found");
    } else {
        controller.stopProgress();
    }
    // No waiting is needed: Qt delivers EnabledChange during the call that changes the state.
    QCOMPARE(order.changes, changes);
}

// Follows the bar and the status line through one task and into the next, because what the first
// task leaves behind must not show at the start of the second.
void WindowTest::barAndStatusLine()
{
    WindowFixture fixture;
    MainController& controller = *fixture.controller;
    fixture.showLabelled();

    controller.startProgress();
    // Until the first percentage arrives the length of the task is unknown, so the bar shows
    // movement without a value.
    QVERIFY(isIndeterminate(controller.window()->progress()));
    QCOMPARE(controller.window()->status()->text(), QStringLiteral("status.wait"));  // shown as it stands

    controller.updateProgress(10);
    // The first percentage gives the bar a range, which ends the indeterminate state.
    QVERIFY(!isIndeterminate(controller.window()->progress()));
    QCOMPARE(controller.window()->progress()->value(), 10);
    controller.updateStatus("status.check_itunes");
    // Unlike the first text, a status from updateStatus gets three dots added.
    QCOMPARE(controller.window()->status()->text(), QStringLiteral("status.check_itunes..."));
    controller.updateStatus("");
    // An empty status is not a special case: the dots are added to nothing.
    QCOMPARE(controller.window()->status()->text(), QStringLiteral("..."));
    controller.updateStatus("<b>3 of 12</b> & more");  // shown as text, never as markup
    QCOMPARE(controller.window()->status()->text(), QStringLiteral("<b>3 of 12</b> & more..."));
    QCOMPARE(controller.window()->status()->textFormat(), Qt::PlainText);

    controller.updateProgress(55);
    controller.stopProgress();
    // isHidden asks for the widget's own state, so it would not pass merely because the window is
    // not shown.
    QVERIFY(controller.window()->progress()->isHidden());
    QVERIFY(controller.window()->status()->isHidden());
    QCOMPARE(controller.window()->status()->text(), QStringLiteral("<b>3 of 12</b> & more..."));  // kept while hidden

    // The next task starts from an empty, indeterminate bar, not from the last percentage.
    controller.startProgress();
    QVERIFY(isIndeterminate(controller.window()->progress()));
    // The task before stopped at 55; without a reset that value would still stand here.
    QCOMPARE(controller.window()->progress()->value(), 0);
    QCOMPARE(controller.window()->status()->text(), QStringLiteral("status.wait"));
    QVERIFY(controller.window()->progress()->isVisible());
    QVERIFY(controller.window()->status()->isVisible());
}

void WindowTest::outcomeMessagesDoNotWait_data()
{
    QTest::addColumn<QString>("outcome");
    // The icon is passed as int, and the test converts the box's icon in the same way before
    // comparing.
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("title");
    QTest::newRow("success") << "stopSuccess" << int(QMessageBox::Information) << "message.title.success";
    QTest::newRow("error") << "stopError" << int(QMessageBox::Critical) << "message.title.error";
    // A severe failure looks like an ordinary error in its box; the difference lies in the
    // controls that stay locked, which displayStates checks.
    QTest::newRow("severe") << "stopSevere" << int(QMessageBox::Critical) << "message.title.error";
}

void WindowTest::outcomeMessagesDoNotWait()
{
    QFETCH(QString, outcome);
    QFETCH(int, icon);
    QFETCH(QString, title);
    WindowFixture fixture;
    MainController& controller = *fixture.controller;
    fixture.showLabelled();
    // The text carries tags and an ampersand, as a file name may. Read as rich text it would lose
    // "<b>" and show bold letters, so the test needs the plain format below.
    const std::string message = "Could not copy file:///music/<b>R&B</b>.mp3";

    controller.startProgress();
    if (outcome == QLatin1String("stopSuccess")) {
        controller.stopSuccess(message);
    } else if (outcome == QLatin1String("stopError")) {
        controller.stopError(message);
    } else {
        controller.stopSevere(message);
    }

    // The call has returned with the box still up: it does not wait for the user.
    const QList<QMessageBox*> boxes = visibleMessages(controller);
    QCOMPARE(boxes.size(), 1);
    QMessageBox* box = boxes.first();
    QCOMPARE(int(box->icon()), icon);
    QCOMPARE(box->windowTitle(), title);
    QCOMPARE(box->text(), QString::fromStdString(message));
    QCOMPARE(box->textFormat(), Qt::PlainText);
    // Window-modal blocks the main window and not the whole application, and the parent ties the
    // box to that window.
    QCOMPARE(box->windowModality(), Qt::WindowModal);
    QCOMPARE(box->parentWidget(), controller.window());
    QCOMPARE(box->buttons().size(), 1);
    QCOMPARE(box->buttons().first()->text(), QStringLiteral("ok"));
    // Refresh is enabled in each of the three outcomes, including the severe one, where the lists
    // and Extract are not.
    QVERIFY(controller.window()->buttonRefresh()->isEnabled());

    // Its one button closes it and changes nothing else.
    const QString before = enabledPattern(controller);
    box->buttons().first()->click();
    // Waits with the event loop running, for the case that the box takes a moment to disappear.
    QTRY_VERIFY(visibleMessages(controller).isEmpty());
    QCOMPARE(enabledPattern(controller), before);
}

// The state table of the synchronize switch, as the user meets it.
void WindowTest::synchronizeSwitch_data()
{
    QTest::addColumn<QString>("folderBefore");  // "dir", "file", "missing" or "" for no setting
    QTest::addColumn<bool>("startOn");
    QTest::addColumn<QString>("answers");  // q+ / q- for the question, pick / cancel for the dialog
    QTest::addColumn<QStringList>("dialogs");
    QTest::addColumn<bool>("endOn");
    QTest::addColumn<QString>("modeAfter");    // the stored "Synchronize": "true", "false" or "<absent>"
    QTest::addColumn<QString>("folderAfter");  // "before", "picked" or "<absent>"

    // Only a yes with a folder there turns it on, and only turning it off forgets the folder:
    // a cancelled question or dialog leaves the settings as they were.
    const QString question = QStringLiteral("question");
    const QString dialog = QStringLiteral("dialogExportFolder");
    // The stored folder exists, so the question is the one dialog and the setting keeps its path.
    QTest::newRow("confirmed, folder exists") << "dir" << false << "q+" << QStringList{question} << true << "true"
                                              << "before";
    QTest::newRow("confirmed, no folder, folder chosen")
        << "" << false << "q+ pick" << QStringList{question, dialog} << true << "true"
        << "picked";
    // The mode stays "<absent>" and does not become "false": a cancelled dialog writes nothing,
    // even after a yes to the question.
    QTest::newRow("confirmed, no folder, dialog cancelled")
        << "" << false << "q+ cancel" << QStringList{question, dialog} << false << "<absent>"
        << "<absent>";
    // The path of the deleted folder stays stored after the cancel, so it is not lost if the
    // folder comes back later.
    QTest::newRow("confirmed, stored folder deleted, dialog cancelled")
        << "missing" << false << "q+ cancel" << QStringList{question, dialog} << false << "<absent>"
        << "before";
    // A file at the stored path does not count as a folder, so the dialog appears just as it does
    // with no setting.
    QTest::newRow("confirmed, stored folder is a file, folder chosen")
        << "file" << false << "q+ pick" << QStringList{question, dialog} << true << "true"
        << "picked";
    QTest::newRow("cancelled") << "dir" << false << "q-" << QStringList{question} << false << "<absent>"
                               << "before";
    // Turning off asks nothing, stores "false" and removes the folder's setting.
    QTest::newRow("turned off") << "dir" << true << "" << QStringList{} << false << "false"
                                << "<absent>";
}

// Sets up the stored folder and the switch from the row, queues the answers, clicks once, and
// compares the dialogs, the settings and the window with the row.
void WindowTest::synchronizeSwitch()
{
    QFETCH(QString, folderBefore);
    QFETCH(bool, startOn);
    QFETCH(QString, answers);
    QFETCH(QStringList, dialogs);
    QFETCH(bool, endOn);
    QFETCH(QString, modeAfter);
    QFETCH(QString, folderAfter);

    WindowFixture fixture;
    MainController& controller = *fixture.controller;
    fixture.showLabelled();
    // The switch's place before the click, compared at the end, when the folder and its button
    // have appeared or gone.
    const QRect frame = controller.window()->buttonSynchronize()->geometry();

    const QString stored = fixture.path("Stored Music");
    if (folderBefore == QLatin1String("dir")) {
        QVERIFY(QDir().mkpath(stored));
    } else if (folderBefore == QLatin1String("file")) {
        QFile file(stored);
        // Opening for writing creates an empty file at the path where a folder is expected.
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // For "missing" the setting is stored although nothing was created at its path.
    if (!folderBefore.isEmpty()) {
        fixture.settings.setString(quarrow::core::kSettingExportFolder, stored.toStdString());
    }
    if (startOn) {
        // setChecked does not count as a click, so the controller is told itself, with
        // Sender::Program. This way the switch is on without a question, which the empty dialog
        // list confirms.
        controller.window()->buttonSynchronize()->setChecked(true);
        controller.synchronizeChanged(Sender::Program);
        // Waits until the button has appeared, so that its fading in does not run into the click
        // under test.
        QTRY_VERIFY(controller.window()->buttonChooseFolder()->isVisible());
        QVERIFY(fixture.dialogs.empty());
    }

    const QString picked = fixture.path("home/Desktop/Exported Music");
    // "q+ pick" gives two answers, in the order of the dialogs. Empty parts are skipped because
    // the row without answers would otherwise yield one empty part, which would fall to the last
    // branch and queue a cancel that no dialog uses.
    for (const QString& answer : answers.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (answer == QLatin1String("q+")) {
            fixture.answer(answerQuestion(true));
        } else if (answer == QLatin1String("q-")) {
            fixture.answer(answerQuestion(false));
        } else if (answer == QLatin1String("pick")) {
            // The folder is made first, since the dialog is to return one that exists.
            QVERIFY(QDir().mkpath(picked));
            fixture.answer(answerPath(picked));
        } else {
            fixture.answer(answerCancel());
        }
    }

    controller.window()->buttonSynchronize()->click();  // the user toggles the switch

    // The dialogs have been answered inside the click, so they can be compared right after it.
    QCOMPARE(fixture.dialogNames(), dialogs);
    // An answer left over would mean that a dialog expected by the row did not appear.
    QVERIFY(fixture.allAnswersUsed());
    if (!dialogs.isEmpty()) {
        const auto& seen = fixture.dialogs.front();
        QCOMPARE(seen.buttons, (QStringList{QStringLiteral("ok"), QStringLiteral("cancel")}));
        QCOMPARE(seen.message, QStringLiteral("message.synchronize_folder"));
    }
    if (dialogs.size() > 1) {
        const auto& seen = fixture.dialogs.back();
        QCOMPARE(seen.fileMode, QFileDialog::Directory);
        QVERIFY(!seen.options.testFlag(QFileDialog::ReadOnly));  // new folders can be made
    }
    QCOMPARE(controller.window()->buttonSynchronize()->isChecked(), endOn);
    QCOMPARE(readMode(fixture), modeAfter);
    // Turns the row's words into a path; "<absent>" is passed through and matches what readSetting
    // gives for a missing key.
    const QString expectedFolder = folderAfter == QLatin1String("before")   ? stored
                                   : folderAfter == QLatin1String("picked") ? picked
                                                                            : folderAfter;
    QCOMPARE(readSetting(fixture, quarrow::core::kSettingExportFolder), expectedFolder);
    // The window's own answer has to agree with the check box, also after a cancel has set the box
    // back.
    QCOMPARE(controller.window()->isSynchronizeOn(), endOn);

    // Once the fade has run: the choose-folder button shows exactly while the switch is on, and
    // the switch's row has not moved.
    QTRY_COMPARE(controller.window()->buttonChooseFolder()->isVisible(), endOn);
    QCOMPARE(controller.window()->buttonSynchronize()->geometry(), frame);
}

// Turns the switch on, off and on again in one window, to show that the row keeps its place and
// that the second turning on knows nothing of the folder used before.
void WindowTest::switchComesBackToItsFrame()
{
    WindowFixture fixture;
    MainController& controller = *fixture.controller;
    fixture.showLabelled();
    // With the folder made and stored, the first click needs an answer to the question alone.
    QVERIFY(QDir().mkpath(fixture.path("Music Out")));
    fixture.settings.setString(quarrow::core::kSettingExportFolder, fixture.path("Music Out").toStdString());
    QCheckBox* toggle = controller.window()->buttonSynchronize();
    QPushButton* chooseFolder = controller.window()->buttonChooseFolder();
    const QRect before = toggle->geometry();
    const QRect buttonsBefore = controller.window()->buttonExtract()->geometry();

    // The switch, its folder and Choose Folder… read as one row: the button fades in beside the
    // folder and nothing else moves.
    fixture.answer(answerQuestion(true));
    toggle->click();
    QVERIFY(toggle->isChecked());
    // The button fades in, so its visibility is waited for; the places are compared after that.
    QTRY_VERIFY(chooseFolder->isVisible());
    QVERIFY(controller.window()->buttonExportFolder()->isVisible());
    // The three are compared by the middle of their height, as a check box and a push button need
    // not be equally tall.
    QCOMPARE(chooseFolder->geometry().center().y(), toggle->geometry().center().y());
    QVERIFY(controller.window()->buttonExportFolder()->geometry().left() > toggle->geometry().right());
    // Together with the check before it this fixes the order from left to right: switch, folder,
    // Choose Folder.
    QVERIFY(chooseFolder->geometry().left() > controller.window()->buttonExportFolder()->geometry().right());
    QCOMPARE(toggle->geometry(), before);
    QCOMPARE(controller.window()->buttonExtract()->geometry(), buttonsBefore);

    toggle->click();
    QVERIFY(!toggle->isChecked());
    // Hidden means that the fade out has ended; a button still fading would not yet be hidden.
    QTRY_VERIFY(chooseFolder->isHidden());
    QCOMPARE(toggle->geometry(), before);
    QCOMPARE(controller.window()->buttonExtract()->geometry(), buttonsBefore);

    // Turning it off removed the folder, so turning it on again asks for one, in the default place.
    fixture.answer(answerQuestion(true));
    fixture.answer(answerCancel());
    toggle->click();
    // The list covers the whole test: the first question belongs to the first click, the other two
    // dialogs to the last one.
    QCOMPARE(fixture.dialogNames(), (QStringList{QStringLiteral("question"), QStringLiteral("question"),
                                                 QStringLiteral("dialogExportFolder")}));
    QCOMPARE(fixture.dialogs.back().directory, fixture.path("home/Desktop"));
    // The click had ticked the box, and the cancelled dialog takes the tick back.
    QVERIFY(!toggle->isChecked());
    QTRY_VERIFY(chooseFolder->isHidden());
}

// Calls the folder choice directly, without the switch, and checks that it stores the folder and
// leaves the mode alone.
void WindowTest::folderChoiceStoresANewFolder()
{
    WindowFixture fixture;
    MainController& controller = *fixture.controller;
    fixture.showLabelled();
    QVERIFY(QDir().mkpath(fixture.path("Old Music")));
    fixture.settings.setString(quarrow::core::kSettingExportFolder, fixture.path("Old Music").toStdString());

    const QString created = fixture.path("Made Just Now");
    // An answer is a function that gets the dialog and returns its result. This one makes the
    // folder while the dialog is open and then hands over to answerPath, so the folder did not
    // exist when the dialog was created.
    fixture.answer([created](QDialog& dialog) {
        QDir().mkpath(created);  // as the dialog's own "new folder" does
        return answerPath(created)(dialog);
    });
    controller.chooseExportFolder();
    QCOMPARE(fixture.dialogs.front().directory, fixture.path("Old Music"));  // starts at the stored folder
    QCOMPARE(readSetting(fixture, quarrow::core::kSettingExportFolder), created);

    fixture.answer(answerCancel());
    controller.chooseExportFolder();
    QCOMPARE(readSetting(fixture, quarrow::core::kSettingExportFolder), created);  // a cancel changes nothing
    // Choosing a folder is not the same as turning synchronizing on, so no mode has been stored by
    // either call.
    QCOMPARE(readMode(fixture), QStringLiteral("<absent>"));
}

// Follows the two boxes that belong to synchronizing through the start, the switch, their own
// clicks, a running task and the switch going off. They can be used just while the switch is on
// and no task runs, and their ticks outlast both.
void WindowTest::playlistFilesBoxFollowsTheSwitchAndStoresItsSetting()
{
    WindowFixture fixture;
    MainController& controller = *fixture.controller;
    QVERIFY(QDir().mkpath(fixture.path("Exported Music")));
    // Stored before the launch, because the box is expected to show its saved tick as soon as the
    // window is up. No mode is stored, so the switch starts off.
    fixture.settings.setString(quarrow::core::kSettingExportFolder, fixture.path("Exported Music").toStdString());
    fixture.settings.setBool(quarrow::core::kSettingWritePlaylistFiles, true);
    QVERIFY(controller.prepareLaunch());
    controller.window()->show();
    controller.completeLaunch();
    // The first load locks the controls; the checks of enabled boxes must wait until it has ended.
    QTRY_VERIFY(!controller.isTaskRunning());

    QCheckBox* box = controller.window()->buttonPlaylistFiles();
    QVERIFY(box->isChecked());
    QVERIFY(!box->isEnabled());  // without synchronizing it means nothing
    fixture.answer(answerQuestion(true));
    controller.window()->buttonSynchronize()->click();
    QVERIFY(box->isEnabled());

    box->click();
    QVERIFY(!box->isChecked());
    // The setting is written at the click itself, without an export or a close in between.
    QCOMPARE(fixture.settings.boolValue(quarrow::core::kSettingWritePlaylistFiles), std::optional<bool>(false));
    box->click();
    QCOMPARE(fixture.settings.boolValue(quarrow::core::kSettingWritePlaylistFiles), std::optional<bool>(true));

    // The readable names beside it: absent reads as ids, and each click stores its choice.
    QCheckBox* readable = controller.window()->buttonReadableNames();
    QVERIFY(!readable->isChecked());
    QVERIFY(readable->isEnabled());
    readable->click();
    // The choice is stored as a word, "readable" or "ids", and not as a bool like the one for
    // playlist files.
    QCOMPARE(fixture.settings.stringValue(quarrow::core::kSettingCopyNames), std::optional<std::string>("readable"));
    readable->click();
    QCOMPARE(fixture.settings.stringValue(quarrow::core::kSettingCopyNames), std::optional<std::string>("ids"));
    // Leaves the box ticked, so the check after turning synchronizing off can show that the tick
    // is kept.
    readable->click();

    // Locked with the other controls while a task runs.
    controller.startProgress();
    QVERIFY(!box->isEnabled());
    QVERIFY(!readable->isEnabled());
    controller.stopProgress();
    // The boxes come back because the switch is still on; the end of a task alone would not enable
    // them.
    QVERIFY(box->isEnabled());
    QVERIFY(readable->isEnabled());

    // Turning synchronizing off disables the boxes and keeps their settings for the next time.
    controller.window()->buttonSynchronize()->click();
    QVERIFY(!box->isEnabled());
    QVERIFY(box->isChecked());
    QVERIFY(!readable->isEnabled());
    QVERIFY(readable->isChecked());
    QCOMPARE(fixture.settings.boolValue(quarrow::core::kSettingWritePlaylistFiles), std::optional<bool>(true));
}

void WindowTest::startUpWithTheModeSaved_data()
{
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<QString>("answer");  // to the message that the folder is missing
    QTest::addColumn<QStringList>("dialogs");
    QTest::addColumn<bool>("endOn");
    const QString question = QStringLiteral("question");
    // An empty answer means that no dialog is expected, so the test queues none.
    QTest::newRow("folder exists: no question, no dialog") << true << "" << QStringList{} << true;
    // A stick that is not plugged in: only the explicit answer turns synchronizing off.
    QTest::newRow("folder missing: Choose Folder, dialog cancelled")
        << false << "choose" << QStringList{question, QStringLiteral("dialogExportFolder")} << true;
    QTest::newRow("folder missing: Escape") << false << "escape" << QStringList{question} << true;
    QTest::newRow("folder missing: closed") << false << "close" << QStringList{question} << true;
    // The one row that ends with the switch off.
    QTest::newRow("folder missing: Turn Off Synchronizing") << false << "off" << QStringList{question} << false;
}

// Starts with synchronizing stored as on and follows what the user does about a missing folder.
// Answers that need a look into the dialog, or a key or close instead of a button, are written as
// functions here.
void WindowTest::startUpWithTheModeSaved()
{
    QFETCH(bool, folderExists);
    QFETCH(QString, answer);
    QFETCH(QStringList, dialogs);
    QFETCH(bool, endOn);
    WindowFixture fixture;
    MainController& controller = *fixture.controller;
    const QString folder = fixture.path("Exported Music");
    if (folderExists) {
        QVERIFY(QDir().mkpath(folder));
    }
    fixture.settings.setBool(quarrow::core::kSettingSynchronize, true);
    // The path is stored whether or not the folder exists; its absence is what brings up the
    // question.
    fixture.settings.setString(quarrow::core::kSettingExportFolder, folder.toStdString());
    // The dialog comes before the first load: the controls are not locked yet while it shows.
    QString enabledDuringDialog;
    QStringList buttons;
    if (answer == QLatin1String("choose")) {
        // Yes stands for Choose Folder, the question's accepting button, and leads to the second
        // dialog, whose answer notes the controls and then cancels.
        fixture.answer(answerQuestion(true));
        fixture.answer([&](QDialog& dialog) {
            enabledDuringDialog = enabledPattern(controller);
            return answerCancel()(dialog);
        });
    } else if (!answer.isEmpty()) {
        // The function refers to locals of the test by reference, which is sound because the
        // dialog runs inside completeLaunch, before the test goes on.
        fixture.answer([&](QDialog& dialog) {
            // Cast to a reference, so a dialog of another kind throws here and is not taken for
            // the question.
            auto& question = dynamic_cast<QMessageBox&>(dialog);
            for (QAbstractButton* button : question.buttons()) {
                buttons << button->text();
            }
            // Queued, so that the key, close or click comes when the event loop inside exec is
            // running. Done directly, it would reach a box that is not yet open, and exec would
            // then wait without an answer.
            QMetaObject::invokeMethod(
                &question,
                [&question, answer] {
                    if (answer == QLatin1String("escape")) {
                        QTest::keyClick(&question, Qt::Key_Escape);
                    } else if (answer == QLatin1String("close")) {
                        question.close();
                    } else {
                        for (QAbstractButton* button : question.buttons()) {
                            // The button is found by its text, since its position depends on the
                            // platform's style.
                            if (button->text() == QLatin1String("button.turn_off_synchronize")) {
                                button->click();
                            }
                        }
                    }
                },
                Qt::QueuedConnection);
            return question.exec();
        });
    }

    QVERIFY(controller.prepareLaunch());
    controller.window()->show();
    // Taken between show and completeLaunch, so the comparison at the end covers whatever the
    // start-up shows beside the switch.
    const QRect frame = controller.window()->buttonSynchronize()->geometry();
    controller.completeLaunch();

    QCOMPARE(fixture.dialogNames(), dialogs);
    QVERIFY(fixture.allAnswersUsed());
    if (!buttons.isEmpty()) {
        // Sorted because the order of a box's buttons differs between platforms; the expected list
        // is in alphabetical order.
        buttons.sort();
        QCOMPARE(buttons, (QStringList{QStringLiteral("button.not_now"), QStringLiteral("button.turn_off_synchronize"),
                                       QStringLiteral("view.button.choose_folder")}));
    }
    QCOMPARE(controller.window()->buttonSynchronize()->isChecked(), endOn);
    QCOMPARE(readMode(fixture), endOn ? QStringLiteral("true") : QStringLiteral("false"));
    // Turning off forgets the folder; the other answers keep the stored path, although the folder
    // is not there.
    QCOMPARE(readSetting(fixture, quarrow::core::kSettingExportFolder), endOn ? folder : QStringLiteral("<absent>"));
    QCOMPARE(controller.window()->tabType()->currentIndex(), 0);
    // The first load has begun, last of all.
    QCOMPARE(enabledPattern(controller), QStringLiteral("000000"));
    QTRY_VERIFY(!controller.isTaskRunning());
    // The button appears with the mode, even when its folder is missing.
    QTRY_COMPARE(controller.window()->buttonChooseFolder()->isVisible(), endOn);
    QCOMPARE(controller.window()->buttonSynchronize()->geometry(), frame);
    if (answer == QLatin1String("choose")) {
        QCOMPARE(enabledDuringDialog, QStringLiteral("111111"));
    }
}

// Alt and the --choose-library flag are two ways to the same question, so the rows try both. "Goes
// on" is the result of prepareLaunch, and "stored" tells whether the chosen file became the source
// library.
void WindowTest::startUpQuestion_data()
{
    QTest::addColumn<bool>("altDown");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<QString>("answers");
    QTest::addColumn<bool>("goesOn");
    QTest::addColumn<bool>("stored");

    // Without Alt or the flag the start goes on and stores nothing.
    QTest::newRow("no Alt: no question") << false << false << "" << true << false;
    QTest::newRow("Alt, declined") << true << false << "q-" << false << false;
    // A cancelled file dialog stops the start just as a declined question does.
    QTest::newRow("Alt, dialog cancelled") << true << false << "q+ cancel" << false << false;
    QTest::newRow("Alt, file chosen") << true << false << "q+ pick" << true << true;
    QTest::newRow("--choose-library, file chosen") << false << true << "q+ pick" << true << true;
    QTest::newRow("--choose-library, declined") << false << true << "q-" << false << false;
}

void WindowTest::startUpQuestion()
{
    QFETCH(bool, altDown);
    QFETCH(bool, flag);
    QFETCH(QString, answers);
    QFETCH(bool, goesOn);
    QFETCH(bool, stored);
    WindowFixture fixture;
    MainController& controller = *fixture.controller;
    // The fixture stands in for the keyboard, so no real key has to be held.
    fixture.keys.altDown = altDown;
    controller.setChooseLibraryAtLaunch(flag);
    // The usual folder exists, so the dialog can open there. The library file in it is not made:
    // its path is expected as the proposal all the same.
    QVERIFY(QDir().mkpath(fixture.path("home/Music/iTunes")));
    const QString chosen = fixture.path("Other Library.xml");
    // An empty file will do, since prepareLaunch stores the choice and the test ends before a
    // library is loaded.
    QFile file(chosen);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    for (const QString& answer : answers.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // A word that is none of the first three queues a cancel; empty parts are skipped before
        // they get here.
        fixture.answer(answer == QLatin1String("q+")     ? answerQuestion(true)
                       : answer == QLatin1String("q-")   ? answerQuestion(false)
                       : answer == QLatin1String("pick") ? answerPath(chosen)
                                                         : answerCancel());
    }

    QCOMPARE(controller.prepareLaunch(), goesOn);
    QVERIFY(fixture.allAnswersUsed());
    QCOMPARE(readSetting(fixture, quarrow::core::kSettingSourceLibrary), stored ? chosen : QStringLiteral("<absent>"));
    // A declined question ends the application before the window is labelled.
    QCOMPARE(controller.window()->labelDescription()->text(), goesOn ? QStringLiteral("view.description") : QString());
    // Rows with answers have had the question as their first dialog, so front() is there to be
    // read.
    if (!answers.isEmpty()) {
        const auto& question = fixture.dialogs.front();
        QCOMPARE(question.message, QStringLiteral("message.choose_library"));
        QCOMPARE(question.buttons, (QStringList{QStringLiteral("choose_library"), QStringLiteral("quit")}));
    }
    if (fixture.dialogs.size() > 1) {
        // The dialog picks one existing file, starting at the current source library.
        const auto& dialog = fixture.dialogs.back();
        QCOMPARE(dialog.name, QStringLiteral("dialogSourceLibrary"));
        QCOMPARE(dialog.fileMode, QFileDialog::ExistingFile);
        // A library is only to be read, so the dialog offers no means to make folders, unlike the
        // one for the export folder.
        QVERIFY(dialog.options.testFlag(QFileDialog::ReadOnly));
        QCOMPARE(dialog.directory, fixture.path("home/Music/iTunes"));
        QCOMPARE(dialog.proposed, QStringList{fixture.path("home/Music/iTunes/iTunes Library.xml")});
    }
    // Nothing else was written.
    QCOMPARE(readMode(fixture), QStringLiteral("<absent>"));
    QCOMPARE(readSetting(fixture, quarrow::core::kSettingTargetLibrary), QStringLiteral("<absent>"));
}

// An outcome message is still up when the window closes; it must neither hold up the close nor
// stay behind.
void WindowTest::closingEndsTheApplication()
{
    WindowFixture fixture;
    MainController& controller = *fixture.controller;
    fixture.showLabelled();
    // The spy counts the signal, so the test can ask for exactly one request to quit.
    QSignalSpy terminate(&controller, &MainController::quitRequested);
    controller.startProgress();
    controller.stopSuccess("message.extract_success");

    // close() returns false when the window refuses, which the open message must not cause.
    QVERIFY(controller.window()->close());
    QCOMPARE(terminate.count(), 1);
    QVERIFY(visibleMessages(controller).isEmpty());
}

// The two rows differ in where the task stands when the window closes: waiting for the main
// thread, or at work in its check.
void WindowTest::closingWhileATaskRuns_data()
{
    QTest::addColumn<bool>("waitingInAHandOff");
    QTest::newRow("task waits in a hand-off") << true;
    QTest::newRow("task works between hand-offs") << false;
}

// Closes the window under a running task and then destroys the fixture. The test passes by coming
// to its end: a task left waiting for a main thread that no longer answers would hang it.
void WindowTest::closingWhileATaskRuns()
{
    QFETCH(bool, waitingInAHandOff);
    // Held by pointer, so that the fixture can be destroyed inside the test, while the two flags
    // that the check refers to still exist.
    auto fixture = std::make_unique<WindowFixture>();
    MainController& controller = *fixture->controller;
    // The check for iTunes runs on the task thread; here it holds the task until the window has
    // closed, then answers "running", so that the task goes on to report a failure.
    std::atomic<bool> closed{false};
    std::atomic<bool> checking{false};
    // Called on the task thread, while the flags are also used on the main thread, hence the
    // atomics. The short sleep keeps the waiting loop from using up a processor core.
    controller.setApplicationCheck([&](std::string_view) {
        checking = true;
        while (!closed.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    });
    QVERIFY(controller.launch());
    QVERIFY(controller.isTaskRunning());
    if (!waitingInAHandOff) {
        // Let the task through its first hand-offs and into the check.
        QTRY_VERIFY(checking.load());
    }
    // Without event processing from here on, the task is left waiting for the main thread when
    // it makes its first hand-off (or its failure report).

    QVERIFY(controller.window()->close());
    // Set after the close and not before, so the task cannot finish its check and report while the
    // window is still open.
    closed = true;
    if (!waitingInAHandOff) {
        // Runs the event loop, so a report waiting for the main thread is delivered before the
        // boxes are counted. The other row skips this, because its task has to be still waiting
        // when the fixture goes.
        QTest::qWait(20);
        // The task's failure arrived after the close: it is not shown.
        QVERIFY(visibleMessages(controller).isEmpty());
    }
    fixture.reset();  // waits for the task, which skips every window call from now on
}

// Supplies main with an application object; the .moc file below holds the generated code for the
// Q_OBJECT class in this .cpp file.
QTEST_MAIN(WindowTest)
#include "window_test.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// The real window, driven through its outlets: display states, sheets, the synchronize switch,
// the start-up and closing.

#include "window_fixture.h"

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
using quarrow::window::QuarrowAppDelegate;
using quarrow::window::Sender;

namespace {

// The six controls a task locks, in the order in which they are locked.
QList<QWidget*> lockables(const QuarrowAppDelegate& delegate)
{
    return {delegate.tableArtist(),   delegate.tablePlaylist(),     delegate.buttonExtract(),
            delegate.buttonRefresh(), delegate.buttonSynchronize(), delegate.buttonChooseFolder()};
}

// "111000": which of the six controls are enabled, in lock order.
QString enabledPattern(const QuarrowAppDelegate& delegate)
{
    QString pattern;
    for (QWidget* control : lockables(delegate)) {
        pattern += control->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    }
    return pattern;
}

QList<QMessageBox*> visibleSheets(const QuarrowAppDelegate& delegate)
{
    QList<QMessageBox*> sheets;
    for (QMessageBox* box : delegate.window()->findChildren<QMessageBox*>()) {
        if (box->isVisible()) {
            sheets << box;
        }
    }
    return sheets;
}

bool isIndeterminate(const QProgressBar* bar)
{
    return bar->minimum() == 0 && bar->maximum() == 0;
}

// Records the order in which widgets change their enabled state.
class EnabledOrder : public QObject {
public:
    explicit EnabledOrder(const QList<QWidget*>& widgets)
    {
        for (QWidget* widget : widgets) {
            widget->installEventFilter(this);
        }
    }
    QStringList changes;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::EnabledChange) {
            changes << watched->objectName();
        }
        return false;
    }
};

QString readSetting(WindowFixture& fixture, std::string_view key)
{
    const auto value = fixture.settings.stringValue(key);
    return value ? QString::fromStdString(*value) : QStringLiteral("<absent>");
}

QString readMode(WindowFixture& fixture)
{
    const auto value = fixture.settings.boolValue(quarrow::core::kSettingSynchronize);
    return value ? (*value ? QStringLiteral("true") : QStringLiteral("false")) : QStringLiteral("<absent>");
}

}  // namespace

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
    void outcomeSheetsDoNotWait_data();
    void outcomeSheetsDoNotWait();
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
    QTest::addColumn<QString>("outlet");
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

void WindowTest::labellingLooksUpEachTextByKey()
{
    QFETCH(QString, outlet);
    QFETCH(QString, key);
    WindowFixture fixture;
    QuarrowAppDelegate& delegate = *fixture.delegate;
    fixture.showLabelled();

    QString shown;
    if (outlet == QLatin1String("labelDescription")) {
        shown = delegate.labelDescription()->text();
    } else if (outlet.startsWith(QLatin1String("tabType:"))) {
        shown = delegate.tabType()->tabText(outlet.section(QLatin1Char(':'), 1).toInt());
    } else if (auto* table = delegate.window()->findChild<QTableView*>(outlet)) {
        shown = table->model()->headerData(0, Qt::Horizontal).toString();
    } else if (auto* button = delegate.window()->findChild<QAbstractButton*>(outlet)) {
        shown = button->text();
    } else {
        QFAIL(qPrintable(QStringLiteral("no outlet named ") + outlet));
    }
    QCOMPARE(shown, key);
}

void WindowTest::displayStates_data()
{
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("enabled");
    QTest::addColumn<bool>("barShown");
    QTest::addColumn<QString>("sheet");
    QTest::newRow("busy") << "none"
                          << "000000" << true << "";
    QTest::newRow("idle after stopProgress") << "stopProgress"
                                             << "111111" << false << "";
    QTest::newRow("idle after stopSuccess") << "stopSuccess"
                                            << "111111" << false << "sheetSuccess";
    QTest::newRow("idle after stopError") << "stopError"
                                          << "111111" << false << "sheetError";
    QTest::newRow("failed after stopSevere") << "stopSevere"
                                             << "000111" << false << "sheetError";
}

void WindowTest::displayStates()
{
    QFETCH(QString, outcome);
    QFETCH(QString, enabled);
    QFETCH(bool, barShown);
    QFETCH(QString, sheet);
    WindowFixture fixture;
    QuarrowAppDelegate& delegate = *fixture.delegate;
    fixture.showLabelled();
    QCOMPARE(enabledPattern(delegate), QStringLiteral("111111"));
    QVERIFY(!delegate.progress()->isVisible());
    QVERIFY(!delegate.status()->isVisible());

    delegate.startProgress();
    delegate.updateProgress(30);
    delegate.updateStatus("status.read_source_library");
    if (outcome == QLatin1String("stopProgress")) {
        delegate.stopProgress();
    } else if (outcome == QLatin1String("stopSuccess")) {
        delegate.stopSuccess("message.extract_success");
    } else if (outcome == QLatin1String("stopError")) {
        delegate.stopError("message.cant_copy");
    } else if (outcome == QLatin1String("stopSevere")) {
        delegate.stopSevere("message.itunes_open");
    }

    QCOMPARE(enabledPattern(delegate), enabled);
    QCOMPARE(delegate.progress()->isVisible(), barShown);
    QCOMPARE(delegate.status()->isVisible(), barShown);
    QVERIFY(delegate.tabType()->isEnabled());  // the tabs are never locked
    const QList<QMessageBox*> sheets = visibleSheets(delegate);
    QCOMPARE(sheets.size(), sheet.isEmpty() ? 0 : 1);
    if (!sheet.isEmpty()) {
        QCOMPARE(sheets.first()->objectName(), sheet);
    }

    // From failed or idle, the next task is busy again.
    if (outcome != QLatin1String("none")) {
        delegate.startProgress();
        QCOMPARE(enabledPattern(delegate), QStringLiteral("000000"));
    }
}

void WindowTest::controlsLockAndUnlockInTheirOrder_data()
{
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QStringList>("changes");
    const QStringList all = {QStringLiteral("tableArtist"),       QStringLiteral("tablePlaylist"),
                             QStringLiteral("buttonExtract"),     QStringLiteral("buttonRefresh"),
                             QStringLiteral("buttonSynchronize"), QStringLiteral("buttonChooseFolder")};
    const QStringList firstThree = all.mid(0, 3);
    QTest::newRow("stopProgress") << "stopProgress" << all + all;
    QTest::newRow("stopSevere") << "stopSevere" << all + all + firstThree;
}

void WindowTest::controlsLockAndUnlockInTheirOrder()
{
    QFETCH(QString, outcome);
    QFETCH(QStringList, changes);
    WindowFixture fixture;
    QuarrowAppDelegate& delegate = *fixture.delegate;
    fixture.showLabelled();
    EnabledOrder order(lockables(delegate));

    delegate.startProgress();
    if (outcome == QLatin1String("stopSevere")) {
        delegate.stopSevere("message.source_library_not_found");
    } else {
        delegate.stopProgress();
    }
    QCOMPARE(order.changes, changes);
}

void WindowTest::barAndStatusLine()
{
    WindowFixture fixture;
    QuarrowAppDelegate& delegate = *fixture.delegate;
    fixture.showLabelled();

    delegate.startProgress();
    QVERIFY(isIndeterminate(delegate.progress()));
    QCOMPARE(delegate.status()->text(), QStringLiteral("status.wait"));  // shown as it stands

    delegate.updateProgress(10);
    QVERIFY(!isIndeterminate(delegate.progress()));
    QCOMPARE(delegate.progress()->value(), 10);
    delegate.updateStatus("status.check_itunes");
    QCOMPARE(delegate.status()->text(), QStringLiteral("status.check_itunes..."));
    delegate.updateStatus("");
    QCOMPARE(delegate.status()->text(), QStringLiteral("..."));
    delegate.updateStatus("<b>3 of 12</b> & more");  // shown as text, never as markup
    QCOMPARE(delegate.status()->text(), QStringLiteral("<b>3 of 12</b> & more..."));
    QCOMPARE(delegate.status()->textFormat(), Qt::PlainText);

    delegate.updateProgress(55);
    delegate.stopProgress();
    QVERIFY(delegate.progress()->isHidden());
    QVERIFY(delegate.status()->isHidden());
    QCOMPARE(delegate.status()->text(), QStringLiteral("<b>3 of 12</b> & more..."));  // kept while hidden

    // The next task starts from an empty, indeterminate bar, not from the last percentage.
    delegate.startProgress();
    QVERIFY(isIndeterminate(delegate.progress()));
    QCOMPARE(delegate.progress()->value(), 0);
    QCOMPARE(delegate.status()->text(), QStringLiteral("status.wait"));
    QVERIFY(delegate.progress()->isVisible());
    QVERIFY(delegate.status()->isVisible());
}

void WindowTest::outcomeSheetsDoNotWait_data()
{
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("title");
    QTest::newRow("success") << "stopSuccess" << int(QMessageBox::Information) << "message.title.success";
    QTest::newRow("error") << "stopError" << int(QMessageBox::Critical) << "message.title.error";
    QTest::newRow("severe") << "stopSevere" << int(QMessageBox::Critical) << "message.title.error";
}

void WindowTest::outcomeSheetsDoNotWait()
{
    QFETCH(QString, outcome);
    QFETCH(int, icon);
    QFETCH(QString, title);
    WindowFixture fixture;
    QuarrowAppDelegate& delegate = *fixture.delegate;
    fixture.showLabelled();
    const std::string message = "Could not copy file:///music/<b>R&B</b>.mp3";

    delegate.startProgress();
    if (outcome == QLatin1String("stopSuccess")) {
        delegate.stopSuccess(message);
    } else if (outcome == QLatin1String("stopError")) {
        delegate.stopError(message);
    } else {
        delegate.stopSevere(message);
    }

    // The call has returned with the sheet still up: it does not wait for the user.
    const QList<QMessageBox*> sheets = visibleSheets(delegate);
    QCOMPARE(sheets.size(), 1);
    QMessageBox* sheet = sheets.first();
    QCOMPARE(int(sheet->icon()), icon);
    QCOMPARE(sheet->windowTitle(), title);
    QCOMPARE(sheet->text(), QString::fromStdString(message));
    QCOMPARE(sheet->textFormat(), Qt::PlainText);
    QCOMPARE(sheet->windowModality(), Qt::WindowModal);
    QCOMPARE(sheet->parentWidget(), delegate.window());
    QCOMPARE(sheet->buttons().size(), 1);
    QCOMPARE(sheet->buttons().first()->text(), QStringLiteral("ok"));
    QVERIFY(delegate.buttonRefresh()->isEnabled());

    // Its one button closes it and changes nothing else.
    const QString before = enabledPattern(delegate);
    sheet->buttons().first()->click();
    QTRY_VERIFY(visibleSheets(delegate).isEmpty());
    QCOMPARE(enabledPattern(delegate), before);
}

// The state table of the synchronize switch, as the user meets it.
void WindowTest::synchronizeSwitch_data()
{
    QTest::addColumn<QString>("folderBefore");  // "dir", "file", "missing" or "" for no setting
    QTest::addColumn<bool>("startOn");
    QTest::addColumn<QString>("answers");  // q+ / q- for the question, pick / cancel for the panel
    QTest::addColumn<QStringList>("dialogs");
    QTest::addColumn<bool>("endOn");
    QTest::addColumn<QString>("folderAfter");  // "before", "picked" or "<absent>"

    const QString question = QStringLiteral("question");
    const QString panel = QStringLiteral("panelExportFolder");
    QTest::newRow("confirmed, folder exists") << "dir" << false << "q+" << QStringList{question} << true << "before";
    QTest::newRow("confirmed, no folder, folder chosen")
        << "" << false << "q+ pick" << QStringList{question, panel} << true << "picked";
    QTest::newRow("confirmed, no folder, panel cancelled")
        << "" << false << "q+ cancel" << QStringList{question, panel} << false << "<absent>";
    QTest::newRow("confirmed, stored folder deleted, panel cancelled")
        << "missing" << false << "q+ cancel" << QStringList{question, panel} << false << "<absent>";
    QTest::newRow("confirmed, stored folder is a file, folder chosen")
        << "file" << false << "q+ pick" << QStringList{question, panel} << true << "picked";
    QTest::newRow("cancelled") << "dir" << false << "q-" << QStringList{question} << false << "<absent>";
    QTest::newRow("turned off") << "dir" << true << "" << QStringList{} << false << "<absent>";
}

void WindowTest::synchronizeSwitch()
{
    QFETCH(QString, folderBefore);
    QFETCH(bool, startOn);
    QFETCH(QString, answers);
    QFETCH(QStringList, dialogs);
    QFETCH(bool, endOn);
    QFETCH(QString, folderAfter);

    WindowFixture fixture;
    QuarrowAppDelegate& delegate = *fixture.delegate;
    fixture.showLabelled();
    const QRect offFrame = delegate.buttonSynchronize()->geometry();

    const QString stored = fixture.path("Stored Music");
    if (folderBefore == QLatin1String("dir")) {
        QVERIFY(QDir().mkpath(stored));
    } else if (folderBefore == QLatin1String("file")) {
        QFile file(stored);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    if (!folderBefore.isEmpty()) {
        fixture.settings.setString(quarrow::core::kSettingExportFolder, stored.toStdString());
    }
    if (startOn) {
        delegate.buttonSynchronize()->setChecked(true);
        delegate.actionSynchronize(Sender::Program);
        QTRY_COMPARE(delegate.buttonSynchronize()->geometry(), offFrame.adjusted(0, 27, 0, 0));
        QVERIFY(fixture.dialogs.empty());
    }

    const QString picked = fixture.path("home/Desktop/Exported Music");
    for (const QString& answer : answers.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (answer == QLatin1String("q+")) {
            fixture.answer(answerQuestion(true));
        } else if (answer == QLatin1String("q-")) {
            fixture.answer(answerQuestion(false));
        } else if (answer == QLatin1String("pick")) {
            QVERIFY(QDir().mkpath(picked));
            fixture.answer(answerPath(picked));
        } else {
            fixture.answer(answerCancel());
        }
    }

    delegate.buttonSynchronize()->click();  // the user toggles the switch

    QCOMPARE(fixture.dialogNames(), dialogs);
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
    QCOMPARE(delegate.buttonSynchronize()->isChecked(), endOn);
    QCOMPARE(readMode(fixture), endOn ? QStringLiteral("true") : QStringLiteral("false"));
    const QString expectedFolder = folderAfter == QLatin1String("before")   ? stored
                                   : folderAfter == QLatin1String("picked") ? picked
                                                                            : folderAfter;
    QCOMPARE(readSetting(fixture, quarrow::core::kSettingExportFolder), expectedFolder);
    QCOMPARE(delegate.isSynchronizeOn(), endOn);

    // Once the animation has run: the choose-folder button shows exactly while the switch is on,
    // and the switch rests in its on or its off frame.
    QTRY_COMPARE(delegate.buttonSynchronize()->geometry(), endOn ? offFrame.adjusted(0, 27, 0, 0) : offFrame);
    QTRY_COMPARE(delegate.buttonChooseFolder()->isVisible(), endOn);
}

void WindowTest::switchComesBackToItsFrame()
{
    WindowFixture fixture;
    QuarrowAppDelegate& delegate = *fixture.delegate;
    fixture.showLabelled();
    QVERIFY(QDir().mkpath(fixture.path("Music Out")));
    fixture.settings.setString(quarrow::core::kSettingExportFolder, fixture.path("Music Out").toStdString());
    QCheckBox* toggle = delegate.buttonSynchronize();
    const QRect before = toggle->geometry();

    fixture.answer(answerQuestion(true));
    toggle->click();
    QVERIFY(toggle->isChecked());
    // The move is animated: it has not arrived at once, but after its quarter second.
    QCOMPARE_NE(toggle->geometry(), before.adjusted(0, 27, 0, 0));
    QTRY_COMPARE(toggle->geometry(), before.adjusted(0, 27, 0, 0));
    QCOMPARE(toggle->geometry().bottom(), before.bottom());  // the bottom edge stays put

    toggle->click();
    QVERIFY(!toggle->isChecked());
    QTRY_COMPARE(toggle->geometry(), before);

    // Turning it off removed the folder, so turning it on again asks for one, in the default place.
    fixture.answer(answerQuestion(true));
    fixture.answer(answerCancel());
    toggle->click();
    QCOMPARE(fixture.dialogNames(), (QStringList{QStringLiteral("question"), QStringLiteral("question"),
                                                 QStringLiteral("panelExportFolder")}));
    QCOMPARE(fixture.dialogs.back().directory, fixture.path("home/Desktop"));
    QVERIFY(!toggle->isChecked());
    QTRY_COMPARE(toggle->geometry(), before);
}

void WindowTest::folderChoiceStoresANewFolder()
{
    WindowFixture fixture;
    QuarrowAppDelegate& delegate = *fixture.delegate;
    fixture.showLabelled();
    QVERIFY(QDir().mkpath(fixture.path("Old Music")));
    fixture.settings.setString(quarrow::core::kSettingExportFolder, fixture.path("Old Music").toStdString());

    const QString created = fixture.path("Made Just Now");
    fixture.answer([created](QDialog& dialog) {
        QDir().mkpath(created);  // as the panel's own "new folder" does
        return answerPath(created)(dialog);
    });
    delegate.actionChooseFolder();
    QCOMPARE(fixture.dialogs.front().directory, fixture.path("Old Music"));  // starts at the stored folder
    QCOMPARE(readSetting(fixture, quarrow::core::kSettingExportFolder), created);

    fixture.answer(answerCancel());
    delegate.actionChooseFolder();
    QCOMPARE(readSetting(fixture, quarrow::core::kSettingExportFolder), created);  // a cancel changes nothing
    QCOMPARE(readMode(fixture), QStringLiteral("<absent>"));
}

void WindowTest::playlistFilesBoxFollowsTheSwitchAndStoresItsSetting()
{
    WindowFixture fixture;
    QuarrowAppDelegate& delegate = *fixture.delegate;
    QVERIFY(QDir().mkpath(fixture.path("Exported Music")));
    fixture.settings.setString(quarrow::core::kSettingExportFolder, fixture.path("Exported Music").toStdString());
    fixture.settings.setBool(quarrow::core::kSettingWritePlaylistFiles, true);
    QVERIFY(delegate.applicationWillFinishLaunching());
    delegate.window()->show();
    delegate.applicationDidFinishLaunching();
    QTRY_VERIFY(!delegate.isTaskRunning());

    QCheckBox* box = delegate.buttonPlaylistFiles();
    QVERIFY(box->isChecked());
    QVERIFY(!box->isEnabled());  // without synchronizing it means nothing
    fixture.answer(answerQuestion(true));
    delegate.buttonSynchronize()->click();
    QVERIFY(box->isEnabled());

    box->click();
    QVERIFY(!box->isChecked());
    QCOMPARE(fixture.settings.boolValue(quarrow::core::kSettingWritePlaylistFiles), std::optional<bool>(false));
    box->click();
    QCOMPARE(fixture.settings.boolValue(quarrow::core::kSettingWritePlaylistFiles), std::optional<bool>(true));

    // The readable names beside it: absent reads as ids, and each click stores its choice.
    QCheckBox* readable = delegate.buttonReadableNames();
    QVERIFY(!readable->isChecked());
    QVERIFY(readable->isEnabled());
    readable->click();
    QCOMPARE(fixture.settings.stringValue(quarrow::core::kSettingCopyNames), std::optional<std::string>("readable"));
    readable->click();
    QCOMPARE(fixture.settings.stringValue(quarrow::core::kSettingCopyNames), std::optional<std::string>("ids"));
    readable->click();

    // Locked with the other controls while a task runs.
    delegate.startProgress();
    QVERIFY(!box->isEnabled());
    QVERIFY(!readable->isEnabled());
    delegate.stopProgress();
    QVERIFY(box->isEnabled());
    QVERIFY(readable->isEnabled());

    // Turning synchronizing off disables the boxes and keeps their settings for the next time.
    delegate.buttonSynchronize()->click();
    QVERIFY(!box->isEnabled());
    QVERIFY(box->isChecked());
    QVERIFY(!readable->isEnabled());
    QVERIFY(readable->isChecked());
    QCOMPARE(fixture.settings.boolValue(quarrow::core::kSettingWritePlaylistFiles), std::optional<bool>(true));
}

void WindowTest::startUpWithTheModeSaved_data()
{
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<QStringList>("dialogs");
    QTest::addColumn<bool>("endOn");
    QTest::newRow("folder exists: no question, no panel") << true << QStringList{} << true;
    QTest::newRow("folder deleted: explained, panel cancelled")
        << false << QStringList{QStringLiteral("question"), QStringLiteral("panelExportFolder")} << false;
}

void WindowTest::startUpWithTheModeSaved()
{
    QFETCH(bool, folderExists);
    QFETCH(QStringList, dialogs);
    QFETCH(bool, endOn);
    WindowFixture fixture;
    QuarrowAppDelegate& delegate = *fixture.delegate;
    const QString folder = fixture.path("Exported Music");
    if (folderExists) {
        QVERIFY(QDir().mkpath(folder));
    }
    fixture.settings.setBool(quarrow::core::kSettingSynchronize, true);
    fixture.settings.setString(quarrow::core::kSettingExportFolder, folder.toStdString());
    // The panel comes before the first load: the controls are not locked yet while it shows.
    QString enabledDuringPanel;
    if (!folderExists) {
        fixture.answer(answerQuestion(true));  // the explanation, answered "choose folder"
        fixture.answer([&](QDialog& dialog) {
            enabledDuringPanel = enabledPattern(delegate);
            return answerCancel()(dialog);
        });
    }

    QVERIFY(delegate.applicationWillFinishLaunching());
    delegate.window()->show();
    const QRect offFrame = delegate.buttonSynchronize()->geometry();
    delegate.applicationDidFinishLaunching();

    QCOMPARE(fixture.dialogNames(), dialogs);
    QCOMPARE(delegate.buttonSynchronize()->isChecked(), endOn);
    QCOMPARE(readMode(fixture), endOn ? QStringLiteral("true") : QStringLiteral("false"));
    QCOMPARE(readSetting(fixture, quarrow::core::kSettingExportFolder), endOn ? folder : QStringLiteral("<absent>"));
    QCOMPARE(delegate.tabType()->currentIndex(), 0);
    // The first load has begun, last of all.
    QCOMPARE(enabledPattern(delegate), QStringLiteral("000000"));
    QTRY_VERIFY(!delegate.isTaskRunning());
    QTRY_COMPARE(delegate.buttonSynchronize()->geometry(), endOn ? offFrame.adjusted(0, 27, 0, 0) : offFrame);
    QTRY_COMPARE(delegate.buttonChooseFolder()->isVisible(), endOn);
    if (!folderExists) {
        QCOMPARE(enabledDuringPanel, QStringLiteral("111111"));
    }
}

void WindowTest::startUpQuestion_data()
{
    QTest::addColumn<bool>("altDown");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<QString>("answers");
    QTest::addColumn<bool>("goesOn");
    QTest::addColumn<bool>("stored");

    QTest::newRow("no Alt: no question") << false << false << "" << true << false;
    QTest::newRow("Alt, declined") << true << false << "q-" << false << false;
    QTest::newRow("Alt, panel cancelled") << true << false << "q+ cancel" << false << false;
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
    QuarrowAppDelegate& delegate = *fixture.delegate;
    fixture.keys.altDown = altDown;
    delegate.setChooseLibraryAtLaunch(flag);
    QVERIFY(QDir().mkpath(fixture.path("home/Music/iTunes")));
    const QString chosen = fixture.path("Other Library.xml");
    QFile file(chosen);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    for (const QString& answer : answers.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        fixture.answer(answer == QLatin1String("q+")     ? answerQuestion(true)
                       : answer == QLatin1String("q-")   ? answerQuestion(false)
                       : answer == QLatin1String("pick") ? answerPath(chosen)
                                                         : answerCancel());
    }

    QCOMPARE(delegate.applicationWillFinishLaunching(), goesOn);
    QVERIFY(fixture.allAnswersUsed());
    QCOMPARE(readSetting(fixture, quarrow::core::kSettingSourceLibrary), stored ? chosen : QStringLiteral("<absent>"));
    // A declined question ends the application before the window is labelled.
    QCOMPARE(delegate.labelDescription()->text(), goesOn ? QStringLiteral("view.description") : QString());
    if (!answers.isEmpty()) {
        const auto& question = fixture.dialogs.front();
        QCOMPARE(question.message, QStringLiteral("message.choose_library"));
        QCOMPARE(question.buttons, (QStringList{QStringLiteral("choose_library"), QStringLiteral("quit")}));
    }
    if (fixture.dialogs.size() > 1) {
        // The panel picks one existing file, starting at the current source library.
        const auto& panel = fixture.dialogs.back();
        QCOMPARE(panel.name, QStringLiteral("panelSourceLibrary"));
        QCOMPARE(panel.fileMode, QFileDialog::ExistingFile);
        QVERIFY(panel.options.testFlag(QFileDialog::ReadOnly));
        QCOMPARE(panel.directory, fixture.path("home/Music/iTunes"));
        QCOMPARE(panel.proposed, QStringList{fixture.path("home/Music/iTunes/iTunes Library.xml")});
    }
    // Nothing else was written.
    QCOMPARE(readMode(fixture), QStringLiteral("<absent>"));
    QCOMPARE(readSetting(fixture, quarrow::core::kSettingTargetLibrary), QStringLiteral("<absent>"));
}

void WindowTest::closingEndsTheApplication()
{
    WindowFixture fixture;
    QuarrowAppDelegate& delegate = *fixture.delegate;
    fixture.showLabelled();
    QSignalSpy terminate(&delegate, &QuarrowAppDelegate::applicationShouldTerminate);
    delegate.startProgress();
    delegate.stopSuccess("message.extract_success");

    QVERIFY(delegate.window()->close());
    QCOMPARE(terminate.count(), 1);
    QVERIFY(visibleSheets(delegate).isEmpty());
}

void WindowTest::closingWhileATaskRuns_data()
{
    QTest::addColumn<bool>("waitingInAHandOff");
    QTest::newRow("task waits in a hand-off") << true;
    QTest::newRow("task works between hand-offs") << false;
}

void WindowTest::closingWhileATaskRuns()
{
    QFETCH(bool, waitingInAHandOff);
    auto fixture = std::make_unique<WindowFixture>();
    QuarrowAppDelegate& delegate = *fixture->delegate;
    // The check for iTunes runs on the task thread; here it holds the task until the window has
    // closed, then answers "running", so that the task goes on to report a failure.
    std::atomic<bool> closed{false};
    std::atomic<bool> checking{false};
    delegate.setApplicationCheck([&](std::string_view) {
        checking = true;
        while (!closed.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    });
    QVERIFY(delegate.launch());
    QVERIFY(delegate.isTaskRunning());
    if (!waitingInAHandOff) {
        // Let the task through its first hand-offs and into the check.
        QTRY_VERIFY(checking.load());
    }
    // Without event processing from here on, the task is left waiting for the main thread when
    // it makes its first hand-off (or its failure report).

    QVERIFY(delegate.window()->close());
    closed = true;
    if (!waitingInAHandOff) {
        QTest::qWait(20);
        // The task's failure arrived after the close: it is not shown.
        QVERIFY(visibleSheets(delegate).isEmpty());
    }
    fixture.reset();  // waits for the task, which skips every window call from now on
}

QTEST_MAIN(WindowTest)
#include "window_test.moc"

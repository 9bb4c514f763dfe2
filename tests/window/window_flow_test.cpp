// SPDX-License-Identifier: GPL-3.0-or-later
// Whole runs through the real window: a load, ticks, a synchronizing extraction with the dialogs
// answered by the test, and the refresh that ticks the exported selection again.

#include "tiny_library.h"
#include "window_fixture.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProgressBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <QUrl>
#include <system_error>

using quarrow::test::answerCancel;
using quarrow::test::answerPath;
using quarrow::test::answerQuestion;
using quarrow::test::tinyLibrary;
using quarrow::test::WindowFixture;
using quarrow::test::writeFile;
using quarrow::window::MainController;

namespace {

// Drives the real main window from launch to finished export and checks its tables, dialogs,
// messages, stored settings and the files on disk. A test puts a library in place through
// WindowFixture, launches the controller and waits with a timeout, since loads and extractions are
// still under way when the call or click that starts them returns. Answers to dialogs must be
// queued before the click or launch that opens them, and they are used up in that order. The
// helpers read tables through column 0 of their models, so a table on a hidden tab can be checked
// too.
QStringList names(const QTableView* table)
{
    QStringList result;
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        result << table->model()->index(row, 0).data().toString();
    }
    return result;
}

// Takes the check state and the title from the same cell, so the result compares directly with
// names(). A cell without a check state converts to 0, which is unchecked, and a partly checked
// one is left out as well.
QStringList ticked(const QTableView* table)
{
    QStringList result;
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        const QModelIndex cell = table->model()->index(row, 0);
        if (cell.data(Qt::CheckStateRole).toInt() == Qt::Checked) {
            result << cell.data().toString();
        }
    }
    return result;
}

// The click goes to the viewport because visualRect() answers in viewport coordinates. The row
// must be laid out and in view for its centre to be hit, so callers first wait until the window is
// exposed, and switch to the table's tab.
void clickRow(QTableView* table, int row)
{
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(row, 0)).center());
}

// Result messages do not pass through the fixture's dialog runner: "messageSuccess" is missing
// from dialogNames() after a good run. They are therefore looked for among the window's children.
// Hidden boxes are skipped, and null means that no message shows.
QMessageBox* visibleMessage(const MainController& controller)
{
    for (QMessageBox* box : controller.window()->findChildren<QMessageBox*>()) {
        if (box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

// Clicks the first button of one visible box after another until none is left. The short wait lets
// queued events run before the next lookup. A box that its first button did not hide would keep
// the loop going.
void closeMessages(const MainController& controller)
{
    while (QMessageBox* box = visibleMessage(controller)) {
        box->buttons().first()->click();
        QTest::qWait(1);
    }
}

// Asks for more than the absence of a task: the playlist table and the extract button must be
// unlocked too. After a failed load they stay locked, so waiting for this would time out there.
// Unlike the fixture's check of the same name, it does not look at the plan line.
bool isIdle(const MainController& controller)
{
    return !controller.isTaskRunning() && controller.window()->buttonRefresh()->isEnabled() &&
           controller.window()->tablePlaylist()->isEnabled() && controller.window()->buttonExtract()->isEnabled() &&
           controller.window()->progress()->isHidden();
}

}  // namespace

// Qt Test runs the private slots in the order of their declaration. The slot ending in _data is no
// test itself but supplies the rows for the slot of the same name. The class has no fields, so the
// tests share no state through it.
class WindowFlowTest : public QObject {
    Q_OBJECT
private slots:
    void loadTickExtractAndRefresh();
    void cancelledSaveDialogWritesNothing();
    void aSaveThatCannotBeMadeChangesNothing_data();
    void aSaveThatCannotBeMadeChangesNothing();
    void failedLoadLeavesTheTablesLocked();
    void firstLaunchReadsTheDefaultLibraryAndStoresNothing();
    void chosenLibraryIsReadNowAndAtLaterLaunches();
    void generatedLibraryWithAudio();
};

// Runs the stages on one fixture, each building on the one before: the last refresh can tick rows
// again only because the extraction wrote a file and stored its path.
void WindowFlowTest::loadTickExtractAndRefresh()
{
    WindowFixture fixture;
    MainController& controller = *fixture.controller;
    fixture.writeTinyLibrary();

    QVERIFY(controller.launch());
    QTRY_VERIFY(isIdle(controller));
    QVERIFY(!visibleMessage(controller));
    // The master playlist "Library" is not listed, and the order ignores case.
    QCOMPARE(names(controller.window()->tablePlaylist()),
             (QStringList{QStringLiteral("evening"), QStringLiteral("Morning")}));
    QCOMPARE(names(controller.window()->tableArtist()),
             (QStringList{QStringLiteral("Harbour Lights"), QStringLiteral("Quiet Fields")}));
    QVERIFY(ticked(controller.window()->tablePlaylist()).isEmpty());  // nothing exported yet

    // The user ticks "evening" and, on the artist tab, "Quiet Fields".
    QVERIFY(QTest::qWaitForWindowExposed(controller.window()));
    clickRow(controller.window()->tablePlaylist(), 0);
    controller.window()->tabType()->setCurrentIndex(1);
    // Lets the tab change take effect before clickRow() asks for the position of a row in the
    // artist table.
    QTest::qWait(1);
    clickRow(controller.window()->tableArtist(), 1);
    QCOMPARE(ticked(controller.window()->tablePlaylist()), QStringList{QStringLiteral("evening")});
    QCOMPARE(ticked(controller.window()->tableArtist()), QStringList{QStringLiteral("Quiet Fields")});

    // Synchronizing, into a folder picked in the dialog.
    const QString exportFolder = fixture.path("Exported Music");
    QVERIFY(QDir().mkpath(exportFolder));
    // Switching synchronizing on asks a question first and for the export folder second, so the
    // answers are queued in that order. The button's state is checked right after click() without
    // a wait, so both dialogs must be over when click() returns.
    fixture.answer(answerQuestion(true));
    fixture.answer(answerPath(exportFolder));
    controller.window()->buttonSynchronize()->click();
    QVERIFY(controller.window()->buttonSynchronize()->isChecked());

    const QString saved = fixture.path("home/Desktop/Quiet Evening.xml");
    fixture.answer(answerPath(saved));
    QTest::mouseClick(controller.window()->buttonExtract(), Qt::LeftButton);
    // The wait can end while the success message is still open, since isIdle() does not look at
    // message boxes. The checks below rely on finding it.
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(controller), 20000);

    QCOMPARE(fixture.dialogNames(), (QStringList{QStringLiteral("question"), QStringLiteral("dialogExportFolder"),
                                                 QStringLiteral("dialogSave")}));
    const auto& saveDialog = fixture.dialogs.back();
    QCOMPARE(saveDialog.directory, fixture.path("home/Desktop"));  // seeded from the target path
    // Nothing is stored as target yet, so the dialog proposes the default name. The answer picks
    // "Quiet Evening.xml" instead, which shows that the path stored afterwards is the user's
    // choice and not the proposal.
    QCOMPARE(saveDialog.proposed, QStringList{fixture.path("home/Desktop/Exported Library.xml")});
    QMessageBox* box = visibleMessage(controller);
    QVERIFY(box);
    QCOMPARE(box->objectName(), QStringLiteral("messageSuccess"));
    QCOMPARE(box->text(), QStringLiteral("message.extract_success"));
    QVERIFY(QFile::exists(saved));
    // With value_or, an absent setting shows up as a failed comparison instead of an access to an
    // empty optional.
    QCOMPARE(QString::fromStdString(fixture.settings.stringValue(quarrow::core::kSettingTargetLibrary).value_or("")),
             saved);
    // One copy for "Low Tide" (the playlist) and one each for the two tracks of Quiet Fields.
    QCOMPARE(QDir(exportFolder).entryList(QDir::Files).size(), 3);
    // The ticks are as the user left them.
    QCOMPARE(ticked(controller.window()->tablePlaylist()), QStringList{QStringLiteral("evening")});
    // The success message has to go before the refresh, or the closing check for no visible
    // message would find it.
    closeMessages(controller);

    // A refresh reads the export back: the same rows come up ticked.
    controller.window()->tabType()->setCurrentIndex(0);
    QTest::mouseClick(controller.window()->buttonRefresh(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(controller), 20000);
    QCOMPARE(ticked(controller.window()->tablePlaylist()), QStringList{QStringLiteral("evening")});
    QCOMPARE(ticked(controller.window()->tableArtist()), QStringList{QStringLiteral("Quiet Fields")});
    QVERIFY(!visibleMessage(controller));
}

// Synchronizing is left off, so the save dialog is the only one to answer. The load needs only the
// XML file and comes to rest although no audio files were written.
void WindowFlowTest::cancelledSaveDialogWritesNothing()
{
    WindowFixture fixture;
    MainController& controller = *fixture.controller;
    fixture.writeTinyLibrary(WindowFixture::AudioFiles::None);
    QVERIFY(controller.launch());
    QTRY_VERIFY(isIdle(controller));
    QVERIFY(QTest::qWaitForWindowExposed(controller.window()));
    clickRow(controller.window()->tablePlaylist(), 1);

    fixture.answer(answerCancel());
    QTest::mouseClick(controller.window()->buttonExtract(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(controller), 20000);

    QCOMPARE(fixture.dialogNames(), QStringList{QStringLiteral("dialogSave")});
    QVERIFY(!visibleMessage(controller));  // a cancel ends without a message
    QVERIFY(!QFile::exists(fixture.path("home/Desktop/Exported Library.xml")));
    // The setting must be absent altogether; even a stored empty string would fail here.
    QVERIFY(!fixture.settings.stringValue(quarrow::core::kSettingTargetLibrary));
}

// The answer is a path relative to the test's folder. Nothing creates "missing" there, so
// "missing/Library.xml" names a file whose parent folder does not exist.
void WindowFlowTest::aSaveThatCannotBeMadeChangesNothing_data()
{
    QTest::addColumn<QString>("answer");   // empty: the dialog is cancelled
    QTest::addColumn<QString>("message");  // empty: no message
    QTest::newRow("cancelled") << QString() << QString();
    QTest::newRow("a missing folder") << QStringLiteral("missing/Library.xml")
                                      << QStringLiteral("message.cant_save_there");
}

// Runs once per row with synchronizing on. The leftover copy put in the export folder serves as a
// marker: if it is still there at the end, the run stopped before it touched that folder.
void WindowFlowTest::aSaveThatCannotBeMadeChangesNothing()
{
    QFETCH(QString, answer);
    QFETCH(QString, message);
    WindowFixture fixture;
    MainController& controller = *fixture.controller;
    const QString source = fixture.writeTinyLibrary();
    // Uses the same folder as writeTinyLibrary(), so these bytes equal the source file just
    // written and can be compared with it at the end.
    const QByteArray library = tinyLibrary(fixture.path("audio"));
    // A copy a killed run left: a run that goes ahead removes it.
    const QString exportFolder = fixture.path("Exported Music");
    QVERIFY(QDir().mkpath(exportFolder));
    QVERIFY(writeFile(exportFolder + QStringLiteral("/.quarrow-copy-AbC123"), "partial"));
    QVERIFY(controller.launch());
    QTRY_VERIFY(isIdle(controller));
    QVERIFY(QTest::qWaitForWindowExposed(controller.window()));
    clickRow(controller.window()->tablePlaylist(), 1);
    fixture.answer(answerQuestion(true));
    fixture.answer(answerPath(exportFolder));
    controller.window()->buttonSynchronize()->click();
    QVERIFY(controller.window()->buttonSynchronize()->isChecked());

    // By now the first two answers have been used by the synchronize click, so this one goes to
    // the save dialog. An empty row value selects the cancel.
    fixture.answer(answer.isEmpty() ? answerCancel() : answerPath(fixture.path(answer)));
    QTest::mouseClick(controller.window()->buttonExtract(), Qt::LeftButton);
    // Waits for the end of the task alone; full idleness is asked for only after any message has
    // been closed.
    QTRY_VERIFY(!controller.isTaskRunning());
    QCOMPARE(fixture.dialogNames().last(), QStringLiteral("dialogSave"));
    QMessageBox* box = visibleMessage(controller);
    // No box counts as an empty text, so one comparison serves both rows: it fails on an
    // unexpected message as well as on a missing one.
    QCOMPARE(box ? box->text() : QString(), message);
    if (box != nullptr) {
        // With the system's reason.
        QCOMPARE(box->informativeText(),
                 QString::fromStdString(std::make_error_code(std::errc::no_such_file_or_directory).message()));
    }
    closeMessages(controller);
    QTRY_VERIFY(isIdle(controller));
    // Names with a leading dot count as hidden on Unix, so without the Hidden filter the list
    // would be empty there and the marker would seem to be gone.
    QCOMPARE(QDir(exportFolder).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral(".quarrow-copy-AbC123")});
    // The failed save must not have created the folder it lacked.
    QVERIFY(!QFile::exists(fixture.path("missing")));
    QVERIFY(!fixture.settings.stringValue(quarrow::core::kSettingTargetLibrary));
    QFile read(source);
    QVERIFY(read.open(QIODevice::ReadOnly));
    QCOMPARE(read.readAll(), library);
}

// After an unreadable library the tables and the extract button stay locked while refresh stays
// usable, as the way back once the file is readable.
void WindowFlowTest::failedLoadLeavesTheTablesLocked()
{
    WindowFixture fixture;
    MainController& controller = *fixture.controller;
    const QString source = fixture.path("Not A Library.xml");
    QVERIFY(writeFile(source, "this is no property list"));
    fixture.settings.setString(quarrow::core::kSettingSourceLibrary, source.toStdString());

    QVERIFY(controller.launch());
    QTRY_VERIFY(!controller.isTaskRunning());
    // The box may appear after the task has ended, so it gets a wait of its own. The next line
    // uses the pointer without a null check and depends on this.
    QTRY_VERIFY(visibleMessage(controller));
    QCOMPARE(visibleMessage(controller)->text(), QStringLiteral("message.read_source_library_failed"));
    QVERIFY(!controller.window()->tablePlaylist()->isEnabled());
    QVERIFY(!controller.window()->tableArtist()->isEnabled());
    QVERIFY(!controller.window()->buttonExtract()->isEnabled());
    QVERIFY(controller.window()->buttonRefresh()->isEnabled());
    QCOMPARE(controller.window()->tablePlaylist()->model()->rowCount(), 0);

    // Once the file is fixed, a refresh brings the window back to idle with rows.
    closeMessages(controller);
    // Overwrites the same path that the settings already hold, so the refresh finds the good
    // library without a new choice. The two rows expected are the ordinary playlists; the master
    // is not counted.
    QVERIFY(writeFile(source, tinyLibrary(fixture.path("audio"))));
    QTest::mouseClick(controller.window()->buttonRefresh(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(controller), 20000);
    QCOMPARE(controller.window()->tablePlaylist()->model()->rowCount(), 2);
}

// With no source stored, the launch falls back to a path below environment.musicFolder, which the
// fixture sets to home/Music. The library must be read without a dialog, and the fallback path
// must not end up in the settings.
void WindowFlowTest::firstLaunchReadsTheDefaultLibraryAndStoresNothing()
{
    WindowFixture fixture;
    MainController& controller = *fixture.controller;
    QVERIFY(QDir().mkpath(fixture.path("home/Music/iTunes")));
    QVERIFY(writeFile(fixture.path("home/Music/iTunes/iTunes Library.xml"), tinyLibrary(fixture.path("audio"))));

    QVERIFY(controller.launch());
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(controller), 20000);
    QCOMPARE(fixture.dialogNames(), QStringList{});
    QCOMPARE(names(controller.window()->tablePlaylist()),
             (QStringList{QStringLiteral("evening"), QStringLiteral("Morning")}));
    QVERIFY(!visibleMessage(controller));
    for (const std::string_view key : {quarrow::core::kSettingSourceLibrary, quarrow::core::kSettingTargetLibrary,
                                       quarrow::core::kSettingExportFolder}) {
        // The key is the failure text, since the loop would not otherwise show which setting was
        // stored.
        QVERIFY2(!fixture.settings.stringValue(key), key.data());
    }
    QVERIFY(!fixture.settings.boolValue(quarrow::core::kSettingSynchronize));
}

void WindowFlowTest::chosenLibraryIsReadNowAndAtLaterLaunches()
{
    auto first = std::make_unique<WindowFixture>();
    const QString chosen = first->path("Elsewhere/Chosen Library.xml");
    QVERIFY(QDir().mkpath(first->path("Elsewhere")));
    QVERIFY(writeFile(chosen, tinyLibrary(first->path("audio"))));
    // Alt has to be down before launch(), which then asks a question and opens a file dialog. The
    // two queued answers serve these in turn.
    first->keys.altDown = true;
    first->answer(answerQuestion(true));
    first->answer(answerPath(chosen));
    QVERIFY(first->controller->launch());
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(*first->controller), 20000);
    QCOMPARE(first->controller->window()->tablePlaylist()->model()->rowCount(), 2);

    // The next launch, without Alt, in a new window over the same settings, reads it again.
    first->controller.reset();
    quarrow::test::EchoTexts texts;
    // Shares the settings and environment that the fixture still owns; only its controller has
    // been reset. Being declared last, this controller is destroyed first, before the texts and
    // the fixture it was given. It gets neither the fixture's keys nor its dialog runner, so no
    // scripted answer can help it.
    quarrow::window::MainController again(first->settings, texts, first->environment);
    again.setPause([] {});
    again.setApplicationCheck([](std::string_view) { return false; });
    QVERIFY(again.launch());
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(again), 20000);
    QCOMPARE(names(again.window()->tableArtist()),
             (QStringList{QStringLiteral("Harbour Lights"), QStringLiteral("Quiet Fields")}));
}

// Repeats the synchronizing run on a library of 60 tracks made by an external tool, and is skipped
// where the tool is absent. The contents are the tool's choice, so the checks ask for some rows
// and some copies, not exact names or counts.
void WindowFlowTest::generatedLibraryWithAudio()
{
    const QString tool = QStringLiteral(QUARROW_SHARED_DIR "/tools/make-library");
    if (!QFile::exists(tool)) {
        QSKIP("the shared tools are not there");
    }
    WindowFixture fixture;
    MainController& controller = *fixture.controller;
    const QString source = fixture.path("Generated Library.xml");
    QProcess make;
    make.start(tool, {QStringLiteral("--tracks"), QStringLiteral("60"), QStringLiteral("--audio-dir"),
                      fixture.path("generated audio"), QStringLiteral("--output"), source});
    // Also fails when the tool could not be started, so the exit code is read only after a
    // finished run.
    QVERIFY(make.waitForFinished(60000));
    QCOMPARE(make.exitCode(), 0);
    fixture.settings.setString(quarrow::core::kSettingSourceLibrary, source.toStdString());

    QVERIFY(controller.launch());
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(controller), 20000);
    QVERIFY(controller.window()->tablePlaylist()->model()->rowCount() > 0);
    QVERIFY(controller.window()->tableArtist()->model()->rowCount() > 0);
    QVERIFY(QTest::qWaitForWindowExposed(controller.window()));
    // Ticks up to three playlists; with only two rows, rows 0 and 1 are clicked and the loop ends.
    for (int row = 0; row < 3 && row < controller.window()->tablePlaylist()->model()->rowCount(); ++row) {
        clickRow(controller.window()->tablePlaylist(), row);
    }

    const QString exportFolder = fixture.path("Exported Music");
    QVERIFY(QDir().mkpath(exportFolder));
    fixture.answer(answerQuestion(true));
    fixture.answer(answerPath(exportFolder));
    controller.window()->buttonSynchronize()->click();
    const QString saved = fixture.path("home/Desktop/Generated Export.xml");
    fixture.answer(answerPath(saved));
    QTest::mouseClick(controller.window()->buttonExtract(), Qt::LeftButton);
    // Allows 60 seconds, three times the limit of the tiny library's runs, as many more files may
    // be copied.
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(controller), 60000);

    QMessageBox* box = visibleMessage(controller);
    QVERIFY(box);
    QCOMPARE(box->objectName(), QStringLiteral("messageSuccess"));  // with or without problems of single files
    QVERIFY(QFile::exists(saved));
    QVERIFY(!QDir(exportFolder).entryList(QDir::Files).isEmpty());
}

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(WindowFlowTest)
#include "window_flow_test.moc"

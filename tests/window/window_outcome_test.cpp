// SPDX-License-Identifier: GPL-3.0-or-later
// However an export ends, the window is ready again with the ticks as they were: a failed
// save, and Escape on each question asked before an export changes anything.

#include "core/locations/file_url.h"
#include "library/write_faults.h"
#include "support/library_xml.h"
#include "window/selection_table_model.h"
#include "window_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTableView>
#include <QTest>

#include <cerrno>

using quarrow::test::answerEscape;
using quarrow::test::answerPath;
using quarrow::test::WindowFixture;
using quarrow::test::writeFile;
using quarrow::window::MainController;

namespace {

// The boxes are children of the window, and one that is closed but not yet deleted would still be
// found there, so isVisible decides. With no box on screen the result is null, which the tests use
// as a check of its own.
QMessageBox* visibleMessage(const MainController& controller)
{
    for (QMessageBox* box : controller.window()->findChildren<QMessageBox*>()) {
        if (box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

/// Returns the check states of a table's rows, "1" ticked and "0" not.
QString ticks(const QTableView* table)
{
    // One character per row, in row order: with the first of two rows ticked and the second not,
    // the pattern is "10". An empty table gives an empty string.
    QString pattern;
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        pattern += table->model()->index(row, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked ? u'1' : u'0';
    }
    return pattern;
}

// The value goes straight to the model, so the table may lie on the tab that is not in front, and
// no mouse position is needed.
void tick(QTableView* table, int row, bool ticked)
{
    table->model()->setData(table->model()->index(row, 0), ticked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

/// Returns whether the user can tick and export again: the lists, their buttons and Export are usable.
bool isReady(const WindowFixture& fixture)
{
    const quarrow::window::MainWindow& window = *fixture.controller->window();
    // Stop is tested with isHidden, which looks at the button's own state; !isVisible would also
    // hold if merely the window around it were hidden.
    return fixture.isIdle() && window.tablePlaylist()->isEnabled() && window.tableArtist()->isEnabled() &&
           window.buttonExtract()->isEnabled() && window.action("actionExtract")->isEnabled() &&
           window.action("actionSelectAll")->isEnabled() && window.buttonSynchronize()->isEnabled() &&
           window.buttonStop()->isHidden();
}

// An absent key gets a text of its own, so that it differs from a stored empty string and a failed
// comparison shows which of the two it was.
QString readSetting(WindowFixture& fixture, std::string_view key)
{
    const std::optional<std::string> value = fixture.settings.stringValue(key);
    return value ? QString::fromStdString(*value) : QStringLiteral("<absent>");
}

}  // namespace

// Qt Test runs the private slots as tests and feeds a test from the slot of the same name ending
// in _data. Each test builds its own WindowFixture, queues the answers to the dialogs it expects,
// clicks Export, and then compares files, settings and ticks.
class WindowOutcomeTest : public QObject {
    Q_OBJECT
private slots:
    void aFailedSaveSaysWhyAndLeavesTheWindowReady_data();
    void aFailedSaveSaysWhyAndLeavesTheWindowReady();
    void escapeOnTheMissingFolderQuestionKeepsEverything();
    void escapeOnTheRemovalQuestionKeepsEverything();
};

void WindowOutcomeTest::aFailedSaveSaysWhyAndLeavesTheWindowReady_data()
{
    // The column's name and type have to match the QFETCH in the test.
    QTest::addColumn<bool>("synchronizing");
    QTest::newRow("without synchronizing: no word of an export folder") << false;
    QTest::newRow("synchronizing: the folder may hold the new music") << true;
}

void WindowOutcomeTest::aFailedSaveSaysWhyAndLeavesTheWindowReady()
{
    QFETCH(bool, synchronizing);
    WindowFixture fixture;
    MainController& controller = *fixture.controller;
    // The two patterns begin differently, so the box's text tells which of the two keys was looked
    // up, and %1 shows the reason put into it.
    fixture.texts.overrides["message.write_library_failed"] = "with folder: %1";
    fixture.texts.overrides["message.write_library_failed_no_sync"] = "without folder: %1";
    fixture.writeTinyLibrary();
    const QString exportFolder = fixture.path("Exported Music");
    if (synchronizing) {
        // The folder and both settings must be there before the launch: a saved mode whose folder
        // is missing would bring up a question at start-up.
        QVERIFY(QDir().mkpath(exportFolder));
        fixture.settings.setBool(quarrow::core::kSettingSynchronize, true);
        fixture.settings.setString(quarrow::core::kSettingExportFolder, exportFolder.toStdString());
    }
    QVERIFY(fixture.launchLoaded());
    QCOMPARE(controller.window()->buttonSynchronize()->isChecked(), synchronizing);
    // Different rows are ticked in the two lists, so the patterns "10" and "01" below could not
    // pass with the lists mixed up.
    tick(controller.window()->tablePlaylist(), 0, true);
    tick(controller.window()->tableArtist(), 1, true);

    // The disk is full when the library is written.
    const QString saved = fixture.path("home/Desktop/Exported Library.xml");
    quarrow::library::detail::setWriteFaultHook([](quarrow::library::detail::WriteStep step) {
        // The Write step alone reports ENOSPC; 0 lets the other steps go on.
        return step == quarrow::library::detail::WriteStep::Write ? ENOSPC : 0;
    });
    fixture.answer(answerPath(saved));
    controller.window()->buttonExtract()->click();
    QTRY_VERIFY_WITH_TIMEOUT(fixture.isIdle(), 20000);
    // The hook is taken out again because the second export below has to write its file.
    quarrow::library::detail::setWriteFaultHook({});
    QMessageBox* box = visibleMessage(controller);
    QVERIFY(box);
    QCOMPARE(box->icon(), QMessageBox::Critical);
    // The expected reason is taken from the standard library, because its wording differs between
    // platforms.
    QCOMPARE(box->text(), (synchronizing ? QStringLiteral("with folder: ") : QStringLiteral("without folder: ")) +
                              QString::fromStdString(std::make_error_code(std::errc::no_space_on_device).message()));
    // A failed save must leave nothing under the chosen name.
    QVERIFY(!QFile::exists(saved));

    // Escape answers the message; the window is ready, with the ticks as they were.
    QTest::keyClick(box, Qt::Key_Escape);
    QTRY_VERIFY(!visibleMessage(controller));
    QVERIFY(isReady(fixture));
    QCOMPARE(ticks(controller.window()->tablePlaylist()), QStringLiteral("10"));
    QCOMPARE(ticks(controller.window()->tableArtist()), QStringLiteral("01"));

    // Once the disk has room, ticking and exporting again works.
    tick(controller.window()->tablePlaylist(), 1, true);
    QCOMPARE(ticks(controller.window()->tablePlaylist()), QStringLiteral("11"));
    fixture.answer(answerPath(saved));
    controller.window()->buttonExtract()->click();
    QTRY_VERIFY_WITH_TIMEOUT(fixture.isIdle(), 20000);
    QVERIFY(QFile::exists(saved));
    // Looked up anew, since the box found earlier has been closed.
    box = visibleMessage(controller);
    QVERIFY(box);
    // This key has no override, so the text shown for it is the key itself.
    QCOMPARE(box->text(), QStringLiteral("message.extract_success"));
}

void WindowOutcomeTest::escapeOnTheMissingFolderQuestionKeepsEverything()
{
    WindowFixture fixture;
    MainController& controller = *fixture.controller;
    fixture.texts.overrides["message.create_export_folder"] = "create %1?";
    fixture.writeTinyLibrary();
    const QString stick = fixture.path("Stick");
    // The export folder lies inside the stick's folder, so removing the stick takes both away, and
    // a stick folder found at the end would mean that the export had made it again.
    const QString exportFolder = stick + QStringLiteral("/Music");
    QVERIFY(QDir().mkpath(exportFolder));
    fixture.settings.setBool(quarrow::core::kSettingSynchronize, true);
    fixture.settings.setString(quarrow::core::kSettingExportFolder, exportFolder.toStdString());
    QVERIFY(fixture.launchLoaded());
    tick(controller.window()->tableArtist(), 0, true);

    // The stick is pulled out; Export asks before it makes the folder on the computer's own disk.
    QVERIFY(QDir(stick).removeRecursively());
    const QString saved = fixture.path("home/Desktop/Exported Library.xml");
    // Answers are used in the order in which they are queued: the save dialog takes the path, the
    // question takes Escape.
    fixture.answer(answerPath(saved));
    fixture.answer(answerEscape());
    controller.window()->buttonExtract()->click();
    // isReady asks for more than isIdle, so the wait ends when the lists and buttons can be used
    // again.
    QTRY_VERIFY_WITH_TIMEOUT(isReady(fixture), 20000);
    QCOMPARE(fixture.dialogNames(), (QStringList{QStringLiteral("dialogSave"), QStringLiteral("question")}));
    const quarrow::test::SeenDialog& question = fixture.dialogs.back();
    QCOMPARE(question.message, QStringLiteral("create ") + exportFolder + QStringLiteral("?"));
    QCOMPARE(question.defaultButton, QStringLiteral("cancel"));  // the folder was there before
    QVERIFY(fixture.allAnswersUsed());

    QVERIFY(!QDir(stick).exists());
    QVERIFY(!QFile::exists(saved));
    // Hidden files are listed too, so a leftover under a dot name would also be noticed.
    QCOMPARE(QDir(fixture.path("home/Desktop")).entryList(QDir::Files | QDir::Hidden), QStringList{});
    // Escape on this question must not count as turning synchronizing off, which would forget the
    // folder.
    QCOMPARE(readSetting(fixture, quarrow::core::kSettingExportFolder), exportFolder);
    QCOMPARE(fixture.settings.boolValue(quarrow::core::kSettingSynchronize), std::optional<bool>(true));
    QVERIFY(controller.window()->buttonSynchronize()->isChecked());
    QCOMPARE(ticks(controller.window()->tableArtist()), QStringLiteral("10"));
    QVERIFY(!visibleMessage(controller));
}

void WindowOutcomeTest::escapeOnTheRemovalQuestionKeepsEverything()
{
    // Thirty tracks of one artist, each with a file of its own.
    WindowFixture fixture;
    MainController& controller = *fixture.controller;
    std::vector<quarrow::test::TrackData> tracks;
    for (int id = 1; id <= 30; ++id) {
        const QString file = fixture.path(QStringLiteral("music/%1.mp3").arg(id));
        QVERIFY(writeFile(file, QByteArray("ID3 track ") + QByteArray::number(id)));
        // The persistent id is 14 fixed characters and two digits: id 1 gives 11 and id 30 gives
        // 40, so the length stays 16 and no two tracks share one.
        tracks.push_back({.id = id,
                          .persistentId = "C0FFEE00000000" + std::to_string(10 + id),
                          .artist = "Many",
                          .location = quarrow::core::fileUrlForFile(file.toStdString())});
    }
    const QString source = fixture.path("Many.xml");
    QVERIFY(writeFile(source, QByteArray::fromStdString(quarrow::test::libraryText(
                                  tracks, {{.name = "Library", .persistentId = "B0000000000000AA", .master = true}}))));
    fixture.settings.setString(quarrow::core::kSettingSourceLibrary, source.toStdString());
    const QString exportFolder = fixture.path("Exported Music");
    QVERIFY(QDir().mkpath(exportFolder));
    fixture.settings.setBool(quarrow::core::kSettingSynchronize, true);
    fixture.settings.setString(quarrow::core::kSettingExportFolder, exportFolder.toStdString());
    QVERIFY(fixture.launchLoaded());

    const QString saved = fixture.path("home/Desktop/Exported Library.xml");
    tick(controller.window()->tableArtist(), 0, true);
    fixture.answer(answerPath(saved));
    controller.window()->buttonExtract()->click();
    QTRY_VERIFY_WITH_TIMEOUT(fixture.isIdle(), 20000);
    QCOMPARE(QDir(exportFolder).entryList(QDir::Files).size(), 30);
    // Closed now, so that the last check of this test speaks of the second export alone.
    visibleMessage(controller)->close();
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Kept in memory to show at the end that the first export's file has not changed by a byte.
    const QByteArray exported = file.readAll();
    file.close();

    // Unticking the artist would remove every copy: Export asks first, and Escape keeps them all.
    tick(controller.window()->tableArtist(), 0, false);
    // Read after the first export and before the second, so the comparison below shows whether the
    // cancelled export stored its own target.
    const QString settingsBefore = readSetting(fixture, quarrow::core::kSettingTargetLibrary);
    // (Another file than the first: the file dialog would ask whether to replace that one.)
    const QString second = fixture.path("home/Desktop/Second.xml");
    fixture.answer(answerPath(second));
    fixture.answer(answerEscape());
    controller.window()->buttonExtract()->click();
    QTRY_VERIFY_WITH_TIMEOUT(isReady(fixture), 20000);
    QCOMPARE(fixture.dialogNames().last(), QStringLiteral("question"));
    QCOMPARE(fixture.dialogs.back().message, QStringLiteral("message.remove_many"));
    QCOMPARE(fixture.dialogs.back().defaultButton, QStringLiteral("cancel"));  // Return deletes nothing
    QVERIFY(fixture.allAnswersUsed());
    QCOMPARE(QDir(exportFolder).entryList(QDir::Files).size(), 30);
    QVERIFY(!QFile::exists(second));
    // Opening the closed file again starts at its beginning, so readAll returns the whole
    // contents.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), exported);
    QCOMPARE(readSetting(fixture, quarrow::core::kSettingTargetLibrary), settingsBefore);
    QCOMPARE(ticks(controller.window()->tableArtist()), QStringLiteral("0"));
    QVERIFY(!visibleMessage(controller));
}

// QTEST_MAIN creates the application object and runs the class. The .moc file is included below it
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(WindowOutcomeTest)
#include "window_outcome_test.moc"

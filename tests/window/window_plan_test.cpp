// SPDX-License-Identifier: GPL-3.0-or-later
// The plan line under the lists, and what the window asks and shows around an export: a
// missing export folder and the files that could not be copied.

#include "window/plan_line.h"
#include "window_fixture.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTableView>
#include <QTest>

using quarrow::test::answerButton;
using quarrow::test::answerEscape;
using quarrow::test::answerPath;
using quarrow::test::answerQuestion;
using quarrow::test::WindowFixture;
using quarrow::test::writeFile;
using quarrow::window::MainController;

namespace {

// The end of an export is not enough here: the plan line makes its plan apart from the task, so
// its isBusy is asked too. Otherwise a check could read a line that is about to change.
bool isIdle(const MainController& controller)
{
    return !controller.isTaskRunning() && controller.window()->buttonExtract()->isEnabled() &&
           controller.window()->progress()->isHidden() && !controller.window()->planLine()->isBusy();
}

// Finds the outcome message by its visibility, because a closed box can remain among the window's
// children for a while. Null means that no message is up.
QMessageBox* visibleMessage(const MainController& controller)
{
    for (QMessageBox* box : controller.window()->findChildren<QMessageBox*>()) {
        if (box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

}  // namespace

// Both tests tick an artist with a real mouse click, turn synchronizing on, change the export
// folder on disk behind the window's back and then export. The plan line is compared before the
// export, the dialogs, boxes and files after it.
class WindowPlanTest : public QObject {
    Q_OBJECT
private slots:
    void thePlanLineFollowsTheTicksAndTheGuardsAsk();
    void anExportFolderThatIsAFileStopsTheExportWithItsMessage();
};

void WindowPlanTest::thePlanLineFollowsTheTicksAndTheGuardsAsk()
{
    WindowFixture fixture;
    MainController& controller = *fixture.controller;
    fixture.texts.overrides["plan.selected"] = "%1 tracks";
    // %1 and %3 together give just a number in the lines expected below, and %2 and %5 are left
    // out. The parts that follow are joined on with the list separator, the part about free space
    // with " | ".
    fixture.texts.overrides["plan.sync"] = "copy %1%3, remove %4, keep %6";
    fixture.texts.overrides["plan.separator"] = " | ";
    fixture.texts.overrides["plan.list_separator"] = ", ";
    fixture.texts.overrides["plan.free_after"] = "fits";
    fixture.texts.overrides["plan.folder_missing"] = "missing";
    fixture.texts.overrides["message.create_export_folder"] = "create %1?";
    fixture.texts.overrides["message.cant_copy_because"] = "%1: %2";
    fixture.writeTinyLibrary(WindowFixture::AudioFiles::Written, {"lanterns.m4a"});  // its file is gone
    QVERIFY(fixture.launchLoaded());
    QCOMPARE(controller.window()->labelPlan()->text(), QStringLiteral("0 tracks"));

    // Ticking is answered at once; the line follows when its plan is made.
    controller.window()->tabType()->setCurrentIndex(1);
    QTest::qWait(1);
    const QTableView* artists = controller.window()->tableArtist();
    // visualRect is given in the viewport's coordinates, so the click is sent to the viewport and
    // not to the table.
    QTest::mouseClick(artists->viewport(), Qt::LeftButton, {},
                      artists->visualRect(artists->model()->index(0, 0)).center());
    // Both tracks of the artist count as selected, including the one whose file is gone.
    QTRY_COMPARE(controller.window()->labelPlan()->text(), QStringLiteral("2 tracks"));

    const QString stick = fixture.path("Stick");
    const QString exportFolder = stick + QStringLiteral("/Music");
    QVERIFY(QDir().mkpath(exportFolder));
    // No export folder is stored yet, so the yes to the question is followed by the folder dialog.
    fixture.answer(answerQuestion(true));
    fixture.answer(answerPath(exportFolder));
    controller.window()->buttonSynchronize()->click();
    QVERIFY(controller.window()->buttonSynchronize()->isChecked());
    // Of the two tracks one can be copied, hence "copy 1"; the other has no file and gives the
    // part "plan.cannot_copy", shown as its key because it has no override.
    QTRY_COMPARE(controller.window()->labelPlan()->text(), QStringLiteral("2 tracks | copy 1, remove 0, keep 0, "
                                                                          "plan.cannot_copy | fits"));

    // the stick is out: the line says so, and the export asks before making the folder
    QVERIFY(QDir(stick).removeRecursively());
    // The test asks for a new plan itself after removing the folder from outside the window.
    controller.window()->planLine()->refresh();
    QTRY_VERIFY(controller.window()->labelPlan()->text().endsWith(QStringLiteral(" | missing")));
    // Turning the switch on has already recorded dialogs, so the export's own two are counted from
    // here.
    const int dialogsBefore = static_cast<int>(fixture.dialogs.size());
    // The save dialog comes first, then the question.
    fixture.answer(answerPath(fixture.path("home/Desktop/Exported Library.xml")));
    fixture.answer(answerEscape());
    QTest::mouseClick(controller.window()->buttonExtract(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(controller), 20000);
    QCOMPARE(static_cast<int>(fixture.dialogs.size()), dialogsBefore + 2);
    QCOMPARE(fixture.dialogs.back().message, QStringLiteral("create ") + exportFolder + QStringLiteral("?"));
    // The folder was there when it was chosen: its drive is most likely out, and Return keeps it so.
    QCOMPARE(fixture.dialogs.back().defaultButton, QStringLiteral("cancel"));
    QVERIFY(!QDir(stick).exists());
    QCOMPARE(QDir(fixture.path("home/Desktop")).entryList(QDir::Files | QDir::Hidden), QStringList{});
    QVERIFY(!visibleMessage(controller));

    // made when the user says so; the outcome lists the file that could not be copied
    fixture.answer(answerPath(fixture.path("home/Desktop/Exported Library.xml")));
    // The button is picked by its text, which is the key here.
    fixture.answer(answerButton(QStringLiteral("message.button.create_folder")));
    QTest::mouseClick(controller.window()->buttonExtract(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(controller), 20000);
    // One file arrives, although two tracks are selected: the other has nothing to copy.
    QCOMPARE(QDir(exportFolder).entryList(QDir::Files).size(), 1);
    QMessageBox* box = visibleMessage(controller);
    QVERIFY(box);
    QCOMPARE(box->text(), QStringLiteral("message.extract_problem"));
    // The override "%1: %2" puts the file's name before the reason, and the reason appears as its
    // key.
    QVERIFY2(box->detailedText().contains(QStringLiteral("lanterns.m4a: copy_reason.not_found")),
             qPrintable(box->detailedText()));
    // The copy just made moves from "copy 1" to "keep 1". The track without a file is still
    // reported, as nothing about it has changed.
    QTRY_COMPARE(controller.window()->labelPlan()->text(), QStringLiteral("2 tracks | copy 0, remove 0, keep 1, "
                                                                          "plan.cannot_copy | fits"));

    // Readable names: the plan line counts the copy that the next export renames.
    fixture.texts.overrides["plan.move"] = "move %1";
    // The same copy now counts as a move and no longer as kept: "keep 1" turns into "keep 0, move
    // 1".
    controller.window()->buttonReadableNames()->click();
    QTRY_COMPARE(controller.window()->labelPlan()->text(), QStringLiteral("2 tracks | copy 0, remove 0, keep 0, "
                                                                          "move 1, plan.cannot_copy | fits"));
}

void WindowPlanTest::anExportFolderThatIsAFileStopsTheExportWithItsMessage()
{
    WindowFixture fixture;
    MainController& controller = *fixture.controller;
    fixture.texts.overrides["plan.separator"] = " | ";
    fixture.texts.overrides["message.export_folder_is_no_folder"] = "no folder: %1";
    fixture.writeTinyLibrary();
    QVERIFY(fixture.launchLoaded());
    controller.window()->tabType()->setCurrentIndex(1);
    QTest::qWait(1);
    const QTableView* artists = controller.window()->tableArtist();
    QTest::mouseClick(artists->viewport(), Qt::LeftButton, {},
                      artists->visualRect(artists->model()->index(0, 0)).center());
    const QString exportFolder = fixture.path("Music");
    QVERIFY(QDir().mkpath(exportFolder));
    fixture.answer(answerQuestion(true));
    fixture.answer(answerPath(exportFolder));
    controller.window()->buttonSynchronize()->click();
    QVERIFY(controller.window()->buttonSynchronize()->isChecked());

    // A file takes the folder's place.
    QVERIFY(QDir(exportFolder).removeRecursively());
    // The contents are compared at the end, to show that the export neither replaced nor emptied
    // the file.
    QVERIFY(writeFile(exportFolder, "mine"));
    controller.window()->planLine()->refresh();
    // The end of the line alone is compared: this part comes last, and the rest of the plan does
    // not matter here.
    QTRY_VERIFY(controller.window()->labelPlan()->text().endsWith(QStringLiteral(" | plan.folder_is_no_folder")));
    const QString output = fixture.path("home/Desktop/Exported Library.xml");
    // One answer is enough: this export is expected to stop with an error box and without a
    // question.
    fixture.answer(answerPath(output));
    QTest::mouseClick(controller.window()->buttonExtract(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(controller), 20000);
    QMessageBox* box = visibleMessage(controller);
    QVERIFY(box);
    QCOMPARE(box->icon(), QMessageBox::Critical);
    QCOMPARE(box->text(), QStringLiteral("no folder: ") + exportFolder);
    QFile file(exportFolder);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("mine"));
    // The export stops before the library is written, so the chosen path stays empty.
    QVERIFY(!QFile::exists(output));
}

QTEST_MAIN(WindowPlanTest)
#include "window_plan_test.moc"

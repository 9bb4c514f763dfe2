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

using quarrow::test::answerCancel;
using quarrow::test::answerPath;
using quarrow::test::answerQuestion;
using quarrow::test::kTracks;
using quarrow::test::tinyLibrary;
using quarrow::test::TinyTrack;
using quarrow::test::WindowFixture;
using quarrow::window::QuarrowAppDelegate;

namespace {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList names(const QTableView* table)
{
    QStringList result;
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        result << table->model()->index(row, 0).data().toString();
    }
    return result;
}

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

void clickRow(QTableView* table, int row)
{
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(row, 0)).center());
}

QMessageBox* visibleSheet(const QuarrowAppDelegate& delegate)
{
    for (QMessageBox* box : delegate.window()->findChildren<QMessageBox*>()) {
        if (box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

void closeSheets(const QuarrowAppDelegate& delegate)
{
    while (QMessageBox* sheet = visibleSheet(delegate)) {
        sheet->buttons().first()->click();
        QTest::qWait(1);
    }
}

bool isIdle(const QuarrowAppDelegate& delegate)
{
    return !delegate.isTaskRunning() && delegate.buttonRefresh()->isEnabled() &&
           delegate.tablePlaylist()->isEnabled() && delegate.buttonExtract()->isEnabled() &&
           delegate.progress()->isHidden();
}

}  // namespace

class WindowFlowTest : public QObject {
    Q_OBJECT
private slots:
    void loadTickExtractAndRefresh();
    void cancelledSavePanelWritesNothing();
    void aSaveThatCannotBeMadeChangesNothing_data();
    void aSaveThatCannotBeMadeChangesNothing();
    void failedLoadLeavesTheTablesLocked();
    void firstLaunchReadsTheDefaultLibraryAndStoresNothing();
    void chosenLibraryIsReadNowAndAtLaterLaunches();
    void generatedLibraryWithAudio();
};

void WindowFlowTest::loadTickExtractAndRefresh()
{
    WindowFixture fixture;
    QuarrowAppDelegate& delegate = *fixture.delegate;
    const QString audio = fixture.path("audio");
    QVERIFY(QDir().mkpath(audio));
    for (const TinyTrack& track : kTracks) {
        QVERIFY(writeFile(QDir(audio).filePath(QString::fromUtf8(track.file)), QByteArray("ID3 ") + track.name));
    }
    const QString source = fixture.path("Source Library.xml");
    QVERIFY(writeFile(source, tinyLibrary(audio)));
    fixture.settings.setString(quarrow::core::kSettingSourceLibrary, source.toStdString());

    QVERIFY(delegate.launch());
    QTRY_VERIFY(isIdle(delegate));
    QVERIFY(!visibleSheet(delegate));
    QCOMPARE(names(delegate.tablePlaylist()), (QStringList{QStringLiteral("evening"), QStringLiteral("Morning")}));
    QCOMPARE(names(delegate.tableArtist()),
             (QStringList{QStringLiteral("Harbour Lights"), QStringLiteral("Quiet Fields")}));
    QVERIFY(ticked(delegate.tablePlaylist()).isEmpty());  // nothing exported yet

    // The user ticks "evening" and, on the artist tab, "Quiet Fields".
    QVERIFY(QTest::qWaitForWindowExposed(delegate.window()));
    clickRow(delegate.tablePlaylist(), 0);
    delegate.tabType()->setCurrentIndex(1);
    QTest::qWait(1);
    clickRow(delegate.tableArtist(), 1);
    QCOMPARE(ticked(delegate.tablePlaylist()), QStringList{QStringLiteral("evening")});
    QCOMPARE(ticked(delegate.tableArtist()), QStringList{QStringLiteral("Quiet Fields")});

    // Synchronizing, into a folder picked in the panel.
    const QString exportFolder = fixture.path("Exported Music");
    QVERIFY(QDir().mkpath(exportFolder));
    fixture.answer(answerQuestion(true));
    fixture.answer(answerPath(exportFolder));
    delegate.buttonSynchronize()->click();
    QVERIFY(delegate.buttonSynchronize()->isChecked());

    const QString saved = fixture.path("home/Desktop/Quiet Evening.xml");
    fixture.answer(answerPath(saved));
    QTest::mouseClick(delegate.buttonExtract(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(delegate), 20000);

    QCOMPARE(fixture.dialogNames(), (QStringList{QStringLiteral("question"), QStringLiteral("panelExportFolder"),
                                                 QStringLiteral("panelSave")}));
    const auto& savePanel = fixture.dialogs.back();
    QCOMPARE(savePanel.directory, fixture.path("home/Desktop"));  // seeded from the target path
    QCOMPARE(savePanel.proposed, QStringList{fixture.path("home/Desktop/Exported Library.xml")});
    QMessageBox* sheet = visibleSheet(delegate);
    QVERIFY(sheet);
    QCOMPARE(sheet->objectName(), QStringLiteral("sheetSuccess"));
    QCOMPARE(sheet->text(), QStringLiteral("message.extract_success"));
    QVERIFY(QFile::exists(saved));
    QCOMPARE(QString::fromStdString(fixture.settings.stringValue(quarrow::core::kSettingTargetLibrary).value_or("")),
             saved);
    // One copy for "Low Tide" (the playlist) and one each for the two tracks of Quiet Fields.
    QCOMPARE(QDir(exportFolder).entryList(QDir::Files).size(), 3);
    // The ticks are as the user left them.
    QCOMPARE(ticked(delegate.tablePlaylist()), QStringList{QStringLiteral("evening")});
    closeSheets(delegate);

    // A refresh reads the export back: the same rows come up ticked.
    delegate.tabType()->setCurrentIndex(0);
    QTest::mouseClick(delegate.buttonRefresh(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(delegate), 20000);
    QCOMPARE(ticked(delegate.tablePlaylist()), QStringList{QStringLiteral("evening")});
    QCOMPARE(ticked(delegate.tableArtist()), QStringList{QStringLiteral("Quiet Fields")});
    QVERIFY(!visibleSheet(delegate));
}

void WindowFlowTest::cancelledSavePanelWritesNothing()
{
    WindowFixture fixture;
    QuarrowAppDelegate& delegate = *fixture.delegate;
    const QString audio = fixture.path("audio");
    QVERIFY(QDir().mkpath(audio));
    const QString source = fixture.path("Source Library.xml");
    QVERIFY(writeFile(source, tinyLibrary(audio)));
    fixture.settings.setString(quarrow::core::kSettingSourceLibrary, source.toStdString());
    QVERIFY(delegate.launch());
    QTRY_VERIFY(isIdle(delegate));
    QVERIFY(QTest::qWaitForWindowExposed(delegate.window()));
    clickRow(delegate.tablePlaylist(), 1);

    fixture.answer(answerCancel());
    QTest::mouseClick(delegate.buttonExtract(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(delegate), 20000);

    QCOMPARE(fixture.dialogNames(), QStringList{QStringLiteral("panelSave")});
    QVERIFY(!visibleSheet(delegate));  // a cancel ends without a message
    QVERIFY(!QFile::exists(fixture.path("home/Desktop/Exported Library.xml")));
    QVERIFY(!fixture.settings.stringValue(quarrow::core::kSettingTargetLibrary));
}

void WindowFlowTest::aSaveThatCannotBeMadeChangesNothing_data()
{
    QTest::addColumn<QString>("answer");   // empty: the panel is cancelled
    QTest::addColumn<QString>("message");  // empty: no message
    QTest::newRow("cancelled") << QString() << QString();
    QTest::newRow("a missing folder") << QStringLiteral("missing/Library.xml")
                                      << QStringLiteral("message.cant_save_there");
}

void WindowFlowTest::aSaveThatCannotBeMadeChangesNothing()
{
    QFETCH(QString, answer);
    QFETCH(QString, message);
    WindowFixture fixture;
    QuarrowAppDelegate& delegate = *fixture.delegate;
    const QString audio = fixture.path("audio");
    QVERIFY(QDir().mkpath(audio));
    for (const TinyTrack& track : kTracks) {
        QVERIFY(writeFile(QDir(audio).filePath(QString::fromUtf8(track.file)), QByteArray("ID3 ") + track.name));
    }
    const QString source = fixture.path("Source Library.xml");
    const QByteArray library = tinyLibrary(audio);
    QVERIFY(writeFile(source, library));
    fixture.settings.setString(quarrow::core::kSettingSourceLibrary, source.toStdString());
    // A copy a killed run left: a run that goes ahead removes it.
    const QString exportFolder = fixture.path("Exported Music");
    QVERIFY(QDir().mkpath(exportFolder));
    QVERIFY(writeFile(exportFolder + QStringLiteral("/.quarrow-copy-AbC123"), "partial"));
    QVERIFY(delegate.launch());
    QTRY_VERIFY(isIdle(delegate));
    QVERIFY(QTest::qWaitForWindowExposed(delegate.window()));
    clickRow(delegate.tablePlaylist(), 1);
    fixture.answer(answerQuestion(true));
    fixture.answer(answerPath(exportFolder));
    delegate.buttonSynchronize()->click();
    QVERIFY(delegate.buttonSynchronize()->isChecked());

    fixture.answer(answer.isEmpty() ? answerCancel() : answerPath(fixture.path(answer)));
    QTest::mouseClick(delegate.buttonExtract(), Qt::LeftButton);
    QTRY_VERIFY(!delegate.isTaskRunning());
    QCOMPARE(fixture.dialogNames().last(), QStringLiteral("panelSave"));
    QMessageBox* sheet = visibleSheet(delegate);
    QCOMPARE(sheet ? sheet->text() : QString(), message);
    closeSheets(delegate);
    QTRY_VERIFY(isIdle(delegate));
    QCOMPARE(QDir(exportFolder).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral(".quarrow-copy-AbC123")});
    QVERIFY(!QFile::exists(fixture.path("missing")));
    QVERIFY(!fixture.settings.stringValue(quarrow::core::kSettingTargetLibrary));
    QFile read(source);
    QVERIFY(read.open(QIODevice::ReadOnly));
    QCOMPARE(read.readAll(), library);
}

void WindowFlowTest::failedLoadLeavesTheTablesLocked()
{
    WindowFixture fixture;
    QuarrowAppDelegate& delegate = *fixture.delegate;
    const QString source = fixture.path("Not A Library.xml");
    QVERIFY(writeFile(source, "this is no property list"));
    fixture.settings.setString(quarrow::core::kSettingSourceLibrary, source.toStdString());

    QVERIFY(delegate.launch());
    QTRY_VERIFY(!delegate.isTaskRunning());
    QTRY_VERIFY(visibleSheet(delegate));
    QCOMPARE(visibleSheet(delegate)->text(), QStringLiteral("message.read_source_library_failed"));
    QVERIFY(!delegate.tablePlaylist()->isEnabled());
    QVERIFY(!delegate.tableArtist()->isEnabled());
    QVERIFY(!delegate.buttonExtract()->isEnabled());
    QVERIFY(delegate.buttonRefresh()->isEnabled());
    QCOMPARE(delegate.tablePlaylist()->model()->rowCount(), 0);

    // Once the file is fixed, a refresh brings the window back to idle with rows.
    closeSheets(delegate);
    QVERIFY(writeFile(source, tinyLibrary(fixture.path("audio"))));
    QTest::mouseClick(delegate.buttonRefresh(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(delegate), 20000);
    QCOMPARE(delegate.tablePlaylist()->model()->rowCount(), 2);
}

void WindowFlowTest::firstLaunchReadsTheDefaultLibraryAndStoresNothing()
{
    WindowFixture fixture;
    QuarrowAppDelegate& delegate = *fixture.delegate;
    QVERIFY(QDir().mkpath(fixture.path("home/Music/iTunes")));
    QVERIFY(writeFile(fixture.path("home/Music/iTunes/iTunes Library.xml"), tinyLibrary(fixture.path("audio"))));

    QVERIFY(delegate.launch());
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(delegate), 20000);
    QCOMPARE(fixture.dialogNames(), QStringList{});
    QCOMPARE(names(delegate.tablePlaylist()), (QStringList{QStringLiteral("evening"), QStringLiteral("Morning")}));
    QVERIFY(!visibleSheet(delegate));
    for (const std::string_view key : {quarrow::core::kSettingSourceLibrary, quarrow::core::kSettingTargetLibrary,
                                       quarrow::core::kSettingExportFolder}) {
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
    first->keys.altDown = true;
    first->answer(answerQuestion(true));
    first->answer(answerPath(chosen));
    QVERIFY(first->delegate->launch());
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(*first->delegate), 20000);
    QCOMPARE(first->delegate->tablePlaylist()->model()->rowCount(), 2);

    // The next launch, without Alt, in a new window over the same settings, reads it again.
    first->delegate.reset();
    quarrow::test::KeyTexts texts;
    quarrow::window::QuarrowAppDelegate again(first->settings, texts, first->environment);
    again.setPause([] {});
    again.setApplicationCheck([](std::string_view) { return false; });
    QVERIFY(again.launch());
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(again), 20000);
    QCOMPARE(names(again.tableArtist()),
             (QStringList{QStringLiteral("Harbour Lights"), QStringLiteral("Quiet Fields")}));
}

void WindowFlowTest::generatedLibraryWithAudio()
{
    const QString tool = QStringLiteral(QUARROW_SHARED_DIR "/tools/make-library");
    if (!QFile::exists(tool)) {
        QSKIP("the shared tools are not there");
    }
    WindowFixture fixture;
    QuarrowAppDelegate& delegate = *fixture.delegate;
    const QString source = fixture.path("Generated Library.xml");
    QProcess make;
    make.start(tool, {QStringLiteral("--tracks"), QStringLiteral("60"), QStringLiteral("--audio-dir"),
                      fixture.path("generated audio"), QStringLiteral("--output"), source});
    QVERIFY(make.waitForFinished(60000));
    QCOMPARE(make.exitCode(), 0);
    fixture.settings.setString(quarrow::core::kSettingSourceLibrary, source.toStdString());

    QVERIFY(delegate.launch());
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(delegate), 20000);
    QVERIFY(delegate.tablePlaylist()->model()->rowCount() > 0);
    QVERIFY(delegate.tableArtist()->model()->rowCount() > 0);
    QVERIFY(QTest::qWaitForWindowExposed(delegate.window()));
    for (int row = 0; row < 3 && row < delegate.tablePlaylist()->model()->rowCount(); ++row) {
        clickRow(delegate.tablePlaylist(), row);
    }

    const QString exportFolder = fixture.path("Exported Music");
    QVERIFY(QDir().mkpath(exportFolder));
    fixture.answer(answerQuestion(true));
    fixture.answer(answerPath(exportFolder));
    delegate.buttonSynchronize()->click();
    const QString saved = fixture.path("home/Desktop/Generated Export.xml");
    fixture.answer(answerPath(saved));
    QTest::mouseClick(delegate.buttonExtract(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(delegate), 60000);

    QMessageBox* sheet = visibleSheet(delegate);
    QVERIFY(sheet);
    QCOMPARE(sheet->objectName(), QStringLiteral("sheetSuccess"));  // with or without problems of single files
    QVERIFY(QFile::exists(saved));
    QVERIFY(!QDir(exportFolder).entryList(QDir::Files).isEmpty());
}

QTEST_MAIN(WindowFlowTest)
#include "window_flow_test.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// File > Export Playlists…: the dialog shows the first entry as the user chooses, writes the
// ticked playlists as the command line does, keeps the choices, and refuses an export folder.

#include "cli_fixture.h"
#include "tiny_library.h"
#include "window/playlist_export_dialog.h"
#include "window_fixture.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <iterator>

using quarrow::core::ServerPathForm;
using quarrow::test::Answer;
using quarrow::test::TinyTrack;
using quarrow::test::WindowFixture;
using quarrow::window::MainController;
using quarrow::window::PlaylistExportDialog;

namespace {

namespace fs = std::filesystem;

// Drives the playlist export dialog from its menu action and checks what reaches the disk and the
// settings. Each test builds a WindowFixture, lets loadTicked load a small library and tick its
// playlists, then registers an answer for the dialog that is about to open. The answer queues the
// clicks and typing first and then calls exec(), so they run inside the dialog's own event loop.
// What the dialog showed leaves the lambdas through captured locals, which are checked once
// trigger() has returned. Written folders are read into maps of name to bytes, so two exports
// compare with one ==.
bool isIdle(const MainController& controller)
{
    return !controller.isTaskRunning() && controller.window()->buttonExtract()->isEnabled() &&
           controller.window()->progress()->isHidden();
}

std::string slurp(const fs::path& path)
{
    // Binary mode keeps \r\n as it is on disk; text mode on Windows would turn it into \n and
    // break the exact comparison of evening.m3u8.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// The names and contents of the files in folder.
std::map<std::string, std::string> filesOf(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    // Hidden files are listed too, so they count towards the number of files, but the walk does
    // not go into subfolders. A folder that doesn't exist throws.
    for (const auto& entry : fs::directory_iterator(folder)) {
        files[entry.path().filename().string()] = slurp(entry.path());
    }
    return files;
}

/// Loads the tiny library, its audio folder as its music folder, with both playlists ticked.
void loadTicked(WindowFixture& fixture)
{
    const QString audio = fixture.path("music");
    for (const TinyTrack& track : quarrow::test::kTracks) {
        QVERIFY(quarrow::test::writeFile(QDir(audio).filePath(QString::fromUtf8(track.file)), "x"));
    }
    QByteArray library = quarrow::test::tinyLibrary(audio);
    library.replace("file://localhost/music/", QUrl::fromLocalFile(audio + QLatin1Char('/')).toEncoded());
    const QString source = fixture.path("Library.xml");
    QVERIFY(quarrow::test::writeFile(source, library));
    fixture.settings.setString(quarrow::core::kSettingSourceLibrary, source.toStdString());
    fixture.settings.setString(quarrow::core::kSettingTargetLibrary, fixture.path("none.xml").toStdString());
    MainController& controller = *fixture.controller;
    QVERIFY(controller.launch());
    // Runs the event loop until the load is over; rows ticked earlier could still be replaced by
    // it.
    QTRY_VERIFY(isIdle(controller));
    for (quarrow::core::SelectionRow& row : controller.state().lists.playlists) {
        row.selected = true;
    }
}

}  // namespace

class PlaylistExportTest : public QObject {
    Q_OBJECT
private slots:
    void theDialogWritesWhatTheCommandLineWritesAndKeepsTheChoices();
    void anExportFolderOfCopiesIsRefusedInTheDialog();
};

void PlaylistExportTest::theDialogWritesWhatTheCommandLineWritesAndKeepsTheChoices()
{
    WindowFixture fixture;
    loadTicked(fixture);
    MainController& controller = *fixture.controller;
    const QString folder = fixture.path("server/Playlists");
    QStringList examples;
    fixture.answer([&](QDialog& dialog) {
        auto& exporting = dynamic_cast<PlaylistExportDialog&>(dialog);
        // A queued call waits until exec() runs the event loop. Called directly, it would click
        // Export before the dialog was up.
        QMetaObject::invokeMethod(
            &exporting,
            [&] {
                examples << exporting.exampleLabel()->text();
                exporting.formButton(ServerPathForm::Base)->click();
                exporting.baseField()->setText(QStringLiteral("/music/"));
                examples << exporting.exampleLabel()->text();
                exporting.folderField()->setText(folder);
                exporting.findChild<QPushButton*>(QStringLiteral("buttonExport"))->click();
            },
            Qt::QueuedConnection);
        return exporting.exec();
    });
    controller.window()->action("actionExportPlaylists")->trigger();
    // If the dialog never opened, the lambda didn't run and the checks below would mean nothing.
    QVERIFY(fixture.allAnswersUsed());
    // The example follows the choice: first the file here, then under the server's root. The
    // first entry is evening's (the list's order) first track.
    QCOMPARE(examples, (QStringList{fixture.path("music/low tide.mp3"), QStringLiteral("/music/low tide.mp3")}));
    // The export may go on after the dialog has closed, so the folder is read only once the
    // success message is there.
    QTRY_VERIFY(controller.window()->findChild<QMessageBox*>(QStringLiteral("messageSuccess")) != nullptr);

    QVERIFY(fixture.settings.stringValue(quarrow::core::kSettingPlaylistExportFolder) == folder.toStdString());
    QVERIFY(fixture.settings.stringValue(quarrow::core::kSettingPlaylistExportPaths) == "base");
    QVERIFY(fixture.settings.stringValue(quarrow::core::kSettingPlaylistExportBase) == "/music/");
    const std::map<std::string, std::string> written = filesOf(folder.toStdString());
    QCOMPARE(written.size(), std::size_t{3});
    // The base "/music/" and the file's place below the music folder give "/music/low tide.mp3": a
    // plain path, its space not encoded.
    QVERIFY(written.at("evening.m3u8") == "#EXTM3U\r\n#EXTINF:-1,Harbour Lights - Low Tide\r\n/music/low tide.mp3\r\n");

    // The command line, falling back to the stored choices, writes the same files.
    const fs::path other = fixture.path("cli").toStdString();
    // Only the folder is given, by --to; the path form and base have to come from the settings.ini
    // the dialog wrote.
    const quarrow::test::CliRun run = quarrow::test::runCliInProcess(
        fixture.path("cli-home").toStdString(), "playlists --quiet --all --to " +
                                                    quarrow::test::quoted(other.string()) + " --settings " +
                                                    quarrow::test::quoted(fixture.path("settings.ini").toStdString()));
    QCOMPARE(run.status, 0);
    QVERIFY(filesOf(other) == written);
}

void PlaylistExportTest::anExportFolderOfCopiesIsRefusedInTheDialog()
{
    WindowFixture fixture;
    loadTicked(fixture);
    const QString stick = fixture.path("stick");
    // This file marks the folder as one that holds exported copies; its content "x" plays no part
    // in the test.
    QVERIFY(quarrow::test::writeFile(stick + QStringLiteral("/.quarrow-playlists"), "x"));
    QString fault;
    fixture.answer([&](QDialog& dialog) {
        auto& exporting = dynamic_cast<PlaylistExportDialog&>(dialog);
        QMetaObject::invokeMethod(
            &exporting,
            [&] {
                exporting.folderField()->setText(stick);
                exporting.findChild<QPushButton*>(QStringLiteral("buttonExport"))->click();
                // Read before reject(), because a closed dialog's label is no longer visible. A
                // hidden label gives an empty text, which fails the check below.
                fault = exporting.faultLabel()->isVisible() ? exporting.faultLabel()->text() : QString();
                // The refused dialog stays open, so without this exec() would not return.
                exporting.reject();
            },
            Qt::QueuedConnection);
        return exporting.exec();
    });
    fixture.controller->window()->action("actionExportPlaylists")->trigger();
    QVERIFY(fault.startsWith(QStringLiteral("message.server_is_export_folder")));
    // QDir::Hidden is needed to see the dot file on Unix; finding it alone shows that no playlist
    // was written.
    QCOMPARE(QDir(stick).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral(".quarrow-playlists")});
    QVERIFY(!fixture.settings.stringValue(quarrow::core::kSettingPlaylistExportFolder));
}

QTEST_MAIN(PlaylistExportTest)
#include "playlist_export_test.moc"

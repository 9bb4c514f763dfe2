// SPDX-License-Identifier: GPL-3.0-or-later
// The line that says where a library's music is on this computer, and its locate button.

#include "window_fixture.h"

#include "library/plist_reader.h"
#include "window/music_folder_line.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <deque>

using quarrow::test::Answer;
using quarrow::test::answerCancel;
using quarrow::test::answerPath;
using quarrow::test::answerQuestion;
using quarrow::window::MusicFolderLine;

using quarrow::test::writeFile;

namespace {

/// The window's texts for the line, in English, with their placeholders.
class LineTexts final : public quarrow::core::Texts {
public:
    // An unknown key comes back as itself, so a test can compare a button or title with its key,
    // such as "view.button.locate_music", without a text for it here.
    [[nodiscard]] std::string text(std::string_view key) const override
    {
        if (key == "view.music.found") {
            return "Music: %1, found at %2";
        }
        if (key == "view.music.not_found") {
            return "Music: %1, not found";
        }
        if (key == "view.music.count") {
            return "%1 of %2 found";
        }
        // The placeholders go by number and not by position: %3, the number of files, stands
        // before %2, the folder, as in "none of 2 in" followed by the path.
        if (key == "view.music.none_found") {
            return "Music: %1, none of %3 in %2";
        }
        return std::string(key);
    }
};

/// A library written on Windows naming two files under its media folder, and a stream.
QByteArray windowsLibrary()
{
    // The folder is a percent-encoded URL, whereas the expected labels show it as a Windows path:
    // "iTunes%20Media" becomes "iTunes Media" and slashes become backslashes.
    const QByteArray media = "file://localhost/C:/Users/anna/Music/iTunes/iTunes%20Media/";
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                     "<key>Music Folder</key><string>" +
                     media + "</string>\n<key>Tracks</key>\n<dict>\n";
    const char* files[] = {"Music/A/One.mp3", "Music/A/Two.mp3"};
    int id = 1;
    for (const char* file : files) {
        xml += "<key>" + QByteArray::number(id) + "</key><dict><key>Track ID</key><integer>" + QByteArray::number(id) +
               "</integer><key>Location</key><string>" + media + file + "</string></dict>\n";
        ++id;
    }
    // The stream has no file to look for, so the expected counts say "of 2" although the library
    // has three tracks.
    xml += "<key>9</key><dict><key>Track ID</key><integer>9</integer><key>Location</key>"
           "<string>http://radio.example/live</string></dict>\n";
    xml += "</dict>\n<key>Playlists</key><array/>\n</dict>\n</plist>\n";
    return xml;
}

// A MusicFolderLine with its own settings and scripted dialogs. The dialog runner captures this,
// so a Line must stay where it was built.
struct Line {
    Line() : settings(root.filePath(QStringLiteral("settings.ini")))
    {
        // Set before the line is built, as the line is given the environment in its constructor.
        // The home folder lies inside the temporary folder, which keeps the real one out of the
        // test.
        environment.homeFolder = root.filePath(QStringLiteral("home")).toStdString();
        line = std::make_unique<MusicFolderLine>(settings, texts, environment);
        // Takes the place of showing a dialog: it notes what the dialog would show, then lets the
        // next queued answer act on it and hands back that answer's result.
        line->setDialogRunner([this](QDialog& dialog) {
            dialogTitle = dialog.windowTitle();
            dialogs << dialog.objectName();
            if (auto* question = qobject_cast<QMessageBox*>(&dialog)) {
                messages << question->text();
            } else if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
                directories << files->directory().absolutePath();
            }
            // With no answer queued the dialog counts as cancelled, so an unplanned one cannot
            // leave the test waiting for a user; its name is still in dialogs.
            if (answers.empty()) {
                return int(QDialog::Rejected);
            }
            // The answer leaves the queue before it runs, so a dialog opened meanwhile would get
            // the following one.
            const Answer next = std::move(answers.front());
            answers.pop_front();
            return next(dialog);
        });
    }

    /// Writes the library at path (under the test's folder), makes it the source and shows it.
    void show(const QString& path, const QByteArray& text)
    {
        const QString file = root.filePath(path);
        QVERIFY(writeFile(file, text));
        settings.setString(quarrow::core::kSettingSourceLibrary, file.toStdString());
        quarrow::library::ReadResult read = quarrow::library::readLibrary(file.toStdString());
        QVERIFY(read.document);
        // The spy has to exist before the library is shown to catch the signal. wait() then runs
        // the event loop until the check reports back, so the label is final when this returns.
        QSignalSpy checked(line.get(), &MusicFolderLine::checked);
        line->showLibrary(read.document);
        QVERIFY(checked.wait(5000));
    }

    // The order of the members matters: root comes first because the constructor takes the path of
    // settings from it, and line comes after the settings, texts and environment it is built with,
    // so it is destroyed before them.
    QTemporaryDir root;
    quarrow::platform::QtSettings settings;
    LineTexts texts;
    quarrow::core::Environment environment;
    std::unique_ptr<MusicFolderLine> line;
    std::deque<Answer> answers;
    QString dialogTitle;
    // These lists grow over the life of the Line and are not cleared between steps, so a test
    // looks at their tail with mid() or back(). Only dialogTitle is overwritten by each dialog.
    QStringList dialogs;
    QStringList messages;
    QStringList directories;
};

}  // namespace

class MusicFolderTest : public QObject {
    Q_OBJECT
private slots:
    void saysWhereTheMusicIsAndHowManyFilesWereFound_data();
    void saysWhereTheMusicIsAndHowManyFilesWereFound();
    void locatingTheFolderKeepsARuleForThisLibraryAndLooksAgain();
    void theWindowShowsTheLineAfterALoad();
};

// The tree under "disk" repeats the Windows path after "C:", as if that drive were mounted there.
// What changes from row to row is where the library lies and which files exist.
void MusicFolderTest::saysWhereTheMusicIsAndHowManyFilesWereFound_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("expected");  // @ stands for the test's folder
    const QString media = QStringLiteral("disk/Users/anna/Music/iTunes/iTunes Media/");
    QTest::newRow("on a mounted disk, found")
        << QStringLiteral("disk/Users/anna/Music/iTunes/iTunes Library.xml")
        << QStringList{media + QStringLiteral("Music/A/One.mp3"), media + QStringLiteral("Music/A/Two.mp3")}
        << QStringLiteral("Music: C:\\Users\\anna\\Music\\iTunes\\iTunes Media, found at @/disk/Users/anna/Music/"
                          "iTunes/iTunes Media (2 of 2 found)");
    // The media folder holds two files here too, but the library does not name Other.mp3: the
    // count is of the library's files that exist, not of the files in the folder.
    QTest::newRow("one file missing")
        << QStringLiteral("disk/Users/anna/Music/iTunes/iTunes Library.xml")
        << QStringList{media + QStringLiteral("Music/A/One.mp3"), media + QStringLiteral("Other.mp3")}
        << QStringLiteral("Music: C:\\Users\\anna\\Music\\iTunes\\iTunes Media, found at @/disk/Users/anna/Music/"
                          "iTunes/iTunes Media (1 of 2 found)");
    // The music is on the disk, but the library lies outside that tree, so nothing leads from it
    // to the folder.
    QTest::newRow("copied away from its music")
        << QStringLiteral("elsewhere/Library.xml") << QStringList{media + QStringLiteral("Music/A/One.mp3")}
        << QStringLiteral("Music: C:\\Users\\anna\\Music\\iTunes\\iTunes Media, not found (0 of 2 found)");
}

void MusicFolderTest::saysWhereTheMusicIsAndHowManyFilesWereFound()
{
    QFETCH(QString, library);
    QFETCH(QStringList, files);
    QFETCH(QString, expected);
    Line line;
    // The files must be in place before the library is shown, because showing it starts the check
    // that counts them.
    for (const QString& file : files) {
        QVERIFY(writeFile(line.root.filePath(file), "ID3"));
    }
    line.show(library, windowsLibrary());
    QVERIFY(!line.line->isHidden());
    // The temporary folder has a new name in each run, so its path is put in for @ only now.
    // replace() changes the string it is called on, hence the copy.
    QCOMPARE(line.line->labelMusic()->text(), QString(expected).replace(QLatin1Char('@'), line.root.path()));
    QCOMPARE(line.line->buttonLocateMusic()->text(), QStringLiteral("view.button.locate_music"));
}

// One Line goes through all the steps, so each starts from the rules, dialogs and messages the
// earlier ones left. Of the folders to choose from, "stick/Media" holds both files, "copy/Media"
// only the first, and "nowhere" none.
void MusicFolderTest::locatingTheFolderKeepsARuleForThisLibraryAndLooksAgain()
{
    Line line;
    QVERIFY(writeFile(line.root.filePath(QStringLiteral("stick/Media/Music/A/One.mp3")), "ID3"));
    QVERIFY(writeFile(line.root.filePath(QStringLiteral("stick/Media/Music/A/Two.mp3")), "ID3"));
    QVERIFY(writeFile(line.root.filePath(QStringLiteral("copy/Media/Music/A/One.mp3")), "ID3"));
    QVERIFY(QDir().mkpath(line.root.filePath(QStringLiteral("nowhere"))));
    line.show(QStringLiteral("elsewhere/Library.xml"), windowsLibrary());
    QVERIFY(line.line->labelMusic()->text().endsWith(QStringLiteral("not found (0 of 2 found)")));
    const std::string library = line.root.filePath(QStringLiteral("elsewhere/Library.xml")).toStdString();
    // Reads the rules from the settings at each call, so it shows what is stored at that moment.
    const auto storedRules = [&] { return quarrow::core::userLocationRules(line.settings, library); };

    // A cancelled choice changes nothing.
    line.answers.push_back(answerCancel());
    // Called directly here, while the later steps click the button, so both ways in are used.
    line.line->actionLocateMusic();
    QCOMPARE(line.dialogTitle, QStringLiteral("view.panel.locate_music"));
    QVERIFY(!line.settings.stringValue(quarrow::core::kSettingLocationRules));

    // A folder that holds none of the music is said so and stored not: cancelled, nothing changes.
    line.answers.push_back(answerPath(line.root.filePath(QStringLiteral("nowhere"))));
    line.answers.push_back(answerQuestion(false));
    line.line->buttonLocateMusic()->click();
    // mid(1) leaves out the folder dialog of the cancelled step before.
    QCOMPARE(line.dialogs.mid(1), (QStringList{QStringLiteral("dialogLocateMusic"), QStringLiteral("question")}));
    QCOMPARE(line.messages, QStringList{QStringLiteral("message.locate_none_found")});
    QVERIFY(!line.settings.stringValue(quarrow::core::kSettingLocationRules));
    QVERIFY(line.line->labelMusic()->text().endsWith(QStringLiteral("not found (0 of 2 found)")));

    // ... or the user chooses again, from there, and the folder that holds it is kept.
    for (const char* folder : {"stick/Media", "copy/Media"}) {
        // Three answers for one click: the empty folder, yes to choosing again, then a folder with
        // music.
        line.answers.push_back(answerPath(line.root.filePath(QStringLiteral("nowhere"))));
        line.answers.push_back(answerQuestion(true));
        line.answers.push_back(answerPath(line.root.filePath(QString::fromUtf8(folder))));
        QSignalSpy checked(line.line.get(), &MusicFolderLine::checked);
        line.line->buttonLocateMusic()->click();
        QVERIFY(checked.wait(5000));
        // An empty queue shows that all three dialogs came up.
        QVERIFY(line.answers.empty());
        // The runner notes a dialog's directory before the answer changes it, so this is where the
        // second folder dialog opened: at the choice just turned down.
        QCOMPARE(line.directories.back(), line.root.filePath(QStringLiteral("nowhere")));
        // The last choice replaces the one before for the same folder.
        const std::vector<quarrow::core::LocationRule> rules = storedRules();
        // In the second round there is still one rule, now leading to "copy/Media" instead of
        // "stick/Media".
        QCOMPARE(rules.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(rules.front().from.shown()),
                 QStringLiteral("C:\\Users\\anna\\Music\\iTunes\\iTunes Media"));
        QCOMPARE(QString::fromStdString(rules.front().to.string()), line.root.filePath(QString::fromUtf8(folder)));
    }
    QVERIFY(line.line->labelMusic()->text().endsWith(QStringLiteral("Media (1 of 2 found)")));
    // The rules belong to one library's path: a path longer by one letter has none.
    QVERIFY(quarrow::core::userLocationRules(line.settings, library + "x").empty());

    // A stored rule whose folder has lost the music does not call it found.
    QVERIFY(QDir(line.root.filePath(QStringLiteral("copy/Media/Music"))).removeRecursively());
    // Writes the library to the same path again, so the stored rule applies. "copy/Media" itself
    // still exists, only without the files, which is why the text names the folder and "none of
    // 2".
    line.show(QStringLiteral("elsewhere/Library.xml"), windowsLibrary());
    QCOMPARE(line.line->labelMusic()->text(),
             QStringLiteral("Music: C:\\Users\\anna\\Music\\iTunes\\iTunes Media, none of 2 in ") +
                 line.root.filePath(QStringLiteral("copy/Media")));
}

// The same line inside the real window, hidden until a library has been loaded. No music files are
// written, so the result has to be the "not found" text.
void MusicFolderTest::theWindowShowsTheLineAfterALoad()
{
    quarrow::test::WindowFixture fixture;
    const QString source = fixture.path("Library.xml");
    QVERIFY(writeFile(source, windowsLibrary()));
    fixture.settings.setString(quarrow::core::kSettingSourceLibrary, source.toStdString());
    MusicFolderLine* line = fixture.controller->window()->musicFolderLine();
    QVERIFY(line->isHidden());
    // Set up before launch(), which starts the load that ends in this signal.
    QSignalSpy checked(line, &MusicFolderLine::checked);
    QVERIFY(fixture.controller->launch());
    QVERIFY(checked.wait(5000));
    QVERIFY(line->isVisible());
    QVERIFY(line->isEnabled());
    // The label begins with the key itself, as this line gets its texts from the fixture and not
    // from LineTexts.
    QVERIFY(line->labelMusic()->text().startsWith(QStringLiteral("view.music.not_found")));
}

QTEST_MAIN(MusicFolderTest)
#include "music_folder_test.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// The line that says where a library's music is on this computer, and its locate button.

#include "window_fixture.h"

#include "library/plist_reader.h"
#include "window/music_folder_line.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using quarrow::test::Answer;
using quarrow::test::answerCancel;
using quarrow::test::answerPath;
using quarrow::window::MusicFolderLine;

using quarrow::test::writeFile;

namespace {

/// The window's texts for the line, in English, with their placeholders.
class LineTexts final : public quarrow::core::Texts {
public:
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
        return std::string(key);
    }
};

/// A library written on Windows naming two files under its media folder, and a stream.
QByteArray windowsLibrary()
{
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
    xml += "<key>9</key><dict><key>Track ID</key><integer>9</integer><key>Location</key>"
           "<string>http://radio.example/live</string></dict>\n";
    xml += "</dict>\n<key>Playlists</key><array/>\n</dict>\n</plist>\n";
    return xml;
}

struct Line {
    Line() : settings(root.filePath(QStringLiteral("settings.ini")))
    {
        environment.homeFolder = root.filePath(QStringLiteral("home")).toStdString();
        line = std::make_unique<MusicFolderLine>(settings, texts, environment);
        line->setDialogRunner([this](QDialog& dialog) {
            dialogTitle = dialog.windowTitle();
            return answer ? answer(dialog) : QDialog::Rejected;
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
        QSignalSpy checked(line.get(), &MusicFolderLine::checked);
        line->showLibrary(read.document);
        QVERIFY(checked.wait(5000));
    }

    QTemporaryDir root;
    quarrow::platform::QtSettings settings;
    LineTexts texts;
    quarrow::core::Environment environment;
    std::unique_ptr<MusicFolderLine> line;
    Answer answer;
    QString dialogTitle;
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
    QTest::newRow("one file missing")
        << QStringLiteral("disk/Users/anna/Music/iTunes/iTunes Library.xml")
        << QStringList{media + QStringLiteral("Music/A/One.mp3"), media + QStringLiteral("Other.mp3")}
        << QStringLiteral("Music: C:\\Users\\anna\\Music\\iTunes\\iTunes Media, found at @/disk/Users/anna/Music/"
                          "iTunes/iTunes Media (1 of 2 found)");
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
    for (const QString& file : files) {
        QVERIFY(writeFile(line.root.filePath(file), "ID3"));
    }
    line.show(library, windowsLibrary());
    QVERIFY(!line.line->isHidden());
    QCOMPARE(line.line->labelMusic()->text(), QString(expected).replace(QLatin1Char('@'), line.root.path()));
    QCOMPARE(line.line->buttonLocateMusic()->text(), QStringLiteral("view.button.locate_music"));
}

void MusicFolderTest::locatingTheFolderKeepsARuleForThisLibraryAndLooksAgain()
{
    Line line;
    QVERIFY(writeFile(line.root.filePath(QStringLiteral("stick/Media/Music/A/One.mp3")), "ID3"));
    QVERIFY(writeFile(line.root.filePath(QStringLiteral("stick/Media/Music/A/Two.mp3")), "ID3"));
    line.show(QStringLiteral("elsewhere/Library.xml"), windowsLibrary());
    QVERIFY(line.line->labelMusic()->text().endsWith(QStringLiteral("not found (0 of 2 found)")));

    // A cancelled choice changes nothing.
    line.answer = answerCancel();
    line.line->actionLocateMusic();
    QCOMPARE(line.dialogTitle, QStringLiteral("view.panel.locate_music"));
    QVERIFY(!line.settings.stringValue(quarrow::core::kSettingLocationRules));

    const std::string library = line.root.filePath(QStringLiteral("elsewhere/Library.xml")).toStdString();
    for (const char* folder : {"nowhere", "stick/Media"}) {
        QVERIFY(QDir().mkpath(line.root.filePath(QString::fromUtf8(folder))));
        line.answer = answerPath(line.root.filePath(QString::fromUtf8(folder)));
        QSignalSpy checked(line.line.get(), &MusicFolderLine::checked);
        line.line->buttonLocateMusic()->click();
        QVERIFY(checked.wait(5000));
        // The last choice replaces the one before for the same folder.
        const std::vector<quarrow::core::LocationRule> rules = quarrow::core::userLocationRules(line.settings, library);
        QCOMPARE(rules.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(rules.front().from.shown()),
                 QStringLiteral("C:\\Users\\anna\\Music\\iTunes\\iTunes Media"));
        QCOMPARE(QString::fromStdString(rules.front().to.string()), line.root.filePath(QString::fromUtf8(folder)));
    }
    QVERIFY(line.line->labelMusic()->text().endsWith(QStringLiteral("Media (2 of 2 found)")));
    QVERIFY(quarrow::core::userLocationRules(line.settings, library + "x").empty());
}

void MusicFolderTest::theWindowShowsTheLineAfterALoad()
{
    quarrow::test::WindowFixture fixture;
    const QString source = fixture.path("Library.xml");
    QVERIFY(writeFile(source, windowsLibrary()));
    fixture.settings.setString(quarrow::core::kSettingSourceLibrary, source.toStdString());
    MusicFolderLine* line = fixture.controller->window()->musicFolderLine();
    QVERIFY(line->isHidden());
    QSignalSpy checked(line, &MusicFolderLine::checked);
    QVERIFY(fixture.controller->launch());
    QVERIFY(checked.wait(5000));
    QVERIFY(line->isVisible());
    QVERIFY(line->isEnabled());
    QVERIFY(line->labelMusic()->text().startsWith(QStringLiteral("view.music.not_found")));
}

QTEST_MAIN(MusicFolderTest)
#include "music_folder_test.moc"

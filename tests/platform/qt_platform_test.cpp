// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt_platform.h"

#include "support/library_xml.h"
#include "support/sandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTranslator>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace quarrow::platform {
namespace {

using test::Sandbox;

// Tests the Qt side of the platform layer: the settings store, the translated texts and the user's
// folders. The settings tests work on an ini file in a Sandbox and often open a second store on
// it, to see what really reached the file. Two translation tests load the English and German
// tables straight from the resources, and the third goes through translators installed on the one
// application object made here on first use. The environment test changes variables of the whole
// process and puts them back at its end.
QCoreApplication& application()
{
    // QCoreApplication holds on to argc and argv for as long as it lives. They are static and
    // declared before the application, so they are destroyed after it.
    static int argc = 1;
    static char name[] = "qt_platform_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

QString fileIn(const Sandbox& folder, const std::string& name)
{
    return toQString((folder / name).string());
}

TEST(QtSettingsTest, readsWritesAndRemovesEachKeyWhole)
{
    Sandbox folder;
    const QString file = fileIn(folder, "settings.ini");
    {
        QtSettings settings(file);
        // A key that is not there gives no value at all, which callers can tell from an empty
        // string or from false.
        EXPECT_EQ(settings.stringValue("SourceLibrary"), std::nullopt);
        EXPECT_EQ(settings.boolValue("Synchronize"), std::nullopt);
        // An unquoted comma separates list items in Qt's ini format, so a path with a comma shows
        // whether it comes back as one string.
        settings.setString("SourceLibrary", "/home/ann/Music/iTunes/iTunes Library, old.xml");
        settings.setString("ExportFolder", "/media/Stick/Mus\u00efk");
        settings.setBool("Synchronize", true);
        settings.remove("ExportFolder");
        // Removing a key that was never set must do no harm.
        settings.remove("NeverThere");
    }
    QtSettings reopened(file);
    EXPECT_EQ(reopened.stringValue("SourceLibrary"), "/home/ann/Music/iTunes/iTunes Library, old.xml");
    EXPECT_EQ(reopened.stringValue("ExportFolder"), std::nullopt);
    EXPECT_EQ(reopened.boolValue("Synchronize"), true);
    reopened.setBool("Synchronize", false);
    // The store called reopened is still alive here, so the new value did not have to wait for its
    // destructor to be written.
    EXPECT_EQ(QtSettings(file).boolValue("Synchronize"), false) << "each write reaches the file at once";
}

TEST(QtSettingsTest, readsWhatAnotherStoreOnTheSameFileWrote)
{
    Sandbox folder;
    const QString file = fileIn(folder, "settings.ini");
    // The reader is made while the file does not exist yet, and its first lookup finds nothing.
    QtSettings reader(file, SettingsAccess::ReadOnly);
    EXPECT_EQ(reader.stringValue("TargetLibrary"), std::nullopt);
    // The writing store is a temporary that is gone after this statement. The reader must then
    // look at the file again and not repeat its earlier answer.
    QtSettings(file).setString("TargetLibrary", "/tmp/Exported Library.xml");
    EXPECT_EQ(reader.stringValue("TargetLibrary"), "/tmp/Exported Library.xml");
}

TEST(QtSettingsTest, readOnlyStoreKeepsItsWritesInMemoryAndNeverTouchesTheFile)
{
    Sandbox folder;
    const QString file = fileIn(folder, "settings.ini");
    {
        // The block destroys the writing store, so the file is complete before its bytes are taken
        // for the comparison.
        QtSettings writer(file);
        writer.setString("SourceLibrary", "/stored.xml");
        writer.setBool("Synchronize", true);
    }
    QFile original(file);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    original.close();
    {
        QtSettings settings(file, SettingsAccess::ReadOnly);
        EXPECT_EQ(settings.stringValue("SourceLibrary"), "/stored.xml");
        // The read-only store lays its own changes over the file: a set value hides the stored
        // one, a removed key counts as missing although the file still has it, and a new key can
        // be read back.
        settings.setString("SourceLibrary", "/given.xml");
        settings.remove("Synchronize");
        settings.setString("TargetLibrary", "/out.xml");
        EXPECT_EQ(settings.stringValue("SourceLibrary"), "/given.xml");
        EXPECT_EQ(settings.boolValue("Synchronize"), std::nullopt);
        EXPECT_EQ(settings.stringValue("TargetLibrary"), "/out.xml");
    }
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // Compared only after the store is destroyed, because that is the last moment at which it
    // could still write something. Comparing bytes also notices a file rewritten with the same
    // values in another form.
    EXPECT_EQ(original.readAll(), before);

    Sandbox empty;
    {
        // The same for a file that does not exist, where even an empty file left behind would be
        // wrong.
        QtSettings settings(fileIn(empty, "absent.ini"), SettingsAccess::ReadOnly);
        settings.setBool("Synchronize", true);
    }
    EXPECT_FALSE(std::filesystem::exists(empty / "absent.ini")) << "a read-only store creates no file";
}

TEST(QtSettingsTest, readsBooleansAndStringsWrittenByHand)
{
    Sandbox folder;
    const std::string path =
        folder.write("settings.ini", "[General]\nSynchronize=true\nOther=0\nBad=maybe\nExportFolder=/a, /b\n");
    QtSettings settings(toQString(path), SettingsAccess::ReadOnly);
    EXPECT_EQ(settings.boolValue("Synchronize"), true);
    EXPECT_EQ(settings.boolValue("Other"), false);
    EXPECT_EQ(settings.boolValue("Bad"), std::nullopt);
    EXPECT_EQ(settings.stringValue("ExportFolder"), "/a, /b");
    EXPECT_EQ(settings.stringValue("Synchronize"), "true");
}

TEST(QtSettingsTest, concurrentReadersAndWritersSeeOnlyWholeValues)
{
    Sandbox folder;
    QtSettings settings(fileIn(folder, "settings.ini"));
    // The two values differ in both letter and length, so a mixture or a cut value equals neither
    // of them.
    const std::string first(300, 'a');
    const std::string second(500, 'b');
    // Set before the threads start, so that no reader can find the key missing.
    settings.setString("TargetLibrary", first);
    std::vector<std::thread> threads;
    std::atomic<int> torn{0};
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop goes on changing it. The rest is captured by
        // reference, which holds because the threads are joined before the locals end.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                // Threads 0 and 2 write, changing between the two values, while threads 1 and 3
                // read.
                if (t % 2 == 0) {
                    settings.setString("TargetLibrary", i % 2 == 0 ? second : first);
                } else if (auto value = settings.stringValue("TargetLibrary"); value != first && value != second) {
                    ++torn;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(torn.load(), 0);
}

// The forty keys of the string table.
constexpr const char* kKeys[] = {"view.description",
                                 "view.tab.playlist",
                                 "view.tab.artist",
                                 "view.table.playlist",
                                 "view.table.artist",
                                 "view.button.extract",
                                 "view.button.refresh",
                                 "view.button.synchronize",
                                 "view.button.choose_folder",
                                 "message.title.question",
                                 "message.choose_library",
                                 "choose_library",
                                 "quit",
                                 "message.synchronize_folder",
                                 "ok",
                                 "cancel",
                                 "status.wait",
                                 "message.title.success",
                                 "message.title.error",
                                 "status.check_itunes",
                                 "message.itunes_open",
                                 "status.check_folders",
                                 "message.source_library_not_found",
                                 "status.read_source_library",
                                 "message.read_source_library_failed",
                                 "status.read_target_library",
                                 "status.collect_information",
                                 "status.search_to_copy",
                                 "status.create_playlist",
                                 "status.create_library",
                                 "status.remove_unused",
                                 "message.cant_remove",
                                 "status.prepare_copy",
                                 "status.copy_files",
                                 "status.copy_file",
                                 "message.cant_copy",
                                 "status.write_playlists",
                                 "message.cant_write_playlist",
                                 "message.copy_name_taken",
                                 "status.write_library",
                                 "message.extract_success",
                                 "message.extract_problem",
                                 "message.write_library_failed",
                                 "message.cant_copy_changed",
                                 "message.output_is_source",
                                 "message.cant_save_there",
                                 "status.wait_for_other_export",
                                 "message.export_busy",
                                 "message.location_base_invalid",
                                 "view.music.found",
                                 "view.music.not_found",
                                 "view.music.count"};

TEST(TranslationsTest, everyKeyHasATextInEnglishAndGermanWithItsPlaceholders)
{
    for (const char* language : {"en", "de"}) {
        SCOPED_TRACE(language);
        QTranslator translator;
        ASSERT_TRUE(translator.load(QStringLiteral(":/i18n/quarrow_%1.qm").arg(QLatin1String(language))));
        for (const char* key : kKeys) {
            SCOPED_TRACE(key);
            // QTranslator returns an empty string for a key it does not have, so the first check
            // finds missing entries. The second finds entries whose text is just the key.
            const QString text = translator.translate(nullptr, key);
            EXPECT_FALSE(text.isEmpty());
            EXPECT_NE(text, QLatin1String(key));
            const std::string_view name(key);
            // rfind with position 0 can only match at the start, so this asks whether the key
            // begins with "status.".
            if (name.rfind("status.", 0) == 0 && name != "status.wait") {
                EXPECT_FALSE(text.endsWith(QLatin1String("...")) || text.endsWith(QChar(0x2026)))
                    << "the window appends the dots to status lines";
            }
            // The flags build on each other: a text with three markers also has two, and one with
            // two also has one. status.copy_file, for example, must contain %1 and %2 but not %3.
            const bool three = name == "message.copy_name_taken";
            const bool two =
                three || name == "status.copy_file" || name == "view.music.found" || name == "view.music.count";
            const bool one = two || name == "message.cant_remove" || name == "message.cant_copy" ||
                             name == "message.cant_write_playlist" || name == "message.source_library_not_found" ||
                             name == "message.read_source_library_failed" || name == "message.cant_copy_changed" ||
                             name == "message.location_base_invalid" || name == "view.music.not_found" ||
                             name == "message.write_library_failed";
            // The comparison works in both directions. A missing marker would drop an argument
            // from the message, and an extra one would be shown to the user as it stands.
            EXPECT_EQ(text.contains(QLatin1String("%1")), one);
            EXPECT_EQ(text.contains(QLatin1String("%2")), two);
            EXPECT_EQ(text.contains(QLatin1String("%3")), three);
        }
    }
}

TEST(TranslationsTest, thePlanTheGuardsAndTheProblemsHaveTheirTextsWithTheirPlaceholders)
{
    struct Case {
        const char* key;
        int placeholders;  // %1 to %N, each once or more
    };
    // The numbers hold for both languages. A translation may put its markers in another order or
    // repeat one, but it may not leave one out.
    const Case cases[] = {
        {"message.will_not_fit", 2},
        {"message.cant_remove_because", 2},
        {"message.cant_copy_because", 2},
        {"message.no_file_of_its_own", 1},
        {"message.no_file_of_its_own_one", 1},
        {"plan.selected_one", 2},
        {"copy_reason.no_location", 0},
        {"copy_reason.not_a_file", 0},
        {"copy_reason.not_found", 0},
        {"copy_reason.unsafe_name", 0},
        {"copy_reason.copy_failed", 0},
        {"status.copy_bytes", 3},
        {"status.copy_time_left", 2},
        {"size.bytes", 1},
        {"size.kb", 1},
        {"size.mb", 1},
        {"size.gb", 1},
        {"size.tb", 1},
        {"time.left_under_minute", 0},
        {"time.left_minute", 0},
        {"time.left_minutes", 1},
        {"time.left_hours", 1},
        {"plan.selected", 2},
        {"plan.sync", 6},
        {"plan.convert", 2},
        {"plan.no_file_of_its_own", 1},
        {"message.extract_no_file_of_its_own", 1},
        {"message.replace_file", 1},
        {"message.welcome", 0},
        {"message.welcome.where", 1},
        {"view.music.none_found", 3},
        {"message.locate_none_found", 3},
        {"dialog.title.source_library", 0},
        {"dialog.title.save", 0},
        {"dialog.title.export_folder", 0},
        {"plan.update", 2},
        {"plan.cannot_copy", 1},
        {"plan.free_after", 1},
        {"plan.will_not_fit", 2},
        {"plan.folder_missing", 0},
        {"plan.folder_line", 2},
        {"plan.folder_line_missing", 2},
        {"message.export_folder_not_there", 1},
        {"message.create_export_folder", 1},
        {"message.remove_many", 2},
        {"message.write_library_failed", 1},
        {"message.write_library_failed_no_sync", 1},
        {"message.export_folder_changed", 0},
        {"message.removing_many", 2},
        {"message.button.create_folder", 0},
        {"message.button.remove", 0},
        {"preferences.update_changed", 0},
        {"number.group_separator", 0},
        {"number.decimal_point", 0},
    };
    for (const char* language : {"en", "de"}) {
        SCOPED_TRACE(language);
        QTranslator translator;
        ASSERT_TRUE(translator.load(QStringLiteral(":/i18n/quarrow_%1.qm").arg(QLatin1String(language))));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.key);
            const QString text = translator.translate(nullptr, c.key);
            EXPECT_FALSE(text.isEmpty());
            EXPECT_NE(text, QLatin1String(c.key));
            for (int marker = 1; marker <= 9; ++marker) {
                // In "%%1" only the "%1" is replaced, so marker 3 gives the text "%3" to look for.
                // A row with 2 placeholders needs %1 and %2 and must have none of %3 to %9, and a
                // row with 0 must have none at all.
                EXPECT_EQ(text.contains(QStringLiteral("%%1").arg(marker)), marker <= c.placeholders) << marker;
            }
        }
    }
}

TEST(TranslationsTest, installedTranslatorsAnswerTextsForKeysAndTheKeyForAnythingElse)
{
    // Translators are installed on an application object, so it has to exist before the texts are
    // looked up.
    QCoreApplication& app = application();
    EXPECT_TRUE(installTranslators(app));
    const QtTexts texts;
    const std::string checking = texts.text("status.check_itunes");
    EXPECT_NE(checking, "status.check_itunes");
    EXPECT_FALSE(checking.empty());
    // An unknown key comes back unchanged, so a missing text shows up as its key and not as a
    // blank.
    EXPECT_EQ(texts.text("no.such.key"), "no.such.key");
    // Looked up from a task thread as well.
    std::string fromThread;
    // The thread is joined within the same statement, so its write to fromThread is finished
    // before the string is read.
    std::thread([&] { fromThread = texts.text("status.check_itunes"); }).join();
    EXPECT_EQ(fromThread, checking);
}

TEST(UserEnvironmentTest, homeIsTheHomeFolderAndMusicFallsBackToItsMusicFolder)
{
    Sandbox folder;
    // Both variables are saved before they are changed. The checks below are expectations, which
    // do not end the test, so the lines that restore them are reached even after one fails.
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QByteArray::fromStdString(folder.root().string()));
    // Points the configuration into the sandbox too, so that the folders set up by whoever runs
    // the test have no influence.
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((folder.root() / "config").string()));
    const core::Environment environment = userEnvironment();
    EXPECT_EQ(environment.homeFolder, folder.root().string());
    // No user-dirs.dirs exists yet, so the music folder is the plain Music folder under HOME.
    EXPECT_EQ(environment.musicFolder, (folder.root() / "Music").string());

    folder.write("config/user-dirs.dirs", "XDG_MUSIC_DIR=\"$HOME/Musik\"\n");
    // The second call has to see the new file, so the answer must not be kept from the first. It
    // also shows that $HOME in the entry is replaced by the folder's path.
    EXPECT_EQ(userEnvironment().musicFolder, (folder.root() / "Musik").string());
    qputenv("HOME", oldHome);
    // A null value means the variable was not set at all. It is unset again, because an empty
    // variable is not the same as none.
    if (oldConfig.isNull()) {
        qunsetenv("XDG_CONFIG_HOME");
    } else {
        qputenv("XDG_CONFIG_HOME", oldConfig);
    }
}

}  // namespace
}  // namespace quarrow::platform

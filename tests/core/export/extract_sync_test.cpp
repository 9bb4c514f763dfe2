// SPDX-License-Identifier: GPL-3.0-or-later
// Synchronizing the export folder: which files are copied, which removed, and
// that nothing outside the export folder and the chosen file is ever touched.

#include "library/write_faults.h"
#include "support/extract_fixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace quarrow::test {
namespace {

using library::Value;

// Exercises the synchronizing export from an empty folder through repeated, failed and cancelled
// runs. SetUp writes a small music folder, describes it in a source library and selects tracks
// through playlist and artist rows; a run then leaves copies in the export folder and a new target
// library in the state, which the next run starts from. The tests compare file names, inodes,
// track entries and the recorded window calls after each run. TearDown compares the music folder
// with a snapshot, so a test that changes the music itself must take a new snapshot before it runs
// the export.
class ExtractSync : public ::testing::Test {
protected:
    void SetUp() override
    {
        music = sandbox / "Music";
        writeFile(music / "Alpha" / "One.mp3", audioBytes("one"));
        writeFile(music / "Beta" / "Two Song.M4A", audioBytes("two"));
        writeFile(music / "Alpha" / "Three", audioBytes("three"));
        writeFile(music / "Gamma" / "Six.mp3", audioBytes("six"));
        // Mix and Other select tracks 1, 2 and 3, which can all be copied. Gamma's tracks 4, 5 and
        // 6 cannot: a stream, an entry without a location, and a persistent id that would lead out
        // of the folder. The file "Three" has no extension and "Two Song.M4A" has one in capitals,
        // to show that a copy takes over the extension exactly as it is.
        host.setSource(libraryText(
            {
                {.id = 1,
                 .persistentId = "P1",
                 .artist = "Alpha",
                 .location = itunesUrl(music / "Alpha" / "One.mp3"),
                 .name = "One"},
                {.id = 2,
                 .persistentId = "P2",
                 .artist = "Beta",
                 .location = itunesUrl(music / "Beta" / "Two Song.M4A"),
                 .name = "Two"},
                {.id = 3,
                 .persistentId = "P3",
                 .artist = "Alpha",
                 .location = core::fileUrlForFile(music / "Alpha" / "Three"),
                 .name = "Three"},
                {.id = 4,
                 .persistentId = "P4",
                 .artist = "Gamma",
                 .location = "http://radio.example.com/live.mp3",
                 .name = "Stream"},
                {.id = 5, .persistentId = "P5", .artist = "Gamma", .location = std::nullopt, .name = "Remote"},
                {.id = 6,
                 .persistentId = "../../x",
                 .artist = "Gamma",
                 .location = itunesUrl(music / "Gamma" / "Six.mp3"),
                 .name = "Six"},
            },
            {
                {.name = "Library", .persistentId = "MASTER", .items = {1, 2, 3, 4, 5, 6}, .master = true},
                {.name = "Mix", .persistentId = "MIX", .items = {1, 2}},
                {.name = "Other", .persistentId = "OTHER", .items = {3}},
            }));
        host.state.lists.playlists = {playlistRow("Mix", "MIX", true), playlistRow("Other", "OTHER", true)};
        // The artists start unticked, so Gamma's three tracks stay out of a run until a test ticks
        // that row.
        host.state.lists.artists = {artistRow("Alpha", false), artistRow("Beta", false), artistRow("Gamma", false)};
        host.window.synchronize = true;
        userFilesBefore = snapshot(music);
    }

    void TearDown() override { EXPECT_EQ(snapshot(music), userFilesBefore) << "the user's files must never change"; }

    // Builds the file URL with localhost as its host, while core::fileUrlForFile is used for track
    // 3. Having both forms in one library makes each run read both.
    static std::string itunesUrl(const fs::path& path)
    {
        return "file://localhost" + core::percentEncodePath(path.string());
    }

    /// Every file under folder with its content.
    static std::map<std::string, std::string> snapshot(const fs::path& folder)
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            // Skipping anything but regular files matters for the test that puts a FIFO here:
            // opening one to read would block until something writes to it.
            if (entry.is_regular_file()) {
                files[entry.path().string()] = readFile(entry.path());
            }
        }
        return files;
    }

    /// Runs one extraction that must save, and returns the problems.
    std::vector<std::string> extract()
    {
        std::vector<std::string> problems = host.extract();
        EXPECT_EQ(host.endings().size(), 1u);
        // Accepts a run with problems too, since both success messages begin this way. Tests that
        // expect an error, a stop or a cancelled dialog call host.extract directly.
        EXPECT_TRUE(host.endings().at(0).starts_with("stopSuccess(")) << host.endings().at(0);
        return problems;
    }

    // Looks at the target library as it is now, so after a run it shows the new export and after
    // setTargetLibrary the document just put in.
    [[nodiscard]] Value exportedTracks() const { return host.state.targetLibrary()->root().find("Tracks"); }
    [[nodiscard]] std::string locationOf(const char* key) const
    {
        return stringOf(exportedTracks().find(key).find("Location"));
    }
    // Counts the files the last run announced as copied. A copy taken over from an earlier run
    // adds no line, so zero means that nothing was copied again.
    [[nodiscard]] int copyLines() const
    {
        int lines = 0;
        for (const std::string& call : host.window.calls) {
            lines += call.starts_with("updateStatus(copy_file") ? 1 : 0;
        }
        return lines;
    }

    Sandbox sandbox;
    ExtractHost host{sandbox};
    fs::path music;
    std::map<std::string, std::string> userFilesBefore;
};

// Follows one clean first run through its results: the folder's names, the target library's
// structure and the full sequence of window calls.
TEST_F(ExtractSync, copiesTheSelectedTracksUnderTheirPersistentIds)
{
    EXPECT_TRUE(extract().empty());
    EXPECT_EQ(host.endings(), std::vector<std::string>{"stopSuccess(message.extract_success) wait"});
    const std::string folderUrl = core::fileUrlForDirectory(host.exportFolder);
    // The extension is taken over with its case, hence P2.M4A, and a source file without one gives
    // plain P3.
    EXPECT_EQ(namesOfFolder(host.exportFolder), (std::vector<std::string>{"P1.mp3", "P2.M4A", "P3"}));
    EXPECT_EQ(readFile(host.exportFolder / "P2.M4A"), audioBytes("two"));

    const Value root = host.state.targetLibrary()->root();
    EXPECT_EQ(keysOf(root), (std::vector<std::string>{"Major Version", "Minor Version", "Application Version",
                                                      "Music Folder", "Tracks", "Playlists", "Artists"}));
    EXPECT_EQ(stringOf(root.find("Music Folder")), folderUrl);
    EXPECT_TRUE(folderUrl.ends_with("/Exported%20Music/"));
    // Only selected tracks enter the target library; 4, 5 and 6 are in the source but no ticked
    // row covers them.
    EXPECT_EQ(keysOf(exportedTracks()), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(locationOf("2"), folderUrl + "P2.M4A");
    EXPECT_EQ(core::pathFromFileUrl(locationOf("1")), host.exportFolder / "P1.mp3");
    // The entry is a copy of the source's track with only "Location" changed.
    const Value sourceTrack = host.state.sourceLibrary()->root().find("Tracks").find("2");
    // Equal keys in equal order show that the location was replaced in its place, neither appended
    // nor dropped. The last check of this group makes sure that it did change.
    EXPECT_EQ(keysOf(exportedTracks().find("2")), keysOf(sourceTrack));
    EXPECT_TRUE(library::deepEqual(exportedTracks().find("2").find("Name"), sourceTrack.find("Name")));
    EXPECT_FALSE(library::deepEqual(exportedTracks().find("2"), sourceTrack));

    // Copying covers the stretch from 55 to 90. With three files of equal size each one adds 35 /
    // 3, so the bar reads 55, then 66.6667, then 78.3333 as each file begins, and 90 once the step
    // is over.
    const std::vector<std::string> expected = {
        "saveDialog(" + (sandbox / "home" / "Desktop").string() + ", Exported Library.xml) direct",
        "updateProgress(10) wait",
        "updateStatus(status.search_to_copy) wait",
        "updateProgress(25) wait",
        "updateStatus(status.create_playlist) wait",
        "updateProgress(30) wait",
        // The run ends, changing nothing, to have the question asked; the answer starts it again.
        "askCreateExportFolder(" + host.exportFolder.string() + ") direct",
        "updateProgress(10) wait",
        "updateStatus(status.search_to_copy) wait",
        "updateProgress(25) wait",
        "updateStatus(status.create_playlist) wait",
        "updateProgress(30) wait",
        "updateStatus(status.remove_unused) wait",
        "updateProgress(40) wait",
        "updateStatus(status.prepare_copy) wait",
        "updateProgress(55) wait",
        "updateStatus(status.copy_files) wait",
        // The bar moves by the bytes copied, each of the three files being one third.
        "updateProgress(55) queued",
        "updateStatus(copy_file 1 3) queued",
        "updateProgress(66.6667) queued",
        "updateStatus(copy_file 2 3) queued",
        "updateProgress(78.3333) queued",
        "updateStatus(copy_file 3 3) queued",
        "updateProgress(90) wait",
        "updateStatus(status.write_library) wait",
        "stopSuccess(message.extract_success) wait",
    };
    EXPECT_EQ(host.window.calls, expected);
    EXPECT_EQ(host.pauses, 8);
}

// Repeats the run from two forms of the earlier export, the document still in memory and the saved
// file read back. Both must lead to the same tracks with the copies untouched, as inodes and the
// missing copy lines show.
TEST_F(ExtractSync, aSecondRunCopiesAndRemovesNothing)
{
    ASSERT_TRUE(extract().empty());
    std::map<std::string, std::uint64_t> inodes;
    for (const std::string& name : namesOfFolder(host.exportFolder)) {
        inodes[name] = inodeOf(host.exportFolder / name);
    }
    const library::LibraryPtr first = host.state.targetLibrary();

    struct Case {
        const char* name;
        library::LibraryPtr target;
    };
    const Case cases[] = {
        {"the first run's document in memory", first},
        {"the first run's file, read back as the next load does", library::readLibrary(host.output).document},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fatal, because the second case depends on the saved file being readable; without a
        // target the run would no longer test what its name says.
        ASSERT_TRUE(c.target);
        host.state.setTargetLibrary(c.target);
        EXPECT_TRUE(extract().empty());
        EXPECT_EQ(copyLines(), 0);
        for (const auto& [name, inode] : inodes) {
            EXPECT_EQ(inodeOf(host.exportFolder / name), inode) << name;
        }
        // The loop above proves that the earlier files are still there, and the equal count that
        // none was added.
        EXPECT_EQ(namesOfFolder(host.exportFolder).size(), inodes.size());
        EXPECT_EQ(keysOf(exportedTracks()), keysOf(first->root().find("Tracks")));
        EXPECT_TRUE(library::deepEqual(exportedTracks(), first->root().find("Tracks")));
    }

    SCOPED_TRACE("the export in memory keeps alive the earlier export whose tracks it took over");
    // Nothing but the state holds this document. The run replaces it with the new export, so the
    // comparison below can only read the tracks if that export keeps the older document alive.
    host.state.setTargetLibrary(library::readLibrary(host.output).document);
    EXPECT_TRUE(extract().empty());
    EXPECT_TRUE(library::deepEqual(exportedTracks(), first->root().find("Tracks")));
}

// Track 2 is selected twice, through Mix and through the artist Beta. Unticking Mix therefore
// removes the copy of track 1 alone, and the unchanged inode shows that P2.M4A was kept and not
// deleted and copied again.
TEST_F(ExtractSync, theCopiesOfAnUntickedPlaylistGoUnlessAnotherRowSelectsThem)
{
    host.state.lists.artists.at(1).selected = true;  // Beta: track 2, also in Mix
    ASSERT_TRUE(extract().empty());
    const auto keptInode = inodeOf(host.exportFolder / "P2.M4A");

    host.state.lists.playlists.at(0).selected = false;  // Mix: tracks 1 and 2
    EXPECT_TRUE(extract().empty());
    EXPECT_EQ(namesOfFolder(host.exportFolder), (std::vector<std::string>{"P2.M4A", "P3"}));
    EXPECT_EQ(inodeOf(host.exportFolder / "P2.M4A"), keptInode);
    // The tracks stand in the order in which the rows select them, not by id: playlist Other
    // brings 3 before the artist Beta brings 2.
    EXPECT_EQ(keysOf(exportedTracks()), (std::vector<std::string>{"3", "2"}));
    EXPECT_EQ(copyLines(), 0);

    SCOPED_TRACE("a file the user put into the export folder stays");
    // The file has no entry in the earlier export. With every row unticked the copies go and this
    // file has to remain, so a run may not simply empty the folder.
    writeFile(host.exportFolder / "notes.txt", "mine");
    host.state.lists.playlists.at(1).selected = false;
    host.state.lists.artists.at(1).selected = false;
    EXPECT_TRUE(extract().empty());
    EXPECT_EQ(namesOfFolder(host.exportFolder), std::vector<std::string>{"notes.txt"});
    EXPECT_EQ(exportedTracks().size(), 0u);
}

// Without synchronizing, the target library points at the user's own music. The later runs start
// from such a target, so they must not mistake those locations for copies that may be removed.
TEST_F(ExtractSync, aTargetWrittenWithoutSynchronizingNeverLosesTheUsersFilesAndTheFolderIsFilled)
{
    host.window.synchronize = false;
    ASSERT_TRUE(extract().empty());
    EXPECT_EQ(locationOf("1"), itunesUrl(music / "Alpha" / "One.mp3"));

    SCOPED_TRACE("synchronizing with everything unticked removes nothing of the user's");
    host.window.synchronize = true;
    // Kept because the next run replaces the target with one that has no tracks; the last part
    // needs the locations in Music again.
    const library::LibraryPtr plainTarget = host.state.targetLibrary();
    host.state.lists.playlists.at(0).selected = false;
    host.state.lists.playlists.at(1).selected = false;
    EXPECT_TRUE(extract().empty());
    EXPECT_EQ(exportedTracks().size(), 0u);  // TearDown checks that every file in Music is still there

    SCOPED_TRACE("selected tracks whose files lie outside the export folder are copied into it");
    host.state.setTargetLibrary(plainTarget);
    host.state.lists.playlists.at(0).selected = true;
    EXPECT_TRUE(extract().empty());
    // Track 1 and 2 are already in the earlier target, but being listed there is not enough: their
    // files lie elsewhere, so both are copied and their locations rewritten.
    EXPECT_EQ(copyLines(), 2);
    EXPECT_EQ(namesOfFolder(host.exportFolder), (std::vector<std::string>{"P1.mp3", "P2.M4A"}));
    EXPECT_EQ(core::pathFromFileUrl(locationOf("2")), host.exportFolder / "P2.M4A");
}

// Moves the export to another folder while the target library still names copies in the old one.
// Those copies are neither removed, though track 3 is no longer selected, nor accepted as being in
// place.
TEST_F(ExtractSync, copiesInAFormerExportFolderStayAndTheNewFolderGetsItsOwn)
{
    ASSERT_TRUE(extract().empty());
    const fs::path former = host.exportFolder;
    const std::map<std::string, std::string> formerFiles = snapshot(former);
    // Neither this folder nor the one above it exists yet, so the run has to create both.
    host.exportFolder = sandbox / "Stick" / "New Export";
    host.settings.strings["ExportFolder"] = host.exportFolder.string();

    // Other (track 3) unticked, Beta's track 2 kept, Alpha's track 1 too, and a new artist's track.
    writeFile(music / "Delta" / "Seven.flac", audioBytes("seven"));
    host.setSource(libraryText(
        {
            {.id = 1, .persistentId = "P1", .artist = "Alpha", .location = itunesUrl(music / "Alpha" / "One.mp3")},
            {.id = 2, .persistentId = "P2", .artist = "Beta", .location = itunesUrl(music / "Beta" / "Two Song.M4A")},
            {.id = 3, .persistentId = "P3", .artist = "Alpha", .location = itunesUrl(music / "Alpha" / "Three")},
            {.id = 7, .persistentId = "P7", .artist = "Delta", .location = itunesUrl(music / "Delta" / "Seven.flac")},
        },
        {
            {.name = "Library", .persistentId = "MASTER", .items = {1, 2, 3, 7}, .master = true},
            {.name = "Mix", .persistentId = "MIX", .items = {1, 2}},
            {.name = "Other", .persistentId = "OTHER", .items = {3}},
        }));
    // Seven.flac was added by the test itself, so TearDown needs a new picture of the music folder
    // to compare with.
    userFilesBefore = snapshot(music);
    host.state.lists.playlists.at(1).selected = false;
    host.state.lists.artists = {artistRow("Delta", true)};
    EXPECT_TRUE(extract().empty());
    EXPECT_EQ(snapshot(former), formerFiles) << "the former folder is neither emptied nor used";
    EXPECT_EQ(namesOfFolder(host.exportFolder), (std::vector<std::string>{"P1.mp3", "P2.M4A", "P7.flac"}));
    EXPECT_EQ(core::pathFromFileUrl(locationOf("1")), host.exportFolder / "P1.mp3");
    EXPECT_EQ(core::pathFromFileUrl(locationOf("7")), host.exportFolder / "P7.flac");
}

TEST_F(ExtractSync, tracksThatCannotBeCopiedAreReportedAndLeftOut)
{
    // Gamma: a stream, a track without "Location" and one whose persistent id climbs out.
    host.state.lists.playlists.at(1).selected = false;
    host.state.lists.artists.at(2).selected = true;
    const std::vector<std::string> problems = extract();
    // The stream is one of a group, named once at the end.
    EXPECT_EQ(problems,
              (std::vector<std::string>{
                  "cant_copy Remote: copy_reason.no_location",
                  "cant_copy " + itunesUrl(music / "Gamma" / "Six.mp3") + ": copy_reason.unsafe_name", "no_file 1"}));
    EXPECT_EQ(host.endings(), std::vector<std::string>{"stopSuccess(message.extract_problem) wait"});
    EXPECT_EQ(keysOf(exportedTracks()), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(namesOfFolder(host.exportFolder), (std::vector<std::string>{"P1.mp3", "P2.M4A"}));
    // Lists the whole sandbox, so a stray file next to the export folder would show.
    EXPECT_EQ(namesOfFolder(sandbox.root()),
              (std::vector<std::string>{"Exported Library.xml", "Exported Music", "Music"}));
    // Joined to the export folder, "../../x" goes up once to the sandbox and once more to its
    // parent. That is where the file would have landed, with or without the extension.
    EXPECT_FALSE(fs::exists(sandbox.root().parent_path() / "x"));
    EXPECT_FALSE(fs::exists(sandbox.root().parent_path() / "x.mp3"));
    // The playlists still list every selected track.
    const Value master = *std::next(host.state.targetLibrary()->root().find("Playlists").elements().begin());
    // Track 3 is missing from the list because Other is unticked, whereas 4, 5 and 6 are selected
    // and stay listed although they have no copy and no entry under Tracks.
    EXPECT_EQ(itemIds(master), (std::vector<std::int64_t>{1, 2, 4, 5, 6}));
}

// Lets track 1 fail in the middle of being written and track 3 before it starts. Neither may leave
// a file behind, since a later run would take a file found under the copy name as it is.
TEST_F(ExtractSync, aCopyThatFailsLeavesNoFileUnderItsNameAndTheRestGoesOn)
{
    // Track 1 is larger than the disk allows; track 2 is fine; track 3's file is a FIFO.
    writeFile(music / "Alpha" / "One.mp3", audioBytes("one", 1 << 20));
    fs::remove(music / "Alpha" / "Three");
    ASSERT_EQ(::mkfifo((music / "Alpha" / "Three").c_str(), 0600), 0);
    // Taken after both changes. The FIFO is not a regular file and so does not enter the snapshot.
    userFilesBefore = snapshot(music);
    std::vector<std::string> problems;
    {
        // The limit lives only in this block. The run at the end has to copy the same large file
        // in full, which it could not do if the limit were still in force.
        FileSizeLimit limit(512 * 1024);
        problems = extract();
    }
    // The system's own reason for the copy that failed; the FIFO is known to be no file beforehand.
    EXPECT_EQ(problems, (std::vector<std::string>{"cant_copy " + itunesUrl(music / "Alpha" / "One.mp3") + ": " +
                                                      std::error_code(EFBIG, std::generic_category()).message(),
                                                  "cant_copy " + core::fileUrlForFile(music / "Alpha" / "Three") +
                                                      ": copy_reason.not_a_file"}));
    EXPECT_EQ(host.endings(), std::vector<std::string>{"stopSuccess(message.extract_problem) wait"});
    EXPECT_EQ(namesOfFolder(host.exportFolder), std::vector<std::string>{"P2.M4A"});
    EXPECT_EQ(keysOf(exportedTracks()), std::vector<std::string>{"2"});

    SCOPED_TRACE("the next run copies what failed");
    fs::remove(music / "Alpha" / "Three");
    writeFile(music / "Alpha" / "Three", audioBytes("three"));
    userFilesBefore = snapshot(music);
    EXPECT_TRUE(extract().empty());
    EXPECT_EQ(namesOfFolder(host.exportFolder), (std::vector<std::string>{"P1.mp3", "P2.M4A", "P3"}));
    // The full size proves a fresh copy: a remainder of the failed one could hold no more than
    // half of it.
    EXPECT_EQ(fs::file_size(host.exportFolder / "P1.mp3"), std::uintmax_t{1} << 20);
}

// Gives the copy name a file with other content than the source. It is accepted by name alone,
// neither compared nor replaced, and the library points to it; only tracks 2 and 3 are copied.
TEST_F(ExtractSync, aFileAlreadyUnderTheCopyNameIsTakenAsIs)
{
    writeFile(host.exportFolder / "P1.mp3", "copied long ago");
    const auto inode = inodeOf(host.exportFolder / "P1.mp3");
    EXPECT_TRUE(extract().empty());
    EXPECT_EQ(readFile(host.exportFolder / "P1.mp3"), "copied long ago");
    EXPECT_EQ(inodeOf(host.exportFolder / "P1.mp3"), inode);
    EXPECT_EQ(core::pathFromFileUrl(locationOf("1")), host.exportFolder / "P1.mp3");
    EXPECT_EQ(copyLines(), 2) << "the file under the copy name is kept, not copied";
}

TEST_F(ExtractSync, aMissingExportFolderIsCreatedAndOneAFileStandsForStopsTheRun)
{
    // Three levels are missing at once, so the run must create the folders above the export folder
    // too.
    host.exportFolder = sandbox / "Stick" / "deep" / "Exported Music";
    host.settings.strings["ExportFolder"] = host.exportFolder.string();
    EXPECT_TRUE(extract().empty());
    EXPECT_EQ(namesOfFolder(host.exportFolder).size(), 3u);
    const std::string written = readFile(host.output);

    writeFile(sandbox / "not a folder", "x");
    struct Case {
        const char* name;
        fs::path folder;
    };
    const Case cases[] = {
        {"a file where the folder should be", sandbox / "not a folder"},
        {"a file where a folder above it should be", sandbox / "not a folder" / "deeper" / "Music"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.settings.strings["ExportFolder"] = c.folder.string();
        // Takes the earlier export away, so the outcome rests on the folder setting alone.
        host.state.setTargetLibrary(nullptr);
        EXPECT_TRUE(host.extract().empty());
        EXPECT_EQ(host.endings(), std::vector<std::string>{"stopError(message.export_folder_is_no_folder) wait"});
        EXPECT_EQ(readFile(sandbox / "not a folder"), "x");
        // The library file from the successful run must be the same byte for byte, so the run has
        // to stop before it replaces the file.
        EXPECT_EQ(readFile(host.output), written) << "no library is written";
    }
}

TEST_F(ExtractSync, aRunToldToStopEndsBetweenTwoCopiesAndSavesNothing)
{
    // The window has closed while the first file was being copied.
    int asked = 0;
    // Answers no to the first question and yes from the second on, so exactly one file is copied
    // before the run notices. The counter is captured by reference and therefore has to outlive
    // the run.
    host.shouldStop = [&asked] { return ++asked > 1; };
    host.extract();
    EXPECT_EQ(host.endings(), std::vector<std::string>{"stopProgress wait"});
    EXPECT_EQ(copyLines(), 1);
    EXPECT_EQ(namesOfFolder(host.exportFolder), std::vector<std::string>{"P1.mp3"});
    EXPECT_EQ(readFile(host.exportFolder / "P1.mp3"), audioBytes("one"));
    EXPECT_FALSE(fs::exists(host.output));
    // The setting that would point the next start to the new library must not be stored when no
    // library was written.
    EXPECT_FALSE(host.settings.strings.contains("TargetLibrary"));

    // The next run finds the finished copy and goes on with the rest.
    host.shouldStop = nullptr;
    extract();
    // P1.mp3 was complete when the run stopped, so it is found under its name and kept while the
    // other two are added.
    EXPECT_EQ(namesOfFolder(host.exportFolder), (std::vector<std::string>{"P1.mp3", "P2.M4A", "P3"}));
}

TEST_F(ExtractSync, aCancelledSaveOrAnUnwritablePlaceChangesNothingAtAll)
{
    ASSERT_TRUE(extract().empty());
    const library::LibraryPtr first = host.state.targetLibrary();
    const std::string firstFile = readFile(host.output);
    const std::vector<std::string> copies = namesOfFolder(host.exportFolder);
    // With "Mix" unticked a run would remove P3's copy, and with a new folder fill it.
    host.state.lists.playlists.at(1).selected = false;
    struct Case {
        const char* name;
        std::optional<std::string> answer;
        std::vector<std::string> endings;
    };
    // The cancelled dialog expects no ending at all, since no run begins. The second answer lies
    // in a folder that does not exist, so the file cannot be created and one error is reported.
    const Case cases[] = {
        {"the save dialog is cancelled: nothing runs", std::nullopt, {}},
        {"the place cannot be written",
         (sandbox / "missing" / "Library.xml").string(),
         {"stopError(message.cant_save_there) wait"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.window.saveDialogAnswer = c.answer;
        // Drops what the first run stored, so the final check sees only writes made by the runs of
        // this case.
        host.settings.writes.clear();
        // Tries both kinds of change a run could make: in the existing folder it would remove a
        // copy that is no longer selected, and the new folder it would have to create. Neither may
        // happen before the place for the library is known to be writable.
        for (const fs::path& folder : {host.exportFolder, sandbox / "New Folder"}) {
            host.settings.strings["ExportFolder"] = folder.string();
            EXPECT_TRUE(host.extract().empty());
            EXPECT_EQ(host.endings(), c.endings);
        }
        EXPECT_EQ(namesOfFolder(host.exportFolder), copies);
        EXPECT_FALSE(fs::exists(sandbox / "New Folder"));
        EXPECT_EQ(readFile(host.output), firstFile);
        // Compares the pointers, not the content: the state must still hold the very same
        // document.
        EXPECT_EQ(host.state.targetLibrary(), first);
        EXPECT_TRUE(host.settings.writes.empty());
    }
}

TEST_F(ExtractSync, aFailedWriteAfterTheFolderChangedStoresNothing)
{
    ASSERT_TRUE(extract().empty());
    const library::LibraryPtr first = host.state.targetLibrary();
    const std::string firstFile = readFile(host.output);
    host.state.lists.playlists.at(1).selected = false;
    host.settings.writes.clear();
    // The file is opened before the folder work; its write fails as a full disk would.
    library::detail::setWriteFaultHook(
        [](library::detail::WriteStep step) { return step == library::detail::WriteStep::Write ? ENOSPC : 0; });
    // The text is replaced so that the ending shows the system's reason in place of %1, which the
    // check below can then compare.
    host.texts.overrides["message.write_library_failed"] = "write failed: %1";
    EXPECT_TRUE(host.extract().empty());
    // The hook is not tied to this test's host, so it has to be cleared here or later library
    // writes would fail too. Nothing between setting and clearing it can leave the test early.
    library::detail::setWriteFaultHook({});
    EXPECT_EQ(host.endings(), std::vector<std::string>{"stopError(write failed: No space left on device) wait"});
    // P3 is already gone, because the folder is brought up to date before the library is written.
    // The old library and the state still list it.
    EXPECT_EQ(namesOfFolder(host.exportFolder), (std::vector<std::string>{"P1.mp3", "P2.M4A"}))
        << "what the run did in the folder stays, as the message says";
    EXPECT_EQ(readFile(host.output), firstFile);
    EXPECT_EQ(host.state.targetLibrary(), first);
    EXPECT_TRUE(host.settings.writes.empty());
    // No partly written library may remain next to the old one after the failure.
    EXPECT_EQ(namesOfFolder(sandbox.root()),
              (std::vector<std::string>{"Exported Library.xml", "Exported Music", "Music"}));
}

TEST(ExtractSyncLarge, aLargeExportTakesOverItsCopiesOnSeveralThreadsAndCopiesNothing)
{
    // Enough tracks that the earlier copies are looked at on several threads; a third of the
    // earlier export names its copies through a link to the export folder.
    Sandbox sandbox;
    ExtractHost host(sandbox);
    host.window.synchronize = true;
    fs::create_directories(host.exportFolder);
    fs::create_directory_symlink(host.exportFolder, sandbox / "link");
    // Every third track, 3000 of the 9000, is reached through the link; the others name the export
    // folder directly.
    constexpr int kTracks = 9000;
    std::vector<TrackData> sourceTracks;
    std::vector<TrackData> earlierTracks;
    for (int id = 1; id <= kTracks; ++id) {
        const std::string persistentId = "P" + std::to_string(id);
        const fs::path folder = id % 3 == 0 ? sandbox / "link" : host.exportFolder;
        writeFile(host.exportFolder / (persistentId + ".mp3"), "copy");
        // These source files are never created. If a copy were not recognized, the run would have
        // to copy from a missing file and report it, so the empty list of problems is itself a
        // proof.
        sourceTracks.push_back({.id = id,
                                .persistentId = persistentId,
                                .artist = "Alpha",
                                .location = core::fileUrlForFile(sandbox / "Music" / (persistentId + ".mp3"))});
        earlierTracks.push_back({.id = id,
                                 .persistentId = persistentId,
                                 .artist = "Alpha",
                                 .location = core::fileUrlForFile(folder / (persistentId + ".mp3"))});
    }
    host.setSource(libraryText(sourceTracks, {{.name = "Library", .persistentId = "MASTER", .master = true}}));
    host.state.setTargetLibrary(parseLibrary(libraryText(earlierTracks, {})));
    host.state.lists.artists = {artistRow("Alpha", true)};
    EXPECT_TRUE(host.extract().empty());
    for (const std::string& call : host.window.calls) {
        EXPECT_FALSE(call.starts_with("updateStatus(copy_file")) << call;
    }
    const Value tracks = host.state.targetLibrary()->root().find("Tracks");
    ASSERT_EQ(tracks.size(), std::size_t{kTracks});
    // Track 1 was named directly, while 3, 4500 and 9000 are divisible by three and came through
    // the link. Their locations must now name the export folder itself, and both ends of the list
    // are covered.
    for (const int id : {1, 3, 4500, kTracks}) {
        SCOPED_TRACE(id);
        const Value track = tracks.find(std::to_string(id));
        EXPECT_EQ(core::pathFromFileUrl(stringOf(track.find("Location"))),
                  host.exportFolder / ("P" + std::to_string(id) + ".mp3"));
    }
    // Nothing was removed: a copy known under the link's path is still the same file as the one in
    // the folder.
    EXPECT_EQ(namesOfFolder(host.exportFolder).size(), std::size_t{kTracks});
}

}  // namespace
}  // namespace quarrow::test

// SPDX-License-Identifier: GPL-3.0-or-later
// The exported document without synchronizing: what it holds, in which order,
// and the calls the task makes on the way.

#include "support/extract_fixture.h"

#include "library/plist_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarrow::test {
namespace {

using library::Value;

// Tracks 1-5 by three artists (5 has none), a folder holding playlist "Mix", the master.
std::string smallLibrary()
{
    // The entries cover the edge cases: Mix repeats track 3 and lies inside Folder, Odd has an
    // item without an id and one, 99, that matches no track, and track 5 names no artist. The
    // tests name tracks by these numbers, so changing an entry shifts the expected lists in many
    // of them.
    return libraryText(
        {
            {.id = 1, .persistentId = "P1", .artist = "Alpha", .location = "file:///m/1.mp3", .name = "One"},
            {.id = 2, .persistentId = "P2", .artist = "Beta", .location = "file:///m/2.mp3", .name = "Two"},
            {.id = 3, .persistentId = "P3", .artist = "Alpha", .location = "file:///m/3.mp3", .name = "Three"},
            {.id = 4, .persistentId = "P4", .artist = "R&amp;B", .location = "file:///m/4.mp3", .name = "Four"},
            {.id = 5, .persistentId = "P5", .artist = std::nullopt, .location = "file:///m/5.mp3", .name = "Five"},
        },
        {
            {.name = "Library", .persistentId = "MASTER", .items = {1, 2, 3, 4, 5}, .master = true},
            {.name = "Folder", .persistentId = "FOLDER", .items = {2, 3}},
            {.name = "Mix", .persistentId = "MIX", .items = {3, 2, 3}, .parent = "FOLDER"},
            {.name = "Odd", .persistentId = "ODD", .items = {std::nullopt, 99, 5}},
        });
}

// Gives each test its own sandbox and host, with the small library as source and a list row for
// each playlist and artist except the master. A test ticks rows, runs the extraction and checks
// the document read back from disk, the library kept in memory or the recorded calls.
class ExtractAssembly : public ::testing::Test {
protected:
    // Leaves every row unticked, so a test exports just what it ticks itself. Source and rows are
    // set separately: a test that swaps the source must also swap the rows that refer to it.
    void SetUp() override
    {
        host.setSource(smallLibrary());
        // The tests tick by position: 0 is Folder, 1 is Mix, 2 is Odd. The master gets no row, so
        // a test that wants it copied has to add one.
        host.state.lists.playlists = {playlistRow("Folder", "FOLDER", false), playlistRow("Mix", "MIX", false),
                                      playlistRow("Odd", "ODD", false)};
        host.state.lists.artists = {artistRow("Alpha", false), artistRow("Beta", false), artistRow("R&amp;B", false)};
    }
    // Sets only the flag, which the next extraction reads. A row number past the end makes at()
    // throw, so a wrong index fails the test instead of touching other memory.
    void tickPlaylist(std::size_t row) { host.state.lists.playlists.at(row).selected = true; }
    void tickArtist(std::size_t row) { host.state.lists.artists.at(row).selected = true; }

    /// Runs one extraction, which must succeed, and returns the document it wrote, as read back.
    library::LibraryPtr extracted()
    {
        // These checks are EXPECT, not ASSERT, because a fatal assertion can only be used in a
        // function that returns void. The run therefore goes on after a failure, down to the
        // fallback at the end.
        EXPECT_TRUE(host.extract().empty());
        EXPECT_EQ(host.endings(), std::vector<std::string>{"stopSuccess(message.extract_success) wait"});
        // Reads from host.output, so a test that saves somewhere else must point host.output there
        // before calling this.
        library::ReadResult written = library::readLibrary(host.output);
        EXPECT_TRUE(written.document) << written.message();
        EXPECT_TRUE(host.state.targetLibrary());
        // An empty document keeps a failed read from ending the whole run.
        return written.document ? written.document : parseLibrary("<plist version=\"1.0\"><dict/></plist>");
    }

    // Must stay above host: members are built in the order they are declared, and host is built
    // from the sandbox. They are destroyed in reverse, so the folder also outlasts the host.
    Sandbox sandbox;
    ExtractHost host{sandbox};
};

TEST_F(ExtractAssembly, makesTheCallsInOrderAndWaitsForEach)
{
    tickArtist(0);
    // Only this text is replaced. The other status lines below appear as their bare keys, so the
    // list shows both that a text is looked up and which key is asked for.
    host.texts.overrides["status.search_to_copy"] = "Searching";
    EXPECT_TRUE(host.extract().empty());
    const std::string home = (sandbox / "home").string();
    // The whole list is compared, so a missing, extra or swapped call fails the test. The last
    // word of each entry records how the call was made: the dialog directly, the rest waiting for
    // the window.
    const std::vector<std::string> expected = {
        "saveDialog(" + home + "/Desktop, Exported Library.xml) direct",
        "updateProgress(10) wait",
        "updateStatus(Searching) wait",
        "updateProgress(25) wait",
        "updateStatus(status.create_playlist) wait",
        "updateProgress(30) wait",
        "updateStatus(status.create_library) wait",
        "updateProgress(90) wait",
        "updateStatus(status.write_library) wait",
        "stopSuccess(message.extract_success) wait",
    };
    EXPECT_EQ(host.window.calls, expected);
    // Pauses are counted apart from the window's calls, so the list above would not show that one
    // had been lost.
    EXPECT_EQ(host.pauses, 4);
    // The path of the new export is the only setting a successful run writes.
    EXPECT_EQ(host.settings.writes, std::vector<std::string>{"set TargetLibrary=" + host.output.string()});
}

TEST_F(ExtractAssembly, holdsTheTickedPlaylistsArtistsAndTheirTracks)
{
    tickPlaylist(1);  // Mix: 3, 2, 3
    tickArtist(0);    // Alpha: 1, 3
    const library::LibraryPtr document = extracted();
    const Value root = document->root();
    EXPECT_EQ(keysOf(root), (std::vector<std::string>{"Major Version", "Minor Version", "Application Version", "Tracks",
                                                      "Playlists", "Artists"}));
    EXPECT_EQ(root.find("Major Version").asInteger(), 1);
    EXPECT_EQ(root.find("Minor Version").asInteger(), 1);
    EXPECT_EQ(stringOf(root.find("Application Version")), "10.5");

    // Playlists: the copy of "Mix" without its folder, then the master with each track once.
    const Value playlists = root.find("Playlists");
    // Fatal, because the lines below dereference the first and second element.
    ASSERT_EQ(playlists.size(), 2u);
    const Value mix = *playlists.elements().begin();
    // The source's Mix also names FOLDER as its parent. That key is not copied, while the items
    // keep their order and the repeated 3.
    EXPECT_EQ(keysOf(mix), (std::vector<std::string>{"Name", "Playlist Persistent ID", "Playlist Items"}));
    EXPECT_EQ(itemIds(mix), (std::vector<std::int64_t>{3, 2, 3}));
    const Value master = *std::next(playlists.elements().begin());
    EXPECT_EQ(master.find("Master").asBoolean(), true);
    EXPECT_EQ(stringOf(master.find("Playlist Persistent ID")), "MASTER");
    // Tracks are listed in the order they are first reached. Mix gives 3 and 2 and its second 3 is
    // skipped; then Alpha gives 1 and 3, of which only 1 is new. The result is 3, 2, 1, and
    // "Tracks" uses the same order.
    EXPECT_EQ(itemIds(master), (std::vector<std::int64_t>{3, 2, 1}));

    // Tracks: the source's own dictionaries, under their ids, "Location" unchanged.
    EXPECT_EQ(keysOf(root.find("Tracks")), (std::vector<std::string>{"3", "2", "1"}));
    const Value sourceTracks = host.state.sourceLibrary()->root().find("Tracks");
    for (const char* key : {"1", "2", "3"}) {
        SCOPED_TRACE(key);
        // Compares content, since the document read back from disk has nodes of its own. Sharing
        // of nodes can only be checked on the library in memory, as the end of this test does.
        EXPECT_TRUE(library::deepEqual(root.find("Tracks").find(key), sourceTracks.find(key)));
    }
    EXPECT_EQ(stringOf(root.find("Tracks").find("2").find("Location")), "file:///m/2.mp3");
    ASSERT_EQ(root.find("Artists").size(), 1u);
    EXPECT_EQ(stringOf(*root.find("Artists").elements().begin()), "Alpha");

    // In memory, the target library shares the source's track dictionaries instead of copying them.
    const Value inMemory = host.state.targetLibrary()->root().find("Tracks").find("3");
    EXPECT_TRUE(inMemory.sameNode(sourceTracks.find("3")));
}

TEST_F(ExtractAssembly, nothingTickedGivesOnlyAnEmptyMasterPlaylist)
{
    const library::LibraryPtr document = extracted();
    const Value root = document->root();
    EXPECT_EQ(root.find("Tracks").size(), 0u);
    EXPECT_EQ(root.find("Artists").size(), 0u);
    ASSERT_EQ(root.find("Playlists").size(), 1u);
    const Value master = *root.find("Playlists").elements().begin();
    // The name comes from the source's master, which is used for the new one although no row was
    // ticked.
    EXPECT_EQ(stringOf(master.find("Name")), "Library");
    // The size alone would not do, because an empty dictionary also counts 0. An empty selection
    // must still write a real array.
    EXPECT_EQ(master.find("Playlist Items").kind(), library::Kind::Array);
    EXPECT_EQ(master.find("Playlist Items").size(), 0u);
    EXPECT_FALSE(root.find("Music Folder"));
}

TEST_F(ExtractAssembly, aTrackReachedSeveralWaysIsListedOnce)
{
    tickPlaylist(0);  // Folder: 2, 3
    tickPlaylist(1);  // Mix: 3, 2, 3
    tickArtist(1);    // Beta: 2
    const library::LibraryPtr document = extracted();
    const Value root = document->root();
    const Value playlists = root.find("Playlists");
    ASSERT_EQ(playlists.size(), 3u);
    auto playlist = playlists.elements().begin();
    EXPECT_EQ(stringOf((*playlist).find("Name")), "Folder");
    EXPECT_EQ(itemIds(*playlist), (std::vector<std::int64_t>{2, 3}));
    ++playlist;
    EXPECT_EQ(stringOf((*playlist).find("Name")), "Mix");
    // Folder is exported too this time, and Mix still loses its parent key. The key is dropped
    // whether or not the folder comes along.
    EXPECT_FALSE((*playlist).find("Parent Persistent ID"));
    EXPECT_EQ(itemIds(*playlist), (std::vector<std::int64_t>{3, 2, 3}));
    ++playlist;
    // Folder comes first and gives 2 and 3. Mix and Beta reach only those two again, so the master
    // keeps Folder's order and not Mix's.
    EXPECT_EQ(itemIds(*playlist), (std::vector<std::int64_t>{2, 3}));
    EXPECT_EQ(keysOf(root.find("Tracks")), (std::vector<std::string>{"2", "3"}));
}

TEST_F(ExtractAssembly, itemsAndTracksLackingAnIdentifierArePassedOver)
{
    // "Odd" lists an item without "Track ID", one naming no track, and track 5.
    tickPlaylist(2);
    const library::LibraryPtr document = extracted();
    const Value root = document->root();
    const Value odd = *root.find("Playlists").elements().begin();
    EXPECT_EQ(odd.find("Playlist Items").size(), 3u) << "the copy keeps the source's items as they are";
    // Of Odd's three items the first has no id and 99 has no track, so only 5 reaches the master
    // and "Tracks". The copied playlist is not filtered in this way.
    EXPECT_EQ(itemIds(*std::next(root.find("Playlists").elements().begin())), std::vector<std::int64_t>{5});
    EXPECT_EQ(keysOf(root.find("Tracks")), std::vector<std::string>{"5"});

    SCOPED_TRACE("an artist's tracks without \"Track ID\" or \"Persistent ID\"");
    // Each of the first two tracks lacks one identifier: track 1 has no persistent id, and the one
    // under key "2" has no track id. Only track 3 has both, so it alone may be exported though all
    // three belong to Alpha.
    host.setSource(libraryText(
        {
            {.id = 1, .persistentId = std::nullopt, .artist = "Alpha"},
            {.id = std::nullopt, .persistentId = "P2", .artist = "Alpha", .key = "2"},
            {.id = 3, .persistentId = "P3", .artist = "Alpha"},
        },
        {{.name = "Library", .persistentId = "MASTER", .master = true}}));
    // Odd is still ticked from the first half and does not exist in the new source. Left in place,
    // it would put another entry ahead of the master, which is read below as the first playlist.
    host.state.lists.playlists.clear();
    host.state.lists.artists = {artistRow("Alpha", true)};
    const library::LibraryPtr second = extracted();
    EXPECT_EQ(keysOf(second->root().find("Tracks")), std::vector<std::string>{"3"});
    EXPECT_EQ(itemIds(*second->root().find("Playlists").elements().begin()), std::vector<std::int64_t>{3});
}

TEST_F(ExtractAssembly, artistsAreMatchedAndWrittenByTheirNamesAsRead)
{
    // The row shows "R&B" but the tracks say "R&amp;B"; only the name as read finds them.
    host.state.lists.artists = {artistRow("R&B", true), artistRow("alpha", true)};
    // Only the first row gets a separate name as read. It is the one used for finding tracks and
    // for the "Artists" list, while the name shown in the row plays no part in either.
    host.state.lists.artists.front().nameAsRead = "R&amp;B";
    const library::LibraryPtr document = extracted();
    const Value root = document->root();
    EXPECT_EQ(keysOf(root.find("Tracks")), std::vector<std::string>{"4"}) << "letter case counts: alpha is not Alpha";
    std::vector<std::string> artists;
    for (const Value artist : root.find("Artists").elements()) {
        artists.push_back(stringOf(artist));
    }
    // "alpha" matched no track and is written all the same: the list records what was ticked, not
    // what was found.
    EXPECT_EQ(artists, (std::vector<std::string>{"R&amp;B", "alpha"}));
    EXPECT_TRUE(library::isArtist("R&amp;B", host.state.targetLibrary().get()));
}

TEST_F(ExtractAssembly, theRowWithoutArtistTakesTheTracksWithoutOneAndIsStoredOnlyWhenTicked)
{
    // Built by hand because this row has no name; the flag alone marks it. It is added behind the
    // three artists, which is why back() finds it again further down.
    core::SelectionRow without;
    without.withoutArtist = true;
    without.selected = true;
    host.state.lists.artists.push_back(without);
    library::LibraryPtr document = extracted();
    EXPECT_EQ(keysOf(document->root().find("Tracks")), std::vector<std::string>{"5"});
    EXPECT_EQ(document->root().find("TracksWithoutArtist").asBoolean(), std::optional<bool>(true));
    EXPECT_EQ(document->root().find("Artists").size(), 0U) << "the row has no name to store";

    host.state.lists.artists.back().selected = false;
    tickArtist(1);
    document = extracted();
    EXPECT_EQ(keysOf(document->root().find("Tracks")), std::vector<std::string>{"2"});
    // With the row unticked the key is left out altogether, not written as false.
    EXPECT_FALSE(document->root().find("TracksWithoutArtist"));
}

TEST_F(ExtractAssembly, unknownPlaylistsAndAMissingMasterGiveEmptyDictionaries)
{
    // A source with one track and no playlists at all, so neither the ticked "GONE" nor a master
    // can be found.
    host.setSource(libraryText({{.id = 1, .persistentId = "P1", .artist = "Alpha"}}, {}));
    host.state.lists.playlists = {playlistRow("Gone", "GONE", true)};
    host.state.lists.artists = {artistRow("Alpha", true)};
    const library::LibraryPtr document = extracted();
    const Value playlists = document->root().find("Playlists");
    ASSERT_EQ(playlists.size(), 2u);
    // A ticked playlist that the source lacks still takes its place in the list, as an empty
    // dictionary. The master is therefore the second entry here too.
    EXPECT_EQ((*playlists.elements().begin()).size(), 0u);
    const Value master = *std::next(playlists.elements().begin());
    // With no source master to copy from, the new one has no name, id or "Master" flag, only the
    // items gathered from Alpha.
    EXPECT_EQ(keysOf(master), std::vector<std::string>{"Playlist Items"});
    EXPECT_EQ(itemIds(master), std::vector<std::int64_t>{1});
}

TEST_F(ExtractAssembly, aTickedSourceMasterIsCopiedBeforeTheNewOne)
{
    host.state.lists.playlists = {playlistRow("Library", "MASTER", true)};
    const library::LibraryPtr document = extracted();
    const Value playlists = document->root().find("Playlists");
    ASSERT_EQ(playlists.size(), 2u);
    // The first playlist is a plain copy of the source's master and the second is the one made for
    // this export. Both carry the flag, so only their order tells them apart.
    for (const Value playlist : playlists.elements()) {
        EXPECT_EQ(playlist.find("Master").asBoolean(), true);
    }
    EXPECT_EQ(itemIds(*playlists.elements().begin()), (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(document->root().find("Tracks").size(), 5u);
}

TEST_F(ExtractAssembly, aCancelledSaveWritesNothingAndStoresNothing)
{
    tickArtist(0);
    writeFile(host.output, "earlier export");
    // An empty library that serves as a marker. Comparing the pointer afterwards shows whether the
    // run replaced the target, whatever the content.
    const library::LibraryPtr earlierTarget = parseLibrary(libraryText({}, {}));
    host.state.setTargetLibrary(earlierTarget);
    // No value stands for a dialog closed without choosing a path. The run then ends with neither
    // a success nor an error call and reports no problems.
    host.window.saveDialogAnswer = std::nullopt;
    EXPECT_TRUE(host.extract().empty());
    EXPECT_TRUE(host.endings().empty()) << "nothing runs";
    EXPECT_EQ(readFile(host.output), "earlier export");
    EXPECT_TRUE(host.settings.writes.empty());
    EXPECT_EQ(host.state.targetLibrary(), earlierTarget);
}

TEST_F(ExtractAssembly, aFailedWriteKeepsTheOldFileWholeAndReportsIt)
{
    tickArtist(0);
    writeFile(host.output, "earlier export");
    const library::LibraryPtr earlierTarget = parseLibrary(libraryText({}, {}));
    host.state.setTargetLibrary(earlierTarget);
    struct Case {
        const char* name;
        fs::path chosen;
    };
    std::filesystem::create_directories(sandbox / "a folder.xml");
    // The three paths fail for different reasons: the target is itself a folder, its parent does
    // not exist, or its parent is a regular file. All must end in the same message.
    const Case cases[] = {
        {"a folder at the chosen path", sandbox / "a folder.xml"},
        {"a missing folder", sandbox / "missing" / "Exported Library.xml"},
        {"a file where the folder should be", host.output / "Exported Library.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.window.saveDialogAnswer = c.chosen.string();
        // Emptied on every pass, so that a setting written by mistake is blamed on the case that
        // wrote it.
        host.settings.writes.clear();
        EXPECT_TRUE(host.extract().empty());
        EXPECT_EQ(host.endings(), std::vector<std::string>{"stopError(message.cant_save_there) wait"})
            << "a place that cannot be written is known before the work starts";
        // The two calls are the save dialog and the error itself, so no progress or status came
        // between them.
        EXPECT_EQ(host.window.calls.size(), 2u) << "nothing else was done";
        EXPECT_TRUE(host.settings.writes.empty());
        EXPECT_EQ(host.state.targetLibrary(), earlierTarget);
    }
    {
        SCOPED_TRACE("the disk fills up while the earlier export is replaced");
        host.window.saveDialogAnswer = host.output.string();
        host.settings.writes.clear();
        // Holds for the rest of this block only. The export is larger than 256 bytes, so this path
        // passes the early check and the failure comes during the write.
        FileSizeLimit limit(256);
        host.texts.overrides["message.write_library_failed_no_sync"] = "write failed: %1";
        EXPECT_TRUE(host.extract().empty());
        // The system's reason, and no word of an export folder, which this run did not touch.
        EXPECT_EQ(host.endings(),
                  std::vector<std::string>{"stopError(write failed: " +
                                           std::make_error_code(std::errc::file_too_large).message() + ") wait"});
        EXPECT_TRUE(host.settings.writes.empty()) << "the next load reads back the file that is there";
        EXPECT_EQ(host.state.targetLibrary(), earlierTarget);
    }
    // The listing covers the whole sandbox, so it also shows that the "missing" folder was not
    // created for the export.
    EXPECT_EQ(namesOfFolder(sandbox.root()), (std::vector<std::string>{"Exported Library.xml", "a folder.xml"}))
        << "no temporary file is left";
    EXPECT_TRUE(std::filesystem::is_directory(sandbox / "a folder.xml"));
    EXPECT_EQ(readFile(host.output), "earlier export");
}

TEST_F(ExtractAssembly, theStoredTargetSeedsTheSaveDialogAndIsReplacedWhole)
{
    tickArtist(1);
    const fs::path stored = sandbox / "Sticks" / "usb library.xml";
    writeFile(stored, "earlier export");
    // The stored path is split for the dialog: its folder becomes the starting place and its last
    // part the proposed name. Without a stored path, the dialog starts at the Desktop with
    // "Exported Library.xml".
    host.settings.strings["TargetLibrary"] = stored.string();
    host.window.saveDialogAnswer = stored.string();
    // Has to match the dialog's answer, because extracted() reads the document back from here.
    host.output = stored;
    const library::LibraryPtr document = extracted();
    EXPECT_EQ(host.window.calls.at(0), "saveDialog(" + (sandbox / "Sticks").string() + ", usb library.xml) direct");
    EXPECT_EQ(keysOf(document->root().find("Tracks")), std::vector<std::string>{"2"});
    EXPECT_EQ(namesOfFolder(sandbox / "Sticks"), std::vector<std::string>{"usb library.xml"});
}

TEST_F(ExtractAssembly, aSecondExtractionTakesTheFirstAsItsTarget)
{
    tickArtist(0);
    const library::LibraryPtr first = extracted();
    // Holding the pointer keeps the first library alive. Its address cannot be reused, so the
    // later comparison of pointers is reliable.
    const library::LibraryPtr firstInMemory = host.state.targetLibrary();
    EXPECT_TRUE(library::deepEqual(first->root(), firstInMemory->root()));
    EXPECT_TRUE(library::isArtist("Alpha", firstInMemory.get()));
    // Selections survive a run. Without this, Alpha's tracks would be exported again and the last
    // check could not show that the second export replaces the first instead of adding to it.
    host.state.lists.artists.at(0).selected = false;
    tickArtist(1);
    const library::LibraryPtr second = extracted();
    EXPECT_NE(host.state.targetLibrary(), firstInMemory);
    EXPECT_EQ(keysOf(second->root().find("Tracks")), std::vector<std::string>{"2"});
}

}  // namespace
}  // namespace quarrow::test

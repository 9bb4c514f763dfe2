// SPDX-License-Identifier: GPL-3.0-or-later
// Synchronizing libraries written on other computers, and exports named for another computer.

#include "core/locations/location_map.h"

#include "support/extract_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarrow::test {
namespace {

using library::Value;

// The persistent id does double duty: the file's content is made from it, and the exported copy is
// named after it, so a test can tell which track a copy came from.
struct SourceTrack {
    std::string persistentId;
    std::string location;  // as the other computer wrote it
    fs::path file;         // where it lies here, under the sandbox
};

/// A library file's text naming these tracks, with the given "Music Folder".
std::string foreignLibrary(const std::string& musicFolder, const std::vector<SourceTrack>& tracks)
{
    std::vector<TrackData> data;
    std::vector<std::optional<std::int64_t>> items;
    // Tracks are numbered from 10 in the order given, which is why the tests look up the first one
    // under the key "10".
    std::int64_t id = 10;
    for (const SourceTrack& track : tracks) {
        data.push_back({.id = id, .persistentId = track.persistentId, .artist = "Alpha", .location = track.location});
        // Uses the id just given to the track and then advances it, so the playlist items match
        // the tracks one for one.
        items.emplace_back(id++);
    }
    // Both playlists hold all the tracks, so ticking "Mix" alone selects the whole library.
    std::string text = libraryText(data, {{.name = "Library", .persistentId = "MASTER", .items = items, .master = true},
                                          {.name = "Mix", .persistentId = "MIX", .items = items}});
    const std::string placeholder = "file:///somewhere/";
    // Replaces the first occurrence of the placeholder, which libraryText has to have written: if
    // find fails, replace throws std::out_of_range. The folder is escaped because it goes into
    // XML.
    return text.replace(text.find(placeholder), placeholder.size(), escapeXml(musicFolder));
}

// Keeps one sandbox and one host for a whole test, so files, settings and the target carry over
// from run to run. The order is load, then extract, then readBackTarget before an extract that
// should know of the earlier export.
class ExtractLocations : public ::testing::Test {
protected:
    ExtractLocations()
    {
        host.window.synchronize = true;
        // The rows are set by hand. "Mix" brings in all tracks while the artist stays unticked, so
        // unticking the one playlist is enough to deselect everything.
        host.state.lists.playlists = {playlistRow("Mix", "MIX", true)};
        host.state.lists.artists = {artistRow("Alpha", false)};
    }

    /// Lays out the tracks' files and loads the library as read from libraryFile.
    void load(const fs::path& libraryFile, const std::string& musicFolder, const std::vector<SourceTrack>& tracks)
    {
        for (const SourceTrack& track : tracks) {
            writeFile(track.file, audioBytes(track.persistentId));
        }
        const std::string text = foreignLibrary(musicFolder, tracks);
        // The text goes to disk as well as to the host, so that the library file really lies at
        // the path in the settings, from whose surroundings the rules are guessed.
        writeFile(libraryFile, text);
        host.settings.strings["SourceLibrary"] = libraryFile.string();
        host.setSource(text);
    }

    /// Reads the export just written back as the next run's target, as a load does.
    void readBackTarget()
    {
        library::ReadResult read = library::readLibrary(host.output);
        // A failed ASSERT leaves this helper but not the test that called it, which then goes on
        // with the old target.
        ASSERT_TRUE(read.document) << read.message();
        host.state.setTargetLibrary(read.document);
    }

    [[nodiscard]] int copyLines() const
    {
        // Counts over whatever the window has recorded, so the number stands for one run only
        // while the list holds one run's calls.
        return static_cast<int>(std::count_if(host.window.calls.begin(), host.window.calls.end(), [](const auto& call) {
            return call.starts_with("updateStatus(copy_file");
        }));
    }

    // Must stay declared before host, which is built from it: members are initialized in the order
    // of their declaration.
    Sandbox sandbox;
    ExtractHost host{sandbox};
};

TEST_F(ExtractLocations, synchronizesEveryTrackOfALibraryFromAnotherComputer)
{
    // The same name in two spellings: the composed é is the two bytes C3 A9, the decomposed one a
    // plain e followed by the accent CC 81. Comparing bytes would not match them.
    const std::string composed = "Caf\xC3\xA9";
    const std::string decomposedUrl = "Cafe%CC%81";
    struct Case {
        const char* name;
        fs::path library;  // under the sandbox
        std::string musicFolder;
        std::vector<SourceTrack> tracks;  // files under the sandbox
        std::string userRules = {};       // "LocationRules", with @ for the sandbox
    };
    const std::string windowsMedia = "file://localhost/C:/Users/anna/Music/iTunes/iTunes%20Media/";
    const std::string macMedia = "file:///Users/anna/Music/iTunes/iTunes%20Media/";
    // The first two cases must work by guessing alone. In the third nothing near the library file
    // leads to "stick", so a rule is given: library file, prefix there and folder here, separated
    // by tabs. It takes /Volumes/Music/iTunes/A/One.mp3 to stick/iTunes/A/One.mp3.
    const Case cases[] = {
        {"Windows library on a mounted disk, names in another letter case",
         "disk/Users/anna/Music/iTunes/iTunes Library.xml",
         windowsMedia,
         {{"AAAA000000000001", windowsMedia + "Music/Alpha/One.mp3",
           "disk/Users/anna/Music/iTunes/iTunes Media/Music/Alpha/One.mp3"},
          {"AAAA000000000002", windowsMedia + "MUSIC/alpha/TWO.M4A",
           "disk/Users/anna/Music/iTunes/iTunes Media/Music/Alpha/Two.m4a"}}},
        {"macOS library in a home folder, names decomposed",
         "home/anna/iTunes/iTunes Library.xml",
         macMedia,
         {{"BBBB000000000001", macMedia + "Music/" + decomposedUrl + "/One.mp3",
           "home/anna/iTunes/iTunes Media/Music/" + composed + "/One.mp3"},
          {"BBBB000000000002", macMedia + "Music/Alpha/Two.mp3", "home/anna/iTunes/iTunes Media/Music/Alpha/Two.mp3"}}},
        {"a layout no guess finds, with the user's rule",
         "elsewhere/Library.xml",
         "file:///Volumes/Music/iTunes/",
         {{"CCCC000000000001", "file:///Volumes/Music/iTunes/A/One.mp3", "stick/iTunes/A/One.mp3"}},
         "@/elsewhere/Library.xml\t/Volumes/Music\t@/stick\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SourceTrack> tracks = c.tracks;
        for (SourceTrack& track : tracks) {
            track.file = sandbox / track.file;
        }
        load(sandbox / c.library, c.musicFolder, tracks);
        if (!c.userRules.empty()) {
            std::string rules = c.userRules;
            for (std::size_t at = rules.find('@'); at != std::string::npos; at = rules.find('@', at)) {
                rules.replace(at, 1, sandbox.root().string());
            }
            // Set after load and before extract, which is when the rules are needed.
            host.settings.strings["LocationRules"] = rules;
        }
        EXPECT_EQ(host.extract(), std::vector<std::string>{});
        EXPECT_EQ(host.endings(), std::vector<std::string>{"stopSuccess(message.extract_success) wait"});
        for (const SourceTrack& track : tracks) {
            // A file found in another letter case gives its copy its own extension.
            const fs::path extension = track.file.extension();
            // The copy is named by persistent id and the extension found on disk: TWO.M4A in the
            // library, lying here as Two.m4a, gives AAAA000000000002.m4a. Comparing inside
            // EXPECT_TRUE makes a failure print the Location instead of the audio bytes.
            EXPECT_TRUE(readFile(host.exportFolder / (track.persistentId + extension.string())) == readFile(track.file))
                << track.location;
        }
        // Clears the copies, the target and the rule, as the cases share one host: a leftover rule
        // or earlier export could make the next case pass or fail for the wrong reason.
        fs::remove_all(host.exportFolder);
        host.state.setTargetLibrary(nullptr);
        host.settings.strings.erase("LocationRules");
    }
}

// The base changes what the export says, not where the copies lie. The runs that follow must
// therefore lead such Locations back to the export folder, both to keep copies and to remove them.
TEST_F(ExtractLocations, anExportNamedByALocationBaseServesTheNextRunAsOneWithout)
{
    const std::string media = "file://localhost/C:/Users/anna/Music/iTunes/iTunes%20Media/";
    const fs::path folder = sandbox / "disk/Users/anna/Music/iTunes/iTunes Media";
    load(sandbox / "disk/Users/anna/Music/iTunes/iTunes Library.xml", media,
         {{"AAAA000000000001", media + "Music/One.mp3", folder / "Music/One.mp3"},
          {"AAAA000000000002", media + "Music/Two%20Song.mp3", folder / "Music/Two Song.mp3"}});
    host.settings.strings["LocationBase"] = R"(E:\Music)";

    ASSERT_EQ(host.extract(), std::vector<std::string>{});
    readBackTarget();
    const Value root = host.state.targetLibrary()->root();
    EXPECT_EQ(stringOf(root.find("Music Folder")), "file://localhost/E:/Music/");
    EXPECT_EQ(stringOf(root.find("Tracks").find("10").find("Location")),
              "file://localhost/E:/Music/AAAA000000000001.mp3");
    EXPECT_EQ(namesOfFolder(host.exportFolder),
              (std::vector<std::string>{"AAAA000000000001.mp3", "AAAA000000000002.mp3"}));

    // Read back as the target, the base names the export folder: nothing is copied again.
    const std::string firstExport = readFile(host.output);
    // Equal content would not reveal a copy made anew, but a file put in its place would normally
    // have another inode.
    const std::uint64_t copyInode = inodeOf(host.exportFolder / "AAAA000000000001.mp3");
    ASSERT_EQ(host.extract(), std::vector<std::string>{});
    EXPECT_EQ(copyLines(), 0);
    EXPECT_EQ(readFile(host.output), firstExport);
    EXPECT_EQ(inodeOf(host.exportFolder / "AAAA000000000001.mp3"), copyInode);

    // A track no longer selected loses its copy, found through the base too.
    readBackTarget();
    // With neither the playlist nor the artist ticked, no track is selected, so both copies have
    // to go.
    host.state.lists.playlists = {playlistRow("Mix", "MIX", false)};
    host.state.lists.artists = {artistRow("Alpha", false)};
    ASSERT_EQ(host.extract(), std::vector<std::string>{});
    EXPECT_EQ(namesOfFolder(host.exportFolder), std::vector<std::string>{});
}

// Runs the cases as a chain, each one taking the export of the case before as its target. Their
// order therefore tests the changes from default to Windows, to macOS and back.
TEST_F(ExtractLocations, aChangedBaseRenamesTheCopiesTakenOverWithoutCopyingThem)
{
    const fs::path music = sandbox / "Music";
    load(sandbox / "Library.xml", core::fileUrlForDirectory(music),
         {{"AAAA000000000001", core::fileUrlForFile(music / "One.mp3"), music / "One.mp3"}});
    struct Case {
        const char* name;
        // Without a value the setting is erased, and the Locations name the export folder itself.
        std::optional<std::string> base;
        std::string location;
    };
    const std::string own = core::fileUrlForDirectory(host.exportFolder) + "AAAA000000000001.mp3";
    const Case cases[] = {
        {"the default at first", std::nullopt, own},
        {"a stick on Windows", "file://localhost/E:/Music/", "file://localhost/E:/Music/AAAA000000000001.mp3"},
        {"a stick on macOS", "file:///Volumes/STICK/Music/", "file:///Volumes/STICK/Music/AAAA000000000001.mp3"},
        {"the default again", std::nullopt, own},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.base) {
            host.settings.strings["LocationBase"] = *c.base;
        } else {
            host.settings.strings.erase("LocationBase");
        }
        ASSERT_EQ(host.extract(), std::vector<std::string>{});
        // Makes this export the target of the next case as well as the library checked below.
        readBackTarget();
        EXPECT_EQ(stringOf(host.state.targetLibrary()->root().find("Tracks").find("10").find("Location")), c.location);
        // A single file under the same name shows that the new base altered the Location alone and
        // left no second copy behind.
        EXPECT_EQ(namesOfFolder(host.exportFolder), std::vector<std::string>{"AAAA000000000001.mp3"});
    }
}

// The base is checked before the export folder or the library file is created, so a mistyped one
// leaves the disk as it was.
TEST_F(ExtractLocations, aLocationBaseThatIsNoURLStopsBeforeAnythingIsTouched)
{
    load(sandbox / "Library.xml", "file:///nowhere/",
         {{"AAAA000000000001", "file:///nowhere/One.mp3", sandbox / "One.mp3"}});
    host.settings.strings["LocationBase"] = "Music";
    // Puts a short text in place of the message, so that the ending shows the rejected value where
    // %1 stands.
    host.texts.overrides["message.location_base_invalid"] = "invalid %1";
    // The list of problems stays empty, because the error reaches the user through the ending and
    // not as a problem of a track.
    EXPECT_EQ(host.extract(), std::vector<std::string>{});
    EXPECT_EQ(host.endings(), std::vector<std::string>{"stopError(invalid Music) wait"});
    EXPECT_FALSE(fs::exists(host.exportFolder));
    EXPECT_FALSE(fs::exists(host.output));
}

}  // namespace
}  // namespace quarrow::test

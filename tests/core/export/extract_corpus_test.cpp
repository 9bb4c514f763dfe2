// SPDX-License-Identifier: GPL-3.0-or-later
// Extraction over real libraries (the shared corpus) and a generated one with audio files,
// loaded by the loading task as the window does.

#include "core/letter_case/letter_case.h"
#include "core/locations/location_map.h"
#include "support/extract_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace quarrow::test {
namespace {

using library::Value;

// The tests look under this folder for "corpus/real" and "tools/make-library", and skip themselves
// when the part they need is not there, so a checkout without the shared data still passes.
const fs::path kShared = QUARROW_SHARED_DIR;

/// Loads the source at path into the host; returns whether the load succeeded.
bool load(ExtractHost& host, const fs::path& source, const fs::path& target)
{
    // Both paths must be in the settings before the context is made and the task runs. The target
    // may name a file that does not exist yet: the first load of a test does that and still has to
    // succeed.
    host.settings.strings["SourceLibrary"] = source.string();
    host.settings.strings["TargetLibrary"] = target.string();
    // Drops the calls of earlier loads and runs, so that the last call read below belongs to this
    // load. Tests that count calls after a load rely on this too.
    host.window.calls.clear();
    core::TaskContext context = host.context();
    core::threadLoad(context);
    // Success is read from the last call the task made on the window. back() needs a non-empty
    // list, so the task has to record at least one call whatever its outcome.
    return host.window.calls.back() == "stopProgress queued";
}

void tickAll(core::SelectionLists& lists)
{
    // Changes the rows in place through pointers to the two lists. The row for tracks without an
    // artist stands in the artists list and is ticked with the rest.
    for (auto* list : {&lists.playlists, &lists.artists}) {
        for (core::SelectionRow& row : *list) {
            row.selected = true;
        }
    }
}

/// Every file under folder with its content.
std::map<std::string, std::string> snapshot(const fs::path& folder)
{
    // Keyed by path, so comparing two snapshots shows a file added, removed or renamed as well as
    // one whose bytes changed. Folders are not recorded, so an empty one goes unnoticed.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files[entry.path().string()] = readFile(entry.path());
        }
    }
    return files;
}

// Runs two exports per library: a plain one, checked against the source, then a synchronizing one
// that takes the plain export as its target. The order matters, because the second half counts its
// tracks against the ids gathered in the first.
TEST(ExtractCorpus, everyLoadableCorpusLibraryExtractsInBothModes)
{
    const fs::path corpus = kShared / "corpus" / "real";
    if (!fs::is_directory(corpus)) {
        GTEST_SKIP() << "no corpus at " << corpus;
    }
    // Counts the libraries that got through both modes. Without the check after the loop, a corpus
    // in which no file loads would pass with nothing tested.
    int extracted = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".xml" && extension != ".plist") {
            continue;
        }
        SCOPED_TRACE(entry.path().filename().string());
        // A new sandbox for each library keeps the folder listing at the end exact: leftovers of
        // the previous library would show up in it.
        Sandbox sandbox;
        ExtractHost host(sandbox);
        // Nothing creates "none.xml" in the fresh sandbox, so the load finds no earlier export and
        // the selection comes from tickAll alone.
        if (!load(host, entry.path(), sandbox / "none.xml")) {
            continue;  // malformed on purpose, or not a library
        }
        tickAll(host.state.lists);
        const Value sourceTracks = host.state.sourceLibrary()->root().find("Tracks");

        host.window.synchronize = false;
        EXPECT_TRUE(host.extract().empty());
        ASSERT_EQ(host.endings(), std::vector<std::string>{"stopSuccess(message.extract_success) wait"});
        const library::LibraryPtr plain = library::readLibrary(host.output).document;
        ASSERT_TRUE(plain);
        const Value playlists = plain->root().find("Playlists");
        ASSERT_GE(playlists.size(), 1u);
        Value master;
        // Leaves the last playlist of the export in master. The size check above guarantees at
        // least one, so master is set when its items are read.
        for (const Value playlist : playlists.elements()) {
            master = playlist;
        }
        // Every track of the master playlist is filed once, as the source has it.
        std::set<std::int64_t> ids;
        for (const std::int64_t id : itemIds(master)) {
            // insert reports false in second when the id is already in the set, which is how a
            // track filed twice in the playlist is caught.
            EXPECT_TRUE(ids.insert(id).second) << id;
            const std::string key = std::to_string(id);
            EXPECT_TRUE(library::deepEqual(plain->root().find("Tracks").find(key), sourceTracks.find(key))) << key;
        }
        // The loop has shown that the playlist's tracks are in the export; equal sizes show that
        // the export holds no further ones. With 40 distinct ids, a 41st entry under "Tracks"
        // fails here.
        EXPECT_EQ(plain->root().find("Tracks").size(), ids.size());

        // Synchronizing: the corpus's audio files are elsewhere, so copies fail and are reported,
        // and the export folder holds nothing else.
        host.window.synchronize = true;
        // The plain export becomes the earlier export for the second run. Its tracks equal the
        // source's, so their Locations still name places on the other computer.
        host.state.setTargetLibrary(plain);
        const std::vector<std::string> problems = host.extract();
        ASSERT_EQ(host.endings().size(), 1u);
        // Compares just the beginning, since the message inside the brackets may differ once
        // problems are reported. Failed copies must still end in success, not in an error.
        EXPECT_TRUE(host.endings()[0].starts_with("stopSuccess(")) << host.endings()[0];
        const library::LibraryPtr synchronized = library::readLibrary(host.output).document;
        ASSERT_TRUE(synchronized);
        // A track may stay in a synchronized export only if its Location names a file that exists
        // here; tracks whose copy failed have to be left out.
        for (const library::Entry track : synchronized->root().find("Tracks").entries()) {
            const auto file = core::pathFromFileUrl(stringOf(track.value.find("Location")));
            ASSERT_TRUE(file) << track.key;
            EXPECT_TRUE(fs::exists(*file)) << *file;
        }
        // Accounts for each track once: it is either in the export or among the problems. If 50
        // ids were exported plainly and 2 have files, 48 must be reported; a track dropped
        // silently makes the sum too small.
        EXPECT_EQ(synchronized->root().find("Tracks").size() + tracksInProblems(problems), ids.size());
        // Lists the whole sandbox, so a temporary file left behind by either run would fail the
        // comparison.
        EXPECT_EQ(namesOfFolder(sandbox.root()), (std::vector<std::string>{"Exported Library.xml", "Exported Music"}));
        ++extracted;
    }
    EXPECT_GT(extracted, 0);
}

// Follows one library through three runs on the same host: a first export, a repeat that must copy
// nothing, and one with nothing selected that must remove the copies. Each run builds on the files
// and the target left by the one before.
TEST(ExtractCorpus, aGeneratedLibraryWithAudioFilesStaysInStep)
{
    const fs::path tool = kShared / "tools" / "make-library";
    if (!fs::exists(tool)) {
        GTEST_SKIP() << "no make-library at " << tool;
    }
    Sandbox sandbox;
    const fs::path audio = sandbox / "audio";
    const fs::path source = sandbox / "library.xml";
    // The single quotes carry paths with spaces through the shell that std::system starts. They
    // hold as long as the paths contain no single quote themselves.
    const std::string command =
        "'" + tool.string() + "' --tracks 300 --audio-dir '" + audio.string() + "' --output '" + source.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // Taken before the first load, so that the comparison at the end covers all three runs.
    const std::map<std::string, std::string> audioBefore = snapshot(audio);

    ExtractHost host(sandbox);
    host.window.synchronize = true;
    // Source and target are set up as in daily use: the target is the very file the run will
    // write. It does not exist yet, and the load must succeed all the same.
    ASSERT_TRUE(load(host, source, host.output));
    tickAll(host.state.lists);
    const std::vector<std::string> problems = host.extract();
    // Keeps the first run's library at hand, because the state gets another target in the second
    // run and tracks is compared with that one near the end.
    const library::LibraryPtr first = host.state.targetLibrary();
    const Value tracks = first->root().find("Tracks");
    // Fewer than the 300 generated tracks may arrive, since some have no local file. The bound
    // makes sure the loop below has plenty of copies to check.
    ASSERT_GT(tracks.size(), 200u);
    // Each exported track names its copy, whose bytes are the source file's.
    const Value sourceTracks = host.state.sourceLibrary()->root().find("Tracks");
    for (const library::Entry track : tracks.entries()) {
        const auto copy = core::pathFromFileUrl(stringOf(track.value.find("Location")));
        const auto original = core::pathFromFileUrl(stringOf(sourceTracks.find(track.key).find("Location")));
        ASSERT_TRUE(copy && original) << track.key;
        // Copies lie directly in the export folder, without subfolders for artist or album; the
        // folder counts below depend on that.
        EXPECT_EQ(copy->parent_path(), host.exportFolder);
        EXPECT_EQ(readFile(*copy), readFile(*original)) << track.key;
    }
    // As many files as tracks means one copy per track and nothing else in the folder: a stray
    // file or two tracks sharing a copy would break the equality.
    EXPECT_EQ(namesOfFolder(host.exportFolder).size(), tracks.size());
    // The tracks without a local file (streams, remote tracks) are the problems.
    std::size_t withoutFile = 0;
    for (const library::Entry track : sourceTracks.entries()) {
        const auto file = core::pathFromFileUrl(stringOf(track.value.find("Location")));
        // The && binds tighter than the ?:, so a track adds 0 only if its Location gives a path
        // and that file exists. A stream address and a path to an absent file both add 1.
        withoutFile += file && fs::exists(*file) ? 0 : 1;
    }
    EXPECT_EQ(tracksInProblems(problems), withoutFile);

    SCOPED_TRACE("a load of the export and a second run copy nothing");
    // This load reads the first export back as the target and clears the recorded calls, so the
    // count of copy lines below covers the second run alone.
    ASSERT_TRUE(load(host, source, host.output));
    tickAll(host.state.lists);
    // Tracks without a file are reported again with the same number of problems, although no copy
    // is attempted for them.
    EXPECT_EQ(host.extract().size(), problems.size());
    std::size_t copyLines = 0;
    for (const std::string& call : host.window.calls) {
        copyLines += call.starts_with("updateStatus(copy_file") ? 1 : 0;
    }
    EXPECT_EQ(copyLines, 0u) << "the tracks without a file are known to have none, and not tried";
    // Compares the tracks with those of the first run, Locations included: a repeat must not give
    // a copy a new name.
    EXPECT_TRUE(library::deepEqual(host.state.targetLibrary()->root().find("Tracks"), tracks));

    SCOPED_TRACE("unticking every artist and playlist empties the export folder");
    // Both lists have to be cleared, since a track is exported if a playlist or an artist brings
    // it in. The target is still the second run's export, which is where the run learns which
    // copies to remove.
    for (auto* list : {&host.state.lists.playlists, &host.state.lists.artists}) {
        for (core::SelectionRow& row : *list) {
            row.selected = false;
        }
    }
    EXPECT_TRUE(host.extract().empty());
    EXPECT_TRUE(namesOfFolder(host.exportFolder).empty());
    // Exporting and removing copies must work on the export folder alone; removing by a source
    // Location instead of the copy's would show here.
    EXPECT_EQ(snapshot(audio), audioBefore) << "the library's own audio files never change";
}

// For each layout the test first asks the location map directly which rule it guessed and how many
// files it finds, then checks that a real export agrees with those numbers, and that a repeat
// copies nothing.
TEST(ExtractCorpus, librariesOfOtherComputersInTheirUsualLayoutsSynchronizeWithoutARule)
{
    const fs::path tool = kShared / "tools" / "make-library";
    if (!fs::exists(tool)) {
        GTEST_SKIP() << "no make-library at " << tool;
    }
    const std::string windows = "file://localhost/C:/Users/anna/Music/iTunes/iTunes%20Media/Music/";
    const std::string mac = "file:///Users/anna/Music/iTunes/iTunes%20Media/Music/";
    // base is the prefix written into the Locations, while audio is where the files really lie, so
    // the two differ on purpose. origin is the kind expected of the first rule in the map.
    struct Case {
        const char* name;
        std::string base;
        std::string options;
        fs::path audio;    // under the sandbox
        fs::path library;  // under the sandbox
        core::RuleOrigin origin;
    };
    const Case cases[] = {
        {"Windows, on a mounted disk", windows, "", "media/disk/Users/anna/Music/iTunes/iTunes Media/Music",
         "media/disk/Users/anna/Music/iTunes/iTunes Library.xml", core::RuleOrigin::LibraryPlace},
        {"macOS, decomposed names, on a mounted disk", mac, "--decomposed",
         "Volumes/Disk/Users/anna/Music/iTunes/iTunes Media/Music",
         "Volumes/Disk/Users/anna/Music/iTunes/iTunes Library.xml", core::RuleOrigin::LibraryPlace},
        {"macOS, copied into a home folder", mac, "", "home/me/iTunes/iTunes Media/Music",
         "home/me/iTunes/iTunes Library.xml", core::RuleOrigin::LibraryPlace},
        {"Windows, under the Wine prefix, the library copied elsewhere", windows, "",
         "home/.wine/drive_c/users/anna/Music/iTunes/iTunes Media/Music", "copied/Library.xml", core::RuleOrigin::Wine},
        {"macOS, the library file on the Desktop, the iTunes folder in ~/Music", mac, "--decomposed",
         "home/Music/iTunes/iTunes Media/Music", "home/Desktop/Library.xml", core::RuleOrigin::Home},
        {"Windows, the library file on the Desktop, the iTunes folder in ~/Music", windows, "",
         "home/Music/iTunes/iTunes Media/Music", "home/Desktop/iTunes Library.xml", core::RuleOrigin::Home},
        {"macOS, the iTunes folder copied under another name", mac, "", "home/Music/iTunes from Mac/iTunes Media/Music",
         "home/Desktop/Library.xml", core::RuleOrigin::CopiedFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox sandbox;
        const fs::path source = sandbox / c.library;
        fs::create_directories(source.parent_path());
        // The Wine folder and its link are made in each case, not just the Wine one. The link
        // leads to home/.wine/drive_c, which exists only where a case puts its audio there;
        // elsewhere it dangles and must not win over the rule expected.
        fs::create_directories(sandbox / "home" / ".wine" / "dosdevices");
        fs::create_symlink("../drive_c", sandbox / "home" / ".wine" / "dosdevices" / "c:");
        // The options stand unquoted so that an empty string adds no argument.
        const std::string command = "'" + tool.string() + "' --tracks 120 --audio-dir '" +
                                    (sandbox / c.audio).string() + "' --location-base '" + c.base + "' " + c.options +
                                    " --output '" + source.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);

        ExtractHost host(sandbox);
        host.window.synchronize = true;
        ASSERT_TRUE(load(host, source, host.output));
        const library::LibraryPtr library = host.state.sourceLibrary();
        // Built from the host's own settings and environment, so that the rules and counts seen
        // here can be compared with what the export does below.
        const std::shared_ptr<const core::LocationMap> map =
            core::sourceLocationMap(*library, source.string(), host.settings, host.environment);
        // Has to stop the case when there are no rules, because front() on an empty list is
        // undefined.
        ASSERT_FALSE(map->rules().empty());
        EXPECT_EQ(map->rules().front().origin, c.origin);
        const core::FileCount files = core::countTrackFiles(*library, *map);
        // Guards the checks that follow: with no file found, a count of zero copies would match as
        // well. 120 tracks are generated, and a few may have no local file.
        EXPECT_GT(files.found, 100U);
        // Two artists whose names differ only in their normalization have folders side by side;
        // under decomposed names each track is still found in its own.
        EXPECT_EQ(files.notFound, 0U);

        tickAll(host.state.lists);
        const std::vector<std::string> problems = host.extract();
        std::size_t copyProblems = 0;
        // Picks out the failed copies. Tracks that have no local file at all are reported under
        // other texts and must not count, since notFound is 0 while problems need not be empty.
        for (const std::string& problem : problems) {
            copyProblems += problem.starts_with("cant_copy file:") ? 1 : 0;
        }
        EXPECT_EQ(copyProblems, files.notFound);
        // Ties the map to the export: each file the map finds must have become one copy.
        EXPECT_EQ(namesOfFolder(host.exportFolder).size(), files.found);

        // The second run finds every copy of the first and copies nothing.
        ASSERT_TRUE(load(host, source, host.output));
        tickAll(host.state.lists);
        (void)host.extract();
        EXPECT_EQ(std::count_if(host.window.calls.begin(), host.window.calls.end(),
                                [](const std::string& call) { return call.starts_with("updateStatus(copy_file"); }),
                  0);
    }
}

/// Creates a small file for each track whose Location a layout's rule covers, where that rule puts
/// it, each name composed (as Linux keeps names); returns for how many tracks.
std::size_t layOut(const library::LibraryDocument& library, const std::vector<std::pair<std::string, fs::path>>& layout)
{
    // Turns the texts into paths once, in the order of the layout. value() throws on a text that
    // is no library path, so a mistyped layout stops the test.
    std::vector<std::pair<core::LibraryPath, fs::path>> rules;
    for (const auto& [from, to] : layout) {
        rules.emplace_back(core::libraryPathFromText(from).value(), to);
    }
    std::size_t made = 0;
    for (const library::Entry entry : library.root().find("Tracks").entries()) {
        const std::optional<std::string_view> url = entry.value.find("Location").asString();
        const std::optional<core::LibraryPath> path = url ? core::libraryPathFromUrl(*url) : std::nullopt;
        // A track without a Location, or with one that is no file path, such as a stream, gets no
        // file and is not counted.
        if (!path) {
            continue;
        }
        for (const auto& [from, to] : rules) {
            // The first covering pair wins and the break ends the search, so a track counts once
            // even if two prefixes cover it. Where prefixes overlap, the narrower one has to come
            // first in the layout.
            if (from.covers(*path)) {
                fs::path file = to;
                // Appends what follows the covered prefix. With "/Users/anna" -> "home/me", the
                // Location /Users/anna/Music/a.mp3 gets its file at home/me/Music/a.mp3.
                for (std::size_t i = from.segments.size(); i < path->segments.size(); ++i) {
                    file /= core::folderNameKey(path->segments[i], false);
                }
                writeFile(file, "audio");
                // Counts tracks, not files: two tracks with the same Location write one file but
                // add 2. The caller compares this number with a count over tracks.
                ++made;
                break;
            }
        }
    }
    return made;
}

// The layouts of libraries from other computers as their owners would have them here, with the
// places to look given by the test: every laid-out track is found with the guessed rules alone.
TEST(ExtractCorpus, librariesSpreadOverDrivesAndLettersFindEveryFileWithTheGuessedRules)
{
    const fs::path corpus = kShared / "corpus" / "real";
    const fs::path tool = kShared / "tools" / "make-library";
    if (!fs::is_directory(corpus) || !fs::exists(tool)) {
        GTEST_SKIP() << "no corpus or make-library under " << kShared;
    }
    // A case says what the other computer wrote (corpusFile or base, and moved) and where the
    // files lie here (library and layout). wineLinks and mountPoints are the hints given to the
    // guessing, and origins is the exact set of rule kinds it must arrive at.
    struct Case {
        std::string name;
        std::string corpusFile;                                        // empty: generated
        std::string base = {};                                         // the generated library's location base
        // The text replaced is the base; of each pair, the code below uses the second text.
        std::vector<std::pair<std::string, std::string>> moved = {};   // Location texts moved to another place
        fs::path library = {};                                         // under the sandbox
        std::vector<std::pair<std::string, std::string>> layout = {};  // from -> under the sandbox
        std::vector<std::pair<std::string, std::string>> wineLinks = {};
        // Places outside the drive folders listed in the context below, such as srv/third, which
        // can be found only by being named here.
        std::vector<std::string> mountPoints = {};
        std::set<core::RuleOrigin> origins = {};
    };
    const std::string mac = "file:///Users/anna/Music/iTunes/iTunes%20Media/Music/";
    const std::string windows = "file://localhost/C:/Users/anna/Music/iTunes/iTunes%20Media/Music/";
    using core::RuleOrigin;
    const Case cases[] = {
        {"generated, macOS, half on an external drive",
         "",
         mac,
         {{mac, "file:///Volumes/Backup/Music/"}},
         "home/me/Music/iTunes/iTunes Library.xml",
         {{"/Users/anna", "home/me"}, {"/Volumes/Backup", "media/me/Backup"}},
         {},
         {},
         {RuleOrigin::LibraryPlace, RuleOrigin::Drive}},
        {"generated, Wine, three drive letters",
         "",
         windows,
         {{windows, "file://localhost/D:/Music/"}, {windows, "file://localhost/E:/More/"}},
         "copied/Library.xml",
         {{"C:/", "wine/drive_c"}, {"D:/", "data_d"}, {"E:/", "data_e"}},
         {{"c:", "wine/drive_c"}, {"d:", "data_d"}, {"e:", "data_e"}},
         {},
         {RuleOrigin::Wine}},
        {"generated, a Windows PC's three disks mounted here",
         "",
         windows,
         {{windows, "file://localhost/D:/Music/"}, {windows, "file://localhost/E:/More/"}},
         "media/me/disk/Users/anna/Music/iTunes/iTunes Library.xml",
         {{"C:/", "media/me/disk"}, {"D:/", "media/me/second"}, {"E:/", "srv/third"}},
         {},
         {"srv/third"},
         {RuleOrigin::LibraryPlace, RuleOrigin::OtherDisk}},
        {"py4e, macOS, on the Desktop, with two external drives",
         "csev-py4e--code2-tracks-Library.xml",
         "",
         {},
         "home/me/Desktop/Library.xml",
         {{"/Users/csev", "home/me"},
          {"/Volumes/TOSHIBA", "mnt/TOSHIBA"},
          {"/Volumes/2012-09-3TB-02", "srv/disks/2012-09-3TB-02"}},
         {},
         {"srv/disks/2012-09-3TB-02"},
         {RuleOrigin::Home, RuleOrigin::Drive}},
        {"libpytunes, macOS, an external drive under /run/media",
         "liamks-libpytunes--tests-Test_Library.xml",
         "",
         {},
         "home/me/Music/iTunes/iTunes Library.xml",
         {{"/Users/nathan", "home/me"}, {"/Volumes/data", "run/media/me/data"}},
         {},
         {},
         {RuleOrigin::LibraryPlace, RuleOrigin::Drive}},
        {"lastfm-itunes, macOS, on the Desktop",
         "jonaustin-lastfm-itunes--spec-fixtures-iTunes_Music_Library.xml",
         "",
         {},
         "home/me/Desktop/Library.xml",
         {{"/Users/jon/Music/iTunes", "home/me/Music/iTunes"}},
         {},
         {},
         {RuleOrigin::Home}},
        {"CServerMusic, macOS, copied as another folder",
         "TensorBlast-CServerMusic--iTunes_Music_Library.xml",
         "",
         {},
         "home/me/Desktop/Library.xml",
         {{"/Users/Alex/Music/iTunes/iTunes Music", "home/me/Music/iTunes from Mac/iTunes Music"}},
         {},
         {},
         {RuleOrigin::CopiedFolder}},
        {"iTunesCopyMetadata, Windows, on the Desktop",
         "dwittenberg-iTunesCopyMetadata--iTunes_Music_Library.xml",
         "",
         {},
         "home/me/Desktop/iTunes Library.xml",
         {{R"(C:\Users\Emile)", "home/me"}},
         {},
         {},
         {RuleOrigin::Home}},
        {"mixxx, Windows under Wine, the tracks on Z:",
         "mixxxdj-mixxx--src-test-itunes-iTunes_Music_Library.xml",
         "",
         {},
         "copied/Library.xml",
         {{"Z:/", "zroot"}},
         {{"z:", "zroot"}},
         {},
         {RuleOrigin::Wine}},
        {"beets, Windows, the music folder on C: and the tracks on G:, mounted",
         "beetbox-beets--test-rsrc-itunes_library_windows.xml",
         "",
         {},
         "media/me/c/Documents and Settings/Owner/My Documents/My Music/iTunes/iTunes Library.xml",
         {{"C:/", "media/me/c"}, {"G:/", "media/me/g"}},
         {},
         {},
         {RuleOrigin::LibraryPlace, RuleOrigin::OtherDisk}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Sandbox sandbox;
        const fs::path source = sandbox / c.library;
        fs::create_directories(source.parent_path());
        if (c.corpusFile.empty()) {
            const std::string command = "'" + tool.string() + "' --tracks 150 --decomposed --location-base '" + c.base +
                                        "' --output '" + source.string() + "'";
            ASSERT_EQ(std::system(command.c_str()), 0);
            // Every second (and third) Location moves to another place.
            std::string text = readFile(source);
            std::size_t count = 0;
            // Searches on from at + 1, past the start of the text just handled.
            for (std::size_t at = text.find(c.base); at != std::string::npos; at = text.find(c.base, at + 1)) {
                // Deals the occurrences out in turn: 0 stays, 1 takes the first new place, 2 the
                // second. With two moved entries the fourth occurrence has count 3, and 3 % 3 = 0
                // leaves it where it is. With one entry, every second one moves.
                const std::size_t which = count++ % (c.moved.size() + 1);
                const std::string_view before = "<key>Location</key><string>";
                // Changes the base only directly after a Location key. Elsewhere, as in a music
                // folder entry, it stays, though it has used up a turn. The size test comes first
                // because at - before.size() would wrap around near the start of the text.
                if (which > 0 && at >= before.size() && text.compare(at - before.size(), before.size(), before) == 0) {
                    text.replace(at, c.base.size(), c.moved[which - 1].second);
                }
            }
            writeFile(source, text);
        } else {
            fs::copy_file(corpus / c.corpusFile, source);
        }
        // Read after the Locations were moved, so that the files are laid out for the places the
        // library now names.
        const library::LibraryPtr library = library::readLibrary(source).document;
        ASSERT_TRUE(library);
        std::vector<std::pair<std::string, fs::path>> layout;
        for (const auto& [from, to] : c.layout) {
            layout.emplace_back(from, sandbox / to);
        }
        const std::size_t laidOut = layOut(*library, layout);
        // If nothing were laid out, finding nothing would pass the last check.
        ASSERT_GT(laidOut, 0U);
        if (const std::optional<std::string> music = core::musicFolderUrl(*library)) {
            // The music folder is there too, as iTunes keeps it, where the layout puts it.
            std::vector<core::LocationRule> rules;
            for (const auto& [from, to] : layout) {
                rules.push_back(
                    core::LocationRule{core::libraryPathFromText(from).value(), to, core::RuleOrigin::User});
            }
            const core::LocationMap laid(rules);
            // mappedPath has a value only where a rule covers the folder, so the rule is looked up
            // first. A music folder outside the layout is not created.
            if (laid.ruleFor(*music) != nullptr) {
                fs::create_directories(laid.mappedPath(*music).value());
            }
        }
        fs::create_directories(sandbox / "wine/dosdevices");
        for (const auto& [name, target] : c.wineLinks) {
            fs::create_symlink(sandbox / target, sandbox / "wine/dosdevices" / name);
        }
        // Filled by hand with sandbox paths, so the drives and home folder of the machine running
        // the test have no part in the result.
        core::LocationContext context;
        context.libraryFile = source;
        context.winePrefix = sandbox / "wine";
        context.homeFolder = sandbox / "home/me";
        context.musicFolder = sandbox / "home/me/Music";
        // These are the parents of drives, not the drives: media/me/Backup is to be found as an
        // entry of media/me.
        context.driveFolders = {sandbox / "media/me", sandbox / "run/media/me", sandbox / "media", sandbox / "mnt"};
        for (const std::string& mount : c.mountPoints) {
            context.mountPoints.push_back(sandbox / mount);
        }
        const std::vector<core::LocationRule> rules = core::locationRulesFor(*library, context, {});
        // A set, because several rules can share an origin: the case with three Wine letters
        // expects just Wine. Comparing whole sets also catches a guess of a kind the case does not
        // call for.
        std::set<core::RuleOrigin> origins;
        for (const core::LocationRule& rule : rules) {
            origins.insert(rule.origin);
        }
        EXPECT_EQ(origins, c.origins);
        const core::LocationMap map(rules);
        // Equality works both ways: too few means a rule is wrong or absent, and it must hold for
        // the tracks of all drives together.
        EXPECT_EQ(core::countTrackFiles(*library, map).found, laidOut);
    }
}

// Works out the tracks without an artist from the source itself, then checks the row's count, the
// export and the next load against that set.
TEST(ExtractCorpus, theTracksWithoutAnArtistOfRealLibrariesCanBeTickedAndExported)
{
    const fs::path corpus = kShared / "corpus" / "real";
    if (!fs::is_directory(corpus)) {
        GTEST_SKIP() << "no corpus at " << corpus;
    }
    for (const char* file :
         {"dwittenberg-iTunesCopyMetadata--iTunes_Music_Library.xml", "csev-py4e--code2-tracks-Library.xml"}) {
        SCOPED_TRACE(file);
        Sandbox sandbox;
        ExtractHost host(sandbox);
        ASSERT_TRUE(load(host, corpus / file, sandbox / "none.xml"));
        const library::LibraryPtr source = host.state.sourceLibrary();
        std::set<std::string> without;
        for (const library::Entry entry : source->root().find("Tracks").entries()) {
            if (!entry.value.find("Artist")) {
                without.insert(std::string(entry.key));
            }
        }
        ASSERT_FALSE(without.empty());
        // The row stands last in the artists list. It is ticked alone, and the exact comparison
        // below needs all other rows unticked, as expected after a load with no earlier export.
        core::SelectionRow& row = host.state.lists.artists.back();
        ASSERT_TRUE(row.withoutArtist);
        EXPECT_EQ(row.trackCount, static_cast<std::int64_t>(without.size()));
        row.selected = true;
        (void)host.extract();
        const library::LibraryPtr exported = host.state.targetLibrary();
        ASSERT_TRUE(exported);
        // Goes through a set because the order of the tracks in the export does not matter here.
        const std::vector<std::string> keys = keysOf(exported->root().find("Tracks"));
        EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()), without);
        // Loads again with the new export as the target, from which the selection is restored.
        ASSERT_TRUE(load(host, corpus / file, host.output));
        EXPECT_TRUE(host.state.lists.artists.back().selected) << "the export ticks the row again";
    }
}

// The counterpart to the laid-out libraries: where no file was put in place, guessing must not
// claim a music folder or a single track.
TEST(ExtractCorpus, theCorpusLibrariesSayTheirMusicIsNotHere)
{
    const fs::path corpus = kShared / "corpus" / "real";
    if (!fs::is_directory(corpus)) {
        GTEST_SKIP() << "no corpus at " << corpus;
    }
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        const library::ReadResult read = library::readLibrary(entry.path());
        // Takes each entry of the folder whatever its extension, and passes over what cannot be
        // read as a library or names no music folder.
        if (!read.document || !core::musicFolderUrl(*read.document)) {
            continue;
        }
        SCOPED_TRACE(entry.path().filename().string());
        // A home that does not exist keeps a real ~/Music on the machine from matching a library
        // by chance. The empty settings likewise bring in no rule of a user.
        const core::Environment environment{"/nonexistent-home", "/nonexistent-home/Music"};
        const MemorySettings settings;
        const std::shared_ptr<const core::LocationMap> map =
            core::sourceLocationMap(*read.document, entry.path().string(), settings, environment);
        const core::MusicFolderStatus music = core::musicFolderStatus(*read.document, *map);
        EXPECT_FALSE(music.foundAt);
        EXPECT_FALSE(music.rule);
        EXPECT_EQ(core::countTrackFiles(*read.document, *map).found, 0U);
        ++checked;
    }
    // Makes sure the loop did not pass by skipping nearly everything.
    EXPECT_GT(checked, 10);
}

}  // namespace
}  // namespace quarrow::test

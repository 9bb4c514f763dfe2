// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/load/load_rows.h"
#include "core/load/load_task.h"
#include "core/selection/selection_order.h"

#include "library/plist_reader.h"
#include "support/fakes.h"
#include "support/library_xml.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace quarrow::test {
namespace {

using core::SelectionRow;

// A source with two playlists (besides the master) and three artists, one of them escaped.
std::string smallSource()
{
    // Gives the row counts used below: "Zed" appears twice, which leaves three named artists plus
    // one row for track 5, and the master gets no row, which leaves two playlists. "R&amp;amp;B"
    // loses one level of escaping to the XML parser and is read as "R&amp;B"; the row shows "R&B".
    return plistWithEntries("<key>Tracks</key><dict>\n" + trackEntry(1, "Zed") + trackEntry(2, "abba") +
                            trackEntry(3, "R&amp;amp;B Crew") + trackEntry(4, "Zed") + trackEntry(5, std::nullopt) +
                            "</dict>\n<key>Playlists</key><array>\n" +
                            playlistEntry("Library", "P0", "<key>Master</key><true/>") + playlistEntry("Road", "P1") +
                            playlistEntry("evening", "P2") + "</array>\n");
}

// What a previous export of "Road" and "R&amp;B Crew" left behind.
std::string previousExport()
{
    // The artist is escaped just as in smallSource(), so both files give the same name as read,
    // which is what the artist's tick depends on.
    return plistWithEntries("<key>Tracks</key><dict>\n" + trackEntry(3, "R&amp;amp;B Crew") +
                            "</dict>\n<key>Playlists</key><array>\n" + playlistEntry("Road", "P1") +
                            "</array>\n<key>Artists</key><array><string>R&amp;amp;B Crew</string></array>\n");
}

library::LibraryPtr documentFrom(const std::string& text)
{
    library::ReadResult result = library::readLibraryFromText(text);
    // ASSERT_TRUE can't be used in a function that returns a value, so a failed parse marks the
    // test and still returns null. A test that dereferences the result has to assert it first.
    EXPECT_TRUE(result.document) << result.message();
    return result.document;
}

// The part of a row that most comparisons need. It leaves out nameAsRead and withoutArtist, so two
// rows that differ in those alone look equal here and need checks of their own.
struct RowView {
    std::string name;
    std::string persistentId;
    bool selected;
    bool operator==(const RowView&) const = default;
};

std::vector<RowView> view(const std::vector<SelectionRow>& rows)
{
    std::vector<RowView> out;
    for (const SelectionRow& row : rows) {
        // "-" stands for a row without a playlist ID, as artist rows are, and keeps it distinct
        // from an empty ID.
        out.push_back({row.name, row.playlistPersistentId.value_or("-"), row.selected});
    }
    return out;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in RowView's namespace.
// Without it a failed comparison prints raw bytes.
void PrintTo(const RowView& row, std::ostream* os)
{
    *os << "{" << row.name << ", " << row.persistentId << ", " << row.selected << "}";
}

// Points the settings at two paths in a fresh sandbox but creates neither file. Each test writes
// the ones it needs, and a path left without a file is itself a case under test.
class LoadTaskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.settings.strings["SourceLibrary"] = folder / "source.xml";
        host.settings.strings["TargetLibrary"] = folder / "target.xml";
    }

    // Runs the task, recording each pause among the window's calls.
    void load()
    {
        core::TaskContext context = host.context();
        // Replaces the host's own pause so that pauses land in the same list as the window's
        // calls. That is what lets a test check their order against each other, besides their
        // number.
        context.pause = [this] {
            ++host.pauses;
            host.window.calls.emplace_back("pause");
        };
        core::threadLoad(context);
    }

    Sandbox folder;
    FakeHost host;
};

TEST_F(LoadTaskTest, successfulLoadReportsEachStepWaitsForAllButTheLastCallAndPausesAfterEachStatus)
{
    folder.write("source.xml", smallSource());
    std::vector<std::string> listSizes;
    // Notes the sizes of both lists at the moment of each reload, as "playlists/artists". The
    // final state alone couldn't show that the tables were first reloaded empty. The rfind() from
    // position 0 is a prefix test.
    host.window.onCall = [&](const std::string& line) {
        if (line.rfind("reload", 0) == 0) {
            listSizes.push_back(std::to_string(host.state.lists.playlists.size()) + "/" +
                                std::to_string(host.state.lists.artists.size()));
        }
    };
    load();

    // The order is the contract: progress, then status, then a pause for each of the five steps,
    // with table reloads before and after. "wait" marks a call the task blocks on and "queued" one
    // it doesn't, and the closing stopProgress is the one queued call.
    const std::vector<std::string> expected = {
        "reloadPlaylistTable wait",
        "reloadArtistTable wait",
        "updateProgress(10) wait",
        "updateStatus(status.check_itunes) wait",
        "pause",
        "updateProgress(15) wait",
        "updateStatus(status.check_folders) wait",
        "pause",
        "updateProgress(20) wait",
        "updateStatus(status.read_source_library) wait",
        "pause",
        "updateProgress(40) wait",
        "updateStatus(status.read_target_library) wait",
        "pause",
        "updateProgress(50) wait",
        "updateStatus(status.collect_information) wait",
        "pause",
        "reloadPlaylistTable wait",
        "reloadArtistTable wait",
        "stopProgress queued",
    };
    EXPECT_EQ(host.window.calls, expected);
    EXPECT_EQ(host.pauses, 5);
    EXPECT_EQ(host.askedRunning, std::vector<std::string>{"com.apple.iTunes"});
    // The tables are reloaded empty first, and with both lists complete at the end.
    // Three named artists, and the row of the track without one.
    EXPECT_EQ(listSizes, (std::vector<std::string>{"0/0", "0/0", "2/4", "2/4"}));
    EXPECT_TRUE(host.state.sourceLibrary());
    EXPECT_FALSE(host.state.targetLibrary()) << "no target file gives no target library";
    EXPECT_TRUE(host.settings.writes.empty()) << "loading never writes settings";
}

TEST_F(LoadTaskTest, statusTextsAreLookedUpInTheTable)
{
    folder.write("source.xml", smallSource());
    host.texts.overrides["status.check_itunes"] = "Looking for iTunes";
    load();
    // Index 3 is the first status, after two reloads and the first progress call. In the other
    // tests the fake shows the key itself as the text, which is why they expect names like
    // "status.check_itunes".
    EXPECT_EQ(host.window.calls.at(3), "updateStatus(Looking for iTunes) wait");
}

TEST_F(LoadTaskTest, failuresEndWithASevereMessageEmptyListsAndKeepWhatTheyMust)
{
    // One way for a load to fail, with the step at which it has to stop. The last status tells
    // that step, since it is set before the step's work begins.
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas below can't capture anything and get the case's
        // folder and host as arguments.
        void (*prepare)(Sandbox& folder, FakeHost& host);
        const char* lastStatus;
        const char* message;
        bool sourceKept;  // false: the source library became nothing
    };
    // The cases fall into two groups. A failure before the source is read (the application is
    // running, or there is no usable file at the path) keeps the earlier source library. A failure
    // while reading it leaves no source library at all.
    const Case cases[] = {
        {.name = "iTunes running",
         .prepare =
             [](Sandbox& f, FakeHost& h) {
                 // The source is a good one, so the running application is the sole reason to
                 // stop.
                 f.write("source.xml", smallSource());
                 h.applicationRunning = true;
             },
         .lastStatus = "status.check_itunes",
         .message = "message.itunes_open",
         .sourceKept = true},
        {.name = "nothing at the source path",
         .prepare = [](Sandbox&, FakeHost&) {},
         .lastStatus = "status.check_folders",
         .message = "message.source_library_not_found",
         .sourceKept = true},
        {.name = "a folder at the source path",
         .prepare = [](Sandbox& f, FakeHost&) { std::filesystem::create_directory(f / "source.xml"); },
         .lastStatus = "status.check_folders",
         .message = "message.source_library_not_found",
         .sourceKept = true},
        {.name = "a dangling link at the source path",
         .prepare = [](Sandbox& f, FakeHost&) { std::filesystem::create_symlink(f / "gone.xml", f / "source.xml"); },
         .lastStatus = "status.check_folders",
         .message = "message.source_library_not_found",
         .sourceKept = true},
        {.name = "source is not a property list",
         .prepare = [](Sandbox& f, FakeHost&) { f.write("source.xml", "Tracks: none\n"); },
         .lastStatus = "status.read_source_library",
         .message = "message.read_source_library_failed",
         .sourceKept = false},
        {.name = "source's top-level value is an array",
         .prepare =
             [](Sandbox& f, FakeHost&) {
                 // Well-formed XML and a valid property list, but its top level is no dictionary
                 // and so can't hold "Tracks" or "Playlists".
                 f.write("source.xml", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>");
             },
         .lastStatus = "status.read_source_library",
         .message = "message.read_source_library_failed",
         .sourceKept = false},
        {.name = "source is truncated",
         .prepare =
             [](Sandbox& f, FakeHost&) {
                 // Half of a good library starts out like a whole one, so the failure shows up
                 // only once parsing has begun.
                 const std::string text = smallSource();
                 f.write("source.xml", text.substr(0, text.size() / 2));
             },
         .lastStatus = "status.read_source_library",
         .message = "message.read_source_library_failed",
         .sourceKept = false},
        {.name = "source is a named pipe, which must not hang the load",
         .prepare = [](Sandbox& f, FakeHost&) { ASSERT_EQ(::mkfifo((f / "source.xml").c_str(), 0600), 0); },
         .lastStatus = "status.read_source_library",
         .message = "message.read_source_library_failed",
         .sourceKept = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder and host, so no file, list or recorded call carries over
        // from the case before. The fixture's own pair is not used here.
        Sandbox caseFolder;
        FakeHost caseHost;
        caseHost.settings.strings["SourceLibrary"] = caseFolder / "source.xml";
        caseHost.settings.strings["TargetLibrary"] = caseFolder / "target.xml";
        // A readable target is in place for each case. If the load went on to it after a failure,
        // the state would hold a new document and the pointer comparison at the end would notice.
        caseFolder.write("target.xml", previousExport());
        c.prepare(caseFolder, caseHost);

        const library::LibraryPtr earlierSource = documentFrom(smallSource());
        const library::LibraryPtr earlierTarget = documentFrom(previousExport());
        // Earlier libraries and rows stand for a load that went well before, so the checks can
        // tell "kept" from "cleared". On a fresh host both would look the same.
        caseHost.state.setSourceLibrary(earlierSource);
        caseHost.state.setTargetLibrary(earlierTarget);
        caseHost.state.lists.playlists.emplace_back().name = "old";
        caseHost.state.lists.artists.emplace_back().name = "old";

        core::TaskContext context = caseHost.context();
        core::threadLoad(context);

        const std::vector<std::string>& calls = caseHost.window.calls;
        // The next line indexes from the end, so fewer than two calls must stop the test here.
        ASSERT_GE(calls.size(), 2U);
        EXPECT_EQ(calls[calls.size() - 2], std::string("updateStatus(") + c.lastStatus + ") wait");
        // A failure ends with stopSevere, which is waited for, and no stopProgress follows it.
        EXPECT_EQ(calls.back(), std::string("stopSevere(") + c.message + ") wait");
        EXPECT_TRUE(caseHost.state.lists.playlists.empty());
        EXPECT_TRUE(caseHost.state.lists.artists.empty());
        if (c.sourceKept) {
            // Compares pointers, so an equal library that had been read again would not count as
            // kept.
            EXPECT_EQ(caseHost.state.sourceLibrary(), earlierSource);
        } else {
            EXPECT_FALSE(caseHost.state.sourceLibrary());
        }
        EXPECT_EQ(caseHost.state.targetLibrary(), earlierTarget) << "the target is read only after the source";
    }
}

TEST_F(LoadTaskTest, previousExportTicksItsPlaylistsAndArtistsByTheNamesAsRead)
{
    folder.write("source.xml", smallSource());
    folder.write("target.xml", previousExport());
    load();

    // "evening" comes before "Road" because sorting ignores case; in byte order the capital "R"
    // would come first.
    EXPECT_EQ(view(host.state.lists.playlists), (std::vector<RowView>{{"evening", "P2", false}, {"Road", "P1", true}}));
    EXPECT_EQ(
        view(host.state.lists.artists),
        (std::vector<RowView>{{"abba", "-", false}, {"R&B Crew", "-", true}, {"Zed", "-", false}, {"", "-", false}}));
    // Its name is empty, so the flag is what identifies this row. It stays unticked because the
    // earlier export says nothing about tracks without an artist.
    EXPECT_TRUE(host.state.lists.artists[3].withoutArtist);
    // The tick compares this form, one level of escaping short of the file's text, with the
    // target's "Artists" entries. The shown name "R&B Crew" would not match them.
    EXPECT_EQ(host.state.lists.artists[1].nameAsRead, "R&amp;B Crew");
    EXPECT_TRUE(host.state.targetLibrary());
}

TEST_F(LoadTaskTest, unreadableTargetIsNoErrorAndTicksNothing)
{
    // The content doubles as a switch: an empty string creates no file, "(folder)" creates a
    // directory, and other text is written as it is.
    const struct {
        const char* name;
        std::string content;  // empty: no file
    } cases[] = {
        {"missing", ""},
        {"malformed", "<plist><dict><key>Playlists</key>"},
        {"a folder", "(folder)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox caseFolder;
        FakeHost caseHost;
        caseHost.settings.strings["SourceLibrary"] = caseFolder.write("source.xml", smallSource());
        caseHost.settings.strings["TargetLibrary"] = caseFolder / "target.xml";
        if (c.content == "(folder)") {
            std::filesystem::create_directory(caseFolder / "target.xml");
        } else if (!c.content.empty()) {
            caseFolder.write("target.xml", c.content);
        }
        // Set beforehand to show that an unreadable target clears the earlier one. This differs
        // from a failed source, where the load stops early and the earlier target stays.
        caseHost.state.setTargetLibrary(documentFrom(previousExport()));
        core::TaskContext context = caseHost.context();
        core::threadLoad(context);

        // The same ending as a load with a good target: the user gets no message about it.
        EXPECT_EQ(caseHost.window.calls.back(), "stopProgress queued");
        EXPECT_FALSE(caseHost.state.targetLibrary()) << "the earlier target is replaced by nothing";
        // Also guards the loop below, which would pass without checking a thing if the list were
        // empty.
        ASSERT_EQ(caseHost.state.lists.playlists.size(), 2U);
        for (const auto* list : {&caseHost.state.lists.playlists, &caseHost.state.lists.artists}) {
            for (const SelectionRow& row : *list) {
                EXPECT_FALSE(row.selected) << row.name;
            }
        }
    }
}

TEST_F(LoadTaskTest, defaultPathsAreFormedFromTheUsersFoldersWhenNothingIsStored)
{
    // Without stored paths the load has to work them out from the environment. The files are
    // placed at the two spots it should find: "iTunes/iTunes Library.xml" under the music folder
    // and "Desktop/Exported Library.xml" under the home folder.
    host.settings.strings.clear();
    host.environment = {.homeFolder = folder / "home", .musicFolder = folder / "home/Music"};
    folder.write("home/Music/iTunes/iTunes Library.xml", smallSource());
    folder.write("home/Desktop/Exported Library.xml", previousExport());
    load();
    EXPECT_EQ(host.window.calls.back(), "stopProgress queued");
    // Shows that the default target path was really used; a target that wasn't found would give no
    // error, just no library.
    EXPECT_TRUE(host.state.targetLibrary());
    EXPECT_TRUE(host.settings.writes.empty()) << "defaults are formed, never stored";
}

TEST_F(LoadTaskTest, aLoadReplacesTheUsersTicksWithThoseOfTheTarget)
{
    folder.write("source.xml", smallSource());
    folder.write("target.xml", previousExport());
    load();
    // Flips every tick instead of changing one, so any tick that survived the second load would
    // show: after this "evening" is ticked and "Road" is not.
    for (auto* list : {&host.state.lists.playlists, &host.state.lists.artists}) {
        for (SelectionRow& row : *list) {
            row.selected = !row.selected;
        }
    }
    load();
    EXPECT_EQ(view(host.state.lists.playlists), (std::vector<RowView>{{"evening", "P2", false}, {"Road", "P1", true}}));
    // Rows are sorted, so index 1 is "R&B Crew" and index 0 is "abba".
    EXPECT_TRUE(host.state.lists.artists[1].selected);
    EXPECT_FALSE(host.state.lists.artists[0].selected);
}

TEST_F(LoadTaskTest, aRefreshAfterAnExtractionTicksWhatWasExported)
{
    // A library whose master playlist has a translated name: it gets no row before or after an
    // export that holds a copy of it, so a refresh never ticks the whole library.
    folder.write("source.xml",
                 plistWithEntries("<key>Tracks</key><dict>\n" + trackEntry(1, "Zed") + trackEntry(2, "abba") +
                                  trackEntry(3, "R&amp;amp;B Crew") + trackEntry(4, "Zed") +
                                  "</dict>\n<key>Playlists</key><array>\n" +
                                  playlistEntry("Mediathek", "P0",
                                                "<key>Master</key><true/><key>Playlist Items</key><array>"
                                                "<dict><key>Track ID</key><integer>1</integer></dict>"
                                                "<dict><key>Track ID</key><integer>2</integer></dict>"
                                                "<dict><key>Track ID</key><integer>3</integer></dict>"
                                                "<dict><key>Track ID</key><integer>4</integer></dict></array>") +
                                  playlistEntry("Road", "P1",
                                                "<key>Playlist Items</key><array>"
                                                "<dict><key>Track ID</key><integer>2</integer></dict></array>") +
                                  playlistEntry("evening", "P2") + "</array>\n"));
    // No file is there, so the first load ticks nothing and the ticks set below are the sole input
    // to the export.
    host.settings.strings["TargetLibrary"] = folder / "nothing-yet.xml";
    load();
    ASSERT_EQ(host.window.calls.back(), "stopProgress queued");
    for (SelectionRow& row : host.state.lists.playlists) {
        row.selected = row.name == "Road";
    }
    for (SelectionRow& row : host.state.lists.artists) {
        row.selected = row.name == "R&B Crew";
    }
    // The file chosen here is not the stored target path, so the later load can find these ticks
    // only if the export makes its file the new target.
    host.window.saveDialogAnswer = folder / "Exported Library.xml";
    (void)host.exportAsWindow();
    // Stops here if the export failed, and prints the window's last call as the likely reason.
    ASSERT_TRUE(std::filesystem::exists(folder / "Exported Library.xml")) << host.window.calls.back();

    host.window.calls.clear();
    load();
    ASSERT_EQ(host.window.calls.back(), "stopProgress queued");
    EXPECT_EQ(view(host.state.lists.playlists), (std::vector<RowView>{{"evening", "P2", false}, {"Road", "P1", true}}));
    // Road's one track is by "abba", yet "abba" stays unticked: being in an exported playlist
    // doesn't tick a track's artist. There is no row without an artist because all four tracks
    // have one.
    EXPECT_EQ(view(host.state.lists.artists),
              (std::vector<RowView>{{"abba", "-", false}, {"R&B Crew", "-", true}, {"Zed", "-", false}}));
}

// The hand-off of a window that has closed: nothing handed over runs any more.
class ClosedWindowMainThread final : public core::MainThread {
public:
    // Returns without running the function, so the task must not count on a blocking hand-over
    // having had any effect.
    void invokeBlocking(std::function<void()>) override { ++dropped; }
    void invokeQueued(std::function<void()>) override { ++dropped; }
    int dropped = 0;
};

TEST_F(LoadTaskTest, afterTheWindowHasClosedTheTaskChangesTheListsOnlyThroughTheMainThread)
{
    folder.write("source.xml", smallSource());
    // A load normally begins by emptying the lists on the main thread. With hand-overs dropped
    // this row has to survive, which shows that the task doesn't touch the lists from its own
    // thread.
    host.state.lists.artists.emplace_back().name = "kept";
    ClosedWindowMainThread closed;
    core::TaskContext context = host.context();
    // The same context with just the hand-off exchanged. State and window are still the host's, so
    // anything the task did directly would be seen there.
    core::TaskContext closedContext{.state = context.state,
                                    .mainThread = closed,
                                    .window = context.window,
                                    .settings = context.settings,
                                    .texts = context.texts,
                                    .environment = context.environment,
                                    .pause = context.pause,
                                    .isApplicationRunning = context.isApplicationRunning};
    core::threadLoad(closedContext);
    EXPECT_TRUE(host.window.calls.empty()) << "every window call goes through the main thread";
    ASSERT_EQ(host.state.lists.artists.size(), 1U) << "the task never changes a list itself";
    EXPECT_EQ(host.state.lists.artists[0].name, "kept");
    EXPECT_TRUE(host.state.lists.playlists.empty());
    // Counts hand-overs, not window calls. A load that succeeds makes fifteen window calls, so
    // some hand-overs carry more than one; splitting or joining them changes this number.
    EXPECT_EQ(closed.dropped, 13);
}

TEST(LoadRowsTest, playlistRowsSkipITunesOwnPlaylistsInAnyLanguageAndPlaylistsWithoutNameOrId)
{
    // "Library" and "Music" are left out by exact name, so "library" and "Music " with a trailing
    // space stay. Translated ones are left out by their keys: Master or Music set to true, or a
    // Distinguished Kind of 4, but not 10, and not by keys set to false. An empty name is still a
    // name, while a missing name, a name that is a number, or a missing ID means no row. Both
    // "Twin" entries stay, as their IDs differ.
    const library::LibraryPtr source = documentFrom(plistWithEntries(
        "<key>Playlists</key><array>\n" + playlistEntry("Library", "P0") + playlistEntry("Music", "P1") +
        playlistEntry("library", "P2") + playlistEntry("Music ", "P3") + playlistEntry("music", "P4") +
        playlistEntry(std::nullopt, "P5") + playlistEntry("", "P6") + playlistEntry("No id", std::nullopt) +
        playlistEntry("Twin", "P7") + playlistEntry("Twin", "P8") + playlistEntry("Rock &amp;amp; Roll", "P9") +
        playlistEntry("Caf&amp;#233;", "PA") + "<string>not a playlist</string>\n" +
        "<dict><key>Name</key><integer>7</integer><key>Playlist Persistent ID</key><string>PB</string></dict>\n" +
        playlistEntry("Mediathek", "PC", "<key>Master</key><true/>") +
        playlistEntry("Musik", "PD", "<key>Distinguished Kind</key><integer>4</integer><key>Music</key><true/>") +
        playlistEntry("Musique", "PE", "<key>Distinguished Kind</key><integer>4</integer>") +
        playlistEntry("Muziek", "PF", "<key>Music</key><true/>") +
        playlistEntry("Podcasts", "PG", "<key>Distinguished Kind</key><integer>10</integer>") +
        playlistEntry("Not the master", "PH", "<key>Master</key><false/><key>Music</key><false/>") + "</array>\n"));
    ASSERT_TRUE(source);
    // A null target means there is no earlier export, and nothing gets ticked.
    const std::vector<SelectionRow> rows = core::buildPlaylistRows(*source, nullptr);
    // In "Playlists" order; sorting comes after.
    EXPECT_EQ(view(rows), (std::vector<RowView>{{"library", "P2", false},
                                                {"Music ", "P3", false},
                                                {"music", "P4", false},
                                                {"", "P6", false},
                                                {"Twin", "P7", false},
                                                {"Twin", "P8", false},
                                                {"Rock & Roll", "P9", false},
                                                {"Caf\u00e9", "PA", false},
                                                {"Podcasts", "PG", false},
                                                {"Not the master", "PH", false}}));
    // The text is unescaped twice. The file's "&amp;amp;" is read as "&amp;", which is kept here,
    // and shown as "&".
    EXPECT_EQ(rows[6].nameAsRead, "Rock &amp; Roll");
}

TEST(LoadRowsTest, artistRowsAreTheDistinctArtistsAsReadInOrderOfFirstAppearance)
{
    // Eight tracks give six rows. The second "ALPHA" adds none, and neither does track 8, whose
    // artist is a number: it makes no name, yet doesn't count as a missing key either.
    const library::LibraryPtr source = documentFrom(plistWithEntries(
        "<key>Tracks</key><dict>\n" + trackEntry(1, "ALPHA") + trackEntry(2, "Alpha") + trackEntry(3, "ALPHA") +
        trackEntry(4, std::nullopt) + trackEntry(5, "") + trackEntry(6, "Caf&amp;#233;") + trackEntry(7, "Caf\u00e9") +
        "<key>8</key><dict><key>Artist</key><integer>8</integer></dict>\n" + "</dict>\n"));
    ASSERT_TRUE(source);
    std::vector<SelectionRow> rows = core::buildArtistRows(*source, nullptr);
    // Must stop the test on failure, because the checks below index up to row 5.
    ASSERT_EQ(rows.size(), 6U);
    EXPECT_EQ(rows[0].name, "ALPHA");
    EXPECT_EQ(rows[1].name, "Alpha");
    EXPECT_EQ(rows[2].name, "");
    // Two different names as read may show the same text; they stay two rows.
    EXPECT_EQ(rows[3].name, "Caf\u00e9");
    EXPECT_EQ(rows[3].nameAsRead, "Caf&#233;");
    EXPECT_EQ(rows[4].name, "Caf\u00e9");
    EXPECT_EQ(rows[4].nameAsRead, "Caf\u00e9");
    // The tracks without an "Artist" key (not those whose artist is empty or no text) get one row, last.
    EXPECT_TRUE(rows[5].withoutArtist);
    // Rows 2 and 5 both have an empty name: one from a track whose artist is an empty text, the
    // other for the track without the key. The flag alone tells them apart.
    EXPECT_EQ(rows[5].name, "");
    for (const SelectionRow& row : rows) {
        EXPECT_FALSE(row.playlistPersistentId) << row.name;
        // Compares addresses to expect the flag on the last row and nowhere else, so the loop has
        // to go by reference; a copy would have another address.
        EXPECT_EQ(row.withoutArtist, &row == &rows[5]);
    }
    core::sortRows(rows);
    EXPECT_EQ(rows[0].name, "") << "the empty name sorts first";
    EXPECT_FALSE(rows[0].withoutArtist);
    EXPECT_TRUE(rows[5].withoutArtist) << "the row without an artist stays after the named ones";
    // Both names are empty here, so the flag decides the order. Checking both directions shows
    // that the comparison is strict, which sorting needs.
    EXPECT_FALSE(core::compareRowNames(rows[5], rows[0]));
    EXPECT_TRUE(core::compareRowNames(rows[0], rows[5]));
}

TEST(LoadRowsTest, theRowWithoutArtistIsTickedOnlyByTheTargetsOwnKey)
{
    // Gives two rows, "Alpha" and then the one without an artist, so index 1 is the row in
    // question in each case.
    const library::LibraryPtr source = documentFrom(plistWithEntries(
        "<key>Tracks</key><dict>\n" + trackEntry(1, "Alpha") + trackEntry(2, std::nullopt) + "</dict>\n"));
    // In the "absent" case the target lists an empty artist name. That ticks an artist with an
    // empty name, not the row without one. The last case has the right key with a text as its
    // value, which doesn't count as true.
    const struct {
        const char* name;
        std::string target;
        bool ticked;
    } cases[] = {
        {"ticked in the last export", "<key>TracksWithoutArtist</key><true/>\n", true},
        {"written false", "<key>TracksWithoutArtist</key><false/>\n", false},
        {"absent", "<key>Artists</key><array><string></string></array>\n", false},
        {"no boolean", "<key>TracksWithoutArtist</key><string>yes</string>\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const library::LibraryPtr target = documentFrom(plistWithEntries(c.target));
        ASSERT_TRUE(source && target);
        const std::vector<SelectionRow> rows = core::buildArtistRows(*source, target.get());
        ASSERT_EQ(rows.size(), 2U);
        EXPECT_TRUE(rows[1].withoutArtist);
        EXPECT_EQ(rows[1].selected, c.ticked);
        // No target here names "Alpha", so the key for tracks without an artist must not spill
        // over to a named row.
        EXPECT_FALSE(rows[0].selected);
    }
    // A source whose every track has an artist has no such row, whatever the target says.
    const library::LibraryPtr named =
        documentFrom(plistWithEntries("<key>Tracks</key><dict>\n" + trackEntry(1, "Alpha") + "</dict>\n"));
    // The first case's target has the key set to true, the strongest reason there could be to add
    // the row.
    const library::LibraryPtr target = documentFrom(plistWithEntries(cases[0].target));
    EXPECT_EQ(core::buildArtistRows(*named, target.get()).size(), 1U);
}

TEST(LoadRowsTest, librariesWithoutPlaylistsOrTracksGiveEmptyLists)
{
    const library::LibraryPtr empty = documentFrom(plistWithEntries("<key>Major Version</key><integer>1</integer>\n"));
    ASSERT_TRUE(empty);
    // The same document serves as source and as target, so missing keys are covered on both sides
    // at once.
    EXPECT_TRUE(core::buildPlaylistRows(*empty, empty.get()).empty());
    EXPECT_TRUE(core::buildArtistRows(*empty, empty.get()).empty());
    // The kinds are swapped: "Tracks" is an array and "Playlists" a dictionary. A value of the
    // wrong kind is treated as if the key were absent.
    const library::LibraryPtr wrongKinds =
        documentFrom(plistWithEntries("<key>Tracks</key><array/><key>Playlists</key><dict/>\n"));
    ASSERT_TRUE(wrongKinds);
    EXPECT_TRUE(core::buildPlaylistRows(*wrongKinds, nullptr).empty());
    EXPECT_TRUE(core::buildArtistRows(*wrongKinds, nullptr).empty());
}

TEST(LoadRowsTest, artistTickComparesExactlyWithTheTargetsArtists)
{
    const library::LibraryPtr source =
        documentFrom(plistWithEntries("<key>Tracks</key><dict>\n" + trackEntry(1, "ALPHA") + trackEntry(2, "Alpha") +
                                      trackEntry(3, "Beta") + "</dict>\n"));
    // "Alpha" matches one of the two spellings in the source, and "beta" doesn't match "Beta".
    // Ignoring case would tick all three rows.
    const library::LibraryPtr target = documentFrom(
        plistWithEntries("<key>Artists</key><array><string>Alpha</string><string>beta</string></array>\n"));
    ASSERT_TRUE(source && target);
    const std::vector<SelectionRow> rows = core::buildArtistRows(*source, target.get());
    // The rows come in the order of the tracks, as buildArtistRows() doesn't sort.
    EXPECT_EQ(view(rows), (std::vector<RowView>{{"ALPHA", "-", false}, {"Alpha", "-", true}, {"Beta", "-", false}}));
}

}  // namespace
}  // namespace quarrow::test

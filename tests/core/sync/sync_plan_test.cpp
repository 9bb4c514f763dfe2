// SPDX-License-Identifier: GPL-3.0-or-later
// The plan of an export against the run that follows it, and the guards that stop a run before
// it touches anything: a missing folder, a run that does not fit, one that removes most copies.

#include "core/sync/sync_plan.h"
#include "support/extract_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <sys/mount.h>
#include <unistd.h>

namespace quarrow::test {
namespace {

// The fixture holds a library of 30 tracks with real files and three that cannot be copied, one
// playlist row and two artist rows. A test ticks rows with tick(), asks plan() what a run would
// do, runs host.extract(), and compares the folder through folderFiles(). The plan and the run
// read the same host, so they start from the same ticks and libraries.
class SyncPlanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        music = sandbox / "Music";
        std::vector<TrackData> tracks;
        std::vector<std::optional<std::int64_t>> all;
        for (int i = 1; i <= kTracks; ++i) {
            const std::string name = "Song" + std::to_string(i);
            // Each file has its own size, from 1100 bytes for track 1 to 4000 for track 30, so
            // byte totals go wrong if the wrong tracks are counted. All stay below 4096 bytes,
            // which is one block on a drive with 4 KB blocks.
            writeFile(music / (name + ".mp3"), audioBytes(name, 1000 + static_cast<std::size_t>(i) * 100));
            tracks.push_back({.id = i,
                              .persistentId = "P" + std::to_string(i),
                              .artist = i % 2 == 0 ? "Even" : "Odd",
                              .location = core::fileUrlForFile(music / (name + ".mp3")),
                              .name = name});
            all.emplace_back(i);
        }
        // The three tracks from here on are all by "Odd" and none is in a playlist given here, so
        // ticking only First or Even leaves them out.
        tracks.push_back({.id = 90,
                          .persistentId = "P90",
                          .artist = "Odd",
                          .location = "http://radio.example/x",
                          .name = "Radio",
                          .extra = "<key>Track Type</key><string>URL</string>\n"});
        // The source file exists, so the persistent id is the only thing that can keep this track
        // from being copied.
        tracks.push_back({.id = 91,
                          .persistentId = "../up",
                          .artist = "Odd",
                          .location = core::fileUrlForFile(music / "Song1.mp3"),
                          .name = "Climber"});
        writeFile(music / "Gone.mp3", "x");
        // The location names a file that is never written, and the id is a usable one, so the
        // missing source is the only reason here.
        tracks.push_back({.id = 92,
                          .persistentId = "P92",
                          .artist = "Odd",
                          .location = core::fileUrlForFile(music / "Missing.mp3"),
                          .name = "Missing"});
        // Track 2 is both in First and by Even, so the two rows overlap in one track; 1 and 3 are
        // shared by First and Odd.
        host.setSource(libraryText(tracks, {{.name = "Library", .persistentId = "MASTER", .items = all, .master = true},
                                            {.name = "First", .persistentId = "FIRST", .items = {1, 2, 3}}}));
        host.state.lists.playlists = {playlistRow("First", "FIRST", false)};
        host.state.lists.artists = {artistRow("Even", false), artistRow("Odd", false)};
        // With synchronizing on, a run also removes copies of tracks that are no longer selected,
        // which most tests here depend on.
        host.window.synchronize = true;
    }

    void tick(bool first, bool even, bool odd)
    {
        // The rows are reached by position, so the order in SetUp counts: the first artist is
        // Even, the second Odd. Tests that put other rows in place must set their ticks
        // themselves.
        host.state.lists.playlists[0].selected = first;
        host.state.lists.artists[0].selected = even;
        host.state.lists.artists[1].selected = odd;
    }

    [[nodiscard]] core::PlanInputs planInputs(bool updateChanged = false, bool synchronizing = true) const
    {
        core::PlanInputs inputs;
        // The inputs point into the host's lists and do not own them, so ticks changed later show
        // through, and the inputs must not outlive the fixture.
        inputs.lists = &host.state.lists;
        inputs.source = host.state.sourceLibrary();
        inputs.target = host.state.targetLibrary();
        inputs.synchronizing = synchronizing;
        inputs.exportFolder = host.exportFolder.string();
        inputs.updateChanged = updateChanged;
        return inputs;
    }

    [[nodiscard]] core::SyncPlan plan(bool updateChanged = false) const
    {
        // This plan is worked out from nothing, with no cache, so it serves as the measure for
        // figures that are kept.
        return core::SyncPlanner::plan(planInputs(updateChanged));
    }

    /// The export folder's files with their inodes: a kept copy keeps its inode.
    [[nodiscard]] std::map<std::string, std::uint64_t> folderFiles() const
    {
        std::map<std::string, std::uint64_t> files;
        for (const std::string& name : namesOfFolder(host.exportFolder)) {
            // A copy written anew or replaced through a new file gets another inode, so comparing
            // two of these maps tells kept files from copied ones without reading them.
            files[name] = inodeOf(host.exportFolder / name);
        }
        return files;
    }

    static constexpr int kTracks = 30;
    // Members are built in the order they are declared and destroyed in reverse: the host needs
    // the sandbox first and is gone before it.
    Sandbox sandbox;
    ExtractHost host{sandbox};
    fs::path music;
};

// The plan's line names every kind of work in the order a run does it, each at what it takes on
// the drive, and its fit figures are the ones the stop message gives.
TEST(PlanLineTest, theLineNamesEveryKindOfWorkInTheFitChecksUnits)
{
    EchoTexts texts;
    texts.overrides = {{"plan.selected", "%1 tracks, %2"},
                       {"plan.sync", "copy %1 (%2)%3, remove %4 (%5), keep %6"},
                       {"plan.convert", "convert %1 (about %2)"},
                       {"plan.update", "update %1 (%2)"},
                       {"plan.cannot_copy", "%1 cannot be copied"},
                       {"plan.no_file_of_its_own", "%1 streams"},
                       {"plan.will_not_fit", "will not fit: needs %1, only %2 free"},
                       {"plan.free_after", "%1 free after"},
                       {"plan.separator", " | "},
                       {"plan.list_separator", ", "},
                       {"size.bytes", "%1 bytes"},
                       {"size.kb", "%1 kB"},
                       {"number.decimal_point", "."}};
    core::PlanFigures plan;
    plan.synchronizing = true;
    plan.folderExists = true;
    plan.selectedCount = 9;
    plan.selectedBytes = 900;
    // The line splits this total: three copies less the converted one shows as "copy 2" and
    // "convert 1". The converted update stays under "update 1" and is not counted again under
    // "convert".
    plan.copyCount = 3;  // of them one converted
    plan.convertCopyCount = 1;
    plan.convertCount = 2;  // and one converted update
    plan.copyBlocks = 2 * 4096;
    plan.convertBlocks = 4096;
    plan.updateCount = 1;
    plan.updateBlocks = 4096;
    plan.removeCount = 2;
    plan.removeBlocks = 3 * 4096;
    plan.keepCount = 4;
    // This total includes the two streams, so the line shows 3 - 2 = 1 as not copyable and the
    // streams apart.
    plan.cannotCopyCount = 3;
    plan.noFileOfItsOwnCount = 2;
    // Two blocks to copy, one to convert and one to update make 16384 bytes. The removals give
    // back 12288, and with 4096 free the run fits to the last byte, hence "0 bytes free after".
    plan.bytesNeeded = plan.copyBlocks + plan.convertBlocks + plan.updateBlocks;
    plan.bytesFreed = plan.removeBlocks;
    plan.freeBytes = 4096;
    plan.freeBytesAfter = 0;
    EXPECT_EQ(core::describePlan(plan, texts),
              "9 tracks, 900 bytes | copy 2 (8.0 kB), convert 1 (about 4.0 kB), update 1 (4.0 kB), remove 2 "
              "(12.0 kB), keep 4, 1 cannot be copied, 2 streams | 0 bytes free after");

    // With nothing free the removals alone give room: 12288 bytes against the 16384 needed. Only
    // the last part of the line changes, which rfind cuts out after the last separator.
    plan.fits = false;
    plan.freeBytes = 0;
    EXPECT_EQ(core::describePlan(plan, texts).substr(core::describePlan(plan, texts).rfind(" | ")),
              " | will not fit: needs 16.0 kB, only 12.0 kB free");
    // These are the figures the stop message uses, so they have to agree with the 16.0 kB and 12.0
    // kB in the line.
    EXPECT_EQ(plan.bytesNeededAtMost(), 16 * 1024U);
    EXPECT_EQ(plan.bytesAvailable(), 12 * 1024U);
}

TEST_F(SyncPlanTest, thePlanPredictsTheRunThatFollowsCountForCountAndByteForByte)
{
    struct Case {
        const char* name;
        bool first, even, odd;
        std::function<void(const fs::path& music)> before = {};
    };
    // The cases share one folder and build on each other. The first copies 17 files: 15 by Even
    // plus tracks 1 and 3, as track 2 is in both rows. The second keeps all 17. The third removes
    // 1 and 3 and keeps 15.
    const Case cases[] = {
        {.name = "first run", .first = true, .even = true, .odd = false},
        {.name = "nothing to do", .first = true, .even = true, .odd = false},
        {.name = "unticked playlist: its odd tracks go", .first = false, .even = true, .odd = false},
        {.name = "streams, missing sources and unsafe names", .first = false, .even = true, .odd = true},
        {.name = "a source gone since",
         .first = false,
         .even = true,
         .odd = true,
         .before = [](const fs::path& m) { fs::remove(m / "Song3.mp3"); }},
        {.name = "everything unticked but one", .first = true, .even = false, .odd = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.before) {
            c.before(music);
        }
        tick(c.first, c.even, c.odd);
        // The plan and the listing must be taken before the run; afterwards everything would
        // already be in step and there would be nothing left to predict.
        const core::SyncPlan planned = plan();
        const std::map<std::string, std::uint64_t> before = folderFiles();
        const std::vector<std::string> problems = host.extract();
        // endings() is expected to hold one entry in every pass, so it gives the endings of the
        // latest run and not of all runs so far.
        ASSERT_EQ(host.endings().size(), 1u);
        ASSERT_TRUE(host.endings()[0].starts_with("stopSuccess")) << host.endings()[0];
        const std::map<std::string, std::uint64_t> after = folderFiles();

        std::size_t copied = 0, kept = 0, removed = 0;
        std::uint64_t copiedBytes = 0, keptBytes = 0;
        for (const auto& [name, inode] : after) {
            const auto earlier = before.find(name);
            const std::uint64_t size = fs::file_size(host.exportFolder / name);
            // Same name and same inode means the run left the file alone. A name that is new, or
            // has another inode, was written by this run.
            if (earlier != before.end() && earlier->second == inode) {
                ++kept;
                keptBytes += size;
            } else {
                ++copied;
                copiedBytes += size;
            }
        }
        std::uint64_t removedBytes = 0;
        for (const auto& [name, inode] : before) {
            removed += after.contains(name) ? 0 : 1;
        }
        for (const core::Removal& removal : planned.removals) {
            removedBytes += removal.bytes;
        }
        EXPECT_EQ(planned.copyCount, copied);
        EXPECT_EQ(planned.copyBytes, copiedBytes);
        EXPECT_EQ(planned.keepCount, kept);
        EXPECT_EQ(planned.keepBytes, keptBytes);
        EXPECT_EQ(planned.removals.size(), removed);
        EXPECT_EQ(planned.cannotCopyCount, tracksInProblems(problems));
        // The written library lists just the tracks that have a file in the folder, so those that
        // could not be copied are missing from it. Updates need no term of their own, as this plan
        // does not compare sources.
        EXPECT_EQ(host.state.targetLibrary()->root().find("Tracks").size(), planned.keepCount + planned.copyCount);
        EXPECT_TRUE(planned.fits);
        (void)removedBytes;
    }
}

TEST_F(SyncPlanTest, eachTrackThatCannotBeCopiedHasItsReasonAndStreamsAreOneGroup)
{
    // Only Odd is ticked, because all three tracks that cannot be copied are by that artist.
    tick(false, false, true);
    const core::SyncPlan planned = plan();
    std::map<std::string, std::string> reasons;
    for (std::size_t i = 0; i < planned.actions.size(); ++i) {
        if (planned.actions[i].kind == core::TrackAction::Kind::CannotCopy) {
            // actions and selection.tracks() run in parallel: entry i of one is the decision for
            // entry i of the other.
            reasons[std::string(planned.selection.tracks()[i].persistentId)] =
                core::cannotCopyName(planned.actions[i].reason);
        }
    }
    EXPECT_EQ(reasons, (std::map<std::string, std::string>{
                           {"P90", "not-a-file"}, {"../up", "unsafe-name"}, {"P92", "not-found"}}));
    EXPECT_EQ(planned.noFileOfItsOwnCount, 1u);

    const std::vector<std::string> problems = host.extract();
    // A track with a bad id or a missing source gets a line with its location and reason, while
    // streams are only counted in one line at the end, since a stream has no file the user could
    // look for.
    EXPECT_EQ(problems, (std::vector<std::string>{
                            "cant_copy " + core::fileUrlForFile(music / "Song1.mp3") + ": copy_reason.unsafe_name",
                            "cant_copy " + core::fileUrlForFile(music / "Missing.mp3") + ": copy_reason.not_found",
                            "no_file 1"}));
    EXPECT_EQ(host.window.details, problems) << "the outcome message lists every file";
    // Tracks that cannot be copied do not make the run fail: it ends as a success, with the
    // message that points to the problems.
    EXPECT_EQ(host.endings(), std::vector<std::string>{"stopSuccess(message.extract_problem) wait"});
}

TEST_F(SyncPlanTest, aMissingExportFolderIsCreatedOnlyWhenTheUserSaysSo)
{
    tick(true, false, false);
    host.window.createFolderAnswer = false;
    EXPECT_TRUE(host.extract().empty());
    // Declining ends the run with stopProgress alone, neither success nor error, and no problem is
    // reported.
    EXPECT_EQ(host.endings(), std::vector<std::string>{"stopProgress wait"});
    EXPECT_FALSE(fs::exists(host.exportFolder));
    EXPECT_FALSE(fs::exists(host.output)) << "no library is written";
    // The window records its calls, so this shows that the question was really put, with the full
    // path of the folder.
    EXPECT_NE(std::find(host.window.calls.begin(), host.window.calls.end(),
                        "askCreateExportFolder(" + host.exportFolder.string() + ") direct"),
              host.window.calls.end());

    host.window.createFolderAnswer = true;
    EXPECT_TRUE(host.extract().empty());
    EXPECT_EQ(namesOfFolder(host.exportFolder).size(), 3u);
    // The answer is set back to no on purpose: if the question came up again the run would stop,
    // so its success shows that nothing was asked.
    host.window.createFolderAnswer = false;
    EXPECT_TRUE(host.extract().empty()) << "a folder that is there is not asked about";
    EXPECT_EQ(host.endings(), std::vector<std::string>{"stopSuccess(message.extract_success) wait"});
}

TEST_F(SyncPlanTest, removingMostOfTheFolderIsAskedFirstAndADeclineChangesNothing)
{
    // Even and Odd together select all 30 tracks, so the folder starts full.
    tick(false, true, true);
    (void)host.extract();
    const std::map<std::string, std::uint64_t> full = folderFiles();
    ASSERT_EQ(full.size(), static_cast<std::size_t>(kTracks));
    const auto libraryBefore = readFile(host.output);

    tick(true, false, false);  // keeps 3 of 30
    host.window.removeManyAnswer = false;
    EXPECT_TRUE(host.extract().empty());
    EXPECT_EQ(host.endings(), std::vector<std::string>{"stopProgress wait"});
    // First selects tracks 1 to 3, so 27 of the 30 copies would go. The question carries both
    // numbers, and everything after it is checked to be as it was.
    EXPECT_NE(std::find(host.window.calls.begin(), host.window.calls.end(), "askRemoveMany(27, 30) direct"),
              host.window.calls.end());
    EXPECT_EQ(folderFiles(), full);
    EXPECT_EQ(readFile(host.output), libraryBefore);
    {
        SCOPED_TRACE("an answer given for other facts than the run finds stops it, changing nothing");
        // The request is run directly here, without the window asking, so that the answers in it
        // can be made to differ from what is in the folder.
        core::ExportRequest request = core::exportRequestFor(host.state, host.settings, host.environment, true);
        request.outputPath = host.output.string();
        request.answers.asked = true;
        // The answer is for 26 of 30, but the run finds 27. An answer holds only for the exact
        // counts it was given for, so a folder that changed in between stops the run as a failure.
        request.answers.removeMany = core::RemovalCount{26, 30};
        core::HandedOverProgress progress(host.mainThread, host.window, {}, {});
        const core::ExportOutcome outcome = core::runExport(request, host.texts, progress);
        EXPECT_EQ(outcome.kind, core::ExportOutcome::Kind::Failed);
        EXPECT_EQ(outcome.message, "message.export_folder_changed");
        EXPECT_EQ(folderFiles(), full);
        EXPECT_EQ(readFile(host.output), libraryBefore);
    }

    host.window.removeManyAnswer = true;
    EXPECT_TRUE(host.extract().empty());
    EXPECT_EQ(folderFiles().size(), 3u);

    SCOPED_TRACE("a few removals are not asked about");
    // This run leaves the 15 copies by Even. The next one keeps only track 2 of them and removes
    // 14 of 15, a larger share than the 27 of 30 above, yet nothing is asked: a large share alone
    // is not enough when the number is small.
    tick(false, true, false);
    (void)host.extract();
    tick(true, false, false);
    // With no as the answer a question would have stopped the run, so the success below proves
    // that none was put.
    host.window.removeManyAnswer = false;
    EXPECT_TRUE(host.extract().empty());
    EXPECT_EQ(host.endings(), std::vector<std::string>{"stopSuccess(message.extract_success) wait"});
}

TEST_F(SyncPlanTest, aChangedSourceIsCopiedAgainOnlyWhenAskedAndAFailedCopyLeavesTheOldOneWhole)
{
    tick(true, false, false);
    (void)host.extract();
    const fs::path copy = host.exportFolder / "P2.mp3";
    const std::string old = readFile(copy);
    // The source grows from 1200 to 5000 bytes, so size alone shows the change and no clock is
    // involved.
    writeFile(music / "Song2.mp3", audioBytes("new", 5000));

    SCOPED_TRACE("off: the default run never compares");
    EXPECT_EQ(plan(false).updateCount, 0u);
    EXPECT_TRUE(host.extract().empty());
    EXPECT_EQ(readFile(copy), old);

    SCOPED_TRACE("on, and the new copy fails: the old stays whole");
    host.settings.booleans["UpdateChangedFiles"] = true;
    const core::SyncPlan planned = plan(true);
    EXPECT_EQ(planned.updateCount, 1u);
    EXPECT_EQ(planned.updateBytes, 5000u);
    // Tracks 1 and 3 stay kept. The updated track counts under updateCount only, not under
    // keepCount or copyCount as well.
    EXPECT_EQ(planned.keepCount, 2u);
    std::vector<std::string> problems;
    {
        // The new copy has 5000 bytes and the limit is 4096, so it fails after it has begun. The
        // limit ends with the block, and the same run succeeds further down.
        FileSizeLimit limit(4096);
        problems = host.extract();
    }
    ASSERT_EQ(problems.size(), 1u);
    // Writing past the process's file size limit gives EFBIG, and the problem must end with the
    // system's own text for that error, which shows that the cause got through to the user.
    EXPECT_TRUE(problems[0].ends_with(std::error_code(EFBIG, std::generic_category()).message())) << problems[0];
    EXPECT_EQ(readFile(copy), old);
    // The exact list also rules out a leftover temporary file beside the three copies.
    EXPECT_EQ(namesOfFolder(host.exportFolder), (std::vector<std::string>{"P1.mp3", "P2.mp3", "P3.mp3"}));

    SCOPED_TRACE("on: replaced through a new file, and then in step");
    EXPECT_TRUE(host.extract().empty());
    EXPECT_EQ(readFile(copy), audioBytes("new", 5000));
    // If the copy had the time at which it was written instead, it would differ from its source
    // and be copied again on every run.
    EXPECT_EQ(plan(true).updateCount, 0u) << "the copy carries its source's time";
    // Content and size stay as they were here, so only the time can bring the update about.
    fs::last_write_time(music / "Song1.mp3", fs::last_write_time(music / "Song1.mp3") + std::chrono::hours(1));
    EXPECT_EQ(plan(true).updateCount, 1u) << "a new modification time alone counts";
}

TEST_F(SyncPlanTest, aFileAlreadyUnderACopyNameIsTakenAsItIsAlsoWhenChangedSourcesAreCopiedAgain)
{
    tick(true, false, false);
    fs::create_directories(host.exportFolder);
    // The file is put there before any export has run, so nothing records which source it was made
    // from. It differs from Song2.mp3 in size, yet it must not be taken for an outdated copy.
    writeFile(host.exportFolder / "P2.mp3", "not ours");
    host.settings.booleans["UpdateChangedFiles"] = true;
    EXPECT_EQ(plan(true).updateCount, 0u);
    EXPECT_TRUE(host.extract().empty());
    // The run finishes without a problem and the foreign content is still there: having changed
    // sources copied again is no leave to overwrite a file the export did not write.
    EXPECT_EQ(readFile(host.exportFolder / "P2.mp3"), "not ours");
}

/// Expects the figures kept between plans to be those of a plan made afresh.
void expectSameFigures(const core::PlanFigures& kept, const core::PlanFigures& fresh)
{
    // Each figure has its own check, so a failure names the one that drifted. A figure added to
    // PlanFigures needs a line here to be covered. Free space is not compared, because other
    // programs can change it between the two plans.
    EXPECT_EQ(kept.selectedCount, fresh.selectedCount);
    EXPECT_EQ(kept.selectedBytes, fresh.selectedBytes);
    EXPECT_EQ(kept.synchronizing, fresh.synchronizing);
    EXPECT_EQ(kept.copyCount, fresh.copyCount);
    EXPECT_EQ(kept.copyBytes, fresh.copyBytes);
    EXPECT_EQ(kept.keepCount, fresh.keepCount);
    EXPECT_EQ(kept.keepBytes, fresh.keepBytes);
    EXPECT_EQ(kept.updateCount, fresh.updateCount);
    EXPECT_EQ(kept.updateBytes, fresh.updateBytes);
    EXPECT_EQ(kept.removeCount, fresh.removeCount);
    EXPECT_EQ(kept.removeBytes, fresh.removeBytes);
    EXPECT_EQ(kept.convertCount, fresh.convertCount);
    EXPECT_EQ(kept.convertBytes, fresh.convertBytes);
    EXPECT_EQ(kept.replacedBytes, fresh.replacedBytes);
    EXPECT_EQ(kept.largestReplaced, fresh.largestReplaced);
    EXPECT_EQ(kept.cannotCopyCount, fresh.cannotCopyCount);
    EXPECT_EQ(kept.noFileOfItsOwnCount, fresh.noFileOfItsOwnCount);
    EXPECT_EQ(kept.folderExists, fresh.folderExists);
    EXPECT_EQ(kept.bytesNeeded, fresh.bytesNeeded);
    EXPECT_EQ(kept.bytesFreed, fresh.bytesFreed);
    EXPECT_EQ(kept.fits, fresh.fits);
}

TEST_F(SyncPlanTest, withoutListsNothingIsSelectedAndNothingIsCopied)
{
    core::PlanInputs inputs = planInputs();
    // A null pointer stands for lists that are not there, and both ways to plan must take it: the
    // figures from a cache and the full plan.
    inputs.lists = nullptr;
    core::PlanCache cache;
    const core::PlanFigures figures = core::SyncPlanner::figures(inputs, cache);
    EXPECT_EQ(figures.selectedCount, 0u);
    EXPECT_EQ(figures.copyCount, 0u);
    EXPECT_EQ(core::SyncPlanner::plan(inputs).selection.tracks().size(), 0u);
}

TEST_F(SyncPlanTest, figuresKeptAcrossTicksAndUnticksAreThoseOfAFreshPlan)
{
    struct Step {
        // A step gives the ticks for First, Even and Odd. A fourth value, where present, turns
        // synchronizing off for that step.
        bool first, even, odd;
        bool synchronizing = true;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::function<void()> before = {};
        bool updateChanged = false;
    };
    const Case cases[] = {
        {.name = "each row ticked in turn, then unticked",
         .steps = {{false, false, false},
                   {true, false, false},
                   {true, true, false},
                   {true, true, true},
                   {false, true, true},
                   {false, false, true},
                   {false, false, false}}},
        {.name = "a playlist whose tracks its artists select too",
         .steps = {{true, true, false},
                   {false, true, false},
                   {true, false, false},
                   {true, false, true},
                   {true, true, true},
                   {true, false, false}}},
        {.name = "without synchronizing, then with",
         .steps = {{true, true, false, false},
                   {true, true, true, false},
                   {true, true, true},
                   {false, true, true},
                   {false, true, false, false},
                   {false, true, false}}},
        {.name = "after an export: kept copies and removals",
         .steps = {{false, true, false},
                   {false, false, false},
                   {true, true, true},
                   {true, false, false},
                   {false, false, true}},
         .before =
             [this] {
                 // This export leaves 17 copies behind, so from here on steps can keep and remove
                 // files, where the cases before could only copy.
                 tick(true, true, false);
                 (void)host.extract();
             }},
        {.name = "a changed source copied again",
         .steps = {{true, true, false}, {true, false, false}, {false, true, true}, {true, true, false}},
         .before = [this] { writeFile(music / "Song2.mp3", audioBytes("new", 5000)); },
         .updateChanged = true},
        {.name = "a source gone since",
         .steps = {{false, true, true}, {false, false, true}, {true, true, true}},
         .before = [this] { fs::remove(music / "Song3.mp3"); }},
    };
    // One cache for the whole table, as the window keeps one: it forgets after each change on disk.
    core::PlanCache cache;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.before) {
            c.before();
            // The change was made on disk and the inputs look the same as before, so the cache has
            // to be told that its figures are out of date.
            cache.forget();
        }
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            const Step& step = c.steps[i];
            tick(step.first, step.even, step.odd);
            const core::PlanInputs inputs = planInputs(c.updateChanged, step.synchronizing);
            // Only the first call gets the cache, which carries its state from step to step; the
            // plan beside it starts from nothing each time.
            expectSameFigures(core::SyncPlanner::figures(inputs, cache), core::SyncPlanner::plan(inputs));
        }
    }
}

TEST_F(SyncPlanTest, theRowWithoutArtistSelectsTheTracksWithoutAnArtistInKeptAndFreshPlans)
{
    std::vector<TrackData> tracks;
    for (int i = 1; i <= 6; ++i) {
        const std::string name = "Song" + std::to_string(i);
        // Tracks 1 and 4 have no "Artist", track 2 an empty one.
        tracks.push_back({.id = i,
                          .persistentId = "P" + std::to_string(i),
                          .artist = i % 3 == 1 ? std::nullopt : std::optional<std::string>(i == 2 ? "" : "Named"),
                          .location = core::fileUrlForFile(music / (name + ".mp3")),
                          .name = name});
    }
    // The only playlist lists just track 1, so the expected selections below have to come from the
    // artist rows.
    host.setSource(libraryText(tracks, {{.name = "Library", .persistentId = "MASTER", .items = {1}, .master = true}}));
    core::SelectionRow without;
    // This row is marked by its flag, not by an empty name. It must stay distinct from
    // artistRow("", false), which stands for tracks whose artist is present but empty, here track
    // 2.
    without.withoutArtist = true;
    host.state.lists.playlists.clear();
    host.state.lists.artists = {artistRow("", false), artistRow("Named", false), without};
    core::PlanCache cache;
    // Each step gives the ticks for the empty, the named and the artistless row. With the first
    // two ticked, tracks 2, 3, 5 and 6 are selected while 1 and 4 stay out.
    const struct {
        bool empty, named, without;
        std::vector<std::string> selected;
    } steps[] = {
        {false, false, true, {"P1", "P4"}},
        {true, false, true, {"P1", "P2", "P4"}},
        {true, true, false, {"P2", "P3", "P5", "P6"}},
        {false, false, true, {"P1", "P4"}},
        {false, false, false, {}},
    };
    for (const auto& step : steps) {
        host.state.lists.artists[0].selected = step.empty;
        host.state.lists.artists[1].selected = step.named;
        host.state.lists.artists[2].selected = step.without;
        const core::PlanInputs inputs = planInputs();
        const core::SyncPlan fresh = core::SyncPlanner::plan(inputs);
        std::vector<std::string> selected;
        for (const core::SelectedTrack& track : fresh.selection.tracks()) {
            selected.emplace_back(track.persistentId);
        }
        // Only which tracks are selected matters here, so both sides are put in one order before
        // they are compared.
        std::sort(selected.begin(), selected.end());
        EXPECT_EQ(selected, step.selected);
        expectSameFigures(core::SyncPlanner::figures(inputs, cache), fresh);
    }
}

TEST_F(SyncPlanTest, figuresKeptFollowTheLocationRules)
{
    // A rule that finds the music in a folder that holds none of it: every track loses its file.
    const std::optional<core::LibraryPath> from = core::libraryPathFromUrl(core::fileUrlForDirectory(music.string()));
    ASSERT_TRUE(from);
    // Each call builds a new map with the same rule, so two mapped steps in a row hand the cache
    // equal rules in different objects.
    const auto movedAway = [&from, this] {
        core::ExportLocations locations;
        locations.source = std::make_shared<const core::LocationMap>(
            std::vector<core::LocationRule>{{.from = *from, .to = sandbox / "Elsewhere"}});
        return locations;
    };
    tick(true, true, true);
    core::PlanCache cache;
    // The sequence goes into the mapping, stays there for a step and comes back. The cache is
    // never told to forget, so it must notice the changed rules from the inputs alone.
    for (const bool mapped : {false, true, true, false}) {
        SCOPED_TRACE(mapped ? "mapped away" : "as written");
        core::PlanInputs inputs = planInputs();
        inputs.locations = mapped ? movedAway() : core::ExportLocations{};
        const core::PlanFigures figures = core::SyncPlanner::figures(inputs, cache);
        expectSameFigures(figures, core::SyncPlanner::plan(inputs));
        // Nothing has been exported yet, so all 30 tracks count as copies as long as their files
        // are found, and none once the rule leads elsewhere.
        EXPECT_EQ(figures.copyCount, mapped ? 0u : static_cast<std::size_t>(kTracks));
    }
}

TEST_F(SyncPlanTest, figuresKeptWhereTracksContendForACopyNameOrAnIdAreThoseOfAFreshPlan)
{
    // Two tracks whose copy names differ in letter case alone, two with one persistent id, one
    // filed under another key than its id, and a playlist listing one track twice: here the
    // selection's order decides which track is left out.
    const auto song = [this](int n) { return core::fileUrlForFile(music / ("Song" + std::to_string(n) + ".mp3")); };
    // "CA" and "Ca" would give copy names that clash on a drive that ignores letter case, and
    // "DUP" gives two tracks one id. In each pair only one can have the copy, so unticking the
    // winner must hand it to the other. Figures summed row by row would miss that.
    std::vector<TrackData> tracks = {
        {.id = 1, .persistentId = "CA", .artist = "A", .location = song(1)},
        {.id = 2, .persistentId = "Ca", .artist = "B", .location = song(2)},
        {.id = 3, .persistentId = "DUP", .artist = "A", .location = song(3)},
        {.id = 4, .persistentId = "DUP", .artist = "C", .location = song(4)},
        {.id = 5, .persistentId = "P5", .artist = "C", .location = song(5), .key = "50"},
        {.id = 6, .persistentId = "P6", .artist = "B", .location = song(6)},
        {.id = 7, .persistentId = "P7", .artist = "D", .location = song(7)},
    };
    // Track 6 is listed twice and must count once. 50 is the key that track 5 is filed under, not
    // its id.
    host.setSource(libraryText(tracks, {{.name = "Mixed", .persistentId = "MIXED", .items = {2, 6, 6, 50, 4}}}));
    host.state.lists.playlists = {playlistRow("Mixed", "MIXED", false)};
    host.state.lists.artists = {artistRow("A", false), artistRow("B", false), artistRow("C", false),
                                artistRow("D", false)};
    using Ticks = std::array<bool, 5>;  // Mixed, A, B, C, D
    const std::vector<Ticks> steps = {
        {false, false, false, false, true}, {false, true, false, false, true}, {false, true, true, false, true},
        {false, false, true, false, true},  {true, false, true, false, true},  {true, false, false, false, true},
        {true, false, false, true, true},   {false, false, false, true, true}, {false, true, false, true, false},
        {false, false, false, false, true}, {true, true, true, true, true},    {false, false, false, false, false},
    };
    core::PlanCache cache;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        host.state.lists.playlists[0].selected = steps[i][0];
        for (std::size_t a = 0; a < 4; ++a) {
            // Place 0 of a step belongs to the playlist, so the artists' ticks start at place 1.
            host.state.lists.artists[a].selected = steps[i][a + 1];
        }
        const core::PlanInputs inputs = planInputs();
        expectSameFigures(core::SyncPlanner::figures(inputs, cache), core::SyncPlanner::plan(inputs));
        // Up to this step the folder does not exist and there are only copies to count. The export
        // gives the remaining steps files to keep and remove, and as it changes the disk, the
        // cache must forget.
        if (i == 4) {
            (void)host.extract();  // an earlier export to keep copies from and remove them
            cache.forget();
        }
    }
}

/// A small tmpfs mounted for one test; absent where this process may not mount.
class SmallFileSystem {
public:
    SmallFileSystem(const fs::path& where, const char* size) : m_where(where)
    {
        fs::create_directories(where);
        const std::string options = std::string("size=") + size;
        // Mounting needs root, and even root may be refused, as in some containers. Either way
        // m_mounted stays false and the directory is an ordinary one, so a test must ask mounted()
        // before it relies on the size.
        m_mounted = ::geteuid() == 0 && ::mount("tmpfs", where.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallFileSystem()
    {
        // Only a mount made here is undone. MNT_DETACH takes it out of the tree at once even if
        // something still has a file open in it, so the sandbox can remove the directory
        // afterwards.
        if (m_mounted) {
            ::umount2(m_where.c_str(), MNT_DETACH);
        }
    }
    // A copy of this object would unmount the same place a second time, so copying is ruled out.
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    [[nodiscard]] bool mounted() const { return m_mounted; }

private:
    fs::path m_where;
    bool m_mounted = false;
};

TEST_F(SyncPlanTest, aRunThatDoesNotFitStopsBeforeTheFirstRemovalOrCopyWithBothFigures)
{
    const fs::path stick = sandbox / "stick";
    const SmallFileSystem small(stick, "64k");
    // The limited drive is what the test is about; without it the copies would fit and the checks
    // mean nothing, so the test is skipped and not failed.
    if (!small.mounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs here";
    }
    // planInputs() and folderFiles() take the folder from host.exportFolder, while the run is
    // given it through the settings. Both have to name the stick, or the plan and the run would
    // look at different drives.
    host.exportFolder = stick / "Music";
    host.settings.strings["ExportFolder"] = host.exportFolder.string();
    tick(true, false, false);
    EXPECT_TRUE(host.extract().empty());
    const std::map<std::string, std::uint64_t> three = folderFiles();
    ASSERT_EQ(three.size(), 3u);

    // Three of the 30 copies are there already, so 27 are new. At 4096 bytes each they need 110592
    // bytes, while the whole drive has 65536.
    tick(false, true, true);  // 30 files of 4 KB blocks and more: far beyond 64 KB
    const core::SyncPlan planned = plan();
    EXPECT_FALSE(planned.fits);
    EXPECT_LT(planned.freeBytesAfter, 0);
    // The sources are all smaller than a block, so the sum of their sizes lies well below the room
    // they take. A check against copyBytes alone could let a run start that cannot finish.
    EXPECT_GT(planned.bytesNeeded, planned.copyBytes) << "counted in whole blocks";
    host.texts.overrides["message.will_not_fit"] = "will_not_fit %1 %2";
    // The first run wrote the library, so it is deleted here; its absence at the end then shows
    // that the stopped run wrote none.
    std::filesystem::remove(host.output);
    EXPECT_TRUE(host.extract().empty());
    ASSERT_EQ(host.endings().size(), 1u);
    // The second figure is the free space plus what removals would give back, since a run removes
    // before it copies.
    EXPECT_EQ(host.endings()[0], "stopError(will_not_fit " + core::formatByteSize(planned.bytesNeeded, host.texts) +
                                     " " + core::formatByteSize(planned.freeBytes + planned.bytesFreed, host.texts) +
                                     ") wait");
    EXPECT_GT(planned.bytesNeededAtMost(), planned.bytesAvailable()) << "the figures say it does not fit";
    EXPECT_EQ(folderFiles(), three) << "nothing removed, nothing copied";
    EXPECT_FALSE(fs::exists(host.output)) << "no library is written";
}

TEST_F(SyncPlanTest, anUpdateThatDoesNotFitBesideTheCopyItReplacesSaysFiguresThatAgree)
{
    const fs::path stick = sandbox / "stick";
    const SmallFileSystem small(stick, "64k");
    if (!small.mounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs here";
    }
    host.exportFolder = stick / "Music";
    host.settings.strings["ExportFolder"] = host.exportFolder.string();
    // The old copy has 20000 bytes, which is five blocks of 4096, or 20480 bytes on the drive.
    writeFile(music / "Song1.mp3", audioBytes("old", 20000));
    tick(true, false, false);
    EXPECT_TRUE(host.extract().empty());

    // More than is free, but less than is free with the old copy gone: the new copy is made beside it.
    host.settings.booleans["UpdateChangedFiles"] = true;
    // This plan is made only to read how much is free once the first run is over, as the new
    // source's size is set from it.
    const core::SyncPlan first = plan(true);
    // The new file is 4096 bytes larger than the free space. Without the old copy there would be
    // 20480 more, so it would fit if the old one went first. It does not go first, because a
    // failed update must leave it whole.
    writeFile(music / "Song1.mp3", audioBytes("new", first.freeBytes + 4096));
    const core::SyncPlan planned = plan(true);
    ASSERT_EQ(planned.updateCount, 1u);
    EXPECT_FALSE(planned.fits);
    // Had the old copy's room been counted as available, the message could name a need smaller
    // than the room it reports and still refuse the run. So the need is given at its highest
    // point, with both copies on the drive.
    EXPECT_GT(planned.bytesNeededAtMost(), planned.bytesAvailable());
    EXPECT_EQ(planned.bytesAvailable(), planned.freeBytes) << "no removal frees anything";
    host.texts.overrides["message.will_not_fit"] = "will_not_fit %1 %2";
    EXPECT_TRUE(host.extract().empty());
    ASSERT_FALSE(host.endings().empty());
    EXPECT_EQ(host.endings().back(), "stopError(will_not_fit " +
                                         core::formatByteSize(planned.bytesNeededAtMost(), host.texts) + " " +
                                         core::formatByteSize(planned.bytesAvailable(), host.texts) + ") wait");
    // The run stopped before it touched the copy, so the old audio is still complete.
    EXPECT_EQ(readFile(host.exportFolder / "P1.mp3"), audioBytes("old", 20000));
}

}  // namespace
}  // namespace quarrow::test

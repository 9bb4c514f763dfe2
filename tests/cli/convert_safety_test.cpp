// SPDX-License-Identifier: GPL-3.0-or-later
// Converting while synchronizing, run as the built program on real audio files, against what a
// careful user's machine provides sooner or later: files in the export folder that Quarrow did
// not make, runs that were never saved, damaged sources, and an ffmpeg that misbehaves.

#include "support/audio_fixture.h"
#include "support/cli_run.h"
#include "support/extract_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace quarrow::test {
namespace {

// Runs the built quarrow-cli as a child process on generated audio and judges it by what it leaves
// behind: exit status, JSON plan, error text, folder contents, copy record and exported library.
// SetUp writes the library but not the audio files it names, so a test calls makeSources before
// its first run. The argument string comes from extract and goes to run, or to a CliProcess where
// the program has to be signalled while it works. Later runs in a test build on the folder, target
// and copy record left by earlier ones, so the steps within a test cannot be reordered. FakeFfmpeg
// puts a shell script first on PATH, which lets the later tests choose how a conversion goes
// wrong.
class ConvertSafety : public ::testing::Test {
protected:
    void SetUp() override
    {
        music = sandbox / "Music";
        folder = sandbox / "Stick" / "Music";
        target = sandbox / "Stick" / "Library.xml";
        // This also makes Stick, the parent folder, where the target library is written.
        fs::create_directories(folder);
        source = sandbox / "iTunes Library.xml";
        // The persistent ids become the names of the copies: track 1 is expected as P1.mp3 and
        // track 2 as P2.mp3 after conversion, or P2.flac without it.
        writeFile(source, libraryText(
                              {
                                  {.id = 1,
                                   .persistentId = "P1",
                                   .artist = "Alpha",
                                   .location = core::fileUrlForFile(music / "One.mp3")},
                                  {.id = 2,
                                   .persistentId = "P2",
                                   .artist = "Beta",
                                   .location = core::fileUrlForFile(music / "Two.flac")},
                              },
                              {{.name = "Library", .persistentId = "MASTER", .items = {1, 2}, .master = true}}));
    }

    /// Makes the two sources: an MP3 that is copied as it is and a FLAC file that is converted.
    bool makeSources(double seconds = 1)
    {
        // The second file is made only if the first succeeded. The seconds argument sets the
        // length of the FLAC file alone; the MP3 keeps the fixture's default length.
        return makeAudio(music / "One.mp3", {.codec = "libmp3lame", .format = "mp3", .bitRate = "128k"}) &&
               makeAudio(music / "Two.flac", {.codec = "flac", .format = "flac", .seconds = seconds});
    }

    CliRun run(const std::string& arguments) const { return runQuarrowCli(sandbox.root(), arguments); }

    /// The options of an export of both tracks into the stick, converting into mp3:128.
    [[nodiscard]] std::string extract(const std::string& more = {}) const
    {
        // The text in more is appended straight after the quoted folder, so it has to begin with a
        // space, as in " --quiet". Without the space the shell would join the option to the
        // folder's name.
        return "extract --source " + quoted(source.string()) + " --target " + quoted(target.string()) +
               " --artist Alpha --artist Beta --convert mp3:128 --sync " + quoted(folder.string()) + more;
    }

    Sandbox sandbox;
    fs::path music;
    fs::path folder;
    fs::path target;
    fs::path source;
};

// The two unknown files meet different fates. P1 needs a plain copy, so a file already under that
// name is taken over unread. P2 needs a conversion, and there an unknown file cannot pass for the
// result, so the track is reported as a problem and the file stays.
TEST_F(ConvertSafety, aFileNobodyVouchesForIsNeverWrittenOverAndAConvertedCopyIsOneProblem)
{
    QUARROW_REQUIRE_FFMPEG();
    ASSERT_TRUE(makeSources());
    // The user's own files under both copies' names, which no export names.
    writeFile(folder / "P1.mp3", "the user's own P1");
    writeFile(folder / "P2.mp3", "the user's own P2");

    // The plan is made before the real run and exits 0 even though it foresees a problem; the run
    // that follows reports the same problem with status 3.
    const CliRun dry = run(extract(" --dry-run --json"));
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_NE(dry.out.find("\"reason\":\"not-ours\""), std::string::npos) << dry.out;
    // The searched text runs on into the following key, which ties the count of 1 to the entry
    // directly before it. A bare "count":1 could match some other part of the plan.
    EXPECT_NE(dry.out.find("\"count\":1},\"move"), std::string::npos) << dry.out;

    const CliRun result = run(extract(" --quiet"));
    EXPECT_EQ(result.status, 3) << result.err;
    EXPECT_NE(result.err.find("the file P2.mp3 in the export folder has the name of its copy, but Quarrow did not "
                              "make it; move it elsewhere"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(readFile(folder / "P2.mp3"), "the user's own P2") << "never written over";
    EXPECT_EQ(readFile(folder / "P1.mp3"), "the user's own P1") << "taken over as it is, without conversion";
    // The copy record is not among the names that namesOfFolder returns, so the expected lists
    // hold the copies alone, even where a record lies beside them.
    EXPECT_EQ(namesOfFolder(folder), (std::vector<std::string>{"P1.mp3", "P2.mp3"}));

    SCOPED_TRACE("once the user moved it, the track is converted");
    fs::remove(folder / "P2.mp3");
    EXPECT_EQ(run(extract(" --quiet")).status, 0);
    // The codec is probed because the name proves nothing here: the user's text file was called
    // P2.mp3 as well.
    EXPECT_EQ(probeAudio(folder / "P2.mp3").codec, "mp3");
}

// Five stages share one folder: a first export, a lost export, a lost record, a smaller selection
// and a record that cannot be written. Each stage starts from what the one before left, for
// example the third needs the export that the second wrote again.
TEST_F(ConvertSafety, theRecordVouchesForCopiesOfARunThatWasNeverSavedAndAnOldFolderIsAdopted)
{
    QUARROW_REQUIRE_FFMPEG();
    ASSERT_TRUE(makeSources());
    ASSERT_EQ(run(extract(" --quiet")).status, 0);
    const std::string record = readFile(folder / kCopyRecordFileName);
    EXPECT_TRUE(record.starts_with("# The copies Quarrow made in this folder; it replaces and removes only these.\n"
                                   "quarrow-copies 1\n"))
        << record;
    // A record line is separated by tabs: the word copy, the persistent id, the copy's file name
    // and then the size of the source. The size looked for is that of Two.flac, not that of the
    // MP3 made from it.
    EXPECT_NE(record.find("copy\tP2\tP2.mp3\t" + std::to_string(fs::file_size(music / "Two.flac")) + "\t"),
              std::string::npos)
        << record;
    EXPECT_NE(record.find("\tmp3:128\t"), std::string::npos) << record;
    EXPECT_NE(record.find("copy\tP1\tP1.mp3\t"), std::string::npos) << record;

    SCOPED_TRACE("the export that named the copies is lost, as after a stop or a failed save");
    // With the target gone, the run has no earlier export to tell it which copies are its own, so
    // the copy record is the sole evidence left.
    fs::remove(target);
    // The inode number shows whether the file was replaced. A copy made again would arrive as a
    // new file with another number, while its name and perhaps its size would look the same.
    const auto inode = inodeOf(folder / "P2.mp3");
    const CliRun dry = run(extract(" --dry-run --json"));
    EXPECT_NE(dry.out.find("\"copy\":{\"bytes\":0,\"count\":0}"), std::string::npos) << dry.out;
    // Both tracks count as already served: 0 copies to make, and 2 in the entry before the key
    // that begins with "move".
    EXPECT_NE(dry.out.find("\"count\":2},\"move"), std::string::npos) << dry.out;
    CliRun result = run(extract(" --quiet"));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(inodeOf(folder / "P2.mp3"), inode) << "not converted again";
    const library::LibraryPtr exported = library::readLibrary(target).document;
    ASSERT_TRUE(exported);
    const library::Value two = exported->root().find("Tracks").find("2");
    // The exported track has to describe the MP3 although this run did not convert anything: the
    // kind, the bit rate of 128 and the size belong to the copy, not to the FLAC source.
    EXPECT_EQ(two.find("Kind").asString(), "MPEG audio file");
    EXPECT_EQ(two.find("Bit Rate").asInteger(), 128);
    EXPECT_EQ(two.find("Size").asInteger(), static_cast<std::int64_t>(fs::file_size(folder / "P2.mp3")));

    SCOPED_TRACE("a folder of an earlier version, without a record, adopts the copies its export names");
    // Now it is the other way round: the export still names the copies and the record is gone. The
    // run has to accept them and write a new record, without converting again.
    fs::remove(folder / kCopyRecordFileName);
    result = run(extract(" --quiet"));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(inodeOf(folder / "P2.mp3"), inode);
    EXPECT_NE(readFile(folder / kCopyRecordFileName).find("copy\tP2\tP2.mp3\t"), std::string::npos);

    SCOPED_TRACE("a track no longer selected takes its copy and its line with it");
    // The command is spelled out because extract would select Beta too. Conversion stays at
    // mp3:128, so the smaller selection is the one difference from the runs before.
    result = run("extract --quiet --source " + quoted(source.string()) + " --target " + quoted(target.string()) +
                 " --artist Alpha --convert mp3:128 --sync " + quoted(folder.string()));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(namesOfFolder(folder), std::vector<std::string>{"P1.mp3"});
    EXPECT_EQ(readFile(folder / kCopyRecordFileName).find("P2"), std::string::npos);

    SCOPED_TRACE("a record that cannot be written is said once, and the copies are still made");
    fs::remove(folder / kCopyRecordFileName);
    // A directory in the record's place makes writing it fail for root as well, whom file
    // permissions would not stop.
    fs::create_directory(folder / kCopyRecordFileName);
    result = run(extract(" --quiet"));
    EXPECT_EQ(result.status, 3) << result.err;
    const std::string said = "Could not write the record of copies " + (folder / kCopyRecordFileName).string();
    EXPECT_NE(result.err.find(said), std::string::npos) << result.err;
    // The first and the last place of the message are the same, so it was printed exactly once,
    // although two copies were handled in the run.
    EXPECT_EQ(result.err.find(said), result.err.rfind(said)) << result.err;
    EXPECT_EQ(namesOfFolder(folder), (std::vector<std::string>{"P1.mp3", "P2.mp3"}));
    EXPECT_TRUE(fs::is_directory(folder / kCopyRecordFileName));
}

// The plan has to estimate from the playing time in the library, before there is a converted file
// to measure. The file really lasts 3 s while the library says 20000 ms, so an estimate taken from
// the file would give another figure.
TEST_F(ConvertSafety, aConversionCountsInThePlanAtItsEstimatedConvertedSize)
{
    QUARROW_REQUIRE_FFMPEG();
    ASSERT_TRUE(makeSources(3));
    writeFile(source, libraryText({{.id = 2,
                                    .persistentId = "P2",
                                    .artist = "Beta",
                                    .location = core::fileUrlForFile(music / "Two.flac"),
                                    .totalTime = 20000}},
                                  {{.name = "Library", .persistentId = "MASTER", .items = {2}, .master = true}}));
    const std::string arguments = "extract --source " + quoted(source.string()) + " --target " +
                                  quoted(target.string()) + " --artist Beta --convert mp3:128 --sync " +
                                  quoted(folder.string());
    // 128 kbit/s for 20 s, 3 % more, and 256 KiB for tags and cover art.
    const std::uint64_t estimate = 128000 / 8 * 20 * 103 / 100 + 262144;
    const CliRun dry = run(arguments + " --dry-run --json");
    EXPECT_NE(dry.out.find("\"copy\":{\"bytes\":" + std::to_string(estimate) + ",\"count\":1}"), std::string::npos)
        << dry.out;
}

// Export A owns P2.mp3, and a second export with its own target asks for the same track in three
// ways: at another bit rate, unconverted and at the same bit rate. Through all of them the inode
// of A's copy has to stay the same.
TEST_F(ConvertSafety, twoExportsSharingAFolderNeverReplaceEachOthersCopies)
{
    QUARROW_REQUIRE_FFMPEG();
    ASSERT_TRUE(makeSources());
    ASSERT_EQ(run(extract(" --quiet")).status, 0);  // export A, mp3:128
    const auto inode = inodeOf(folder / "P2.mp3");
    // The conversion option is left out here, as each run below adds its own.
    const std::string other = "extract --quiet --source " + quoted(source.string()) + " --target " +
                              quoted((sandbox / "Stick" / "Other.xml").string()) +
                              " --artist Alpha --artist Beta --sync " + quoted(folder.string());

    CliRun result = run(other + " --convert mp3:192");
    // A copy at 192 would need the same name P2.mp3, so making it would overwrite what export A
    // relies on. The track is reported as a problem instead.
    EXPECT_EQ(result.status, 3) << result.err;
    EXPECT_NE(result.err.find("its copy P2.mp3 in the export folder was made for another export"), std::string::npos)
        << result.err;
    EXPECT_EQ(inodeOf(folder / "P2.mp3"), inode) << "export A's copy stays as it was";

    SCOPED_TRACE("without conversion the other export's own copy is made beside it");
    result = run(other + " --no-convert");
    EXPECT_EQ(result.status, 0) << result.err;
    // The unconverted copy keeps the source's extension, so P2.flac and P2.mp3 can lie side by
    // side without a clash.
    EXPECT_EQ(namesOfFolder(folder), (std::vector<std::string>{"P1.mp3", "P2.flac", "P2.mp3"}));
    EXPECT_EQ(inodeOf(folder / "P2.mp3"), inode);
    // Removing the FLAC copy by hand brings the folder back to export A's two copies before the
    // next stage.
    fs::remove(folder / "P2.flac");

    SCOPED_TRACE("at the same bit rate the copy serves both");
    result = run(other + " --convert mp3:128");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(inodeOf(folder / "P2.mp3"), inode);
    // Export A runs once more to show that sharing the copy with the second export did not make it
    // foreign to A.
    result = run(extract(" --quiet"));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(inodeOf(folder / "P2.mp3"), inode);
}

// After both library files are lost, the record alone has to tell whose copy is whose. A new run
// for the first target may clear away P2.mp3, which was made for that target, but not P2.flac,
// which was made for Other.xml.
TEST_F(ConvertSafety, aStoppedRunsCopiesOfTracksThenUntickedGoButNoOtherExportsCopies)
{
    QUARROW_REQUIRE_FFMPEG();
    ASSERT_TRUE(makeSources());
    ASSERT_EQ(run(extract(" --quiet")).status, 0);
    // The other export's own copy of Beta, and then both exports lost, as after stopped runs.
    const CliRun other = run("extract --quiet --source " + quoted(source.string()) + " --target " +
                             quoted((sandbox / "Stick" / "Other.xml").string()) +
                             " --artist Beta --no-convert --sync " + quoted(folder.string()));
    ASSERT_EQ(other.status, 0) << other.err;
    fs::remove(target);
    fs::remove(sandbox / "Stick" / "Other.xml");
    ASSERT_EQ(namesOfFolder(folder), (std::vector<std::string>{"P1.mp3", "P2.flac", "P2.mp3"}));
    // Same target as the first export, with Beta no longer selected: P2.mp3 has become superfluous
    // for this export.
    const std::string alphaOnly = "extract --source " + quoted(source.string()) + " --target " +
                                  quoted(target.string()) + " --artist Alpha --convert mp3:128 --sync " +
                                  quoted(folder.string());

    // The size is read before the run, since the run deletes the file. The count of 1 also shows
    // that the plan leaves P2.flac out of the removals.
    const std::string removed =
        "\"remove\":{\"bytes\":" + std::to_string(fs::file_size(folder / "P2.mp3")) + ",\"count\":1}";
    const CliRun dry = run(alphaOnly + " --dry-run --json");
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_NE(dry.out.find(removed), std::string::npos) << dry.out;
    const CliRun result = run(alphaOnly + " --quiet");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(namesOfFolder(folder), (std::vector<std::string>{"P1.mp3", "P2.flac"})) << "the other export's stays";
    // The record has to follow the folder: the line of the removed copy goes, and the other
    // export's line stays, so that later runs can still tell whose P2.flac is.
    const std::string record = readFile(folder / kCopyRecordFileName);
    EXPECT_EQ(record.find("P2.mp3"), std::string::npos) << record;
    EXPECT_NE(record.find("P2.flac"), std::string::npos) << record;
}

// Changing the format gives Beta's copy another extension, so the old copy is not overwritten but
// has to be removed as a second step. The plan must count that removal, and a plan made after the
// run must find nothing more to remove.
TEST_F(ConvertSafety, aSwitchOfFormatCountsTheCopiesItReplacesAsRemovedInThePlanAsTheRunRemovesThem)
{
    QUARROW_REQUIRE_FFMPEG();
    ASSERT_TRUE(makeSources());
    ASSERT_EQ(run(extract(" --quiet")).status, 0);
    struct Switch {
        const char* to;
        const char* replaced;
        std::vector<std::string> after;
    };
    // The order matters: the first switch turns P2.mp3 into P2.flac, and the second starts from
    // that P2.flac and turns it back.
    const Switch switches[] = {{"--no-convert", "P2.mp3", {"P1.mp3", "P2.flac"}},
                               {"--convert mp3:128", "P2.flac", {"P1.mp3", "P2.mp3"}}};
    for (const Switch& to : switches) {
        SCOPED_TRACE(to.to);
        // This hides the fixture's extract inside the loop, because that one fixes the conversion
        // to mp3:128 while here the format is what changes.
        const auto extract = [&](const std::string& more) {
            return "extract --source " + quoted(source.string()) + " --target " + quoted(target.string()) +
                   " --artist Alpha --artist Beta " + more + " --sync " + quoted(folder.string());
        };
        const std::string removed =
            "\"remove\":{\"bytes\":" + std::to_string(fs::file_size(folder / to.replaced)) + ",\"count\":1}";
        const CliRun dry = run(extract(to.to) + " --dry-run --json");
        EXPECT_EQ(dry.status, 0) << dry.err;
        EXPECT_NE(dry.out.find(removed), std::string::npos) << dry.out;
        const CliRun result = run(extract(to.to) + " --quiet");
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(namesOfFolder(folder), to.after);
        EXPECT_NE(run(extract(to.to) + " --dry-run --json").out.find("\"remove\":{\"bytes\":0,\"count\":0}"),
                  std::string::npos);
    }
}

/// Returns the hidden temporaries in folder.
std::vector<std::string> temporariesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const std::string& name : namesOfFolder(folder)) {
        // This is the prefix of the files that a conversion writes before its copy gets its final
        // name. Tests expect none after a run that could clean up, and one after a run that was
        // killed.
        if (name.starts_with(".quarrow-copy-")) {
            names.push_back(name);
        }
    }
    return names;
}

/// Writes count bytes of garbage over the middle of file.
void damageMiddle(const fs::path& file, std::size_t count)
{
    std::string data = readFile(file);
    // The file keeps its length as long as count is at most half of it. In a smaller file, replace
    // would take out only what is left and still put count bytes in, so the file would grow.
    data.replace(data.size() / 2, count, std::string(count, '\x55'));
    writeFile(file, data);
}

// An exit status of 0 from ffmpeg is not enough, and error lines alone are no failure either: what
// decides is how the length of the result compares with that of the source. The first half loses
// about two seconds, the second less than one.
TEST_F(ConvertSafety, onlyTheWholeSongCountsAsAConvertedCopy)
{
    QUARROW_REQUIRE_FFMPEG();
    ASSERT_TRUE(makeSources(20));
    // The intact bytes are kept, so that the second half starts from a whole file and not from one
    // that is damaged twice.
    const std::string whole = readFile(music / "Two.flac");
    // 20 kB of garbage in the middle: ffmpeg logs errors, exits 0 and writes some 18 s of the 20.
    damageMiddle(music / "Two.flac", 20000);
    CliRun result = run(extract(" --quiet"));
    EXPECT_EQ(result.status, 3) << result.err;
    EXPECT_NE(result.err.find("Could not convert"), std::string::npos) << result.err;
    // Only the source's part of the message is compared, because the exact length ffmpeg reaches
    // on damaged data can vary.
    EXPECT_NE(result.err.find("long, its source 20.0 s)"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(folder / "P2.mp3"));
    EXPECT_EQ(temporariesIn(folder), std::vector<std::string>{});

    SCOPED_TRACE("error lines with the whole song there, within a second, still make a copy");
    writeFile(music / "Two.flac", whole);
    damageMiddle(music / "Two.flac", 2000);
    result = run(extract(" --quiet"));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_GT(probeAudio(folder / "P2.mp3").duration, 19);
}

// The source grows from 2 to 6 seconds under the same name. Without --update-changed the old copy
// goes on serving; with it the copy is made again once, and the run after that leaves it alone.
TEST_F(ConvertSafety, aChangedSourceRemakesItsConvertedCopyUnderUpdateChanged)
{
    QUARROW_REQUIRE_FFMPEG();
    ASSERT_TRUE(makeSources(2));
    ASSERT_EQ(run(extract(" --quiet")).status, 0);
    ASSERT_TRUE(makeAudio(music / "Two.flac", {.codec = "flac", .format = "flac", .seconds = 6}));

    EXPECT_NE(run(extract(" --dry-run --json")).out.find("\"copy\":{\"bytes\":0,\"count\":0}"), std::string::npos)
        << "off, nothing is compared";
    const CliRun dry = run(extract(" --update-changed --dry-run --json"));
    EXPECT_NE(dry.out.find("\"update\":{\"bytes\":"), std::string::npos) << dry.out;
    EXPECT_NE(dry.out.find(",\"count\":1}"), std::string::npos) << dry.out;
    const CliRun result = run(extract(" --quiet --update-changed"));
    EXPECT_EQ(result.status, 0) << result.err;
    // The bound of 5.5 separates the new 6 second source from the old 2 second one and leaves room
    // for the small differences in length that encoding brings.
    EXPECT_GT(probeAudio(folder / "P2.mp3").duration, 5.5) << "made again from the new source";
    const library::LibraryPtr exported = library::readLibrary(target).document;
    ASSERT_TRUE(exported);
    EXPECT_EQ(exported->root().find("Tracks").find("2").find("Size").asInteger(),
              static_cast<std::int64_t>(fs::file_size(folder / "P2.mp3")));
    const auto inode = inodeOf(folder / "P2.mp3");
    // The option is given again with an unchanged source. The same inode shows that the updated
    // copy now counts as current and is not converted in every run.
    EXPECT_EQ(run(extract(" --quiet --update-changed")).status, 0);
    EXPECT_EQ(inodeOf(folder / "P2.mp3"), inode) << "once";
}

// Copies are named after persistent ids, and these ids would give names that begin like the
// program's own hidden files. They are refused in other letter case too, as ".QUARROW-copies"
// shows, and for the copied MP3 as well as the converted FLAC.
TEST_F(ConvertSafety, quarrowsOwnNamesAreNeverCopyNames)
{
    QUARROW_REQUIRE_FFMPEG();
    ASSERT_TRUE(makeSources());
    std::vector<TrackData> tracks;
    std::vector<std::optional<std::int64_t>> items;
    const char* ids[] = {".quarrow-playlists", ".quarrow-copy-abcdef", ".quarrow-copies", ".QUARROW-copies",
                         ".quarrow"};
    for (const char* id : ids) {
        // The number is taken before the track is added, so ids run from 1 to 5. Odd ones name
        // One.mp3 and even ones Two.flac, which sends ids down both the copying and the converting
        // path.
        const auto number = static_cast<std::int64_t>(tracks.size() + 1);
        tracks.push_back({.id = number,
                          .persistentId = id,
                          .artist = "Alpha",
                          .location = core::fileUrlForFile(music / (number % 2 == 0 ? "Two.flac" : "One.mp3"))});
        items.emplace_back(number);
    }
    writeFile(source,
              libraryText(tracks, {{.name = "Library", .persistentId = "MASTER", .items = items, .master = true}}));
    const CliRun dry = run("extract --dry-run --json --source " + quoted(source.string()) + " --target " +
                           quoted(target.string()) + " --artist Alpha --sync " + quoted(folder.string()));
    EXPECT_EQ(dry.out.find("\"copy\":{\"bytes\":0,\"count\":0}") != std::string::npos, true) << dry.out;
    const CliRun result =
        run("extract --quiet --m3u8 --source " + quoted(source.string()) + " --target " + quoted(target.string()) +
            " --artist Alpha --convert mp3 --sync " + quoted(folder.string()));
    EXPECT_EQ(result.status, 3) << result.err;
    EXPECT_NE(result.err.find("its copy cannot have a safe name in the export folder"), std::string::npos)
        << result.err;
    // No temporary and no list of playlists is left either, although the run was asked to convert
    // and to write playlist files.
    EXPECT_EQ(namesOfFolder(folder), std::vector<std::string>{});
}

/// Returns whether the process pid still runs (a zombie waiting for its parent does not).
bool isRunning(const std::string& pid)
{
    // In /proc/<pid>/stat the program's name stands in parentheses and the state letter follows
    // after one space. The name may itself contain spaces or parentheses, hence the search for the
    // last one: in "4711 (ffmpeg) S" it is at 12 and the letter at 14. A process that is gone has
    // no such file.
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return false;
    }
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

/// Waits up to limit for done to hold.
template <typename Done>
bool waitFor(Done done, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    // The condition is tested before the clock, so it is tried at least once even with a limit of
    // zero, and then again about every 50 ms. The steady clock keeps a change of the system time
    // from altering the wait.
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

/// An ffmpeg of a test's own, first on PATH while it lives: it answers "-version" as ffmpeg
/// does, writes its process id into a file and then behaves as script says ($out is its output
/// file, $pids the file of ids).
class FakeFfmpeg {
public:
    // The script takes its last argument as the output file and strips the "file:" prefix from it.
    // A version query exits before the process id is noted, so the file of ids lists conversions
    // and not such queries.
    FakeFfmpeg(const fs::path& folder, const std::string& script) : m_pids(folder / "pids")
    {
        fs::create_directories(folder);
        const fs::path program = folder / "ffmpeg";
        writeFile(program, "#!/bin/sh\n"
                           "[ \"$2\" = -version ] && { echo 'ffmpeg version fake'; exit 0; }\n"
                           "for a; do out=$a; done; out=${out#file:}; pids='" +
                               m_pids.string() +
                               "'\n"
                               "echo $$ >> \"$pids\"\n" +
                               script + "\n");
        ::chmod(program.c_str(), 0755);
        const char* path = std::getenv("PATH");
        // The value is copied before PATH is set, since setenv may invalidate the pointer that
        // getenv returned. The destructor needs the old value to put it back.
        m_path = path != nullptr ? path : "";
        ::setenv("PATH", (folder.string() + ":" + m_path).c_str(), 1);
    }
    // A copied object would put PATH back a second time, possibly while the other fake is still
    // meant to be in use.
    FakeFfmpeg(const FakeFfmpeg&) = delete;
    FakeFfmpeg& operator=(const FakeFfmpeg&) = delete;
    ~FakeFfmpeg() { ::setenv("PATH", m_path.c_str(), 1); }

    /// Returns the ids of the processes it ran as, and of those they recorded.
    [[nodiscard]] std::vector<std::string> pids() const
    {
        // Before the first conversion the file does not exist, and the list is then empty rather
        // than an error. Callers poll this to learn that the helper has started.
        std::vector<std::string> ids;
        std::ifstream in(m_pids);
        for (std::string line; std::getline(in, line);) {
            ids.push_back(line);
        }
        return ids;
    }
    [[nodiscard]] bool anyRunning() const
    {
        const std::vector<std::string> ids = pids();
        // An empty list counts as nothing running. A test that waits for helpers to end therefore
        // first has to wait until one has started.
        return std::any_of(ids.begin(), ids.end(), isRunning);
    }

private:
    fs::path m_pids;
    std::string m_path;
};

// Two helpers never finish by themselves and are ended by a signal to quarrow-cli; two fail on
// their own. In the first pair the run stops without writing a library, in the second it goes on
// and reports the failed track with status 3.
TEST_F(ConvertSafety, aHelperThatHangsCrashesOrClosesItsPipesNeverHoldsTheRunOrOutlivesIt)
{
    QUARROW_REQUIRE_FFMPEG();
    ASSERT_TRUE(makeSources());
    struct Case {
        const char* name;
        const char* script;
        int signal;  // sent once the helper runs; 0: none
        int status;
        const char* says;
    };
    // The statuses 130 and 143 are 128 plus the signal's number, 2 for SIGINT and 15 for SIGTERM.
    // The second script closes its output and leaves a child sleeping, so neither a closed pipe
    // nor the end of the shell means that the helper is gone.
    const Case cases[] = {
        {"hangs, and Ctrl+C stops the run", "echo partial > \"$out\"; exec sleep 600", SIGINT, 130,
         "quarrow-cli: Stopped by SIGINT: the running helpers were ended"},
        {"closes its pipes and lives on, and SIGTERM stops the run",
         "exec >&- 2>&- <&-; sleep 600 & echo $! >> \"$pids\"; wait", SIGTERM, 143, "quarrow-cli: Stopped by SIGTERM"},
        {"crashes", "echo partial > \"$out\"; kill -SEGV $$", 0, 3, "Could not convert"},
        {"exits 0 and writes nothing", "exit 0", 0, 3, "Could not convert"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The position in the table gives each case a folder of its own, so the ids noted by one
        // helper are not taken for those of the next.
        const FakeFfmpeg fake(sandbox / "fake" / std::to_string(&c - cases), c.script);
        CliProcess process(sandbox.root(), extract(" --quiet"));
        ASSERT_TRUE(process.started());
        if (c.signal != 0) {
            // The SIGTERM script notes two ids, its own and that of its sleeping child. Waiting
            // for both makes sure that the child exists when the signal is sent; otherwise the
            // check for leftover helpers could miss it.
            ASSERT_TRUE(waitFor([&] { return fake.pids().size() >= (c.signal == SIGTERM ? 2U : 1U); }));
            // The id is noted before the rest of the script runs, so this short pause gives the
            // helper time to get to the state the case is about.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const auto sent = std::chrono::steady_clock::now();
            process.signal(c.signal);
            const CliRun result = process.finish();
            EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(5)) << "ends within seconds";
            EXPECT_EQ(result.status, c.status) << result.err;
            EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
            EXPECT_FALSE(fs::exists(target)) << "no library is written";
        } else {
            const CliRun result = process.finish();
            EXPECT_EQ(result.status, c.status) << result.err;
            EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
            EXPECT_EQ(result.err.find(".quarrow-copy-"), std::string::npos) << "names no temporary: " << result.err;
        }
        // This covers the sleeping child as well, since its id is in the same file. Ending the
        // shell alone would not be enough.
        EXPECT_TRUE(waitFor([&] { return !fake.anyRunning(); }, std::chrono::seconds(2))) << "no helper is left";
        EXPECT_EQ(temporariesIn(folder), std::vector<std::string>{});
        EXPECT_FALSE(fs::exists(folder / "P2.mp3")) << "no copy of a failed conversion";
        // The failing cases do write a library, and the next case may expect none, so it is
        // removed here.
        fs::remove(target);
    }
    SCOPED_TRACE("the locks were let go and the copy made before the stop serves");
    // The fake has gone out of scope and PATH is restored, so this run finds the real ffmpeg. A
    // lock left behind by one of the stopped runs would keep it from succeeding.
    const CliRun result = run(extract(" --quiet"));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(probeAudio(folder / "P2.mp3").codec, "mp3");
}

// SIGKILL cannot be caught, so quarrow-cli gets no chance to end its helper or tidy up. The helper
// has to end all the same, and the temporary stays behind.
TEST_F(ConvertSafety, helpersEndWhenQuarrowIsKilled)
{
    QUARROW_REQUIRE_FFMPEG();
    ASSERT_TRUE(makeSources());
    // A helper that goes on writing its output for ten minutes unless it is ended.
    const FakeFfmpeg fake(sandbox / "fake", "while :; do echo more >> \"$out\"; sleep 0.1; done");
    CliProcess process(sandbox.root(), extract(" --quiet"));
    ASSERT_TRUE(process.started());
    // Both conditions are needed: the temporary shows that output has begun, and the running
    // helper that there is something to outlive the kill.
    ASSERT_TRUE(waitFor([&] { return !temporariesIn(folder).empty() && fake.anyRunning(); }));
    process.signal(SIGKILL);
    (void)process.finish();
    EXPECT_TRUE(waitFor([&] { return !fake.anyRunning(); }, std::chrono::seconds(2))) << "the helper died with it";
    const std::vector<std::string> left = temporariesIn(folder);
    ASSERT_EQ(left.size(), 1U);
    const auto size = fs::file_size(folder / left[0]);
    // The helper adds to its output about every 0.1 s, so half a second would show several
    // additions if one were still writing.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(fs::file_size(folder / left[0]), size) << "nothing writes into the folder any more";
}

}  // namespace
}  // namespace quarrow::test

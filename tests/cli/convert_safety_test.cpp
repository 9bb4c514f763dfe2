// SPDX-License-Identifier: GPL-3.0-or-later
// Converting while synchronizing, run as the built program on real audio files, against what a
// careful user's machine provides sooner or later: files in the export folder that Quarrow did
// not make, runs that were never saved, damaged sources, and an ffmpeg that misbehaves.

#include "support/audio_fixture.h"
#include "support/cli_run.h"
#include "support/extract_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarrow::test {
namespace {

class ConvertSafety : public ::testing::Test {
protected:
    void SetUp() override
    {
        music = sandbox / "Music";
        folder = sandbox / "Stick" / "Music";
        target = sandbox / "Stick" / "Library.xml";
        fs::create_directories(folder);
        source = sandbox / "iTunes Library.xml";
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
        return makeAudio(music / "One.mp3", {.codec = "libmp3lame", .format = "mp3", .bitRate = "128k"}) &&
               makeAudio(music / "Two.flac", {.codec = "flac", .format = "flac", .seconds = seconds});
    }

    CliRun run(const std::string& arguments) const { return runQuarrowCli(sandbox.root(), arguments); }

    /// The options of an export of both tracks into the stick, converting into mp3:128.
    [[nodiscard]] std::string extract(const std::string& more = {}) const
    {
        return "extract --source " + quoted(source.string()) + " --target " + quoted(target.string()) +
               " --artist Alpha --artist Beta --convert mp3:128 --sync " + quoted(folder.string()) + more;
    }

    Sandbox sandbox;
    fs::path music;
    fs::path folder;
    fs::path target;
    fs::path source;
};

TEST_F(ConvertSafety, aFileNobodyVouchesForIsNeverWrittenOverAndAConvertedCopyIsOneProblem)
{
    QUARROW_REQUIRE_FFMPEG();
    ASSERT_TRUE(makeSources());
    // The user's own files under both copies' names, which no export names.
    writeFile(folder / "P1.mp3", "the user's own P1");
    writeFile(folder / "P2.mp3", "the user's own P2");

    const CliRun dry = run(extract(" --dry-run --json"));
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_NE(dry.out.find("\"reason\":\"not-ours\""), std::string::npos) << dry.out;
    EXPECT_NE(dry.out.find("\"count\":1},\"move"), std::string::npos) << dry.out;

    const CliRun result = run(extract(" --quiet"));
    EXPECT_EQ(result.status, 3) << result.err;
    EXPECT_NE(result.err.find("the file P2.mp3 in the export folder has the name of its copy, but Quarrow did not "
                              "make it; move it elsewhere"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(readFile(folder / "P2.mp3"), "the user's own P2") << "never written over";
    EXPECT_EQ(readFile(folder / "P1.mp3"), "the user's own P1") << "taken over as it is, without conversion";
    EXPECT_EQ(namesOfFolder(folder), (std::vector<std::string>{"P1.mp3", "P2.mp3"}));

    SCOPED_TRACE("once the user moved it, the track is converted");
    fs::remove(folder / "P2.mp3");
    EXPECT_EQ(run(extract(" --quiet")).status, 0);
    EXPECT_EQ(probeAudio(folder / "P2.mp3").codec, "mp3");
}

TEST_F(ConvertSafety, theRecordVouchesForCopiesOfARunThatWasNeverSavedAndAnOldFolderIsAdopted)
{
    QUARROW_REQUIRE_FFMPEG();
    ASSERT_TRUE(makeSources());
    ASSERT_EQ(run(extract(" --quiet")).status, 0);
    const std::string record = readFile(folder / kCopyRecordFileName);
    EXPECT_TRUE(record.starts_with("# The copies Quarrow made in this folder; it replaces and removes only these.\n"
                                   "quarrow-copies 1\n"))
        << record;
    EXPECT_NE(record.find("copy\tP2\tP2.mp3\t" + std::to_string(fs::file_size(music / "Two.flac")) + "\t"),
              std::string::npos)
        << record;
    EXPECT_NE(record.find("\tmp3:128\t"), std::string::npos) << record;
    EXPECT_NE(record.find("copy\tP1\tP1.mp3\t"), std::string::npos) << record;

    SCOPED_TRACE("the export that named the copies is lost, as after a stop or a failed save");
    fs::remove(target);
    const auto inode = inodeOf(folder / "P2.mp3");
    const CliRun dry = run(extract(" --dry-run --json"));
    EXPECT_NE(dry.out.find("\"copy\":{\"bytes\":0,\"count\":0}"), std::string::npos) << dry.out;
    EXPECT_NE(dry.out.find("\"count\":2},\"move"), std::string::npos) << dry.out;
    CliRun result = run(extract(" --quiet"));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(inodeOf(folder / "P2.mp3"), inode) << "not converted again";
    const library::LibraryPtr exported = library::readLibrary(target).document;
    ASSERT_TRUE(exported);
    const library::Value two = exported->root().find("Tracks").find("2");
    EXPECT_EQ(two.find("Kind").asString(), "MPEG audio file");
    EXPECT_EQ(two.find("Bit Rate").asInteger(), 128);
    EXPECT_EQ(two.find("Size").asInteger(), static_cast<std::int64_t>(fs::file_size(folder / "P2.mp3")));

    SCOPED_TRACE("a folder of an earlier version, without a record, adopts the copies its export names");
    fs::remove(folder / kCopyRecordFileName);
    result = run(extract(" --quiet"));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(inodeOf(folder / "P2.mp3"), inode);
    EXPECT_NE(readFile(folder / kCopyRecordFileName).find("copy\tP2\tP2.mp3\t"), std::string::npos);

    SCOPED_TRACE("a track no longer selected takes its copy and its line with it");
    result = run("extract --quiet --source " + quoted(source.string()) + " --target " + quoted(target.string()) +
                 " --artist Alpha --convert mp3:128 --sync " + quoted(folder.string()));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(namesOfFolder(folder), std::vector<std::string>{"P1.mp3"});
    EXPECT_EQ(readFile(folder / kCopyRecordFileName).find("P2"), std::string::npos);
}

}  // namespace
}  // namespace quarrow::test

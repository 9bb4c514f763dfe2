// SPDX-License-Identifier: GPL-3.0-or-later
// Synchronizing with conversion on: which copies are converted, what their track entries say,
// that later runs convert only what the setting no longer matches, and that failures and
// stops leave nothing half-made.

#include "support/audio_fixture.h"
#include "support/extract_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace quarrow::test {
namespace {

using library::Value;

// Sets up real audio files, a source library that describes them, and a host that synchronizes
// with conversion to MP3 at 128. Tests run the extraction, often several times with changed
// settings, and compare the export folder with the track entries read back through exported().
class ExtractConvert : public ::testing::Test {
protected:
    void SetUp() override
    {
        QUARROW_REQUIRE_FFMPEG();
        music = sandbox / "Music";
        // A fatal failure in SetUp keeps the test body from running, so no test works with files
        // that could not be made.
        ASSERT_TRUE(makeAudio(music / "Lossless.flac", {.codec = "flac", .format = "flac"}, "Lossless"));
        ASSERT_TRUE(makeAudio(music / "Plain.wav", {.codec = "pcm_s16le", .format = "wav"}, "Plain"));
        ASSERT_TRUE(makeAudio(music / "Loud.mp3", {.codec = "libmp3lame", .format = "mp3", .bitRate = "320k"}, "Loud"));
        // Starts with the marker of a FLAC file but holds no audio. The default source does not
        // list it; only the test for undecodable files does.
        writeFile(music / "Broken.flac", "fLaC and then nothing a decoder could read");
        // Builds an entry from what the library claims, not from the file: "Size" is 1234 for
        // every track. An exported entry with the real size must therefore have been rewritten.
        const auto track = [this](std::int64_t id, const char* file, const char* kind, int bitRate) {
            return TrackData{.id = id,
                             .persistentId = "P" + std::to_string(id),
                             .artist = "Artist",
                             .location = core::fileUrlForFile(music / file),
                             .name = file,
                             .extra = "<key>Kind</key><string>" + std::string(kind) +
                                      "</string><key>Bit Rate</key><integer>" + std::to_string(bitRate) +
                                      "</integer><key>Sample Rate</key><integer>44100</integer>"
                                      "<key>Size</key><integer>1234</integer>"};
        };
        host.setSource(libraryText(
            {
                track(1, "Lossless.flac", "FLAC audio file", 900),
                track(2, "Plain.wav", "WAV audio file", 1411),
                track(3, "Loud.mp3", "MPEG audio file", 320),
            },
            {
                {.name = "Library", .persistentId = "MASTER", .items = {1, 2, 3}, .master = true},
                {.name = "Mix", .persistentId = "MIX", .items = {1, 2, 3}},
            }));
        host.state.lists.playlists = {playlistRow("Mix", "MIX", true)};
        host.window.synchronize = true;
        // Format and bit rate, parted by a colon. MP3 files above this rate are still copied as
        // they are unless "ConvertAboveBitRate" is set, which it is not here.
        host.settings.strings["ConvertFormat"] = "mp3:128";
        host.texts.overrides["message.cant_convert"] = "cant_convert %1: %2";
        host.texts.overrides["status.convert_file"] = "convert_file %1 %2";
    }

    /// Reads the exported library back as the next run's target library.
    library::Value exported()
    {
        // The member keeps the document after the call returns. Each call replaces it with the
        // latest export.
        m_exported = library::readLibrary(host.output).document;
        EXPECT_TRUE(m_exported);
        // Later runs compare with this library as read from disk instead of the one the run left
        // in memory. A test that checks repeated runs has to call exported() between them, even
        // when it ignores the result.
        host.state.setTargetLibrary(m_exported);
        return m_exported ? m_exported->root() : Value();
    }

    // Searches by persistent id because the copies are named after it. Gives an empty Value when
    // no track has that id, which tests use to check that an entry is absent.
    static Value trackOf(Value library, const char* persistentId)
    {
        for (const library::Entry entry : library.find("Tracks").entries()) {
            if (entry.value.find("Persistent ID").asString() == persistentId) {
                return entry.value;
            }
        }
        return {};
    }

    // Picks the status calls whose text starts with the prefix. The recorded calls cover the
    // latest run only, so a second run that converts nothing gives an empty list.
    std::vector<std::string> statusLines(const std::string& prefix) const
    {
        std::vector<std::string> lines;
        for (const std::string& call : host.window.calls) {
            if (call.starts_with("updateStatus(" + prefix)) {
                lines.push_back(call);
            }
        }
        return lines;
    }

    Sandbox sandbox;
    ExtractHost host{sandbox};
    fs::path music;
    library::LibraryPtr m_exported;
};

TEST_F(ExtractConvert, convertsLosslessFilesCopiesTheRestAndFilesWhatChanged)
{
    EXPECT_TRUE(host.extract().empty());
    EXPECT_EQ(namesOfFolder(host.exportFolder), (std::vector<std::string>{"P1.mp3", "P2.mp3", "P3.mp3"}));
    EXPECT_EQ(readFile(host.exportFolder / "P3.mp3"), readFile(music / "Loud.mp3")) << "MP3 stays as it is";
    EXPECT_EQ(statusLines("convert_file").size(), 2U);
    // The numbering runs across conversions and copies alike: the single plain copy is announced
    // as 3 of 3.
    EXPECT_EQ(statusLines("copy_file"), std::vector<std::string>{"updateStatus(copy_file 3 3) queued"});

    const Value library = exported();
    for (const char* id : {"P1", "P2"}) {
        SCOPED_TRACE(id);
        const Value track = trackOf(library, id);
        const fs::path copy = host.exportFolder / (std::string(id) + ".mp3");
        EXPECT_EQ(stringOf(track.find("Location")), core::fileUrlForFile(copy));
        EXPECT_EQ(stringOf(track.find("Kind")), "MPEG audio file");
        // Size, kind and bit rate have to describe the copy. The source's entry says 1234 bytes,
        // FLAC or WAV, and 900 or 1411.
        EXPECT_EQ(track.find("Size").asInteger(), static_cast<std::int64_t>(fs::file_size(copy)));
        EXPECT_EQ(track.find("Bit Rate").asInteger(), 128);
        EXPECT_EQ(track.find("Sample Rate").asInteger(), 44100);
        EXPECT_EQ(track.find("Play Count").asInteger(), 3) << "the other values stay the source's";
        const Probe probe = probeAudio(copy);
        EXPECT_EQ(probe.codec, "mp3");
        // MP3 is stored in whole frames with some padding, so the length cannot be expected to
        // match one second exactly.
        EXPECT_NEAR(probe.duration, 1.0, 0.1);
        // Passes for P2 whatever the probe finds. The std::string makes this compare text; two
        // plain character pointers would be compared by address.
        EXPECT_TRUE(probe.cover || id == std::string("P2")) << "WAV has no cover to keep";
        EXPECT_FALSE(probe.tag("title").empty());
    }
    EXPECT_EQ(trackOf(library, "P3").find("Bit Rate").asInteger(), 320);
}

TEST_F(ExtractConvert, aSecondRunConvertsNothingAndAChangedSettingReplacesTheCopies)
{
    ASSERT_TRUE(host.extract().empty());
    exported();
    // The inode tells a kept file from one made again. Comparing bytes would not, as the same
    // conversion can give the same content twice.
    const std::uint64_t converted = inodeOf(host.exportFolder / "P1.mp3");

    ASSERT_TRUE(host.extract().empty());
    EXPECT_TRUE(statusLines("convert_file").empty());
    EXPECT_TRUE(statusLines("copy_file").empty());
    EXPECT_EQ(inodeOf(host.exportFolder / "P1.mp3"), converted);
    // The source still says FLAC at 900. An entry simply copied from it on the second run would
    // contradict the MP3 that was kept.
    const Value kept = trackOf(exported(), "P1");
    EXPECT_EQ(stringOf(kept.find("Kind")), "MPEG audio file") << "a kept copy's entry still says what it is";
    EXPECT_EQ(kept.find("Bit Rate").asInteger(), 128);
    EXPECT_EQ(kept.find("Size").asInteger(), static_cast<std::int64_t>(fs::file_size(host.exportFolder / "P1.mp3")));

    // Another bit rate of the same format: replaced under the same name; above it the MP3 converts too.
    host.settings.strings["ConvertFormat"] = "mp3:96";
    // Loud.mp3 has 320, which is above 96, so it is converted along with the other two and the
    // count rises from 2 to 3.
    host.settings.booleans["ConvertAboveBitRate"] = true;
    ASSERT_TRUE(host.extract().empty());
    EXPECT_EQ(statusLines("convert_file").size(), 3U);
    EXPECT_EQ(namesOfFolder(host.exportFolder), (std::vector<std::string>{"P1.mp3", "P2.mp3", "P3.mp3"}));
    EXPECT_NE(inodeOf(host.exportFolder / "P1.mp3"), converted);
    EXPECT_NE(readFile(host.exportFolder / "P3.mp3"), readFile(music / "Loud.mp3"));
    EXPECT_EQ(trackOf(exported(), "P3").find("Bit Rate").asInteger(), 96);

    // Another format: the new copies come, the old ones go.
    host.settings.strings["ConvertFormat"] = "aac:128";
    host.settings.booleans["ConvertAboveBitRate"] = false;
    ASSERT_TRUE(host.extract().empty());
    // Nothing with the old extension may remain: P1.mp3 and P2.mp3 give way to the .m4a copies,
    // while P3 keeps its name.
    EXPECT_EQ(namesOfFolder(host.exportFolder), (std::vector<std::string>{"P1.m4a", "P2.m4a", "P3.mp3"}));
    EXPECT_EQ(readFile(host.exportFolder / "P3.mp3"), readFile(music / "Loud.mp3"))
        << "the MP3 is no longer above the rate that is asked for: its own file comes back";
    EXPECT_EQ(stringOf(trackOf(exported(), "P1").find("Kind")), "AAC audio file");
    EXPECT_EQ(probeAudio(host.exportFolder / "P1.m4a").codec, "aac");

    // Off: every copy is its source again, byte for byte.
    host.settings.strings.erase("ConvertFormat");
    // With the setting gone, conversion is off. The converted copies no longer match what is
    // wanted and are replaced by the source files with their own extensions.
    ASSERT_TRUE(host.extract().empty());
    EXPECT_EQ(namesOfFolder(host.exportFolder), (std::vector<std::string>{"P1.flac", "P2.wav", "P3.mp3"}));
    EXPECT_EQ(readFile(host.exportFolder / "P1.flac"), readFile(music / "Lossless.flac"));
    EXPECT_EQ(stringOf(trackOf(exported(), "P1").find("Kind")), "FLAC audio file");
}

TEST_F(ExtractConvert, anUndecodableSourceIsOneProblemAndLeavesNothing)
{
    // The second track has no "Kind" and is still converted, and the failure of the first does not
    // stop it.
    host.setSource(libraryText(
        {
            {.id = 1,
             .persistentId = "P1",
             .location = core::fileUrlForFile(music / "Broken.flac"),
             .extra = "<key>Kind</key><string>FLAC audio file</string>"},
            {.id = 2, .persistentId = "P2", .location = core::fileUrlForFile(music / "Lossless.flac")},
        },
        {
            {.name = "Library", .persistentId = "MASTER", .items = {1, 2}, .master = true},
            {.name = "Mix", .persistentId = "MIX", .items = {1, 2}},
        }));
    const std::vector<std::string> problems = host.extract();
    ASSERT_EQ(problems.size(), 1U);
    EXPECT_TRUE(problems[0].starts_with("cant_convert " + core::fileUrlForFile(music / "Broken.flac") + ": "))
        << problems[0];
    // The text must be longer than its fixed beginning; an empty reason would make the two lengths
    // equal.
    EXPECT_GT(problems[0].size(), ("cant_convert " + core::fileUrlForFile(music / "Broken.flac") + ": ").size())
        << "the decoder's reason is named";
    EXPECT_EQ(namesOfFolder(host.exportFolder), std::vector<std::string>{"P2.mp3"});
    const Value library = exported();
    // Without a copy there is nothing for an entry to point to, so the track is left out of the
    // exported library as well.
    EXPECT_FALSE(trackOf(library, "P1"));
    EXPECT_TRUE(trackOf(library, "P2"));
}

TEST_F(ExtractConvert, aCopyThatCannotBeMadeAgainLeavesTheEarlierOneInPlace)
{
    ASSERT_TRUE(host.extract().empty());
    exported();
    const std::string earlier = readFile(host.exportFolder / "P1.mp3");
    // The damage alone would not matter while the copy still fits the setting. The change to AAC
    // below is what forces a new conversion, which then fails.
    writeFile(music / "Lossless.flac", "fLaC, damaged since");
    host.settings.strings["ConvertFormat"] = "aac:128";
    const std::vector<std::string> problems = host.extract();
    ASSERT_EQ(problems.size(), 1U);
    EXPECT_TRUE(problems[0].starts_with("cant_convert " + core::fileUrlForFile(music / "Lossless.flac")))
        << problems[0];
    // P2 moves to the new format and its old copy goes. P1 keeps the earlier MP3, because a copy
    // is removed only once its replacement exists.
    EXPECT_EQ(namesOfFolder(host.exportFolder), (std::vector<std::string>{"P1.mp3", "P2.m4a", "P3.mp3"}));
    EXPECT_EQ(readFile(host.exportFolder / "P1.mp3"), earlier);
    // The entry describes the MP3 that is really there, neither the FLAC source nor the AAC file
    // that was asked for.
    const Value track = trackOf(exported(), "P1");
    EXPECT_EQ(stringOf(track.find("Location")), core::fileUrlForFile(host.exportFolder / "P1.mp3"));
    EXPECT_EQ(stringOf(track.find("Kind")), "MPEG audio file");
}

TEST_F(ExtractConvert, aStopBetweenFilesLeavesNoPartialFile)
{
    ASSERT_TRUE(makeAudio(music / "Long.flac", {.codec = "flac", .format = "flac", .seconds = 60}));
    std::vector<TrackData> tracks;
    std::vector<std::optional<std::int64_t>> items;
    // All forty tracks share one source file, but each has its own persistent id and so would get
    // its own copy. That gives plenty of work to interrupt.
    for (std::int64_t id = 1; id <= 40; ++id) {
        tracks.push_back({.id = id,
                          .persistentId = "P" + std::to_string(id),
                          .location = core::fileUrlForFile(music / "Long.flac")});
        items.emplace_back(id);
    }
    host.setSource(libraryText(tracks, {{.name = "Library", .persistentId = "MASTER", .items = items, .master = true},
                                        {.name = "Mix", .persistentId = "MIX", .items = items}}));
    host.settings.strings["ConvertFormat"] = "mp3:320";
    int announced = 0;
    // Both callbacks hold a reference to the local counter, so the host must not run again after
    // this test's body ends.
    host.window.onCall = [&announced](const std::string& call) {
        announced += call.starts_with("updateStatus(convert_file") ? 1 : 0;
    };
    // Becomes true at the twentieth announcement, half of the forty. The upper bound checked below
    // shows that no further file is announced after that.
    host.shouldStop = [&announced] { return announced >= 20; };
    (void)host.extract();
    EXPECT_EQ(host.endings(), std::vector<std::string>{"stopProgress wait"});
    EXPECT_LE(announced, 20);
    // How many copies were finished is left open. Each one that is there must have its final name
    // and its full 60 seconds, which rules out cut-off or temporary files.
    for (const std::string& name : namesOfFolder(host.exportFolder)) {
        EXPECT_TRUE(name.starts_with("P") && name.ends_with(".mp3")) << name << " is left behind";
        EXPECT_NEAR(probeAudio(host.exportFolder / name).duration, 60.0, 0.5) << name << " is whole";
    }
    EXPECT_FALSE(fs::exists(host.output)) << "a stopped run saves nothing";
}

}  // namespace
}  // namespace quarrow::test

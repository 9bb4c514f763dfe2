// SPDX-License-Identifier: GPL-3.0-or-later
// The conversion rules (which sources convert, whether an earlier copy still serves) and the
// converter itself on real audio files that ffmpeg makes for the test.

#include "core/convert/audio_conversion.h"
#include "core/convert/folder_converter.h"
#include "core/system/child_process.h"
#include "support/audio_fixture.h"
#include "support/extract_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace quarrow::test {
namespace {

using core::AudioFormat;
using core::ConversionSettings;
using core::ConversionTarget;
using core::ConvertedFile;
using core::ConvertSources;

// A target is a format with an optional colon and bit rate. Without a rate the format brings its
// own, 192 for mp3 and 256 for aac; a rate that does not fit refuses the whole text instead of
// being moved to a near one.
TEST(ConversionTarget, readsFormatsAndBitRatesAndRefusesWhatTheEncoderCannotGive)
{
    struct Case {
        const char* name;
        const char* text;
        std::optional<ConversionTarget> expected;
    };
    // The rate mp3:200 is refused although it lies between 192 and 320, which are both accepted,
    // so for mp3 a check of lowest and highest would not do. The rates for aac and opus are tried
    // beyond either end.
    const Case cases[] = {
        {.name = "format alone", .text = "mp3", .expected = ConversionTarget{AudioFormat::Mp3, 192}},
        {.name = "letter case", .text = "AAC:128", .expected = ConversionTarget{AudioFormat::Aac, 128}},
        {.name = "m4a names aac", .text = "m4a", .expected = ConversionTarget{AudioFormat::Aac, 256}},
        {.name = "opus", .text = "opus:96", .expected = ConversionTarget{AudioFormat::Opus, 96}},
        {.name = "ffmpeg's k", .text = "mp3:320k", .expected = ConversionTarget{AudioFormat::Mp3, 320}},
        {.name = "no mp3 rate", .text = "mp3:200", .expected = std::nullopt},
        {.name = "too high", .text = "aac:1000", .expected = std::nullopt},
        {.name = "too low", .text = "opus:8", .expected = std::nullopt},
        {.name = "not a number", .text = "mp3:fast", .expected = std::nullopt},
        {.name = "empty rate", .text = "mp3:", .expected = std::nullopt},
        {.name = "unknown format", .text = "flac", .expected = std::nullopt},
        {.name = "empty", .text = "", .expected = std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ConversionTarget> target = core::parseConversionTarget(c.text);
        EXPECT_EQ(target, c.expected);
        if (target) {
            // Compares targets and not texts, since several spellings may mean the same: "m4a" is
            // read as Aac at 256, and whatever text that gives must be read as Aac at 256 again.
            EXPECT_EQ(core::parseConversionTarget(core::conversionTargetText(*target)), target);
        }
    }
}

TEST(ConversionTarget, comesFromTheSettingsAndIsOffWithoutThem)
{
    MemorySettings settings;
    EXPECT_FALSE(core::conversionSettings(settings).target);
    settings.strings["ConvertFormat"] = "opus:128";
    settings.booleans["ConvertAboveBitRate"] = true;
    const ConversionSettings read = core::conversionSettings(settings);
    EXPECT_EQ(read.target, (ConversionTarget{AudioFormat::Opus, 128}));
    EXPECT_EQ(read.sources, ConvertSources::AboveBitRate);
    // An unknown format switches conversion off, though a valid one was read just before; it
    // neither throws nor keeps the earlier target.
    settings.strings["ConvertFormat"] = "wma";
    EXPECT_FALSE(core::conversionSettings(settings).target);
}

/// A track dictionary holding only the values the rules look at.
library::LibraryPtr trackDocument(const std::string& kind, std::optional<int> bitRate)
{
    // The root dictionary is itself the track. The kind goes into the XML as it is, so it must not
    // hold characters such as & or <. Without a bit rate the key is left out altogether, which is
    // not the same as a rate of 0.
    std::string xml = "<plist version=\"1.0\"><dict><key>Kind</key><string>" + kind + "</string>";
    if (bitRate) {
        xml += "<key>Bit Rate</key><integer>" + std::to_string(*bitRate) + "</integer>";
    }
    return parseLibrary(xml + "</dict></plist>");
}

TEST(ConversionRules, convertLosslessAndUnusualFormatsAndLossyOnesOnlyAboveTheBitRateWhenAsked)
{
    struct Case {
        const char* name;
        const char* file;
        const char* kind;
        std::optional<int> bitRate;
        ConvertSources sources;
        bool converts;
    };
    // The extension m4a may hold AAC or Apple Lossless, so the kind decides, or else the bit rate:
    // "Datei" says nothing, but 900 counts as lossless while AAC at 256 does not. AboveBitRate is
    // strict: against the target's 192, an mp3 at 320 converts, one at 192 stays, and so does one
    // with no known rate. Vorbis, wma and opus convert even under Lossless and at rates below the
    // target, because there the format is the reason.
    const Case cases[] = {
        {"flac", "a.flac", "FLAC audio file", 900, ConvertSources::Lossless, true},
        {"wav, upper case", "a.WAV", "WAV audio file", 1411, ConvertSources::Lossless, true},
        {"aiff", "a.aiff", "AIFF audio file", 1411, ConvertSources::Lossless, true},
        {"alac by kind", "a.m4a", "Apple Lossless audio file", std::nullopt, ConvertSources::Lossless, true},
        {"alac by its German kind", "a.m4a", "Apple Lossless-Audiodatei", 700, ConvertSources::Lossless, true},
        {"alac by bit rate", "a.m4a", "Datei", 900, ConvertSources::Lossless, true},
        {"aac stays", "a.m4a", "AAC audio file", 256, ConvertSources::Lossless, false},
        {"aac above, asked", "a.m4a", "AAC audio file", 256, ConvertSources::AboveBitRate, true},
        {"mp3 stays", "a.mp3", "MPEG audio file", 320, ConvertSources::Lossless, false},
        {"mp3 above, asked", "a.MP3", "MPEG audio file", 320, ConvertSources::AboveBitRate, true},
        {"mp3 at the rate", "a.mp3", "MPEG audio file", 192, ConvertSources::AboveBitRate, false},
        {"mp3 without rate", "a.mp3", "MPEG audio file", std::nullopt, ConvertSources::AboveBitRate, false},
        {"vorbis", "a.ogg", "Ogg Vorbis", 128, ConvertSources::Lossless, true},
        {"wma", "a.wma", "Windows Media", 128, ConvertSources::Lossless, true},
        {"opus into mp3", "a.opus", "Opus", 96, ConvertSources::Lossless, true},
        {"protected", "a.m4p", "Protected AAC audio file", 128, ConvertSources::AboveBitRate, false},
        {"unknown", "a.xyz", "", std::nullopt, ConvertSources::Lossless, false},
        {"no extension", "a", "", std::nullopt, ConvertSources::Lossless, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const library::LibraryPtr track = trackDocument(c.kind, c.bitRate);
        const ConversionSettings settings{ConversionTarget{AudioFormat::Mp3, 192}, c.sources};
        EXPECT_EQ(core::conversionFor(settings, track->root(), c.file).has_value(), c.converts);
        // Settings made without values have no target, so even the rows that convert above must
        // give nothing here.
        EXPECT_FALSE(core::conversionFor(ConversionSettings{}, track->root(), c.file)) << "off converts nothing";
    }
    // Opus stays Opus when that is the target.
    const library::LibraryPtr opus = trackDocument("Opus", 96);
    // Neither reason to convert applies: the format is already the wanted one, and 96 is not above
    // 128.
    EXPECT_FALSE(core::conversionFor({ConversionTarget{AudioFormat::Opus, 128}, ConvertSources::AboveBitRate},
                                     opus->root(), "a.opus"));
}

TEST(ConversionRules, anEarlierCopyServesOnlyInTheFormatAndBitRateNowWanted)
{
    const library::LibraryPtr flacSource = trackDocument("FLAC audio file", 900);
    const library::LibraryPtr mp3Source = trackDocument("MPEG audio file", 320);
    const library::LibraryPtr converted192 = trackDocument("MPEG audio file", 192);
    const library::LibraryPtr converted128 = trackDocument("MPEG audio file", 128);
    const ConversionSettings off{};
    const ConversionSettings mp3{ConversionTarget{AudioFormat::Mp3, 192}, ConvertSources::Lossless};
    const ConversionTarget mp3Target{AudioFormat::Mp3, 192};
    const ConversionTarget aacTarget{AudioFormat::Aac, 192};
    struct Case {
        const char* name;
        const ConversionSettings& settings;
        // What is to happen to the source now: a target means convert, nullopt means copy it as it
        // is.
        std::optional<ConversionTarget> plan;
        library::Value source;
        const char* sourceFile;
        library::Value earlier;
        const char* earlierFile;
        bool serves;
    };
    // With a plan, the earlier file must match the plan's format and rate. The row "another
    // format" passes settings for mp3 but a plan for aac, so the plan counts and not the settings.
    // Without a plan, the earlier file must look like a plain copy of the source: P.MP3 serves for
    // a.mp3, as letter case does not matter, but an mp3 at 192 does not serve for a source at 320,
    // where only the bit rate tells them apart.
    const Case cases[] = {
        {"converted as now wanted", mp3, mp3Target, flacSource->root(), "a.flac", converted192->root(), "P.mp3", true},
        {"another bit rate", mp3, mp3Target, flacSource->root(), "a.flac", converted128->root(), "P.mp3", false},
        {"another format", mp3, aacTarget, flacSource->root(), "a.flac", converted192->root(), "P.mp3", false},
        {"plain copy, now converted", mp3, mp3Target, flacSource->root(), "a.flac", flacSource->root(), "P.flac",
         false},
        {"converted, now off", off, std::nullopt, flacSource->root(), "a.flac", converted192->root(), "P.mp3", false},
        {"plain copy, off", off, std::nullopt, mp3Source->root(), "a.mp3", mp3Source->root(), "P.MP3", true},
        {"the user's own file, off", off, std::nullopt, mp3Source->root(), "/music/a.mp3", mp3Source->root(),
         "/music/a.mp3", true},
        {"re-encoded above, now copied", mp3, std::nullopt, mp3Source->root(), "a.mp3", converted192->root(), "P.mp3",
         false},
        {"plain copy, copied", mp3, std::nullopt, mp3Source->root(), "a.mp3", mp3Source->root(), "P.mp3", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(core::earlierCopyServes(c.settings, c.plan, c.source, c.sourceFile, c.earlier, c.earlierFile),
                  c.serves);
    }
}

TEST(ChildProcess, handsOverInputGathersOutputAndAnswersAProgramThatIsNotThere)
{
    std::string input(1 << 20, 'x');  // more than a pipe holds, so writing and reading interleave
    // Only the first 10 characters of output are wanted, but the rest of the 1 MiB must still be
    // read: cat would otherwise block on a full pipe, and the script would never reach its echo
    // and exit 3.
    const core::ProcessResult echoed = core::runProcess({"sh", "-c", "cat; echo oops >&2; exit 3"}, input, 10);
    EXPECT_TRUE(echoed.started);
    EXPECT_EQ(echoed.exitCode, 3);
    EXPECT_EQ(echoed.output, std::string(10, 'x'));
    EXPECT_EQ(echoed.errors, "oops\n");

    // The program may end before the input is written. Writing to a pipe without a reader raises
    // SIGPIPE, which by default would end the whole test program.
    const core::ProcessResult closed = core::runProcess({"true"}, input);
    EXPECT_TRUE(closed.succeeded()) << "a program that reads nothing must not hang or kill us";

    // A program that is not there is reported through started, not by an exception.
    EXPECT_FALSE(core::runProcess({"quarrow-no-such-program"}).started);

    std::atomic<bool> cancel{false};
    // Sets the flag from a second thread while runProcess is waiting, so the wait has to look at
    // the flag again and again and not just at its start.
    std::thread canceller([&cancel] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancel = true;
    });
    const core::ProcessResult killed = core::runProcess({"sleep", "30"}, {}, 0, &cancel);
    // Must come before the thread and the flag go out of scope: destroying a thread that was not
    // joined ends the program.
    canceller.join();
    EXPECT_TRUE(killed.cancelled);
    EXPECT_FALSE(killed.succeeded());
}

class Converter : public ::testing::Test {
protected:
    // SetUp runs ahead of each test body of this fixture, so the need for ffmpeg is stated once
    // for all of them.
    void SetUp() override { QUARROW_REQUIRE_FFMPEG(); }

    // GoogleTest makes a new fixture object for each test, so no test meets the files of another.
    Sandbox sandbox;
};

TEST_F(Converter, convertsIntoEachFormatKeepingTheMusicTagsAndCover)
{
    const fs::path flac = sandbox / "in" / "source.flac";
    ASSERT_TRUE(makeAudio(flac, {.codec = "flac", .format = "flac"}));
    struct Case {
        const char* name;
        ConversionTarget target;
        const char* codec;
    };
    const Case cases[] = {
        {"mp3", {AudioFormat::Mp3, 128}, "mp3"},
        {"aac", {AudioFormat::Aac, 128}, "aac"},
        {"opus", {AudioFormat::Opus, 96}, "opus"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The extension comes without its dot, which is why the dot stands in "out.".
        const fs::path out = sandbox / (std::string("out.") + std::string(core::extensionOf(c.target.format)));
        const ConvertedFile converted = core::convertAudioFile(flac, out, c.target);
        // An ASSERT, because the size and the probe below need the file. It leaves the whole test,
        // so the formats after a failed one are not tried.
        ASSERT_EQ(converted.status, ConvertedFile::Status::Converted) << converted.reason;
        EXPECT_EQ(converted.size, fs::file_size(out));
        const Probe probe = probeAudio(out);
        ASSERT_TRUE(probe.readable);
        EXPECT_EQ(probe.codec, c.codec);
        // Lossy encoders work in blocks of fixed length and may pad the ends, so the second of
        // music is compared with some room.
        EXPECT_NEAR(probe.duration, 1.0, 0.1);
        // The rate is not fixed here, since an encoder may change it (Opus works at 48 kHz). What
        // counts is that the reported rate is the one in the file.
        EXPECT_EQ(converted.sampleRate, probe.sampleRate);
        EXPECT_EQ(probe.tag("title"), "Tëst");
        EXPECT_EQ(probe.tag("artist"), "Ärtist");
        EXPECT_EQ(probe.tag("album"), "Albüm");
        EXPECT_TRUE(probe.cover);
    }
}

TEST_F(Converter, convertsEachSourceFormatWithItsTags)
{
    struct Case {
        const char* name;
        const char* file;
        AudioEncoding encoding;
    };
    // The wav row keeps the default for the cover, yet no cover is expected from it, as the check
    // below makes an exception for that format. An Ogg file carries its tags on the audio stream
    // and not on the container, so a converter that takes over only the container's tags would
    // lose the title in that row.
    const Case cases[] = {
        {"alac", "a.m4a", {.codec = "alac", .format = "ipod"}},
        {"wav", "a.wav", {.codec = "pcm_s16le", .format = "wav"}},
        {"aiff", "a.aiff", {.codec = "pcm_s16be", .format = "aiff", .cover = false}},
        {"flac without cover", "b.flac", {.codec = "flac", .format = "flac", .cover = false}},
        {"vorbis, tags on its stream", "a.ogg", {.codec = "libvorbis", .format = "ogg", .cover = false}},
        {"mp3 above the rate", "a.mp3", {.codec = "libmp3lame", .format = "mp3", .bitRate = "320k"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path source = sandbox / "in" / c.file;
        ASSERT_TRUE(makeAudio(source, c.encoding));
        // Six sources times three formats make 18 conversions. convertAudioFile is called
        // directly, so the rules of conversionFor play no part and an mp3 is converted to mp3 as
        // well. The output names repeat from source to source, so later rounds write over the file
        // of an earlier one.
        for (const AudioFormat format : {AudioFormat::Mp3, AudioFormat::Aac, AudioFormat::Opus}) {
            const fs::path out = sandbox / (std::string("out.") + std::string(core::extensionOf(format)));
            const ConvertedFile converted = core::convertAudioFile(source, out, ConversionTarget{format, 128});
            ASSERT_EQ(converted.status, ConvertedFile::Status::Converted) << converted.reason;
            const Probe probe = probeAudio(out);
            EXPECT_NEAR(probe.duration, 1.0, 0.1);
            EXPECT_EQ(probe.tag("title"), "Tëst");
            EXPECT_EQ(probe.cover, c.encoding.cover && c.encoding.format != "wav") << core::extensionOf(format);
        }
    }
}

TEST_F(Converter, namesTheDecodersReasonForASourceItCannotRead)
{
    const fs::path broken = sandbox / "broken.flac";
    // Starts with the marker of a real FLAC file, so that it can be taken for one and fail only
    // when its contents are read.
    writeFile(broken, "fLaC but nothing after that a decoder could use");
    const ConvertedFile converted =
        core::convertAudioFile(broken, sandbox / "out.mp3", ConversionTarget{AudioFormat::Mp3, 128});
    EXPECT_EQ(converted.status, ConvertedFile::Status::Failed);
    EXPECT_FALSE(converted.reason.empty());
    // The reason is meant to stand without the path of the source.
    EXPECT_EQ(converted.reason.find(broken.string()), std::string::npos) << converted.reason;

    // A missing source must end as Failed with a reason too, just like a damaged one.
    const ConvertedFile missing =
        core::convertAudioFile(sandbox / "none.flac", sandbox / "out.mp3", ConversionTarget{AudioFormat::Mp3, 128});
    EXPECT_EQ(missing.status, ConvertedFile::Status::Failed);
    EXPECT_FALSE(missing.reason.empty());
}

TEST_F(Converter, folderConverterNamesCopiesAndLeavesNothingOfFailuresOrCancelledFiles)
{
    const fs::path flac = sandbox / "in" / "source.flac";
    ASSERT_TRUE(makeAudio(flac, {.codec = "flac", .format = "flac"}));
    const fs::path broken = sandbox / "in" / "broken.flac";
    writeFile(broken, "not audio");
    const fs::path folder = sandbox / "out";
    fs::create_directories(folder);
    writeFile(folder / "P3.mp3", "an earlier copy");
    {
        // The block ends the converter's life before the folder is listed. Results are checked by
        // position: they come in the order of the add calls, whichever file is done first, and one
        // failure does not stop the files after it.
        core::FolderConverter converter(folder, 2);
        converter.add(flac, "P1.mp3", ConversionTarget{AudioFormat::Mp3, 128});
        converter.add(broken, "P2.mp3", ConversionTarget{AudioFormat::Mp3, 128});
        converter.add(flac, "P3.mp3", ConversionTarget{AudioFormat::Mp3, 128});
        converter.add(flac, "P4.flac", std::nullopt);
        const std::vector<ConvertedFile> results = converter.finish();
        ASSERT_EQ(results.size(), 4U);
        EXPECT_EQ(results[0].status, ConvertedFile::Status::Converted);
        EXPECT_EQ(results[1].status, ConvertedFile::Status::Failed);
        EXPECT_EQ(results[2].status, ConvertedFile::Status::Converted);
        // A plain copy also reports Converted; there is no status of its own for it.
        EXPECT_EQ(results[3].status, ConvertedFile::Status::Converted);
    }
    // The full list is compared, so a leftover of the failed P2 or a temporary file under another
    // name would show.
    EXPECT_EQ(namesOfFolder(folder), (std::vector<std::string>{"P1.mp3", "P3.mp3", "P4.flac"}));
    EXPECT_NE(readFile(folder / "P3.mp3"), "an earlier copy") << "an earlier copy is replaced";
    EXPECT_EQ(readFile(folder / "P4.flac"), readFile(flac)) << "without a target the file is copied byte for byte";

    // Cancelled with one file under way and more queued: what finished stays, nothing else.
    const fs::path longFlac = sandbox / "in" / "long.flac";
    // Two minutes of music, so that the encoder is likely to be still at work when the cancel
    // comes 300 ms later.
    ASSERT_TRUE(makeAudio(longFlac, {.codec = "flac", .format = "flac", .seconds = 120}));
    const fs::path second = sandbox / "second";
    fs::create_directories(second);
    core::FolderConverter converter(second, 1);
    converter.add(longFlac, "L1.mp3", ConversionTarget{AudioFormat::Mp3, 320});
    converter.add(longFlac, "L2.mp3", ConversionTarget{AudioFormat::Mp3, 320});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    converter.cancel();
    // After a cancel finish() still gives one result for each file added, so L2, which was waiting
    // its turn, must be there as Cancelled.
    const std::vector<ConvertedFile> results = converter.finish();
    ASSERT_EQ(results.size(), 2U);
    EXPECT_EQ(results[1].status, ConvertedFile::Status::Cancelled);
    // A fast machine may finish L1 within the 300 ms, so both outcomes are accepted, each with its
    // own contents of the folder.
    if (results[0].status == ConvertedFile::Status::Converted) {
        EXPECT_EQ(namesOfFolder(second), std::vector<std::string>{"L1.mp3"});
    } else {
        EXPECT_EQ(results[0].status, ConvertedFile::Status::Cancelled);
        EXPECT_TRUE(namesOfFolder(second).empty());
    }
}

}  // namespace
}  // namespace quarrow::test

namespace quarrow::test {
namespace {

TEST_F(Converter, aConversionWhoseProgressStandsStillIsEndedAndOneThatMovesIsNot)
{
    const fs::path flac = sandbox / "in" / "source.flac";
    const fs::path mp3 = sandbox / "in" / "made.mp3";
    ASSERT_TRUE(makeAudio(flac, {.codec = "flac", .format = "flac"}));
    ASSERT_TRUE(makeAudio(mp3, {.codec = "libmp3lame", .format = "mp3", .bitRate = "128k"}));
    struct Case {
        const char* name;
        const char* script;  // $out: the output file
        bool converted;
    };
    // The moving scripts take 8 times 0.3 s, about 2.4 s, well over the limit of 1 s, while each
    // pause stays below it; so the limit counts from the last progress and not from the start.
    // Either sign is enough alone: a growing file without reports, or a growing time without a
    // file. The same time reported twice is no progress. The exec puts sleep in the shell's place,
    // so ending the child ends the sleep too, and no orphan keeps the pipes open.
    const Case cases[] = {
        {"writes a little, then stands still", "echo start > \"$out\"; exec sleep 600", false},
        {"reports a time that never grows", "echo out_time_us=5; echo out_time_us=5; exec sleep 600", false},
        {"keeps writing for longer than the limit", "for i in 1 2 3 4 5 6 7 8; do echo x >> \"$out\"; sleep 0.3; done",
         true},
        {"keeps reporting a growing time", "for i in 1 2 3 4 5 6 7 8; do echo out_time_us=$i; sleep 0.3; done", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path fake = sandbox / "fake-ffmpeg";
        // The loop leaves the last argument in out, which is where ffmpeg takes its output file,
        // and a leading "file:" is cut off to get a plain path. The cp comes after the script of
        // the case, so the cases that exec sleep never reach it; for the others it replaces the
        // lines of x with real audio.
        writeFile(fake, std::string("#!/bin/sh\nfor a; do out=$a; done; out=${out#file:}\n") + c.script + "\ncp '" +
                            mp3.string() + "' \"$out\"\n");
        // A newly written file is not executable, and without this the script could not be
        // started.
        fs::permissions(fake, fs::perms::owner_all);
        core::ConverterTools tools;
        tools.ffmpeg = fake.string();
        tools.stallLimit = std::chrono::seconds(1);
        const auto started = std::chrono::steady_clock::now();
        const ConvertedFile result =
            core::convertAudioFile(flac, sandbox / "out.mp3", ConversionTarget{AudioFormat::Mp3, 128}, nullptr, tools);
        // Lies between the 2.4 s of the moving scripts and the 600 s of the sleeping ones, so it
        // fails if a stalled run is waited for to its end.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(8));
        if (c.converted) {
            EXPECT_EQ(result.status, ConvertedFile::Status::Converted) << result.reason;
        } else {
            EXPECT_EQ(result.status, ConvertedFile::Status::Failed);
            EXPECT_NE(result.reason.find("made no progress for 1 seconds"), std::string::npos) << result.reason;
        }
    }
}

}  // namespace
}  // namespace quarrow::test

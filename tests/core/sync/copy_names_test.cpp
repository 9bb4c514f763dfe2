// SPDX-License-Identifier: GPL-3.0-or-later
// The readable layout of the export folder: where each track's copy goes, made safe for FAT,
// exFAT and Windows, and numbered where names clash.

#include "core/sync/copy_names.h"
#include "library/document_builder.h"
#include "support/m3u8_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace quarrow::test {
namespace {

using library::Value;

/// A track's tags, as the library holds them; absent ones are left out.
struct Tags {
    // The empty braces start each tag as absent, so a case can name just the tags it needs.
    // Designated initializers must follow the order of declaration here.
    std::optional<std::string> name{}, artist{}, albumArtist{}, album{};
    std::optional<std::int64_t> track{}, disc{}, discs{};
    // False leaves the tag out of the track altogether; it is not written as a false value.
    bool compilation = false;
};

// Turns Tags into library tracks, all made by one builder. Keep the object alive while its values
// are in use, since they come from dictionaries that the builder creates.
class Tracks {
public:
    Value make(const Tags& tags)
    {
        library::MutableDictionary& track = m_builder.newDictionary();
        // Tests for presence, not for content: an empty artist is still written, which lets the
        // "empty names" case differ from "missing names".
        const auto text = [&](std::string_view key, const std::optional<std::string>& value) {
            if (value) {
                track.append(key, Value::string(m_builder.keep(*value)));
            }
        };
        // A number 0 is written as well, so the naming code itself has to treat track 0 as no
        // number.
        const auto number = [&](std::string_view key, std::optional<std::int64_t> value) {
            if (value) {
                track.append(key, Value::integer(*value));
            }
        };
        text("Name", tags.name);
        text("Artist", tags.artist);
        text("Album Artist", tags.albumArtist);
        text("Album", tags.album);
        number("Track Number", tags.track);
        number("Disc Number", tags.disc);
        number("Disc Count", tags.discs);
        if (tags.compilation) {
            track.append("Compilation", Value::boolean(true));
        }
        return track.value();
    }

private:
    library::DocumentBuilder m_builder;
};

// Repeats a whole string, not a char, so that a character of several UTF-8 bytes can be used.
std::string repeat(const std::string& part, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += part;
    }
    return text;
}

TEST(ReadableCopyNames, placesEachTrackAsAnITunesMediaFolderDoes)
{
    // The album artist wins over the artist, and a compilation over both. The disc is shown when
    // there is more than one: disc 2 of 3 with track 7 gives "2-07", while disc 1 of 1 gives "07".
    // Device names get an underscore before the first dot, so "nul.live" becomes "nul_.live".
    struct Case {
        const char* name;
        Tags tags;
        std::string extension;
        // Each part of the path may take 255 bytes. The title keeps 251 letters because ".mp3"
        // needs 4. The note character has 4 bytes in UTF-8, so 63 of them make 252 and a 64th
        // would reach 256; the cut falls between characters, never inside one.
        std::string expected;
    } const cases[] = {
        {"album artist first",
         {.name = "Song", .artist = "Guest", .albumArtist = "Band", .album = "Record", .track = 3},
         ".mp3",
         "Band/Record/03 Song.mp3"},
        {"artist without album artist",
         {.name = "Song", .artist = "Solo", .album = "Live", .track = 12},
         ".m4a",
         "Solo/Live/12 Song.m4a"},
        {"compilation",
         {.name = "Hit", .artist = "One", .albumArtist = "Various", .album = "Now 5", .track = 1, .compilation = true},
         ".mp3",
         "Compilations/Now 5/01 Hit.mp3"},
        {"several discs",
         {.name = "Song", .artist = "A", .album = "Box", .track = 7, .disc = 2, .discs = 3},
         ".flac",
         "A/Box/2-07 Song.flac"},
        {"one disc of one",
         {.name = "Song", .artist = "A", .album = "B", .track = 7, .disc = 1, .discs = 1},
         ".mp3",
         "A/B/07 Song.mp3"},
        {"no track number", {.name = "Song", .artist = "A", .album = "B"}, ".mp3", "A/B/Song.mp3"},
        {"track number 0", {.name = "Song", .artist = "A", .album = "B", .track = 0}, ".mp3", "A/B/Song.mp3"},
        {"three digits", {.name = "Song", .artist = "A", .album = "B", .track = 104}, ".mp3", "A/B/104 Song.mp3"},
        {"missing names", {.name = "Song"}, ".mp3", "Unknown Artist/Unknown Album/Song.mp3"},
        {"empty names",
         {.name = "Song", .artist = "", .albumArtist = " ", .album = ""},
         ".mp3",
         "Unknown Artist/Unknown Album/Song.mp3"},
        {"no title", {.artist = "A", .album = "B", .track = 2}, ".mp3", "A/B/02 track file.mp3"},
        {"no extension", {.name = "Song", .artist = "A", .album = "B"}, "", "A/B/Song"},
        {"reserved characters",
         {.name = "What? <Live>", .artist = "AC/DC", .album = "Who: \"Best\" | *", .track = 1},
         ".mp3",
         "AC_DC/Who_ _Best_ _ _/01 What_ _Live_.mp3"},
        {"trailing dots and spaces",
         {.name = "Song...", .artist = "R.E.M.", .album = "Out of Time  "},
         ".mp3",
         "R.E.M/Out of Time/Song.mp3"},
        {"device names", {.name = "Aux", .artist = "CON", .album = "nul.live"}, ".mp3", "CON_/nul_.live/Aux_.mp3"},
        {"hidden and climbing names",
         {.name = ".quarrow-playlists", .artist = "..", .album = "."},
         ".mp3",
         "__/_/_quarrow-playlists.mp3"},
        {"long names",
         {.name = repeat("n", 300), .artist = repeat("a", 300), .album = repeat("\U0001F3B5", 200)},
         ".mp3",
         repeat("a", 255) + "/" + repeat("\U0001F3B5", 63) + "/" + repeat("n", 251) + ".mp3"},
    };
    Tracks tracks;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // "track file" is the title used when a track has none, as in "02 track file.mp3".
        const core::WantedCopy wanted{core::readablePlaceOf(tracks.make(c.tags), "track file"), c.extension, "P1"};
        EXPECT_EQ(core::readableNameAlone(wanted), c.expected);
        // With nothing to clash with, the assigned name must equal the name formed alone.
        EXPECT_EQ(core::assignReadableNames({wanted}), std::vector<std::string>{c.expected});
        std::string_view rest = c.expected;
        // Takes the path apart at its slashes. "A/B/Song.mp3" yields "A", "B" and "Song.mp3"; the
        // last round finds no slash, checks what is left and empties rest, which ends the loop.
        for (std::size_t slash = rest.find('/'); !rest.empty(); slash = rest.find('/')) {
            expectFatSafe(std::string(rest.substr(0, slash)));
            // Without the test for npos, slash + 1 would wrap round to 0 and the last part would
            // be checked for ever.
            rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        }
    }
}

// Names must not depend on the order of the library, or copies would change names from one run to
// the next. Each case is therefore assigned twice, forwards and backwards.
TEST(ReadableCopyNames, numbersClashesAlsoByLetterCaseInAnOrderOfNamesAndIdsAlone)
{
    struct Copy {
        Tags tags;
        std::string extension;
        std::string persistentId;
    };
    struct Case {
        const char* name;
        std::vector<Copy> copies;
        // In the order of the copies, not of the numbering: in the first case P2 is listed first
        // and gets "(2)", because P1 has the lower id.
        std::vector<std::string> expected;
    } const cases[] = {
        {"same title, numbered by persistent id",
         {{{.name = "Intro", .artist = "A", .album = "B"}, ".mp3", "P2"},
          {{.name = "Intro", .artist = "A", .album = "B"}, ".mp3", "P1"}},
         {"A/B/Intro (2).mp3", "A/B/Intro.mp3"}},
        {"by letter case",
         {{{.name = "intro", .artist = "A", .album = "B"}, ".mp3", "P1"},
          {{.name = "Intro", .artist = "A", .album = "B"}, ".mp3", "P2"}},
         {"A/B/intro (2).mp3", "A/B/Intro.mp3"}},
        {"extensions that differ in letter case",
         {{{.name = "Intro", .artist = "A", .album = "B"}, ".mp3", "P1"},
          {{.name = "Intro", .artist = "A", .album = "B"}, ".MP3", "P2"}},
         {"A/B/Intro (2).mp3", "A/B/Intro.MP3"}},
        {"other extensions never clash",
         {{{.name = "Intro", .artist = "A", .album = "B"}, ".mp3", "P1"},
          {{.name = "Intro", .artist = "A", .album = "B"}, ".m4a", "P2"}},
         {"A/B/Intro.mp3", "A/B/Intro.m4a"}},
        {"other albums never clash",
         {{{.name = "Intro", .artist = "A", .album = "B"}, ".mp3", "P1"},
          {{.name = "Intro", .artist = "A", .album = "C"}, ".mp3", "P2"}},
         {"A/B/Intro.mp3", "A/C/Intro.mp3"}},
        {"folders that differ in letter case are one folder",
         {{{.name = "One", .artist = "Abba", .album = "Gold"}, ".mp3", "P1"},
          {{.name = "One", .artist = "ABBA", .album = "GOLD"}, ".mp3", "P2"},
          {{.name = "Two", .artist = "abba", .album = "gold"}, ".mp3", "P3"}},
         {"ABBA/GOLD/One.mp3", "ABBA/GOLD/One (2).mp3", "ABBA/GOLD/Two.mp3"}},
        {"a real (2) keeps its name",
         {{{.name = "Mix", .artist = "A", .album = "B"}, ".mp3", "P1"},
          {{.name = "Mix", .artist = "A", .album = "B"}, ".mp3", "P2"},
          {{.name = "Mix (2)", .artist = "A", .album = "B"}, ".mp3", "P3"}},
         {"A/B/Mix.mp3", "A/B/Mix (3).mp3", "A/B/Mix (2).mp3"}},
        {"same after making safe",
         {{{.name = "A/B", .artist = "X", .album = "Y"}, ".mp3", "P1"},
          {{.name = "A:B", .artist = "X", .album = "Y"}, ".mp3", "P2"}},
         {"X/Y/A_B.mp3", "X/Y/A_B (2).mp3"}},
        {"long names numbered within the limits",
         {{{.name = repeat("x", 300) + "1", .artist = "A", .album = "B"}, ".mp3", "P1"},
          {{.name = repeat("x", 300) + "2", .artist = "A", .album = "B"}, ".mp3", "P2"}},
         {"A/B/" + repeat("x", 251) + ".mp3", "A/B/" + repeat("x", 247) + " (2).mp3"}},
    };
    // Declared outside the loop, so the builder outlives the tracks of each case.
    Tracks tracks;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<core::WantedCopy> wanted;
        // All copies of a case are collected before names are assigned, since a clash can be seen
        // only among the whole set.
        for (const Copy& copy : c.copies) {
            wanted.push_back(
                {core::readablePlaceOf(tracks.make(copy.tags), "file"), copy.extension, copy.persistentId});
        }
        // In the long-names case the differing last digit is cut off, so both titles clash. The
        // number takes its room from the title: 247 + 4 for " (2)" + 4 for ".mp3" = 255.
        EXPECT_EQ(core::assignReadableNames(wanted), c.expected);
        // The order the tracks come in changes nothing.
        std::vector<core::WantedCopy> reversed(wanted.rbegin(), wanted.rend());
        std::vector<std::string> names = core::assignReadableNames(reversed);
        // Names come back in the order of the input, so they are turned round to line up with the
        // expected list.
        std::reverse(names.begin(), names.end());
        EXPECT_EQ(names, c.expected);
    }
}

TEST(ReadableCopyNames, theSettingAndTheExtension)
{
    EXPECT_EQ(core::parseCopyNames("ids"), core::CopyNames::Ids);
    EXPECT_EQ(core::parseCopyNames("readable"), core::CopyNames::Readable);
    // The stored word must match in letter case; other spellings and the empty text give nothing
    // instead of a default.
    EXPECT_EQ(core::parseCopyNames("Readable"), std::nullopt);
    EXPECT_EQ(core::parseCopyNames(""), std::nullopt);
    // Writing a layout and parsing it again must return the same layout, or a saved setting could
    // not be read back.
    for (const core::CopyNames layout : {core::CopyNames::Ids, core::CopyNames::Readable}) {
        EXPECT_EQ(core::parseCopyNames(core::copyNamesText(layout)), layout);
    }
    // The extension keeps its dot and its letter case, and with several dots the last one counts.
    EXPECT_EQ(core::copyExtensionOf("song.MP3"), ".MP3");
    EXPECT_EQ(core::copyExtensionOf("archive.tar.flac"), ".flac");
    EXPECT_EQ(core::copyExtensionOf("song"), "");
    // A dot at the very start marks a hidden name, not an extension; a dot at the very end has
    // nothing after it.
    EXPECT_EQ(core::copyExtensionOf(".hidden"), "");
    EXPECT_EQ(core::copyExtensionOf("song."), "");
    // A character that is reserved in file names makes the whole extension drop out; it is not
    // replaced by an underscore as in titles.
    EXPECT_EQ(core::copyExtensionOf("song.m:p3"), "");
    // Outermost folder first, each with its full path from the top, so a caller can go through
    // them in order and meet a parent before its child.
    EXPECT_EQ(core::parentFoldersOf("A/B/c.mp3"), (std::vector<std::string_view>{"A", "A/B"}));
    EXPECT_TRUE(core::parentFoldersOf("c.mp3").empty());
}

}  // namespace
}  // namespace quarrow::test

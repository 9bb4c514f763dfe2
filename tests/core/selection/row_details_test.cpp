// SPDX-License-Identifier: GPL-3.0-or-later
// What the lists show beyond names: each row's weight, the filter's keys, and the reason a
// library file could not be read.

#include "core/load/read_failure.h"
#include "core/selection/row_weights.h"
#include "core/selection/selection_order.h"

#include "library/plist_reader.h"

#include <gtest/gtest.h>

namespace quarrow::core {
namespace {

// Parses a small library text and checks what is derived from it for display. Rows built by row()
// go to weighRows, which overwrites their counts and sizes in place from the parsed document. The
// filter test fills rows, runs prepareFilterKeys on them and then asks rowMatchesFilter, with
// query and label both folded by nameFilterKey first. The failure test feeds broken texts to the
// reader and describes the results through EchoTexts, whose answers expose the text keys that were
// chosen.
constexpr std::string_view kLibrary = R"(<plist version="1.0"><dict>
<key>Tracks</key><dict>
  <key>1</key><dict><key>Track ID</key><integer>1</integer><key>Artist</key><string>Anna</string><key>Size</key><integer>1000</integer></dict>
  <key>2</key><dict><key>Track ID</key><integer>2</integer><key>Artist</key><string>Anna</string><key>Size</key><integer>500</integer></dict>
  <key>3</key><dict><key>Track ID</key><integer>3</integer><key>Artist</key><string>R&amp;B Band</string></dict>
  <key>4</key><dict><key>Track ID</key><integer>4</integer><key>Size</key><integer>70</integer></dict>
  <key>999999999999</key><dict><key>Track ID</key><integer>999999999999</integer><key>Size</key><integer>5</integer></dict>
</dict>
<key>Playlists</key><array>
  <dict><key>Name</key><string>Twice</string><key>Playlist Persistent ID</key><string>P1</string>
    <key>Playlist Items</key><array>
      <dict><key>Track ID</key><integer>1</integer></dict>
      <dict><key>Track ID</key><integer>1</integer></dict>
      <dict><key>Track ID</key><integer>4</integer></dict>
      <dict><key>Track ID</key><integer>99</integer></dict>
      <dict><key>Track ID</key><integer>999999999999</integer></dict>
      <dict><key>Track ID</key><integer>999999999999</integer></dict>
    </array></dict>
  <dict><key>Name</key><string>Empty</string><key>Playlist Persistent ID</key><string>P2</string></dict>
</array></dict></plist>)";

SelectionRow row(std::string nameAsRead, std::optional<std::string> persistentId = std::nullopt)
{
    SelectionRow result;
    // The name is copied here and moved on the next line; in the opposite order this copy would
    // read a moved-from string.
    result.name = nameAsRead;
    result.nameAsRead = std::move(nameAsRead);
    result.playlistPersistentId = std::move(persistentId);
    result.trackCount = 7;  // stale values from an earlier load are replaced
    result.totalSize = 7;
    return result;
}

TEST(RowWeightsTest, countsDistinctTracksAndTheirSizes)
{
    const library::ReadResult read = library::readLibraryFromText(kLibrary);
    // Must be fatal: the document is dereferenced below, and a failed parse leaves nothing to
    // weigh.
    ASSERT_TRUE(read.document);
    // P9 is in no playlist of the library, so this row checks that the stale 7s become 0 rather
    // than staying.
    std::vector<SelectionRow> playlists{row("Twice", "P1"), row("Empty", "P2"), row("Gone", "P9")};
    std::vector<SelectionRow> artists{row("Anna"), row("R&B Band"), row("Nobody"), row("")};
    // An empty name alone does not stand for the tracks without an artist; this flag does.
    artists.back().withoutArtist = true;
    weighRows(*read.document, playlists, artists);

    struct Case {
        const char* name;
        // A reference into the vectors above, so they must not grow or shrink while the cases are
        // in use.
        const SelectionRow& row;
        std::int64_t tracks;
        // "Twice" lists 1, 1, 4, 99 and the large id twice. Track 99 does not exist, which leaves
        // three distinct tracks of 1000 + 70 + 5 = 1075. Anna has 1000 + 500 = 1500. Tracks 4 and
        // 999999999999 have no artist, giving 70 + 5 = 75. The large id does not fit in 32 bits,
        // so narrowing it would lose the track.
        std::int64_t size;
    } const cases[] = {
        {"a track listed twice counts once, a large id too; an item naming no track adds nothing", playlists[0], 3,
         1075},
        {"a playlist without items", playlists[1], 0, 0},
        {"a playlist the source lacks", playlists[2], 0, 0},
        {"an artist's tracks, matched by the name as read", artists[0], 2, 1500},
        {"a track without a size", artists[1], 1, 0},
        {"an artist the source lacks", artists[2], 0, 0},
        {"the tracks without an artist", artists[3], 2, 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.row.trackCount, c.tracks);
        EXPECT_EQ(c.row.totalSize, c.size);
    }
}

TEST(NameFilterKeyTest, foldsCaseAndDropsAccents)
{
    struct Case {
        const char* name;
        std::string_view text;
        // In the broken UTF-8 case the literal is split after \xff, because a hex escape would
        // otherwise swallow the letters a, b and c as further digits.
        std::string_view key;
    } const cases[] = {
        {"ASCII", "Road TRIPS", "road trips"},
        {"accents", "Café Ümlaut", "cafe umlaut"},
        {"decomposed accents", "Cafe\xcc\x81", "cafe"},
        {"sharp s folds as the lists sort", "Straße", "strasse"},
        {"broken UTF-8 stays as it is",
         "\xff"
         "abc",
         "\xff"
         "abc"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nameFilterKey(c.text), c.key);
    }
}

TEST(RowMatchesFilterTest, theRowWithoutAnArtistMatchesTheLabelItIsShownWith)
{
    // Named, an "Artist" that is an empty text (no label: no text finds it), no "Artist" at all.
    std::vector<SelectionRow> rows(3);
    // rows[1] is left as constructed: its name is empty and its flag is not set, which is the
    // "Artist" with an empty text.
    rows[0].name = "Anna";
    rows[2].withoutArtist = true;
    // Comes after the names and the flag are set, so the prepared keys describe the finished rows.
    prepareFilterKeys(rows);
    const SelectionRow& named = rows[0];
    const SelectionRow& unnamed = rows[1];
    const SelectionRow& without = rows[2];
    // Labels get the same folding as queries. "NO ARTIST" becomes "no artist", which is found
    // inside the key of "(no artist)"; an unfolded label with capitals or accents could miss.
    const std::string english = nameFilterKey("(no artist)");
    const std::string german = nameFilterKey("(ohne Interpret)");
    struct Case {
        const char* name;
        const SelectionRow* row;
        std::string_view query;
        std::string_view label;
        bool shown;
    } const cases[] = {
        {"a part of the label", &without, "no art", english, true},
        {"the label's bracket", &without, "(no", english, true},
        {"letter case and accents fold", &without, "NO ARTIST", english, true},
        {"the label in the user's language", &without, "ohne", german, true},
        {"another language's label does not match", &without, "no artist", german, false},
        {"text the label lacks", &without, "anna", english, false},
        {"an empty filter shows it", &without, "", english, true},
        {"a named row matches its name", &named, "ann", english, true},
        {"a named row does not match the label", &named, "no artist", english, false},
        {"a row with an empty name stays hidden", &unnamed, "no artist", english, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The label goes to each row alike, and the row decides whether it counts: "no artist"
        // finds the row without an artist but neither Anna nor the row with an empty name.
        EXPECT_EQ(rowMatchesFilter(*c.row, nameFilterKey(c.query), c.label), c.shown);
    }
}

// Stands in for the translated texts. Unknown keys come back unchanged, so an expected string such
// as "reason.truncated @ 3" shows both the reason's key and the message pattern used.
class EchoTexts final : public Texts {
public:
    [[nodiscard]] std::string text(std::string_view key) const override
    {
        // %1 takes the reason and %2 the line. The two patterns end differently, so a result tells
        // whether a line was given.
        if (key == "message.reason_at_line") {
            return "%1 @ %2";
        }
        if (key == "message.reason") {
            return "%1!";
        }
        return std::string(key);
    }
};

TEST(ReadFailureTest, namesTheReasonAndTheLine)
{
    const EchoTexts texts;
    struct Case {
        const char* name;
        std::string_view text;
        // Empty means there is nothing to report, as for the read that succeeded. The truncated
        // text has two line breaks and stops on its third line, hence "@ 3".
        std::string described;
    } const cases[] = {
        {"ends too early", "<plist version=\"1.0\">\n<dict>\n<key>Tracks</key>", "reason.truncated @ 3"},
        {"not a property list", "hello", "reason.not_property_list @ 1"},
        {"an array at the top", "<plist version=\"1.0\"><array/></plist>", "reason.not_dictionary @ 1"},
        {"a read that succeeded", "<plist version=\"1.0\"><dict/></plist>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describeReadFailure(library::readLibraryFromText(c.text), texts), c.described);
    }
    // Built by hand with just the status set, which avoids depending on a real missing path.
    library::ReadResult missing;
    missing.status = library::ReadStatus::FileNotFound;
    EXPECT_EQ(describeReadFailure(missing, texts), "reason.file_not_found!");  // no line to give
}

}  // namespace
}  // namespace quarrow::core

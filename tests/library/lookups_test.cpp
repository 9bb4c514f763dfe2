// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/lookups.h"
#include "library/plist_reader.h"
#include "library/plist_writer.h"

#include "test_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace quarrow::library {
namespace {

// A library with the cases the lookups must get right: a track filed under a key that is
// not its id, ids differing only in letter case, a repeated playlist id, a false "Master".
const std::string kLibrary = test::plistWithEntries(R"(
	<key>Tracks</key>
	<dict>
		<key>7</key>
		<dict><key>Track ID</key><integer>7</integer><key>Persistent ID</key><string>AAAA000000000007</string></dict>
		<key>8</key>
		<dict><key>Track ID</key><integer>8</integer><key>Persistent ID</key><string>aaaa000000000007</string></dict>
		<key>0100</key>
		<dict><key>Track ID</key><integer>100</integer><key>Persistent ID</key><string>MISFILED00000100</string></dict>
		<key>9</key>
		<dict><key>Track ID</key><integer>9</integer></dict>
		<key>-3</key>
		<dict><key>Track ID</key><integer>-3</integer><key>Persistent ID</key><string>NEGATIVE00000003</string></dict>
		<key>11</key>
		<string>not a track</string>
	</dict>
	<key>Playlists</key>
	<array>
		<dict><key>Name</key><string>Not master</string><key>Master</key><false/>
			<key>Playlist Persistent ID</key><string>P1</string></dict>
		<string>not a playlist</string>
		<dict><key>Name</key><string>Library</string><key>Master</key><true/>
			<key>Playlist Persistent ID</key><string>P2</string></dict>
		<dict><key>Name</key><string>First twin</string><key>Playlist Persistent ID</key><string>TWIN</string></dict>
		<dict><key>Name</key><string>Second twin</string><key>Playlist Persistent ID</key><string>TWIN</string>
			<key>Master</key><true/></dict>
		<dict><key>Name</key><string>No id</string></dict>
	</array>
	<key>Artists</key>
	<array><string>The Beatniks</string><integer>5</integer><string>AC/DC Tribute</string></array>
)");

// Holds one library in three forms, as read from text, as written and read again, and as built
// entry by entry, so that the tests can put the same questions to each. SetUp makes the second and
// third from the first, and libraries() lists all three for the loops in the tests. A lookup that
// relied on how a document came about would give different answers here.
class Lookups : public ::testing::Test {
protected:
    void SetUp() override
    {
        ReadResult result = readLibraryFromText(kLibrary);
        // A fatal failure in SetUp keeps the test body from running, so the tests may use m_read
        // without checking it.
        ASSERT_TRUE(result.document) << result.message();
        m_read = result.document;
        // The same tree written and read again, and a built copy sharing its values: the
        // lookups must answer the same from all three.
        m_reread = readLibraryFromText(writeLibraryToText(*m_read)).document;
        DocumentBuilder builder;
        // The values appended below belong to m_read, so the builder is given that document before
        // it takes them over.
        builder.retain(m_read);
        for (const Entry& entry : m_read->root().entries()) {
            // Appending in the order of the source keeps the entries in the same order in the
            // copy.
            builder.root().append(entry.key, entry.value);
        }
        m_built = builder.finish();
    }
    // The pointers are borrowed from the members below and hold only as long as the fixture does.
    std::vector<const LibraryDocument*> libraries() const { return {m_read.get(), m_reread.get(), m_built.get()}; }

    LibraryPtr m_read, m_reread, m_built;
};

std::string nameOf(Value playlist)
{
    // No playlist of the test library is called "(nothing)", so a failed lookup cannot match an
    // expected name and shows up readably in the failure.
    return std::string(playlist.find("Name").asString().value_or("(nothing)"));
}

TEST_F(Lookups, FindTracksByKeyAndByPersistentId)
{
    for (const LibraryDocument* library : libraries()) {
        // The loop has only the pointer, so it is compared with the members to say which of the
        // three forms failed.
        SCOPED_TRACE(library == m_read.get() ? "read" : library == m_reread.get() ? "reread" : "built");
        const Value seven = getTrackWithId(7, library);
        EXPECT_EQ(getIdFromTrack(seven), 7);
        EXPECT_EQ(getPersistentIdFromTrack(seven), "AAAA000000000007");
        EXPECT_EQ(getIdFromTrack(getTrackWithId(-3, library)), -3);
        // Filed under "0100", which is not the decimal text of 100.
        EXPECT_FALSE(getTrackWithId(100, library));
        // The search by persistent id looks into the track itself, so the odd key does not hide
        // this one. The id that comes back is the 100 in its "Track ID", not the text of its key.
        EXPECT_EQ(getIdFromTrack(getTrackWithPersistentId("MISFILED00000100", library)), 100);
        EXPECT_FALSE(getTrackWithId(11, library));  // a string, not a track
        EXPECT_FALSE(getTrackWithId(12, library));
        EXPECT_FALSE(getTrackWithId(std::nullopt, library));

        // The ids of tracks 7 and 8 differ only in the case of their letters. Each spelling must
        // find its own track, and the mixed spelling below must find neither.
        EXPECT_EQ(getIdFromTrack(getTrackWithPersistentId("AAAA000000000007", library)), 7);
        EXPECT_EQ(getIdFromTrack(getTrackWithPersistentId("aaaa000000000007", library)), 8);
        EXPECT_FALSE(getTrackWithPersistentId("Aaaa000000000007", library));
        EXPECT_FALSE(getTrackWithPersistentId(std::nullopt, library));
        // Track 9 is found by its key but carries no persistent id, which gives an empty optional
        // and not an empty string.
        EXPECT_EQ(getPersistentIdFromTrack(getTrackWithId(9, library)), std::nullopt);
    }
}

TEST_F(Lookups, FindPlaylistsInArrayOrder)
{
    for (const LibraryDocument* library : libraries()) {
        // Two playlists carry the id TWIN, and the one that comes first in the array is the
        // answer.
        EXPECT_EQ(nameOf(getPlaylistWithPersistentId("TWIN", library)), "First twin");
        EXPECT_EQ(nameOf(getPlaylistWithPersistentId("P1", library)), "Not master");
        EXPECT_FALSE(getPlaylistWithPersistentId("twin", library));
        EXPECT_FALSE(getPlaylistWithPersistentId(std::nullopt, library));
        // A false "Master" does not count; the first true one does.
        EXPECT_EQ(nameOf(getMasterPlaylistFromLibrary(library)), "Library");

        const Value twin = getPlaylistWithPersistentId("TWIN", library);
        EXPECT_EQ(getPersistentIdFromPlaylist(twin), "TWIN");
        // isPlaylist takes either a playlist value or a persistent id. An empty value and an empty
        // optional are both no playlist.
        EXPECT_TRUE(isPlaylist(twin, library));
        EXPECT_TRUE(isPlaylist(std::optional<std::string_view>("P2"), library));
        EXPECT_FALSE(isPlaylist(std::optional<std::string_view>("p2"), library));
        EXPECT_FALSE(isPlaylist(std::optional<std::string_view>(), library));
        EXPECT_FALSE(isPlaylist(Value(), library));
    }
}

TEST_F(Lookups, MatchArtistsExactly)
{
    for (const LibraryDocument* library : libraries()) {
        EXPECT_TRUE(isArtist("The Beatniks", library));
        EXPECT_TRUE(isArtist("AC/DC Tribute", library));
        EXPECT_FALSE(isArtist("the beatniks", library));
        EXPECT_FALSE(isArtist("The Beatniks ", library));
        // The array holds 5 as an integer, and only strings in it count as artist names.
        EXPECT_FALSE(isArtist("5", library));
        EXPECT_FALSE(isArtist(std::nullopt, library));
    }
}

TEST_F(Lookups, GiveNothingWithoutALibraryOrItsKeys)
{
    EXPECT_FALSE(getTrackWithId(7, nullptr));
    EXPECT_FALSE(getTrackWithPersistentId("AAAA000000000007", nullptr));
    EXPECT_FALSE(getPlaylistWithPersistentId("P1", nullptr));
    EXPECT_FALSE(getMasterPlaylistFromLibrary(nullptr));
    // The playlist itself is a real one from m_read, so the refusal comes from the missing library
    // alone.
    EXPECT_FALSE(isPlaylist(getPlaylistWithPersistentId("P1", m_read.get()), nullptr));
    EXPECT_FALSE(isArtist("The Beatniks", nullptr));
    EXPECT_EQ(getIdFromTrack(Value()), std::nullopt);
    EXPECT_EQ(getPersistentIdFromTrack(Value()), std::nullopt);
    EXPECT_EQ(getPersistentIdFromPlaylist(Value()), std::nullopt);

    // A library without "Artists" pre-ticks no artist, yet its playlists still count.
    const ReadResult bare = readLibraryFromText(test::plistWithEntries(
        "<key>Playlists</key><array><dict><key>Playlist Persistent ID</key><string>P1</string></dict></array>"));
    ASSERT_TRUE(bare.document);
    EXPECT_FALSE(isArtist("The Beatniks", bare.document.get()));
    // The playlist comes from m_read but is looked for in another document. It counts there
    // because that library has a playlist with the same persistent id, P1, so the two need not be
    // the same value.
    EXPECT_TRUE(isPlaylist(getPlaylistWithPersistentId("P1", m_read.get()), bare.document.get()));
    EXPECT_FALSE(getMasterPlaylistFromLibrary(bare.document.get()));
    EXPECT_FALSE(getTrackWithId(7, bare.document.get()));

    // Values of other kinds under the keys the lookups read count as absent.
    const ReadResult odd = readLibraryFromText(test::plistWithEntries(
        "<key>Tracks</key><array/><key>Playlists</key><dict/><key>Artists</key><string>x</string>"));
    ASSERT_TRUE(odd.document);
    EXPECT_FALSE(getTrackWithId(7, odd.document.get()));
    // The text matches exactly, yet "Artists" is a string here and not an array, so there is no
    // list to match against.
    EXPECT_FALSE(isArtist("x", odd.document.get()));
    EXPECT_FALSE(getMasterPlaylistFromLibrary(odd.document.get()));
    // The string "7" is not turned into an id, as only a track dictionary has one.
    EXPECT_EQ(getIdFromTrack(Value::string("7")), std::nullopt);
}

// Repeats keys at different levels and checks that neither lookup still finds a track whose entry
// was replaced. An index filled while reading and not corrected at a repeat would fail here.
TEST(LookupsOfReplacedEntries, FindOnlyTheTracksOfTheEntriesThatStay)
{
    auto track = [](int id, const char* persistentId) {
        return "<dict><key>Track ID</key><integer>" + std::to_string(id) +
               "</integer><key>Persistent ID</key><string>" + persistentId + "</string></dict>";
    };
    struct Case {
        const char* name;
        std::string entries;
        std::vector<std::pair<int, const char*>> found;  // track id and persistent id
        // The id here may belong to another track by now. In the row with a repeated key, id 1 is
        // found as SECOND while FIRST is missing.
        std::vector<std::pair<int, const char*>> missing;
    };
    // The last row has a "Tracks" dictionary inside another entry. Only the one directly under the
    // root supplies tracks, so 5 is found and 4 is not.
    const Case cases[] = {
        {.name = "a later Tracks replaces the earlier one",
         .entries = "<key>Tracks</key><dict><key>1</key>" + track(1, "OLD1") + "</dict><key>Tracks</key><dict>" +
                    "<key>2</key>" + track(2, "NEW2") + "</dict>",
         .found = {{2, "NEW2"}},
         .missing = {{1, "OLD1"}}},
        {.name = "a later Tracks that is no dictionary leaves no tracks",
         .entries = "<key>Tracks</key><dict><key>1</key>" + track(1, "OLD1") + "</dict><key>Tracks</key><true/>",
         .found = {},
         .missing = {{1, "OLD1"}}},
        {.name = "a later track under the same key replaces the earlier one",
         .entries = "<key>Tracks</key><dict><key>1</key>" + track(1, "FIRST") + "<key>3</key>" + track(3, "THREE") +
                    "<key>1</key>" + track(1, "SECOND") + "</dict>",
         .found = {{1, "SECOND"}, {3, "THREE"}},
         .missing = {{1, "FIRST"}}},
        {.name = "a track replaced by a string is gone",
         .entries = "<key>Tracks</key><dict><key>1</key>" + track(1, "GONE") + "<key>1</key><string>x</string></dict>",
         .found = {},
         .missing = {{1, "GONE"}}},
        {.name = "a Tracks dictionary deeper down does not count",
         .entries = "<key>Other</key><dict><key>Tracks</key><dict><key>4</key>" + track(4, "DEEP") +
                    "</dict></dict><key>Tracks</key><dict><key>5</key>" + track(5, "TOP") + "</dict>",
         .found = {{5, "TOP"}},
         .missing = {{4, "DEEP"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadResult read = readLibraryFromText(test::plistWithEntries(c.entries));
        ASSERT_TRUE(read.document) << read.message();
        // Built from the root entries that were left after reading, so it must answer as the read
        // document does. The document read stays in scope while the built one is queried, so the
        // values taken from it remain valid.
        DocumentBuilder builder;
        for (const Entry& entry : read.document->root().entries()) {
            builder.root().append(entry.key, entry.value);
        }
        const LibraryPtr built = builder.finish();
        for (const LibraryDocument* library : {read.document.get(), built.get()}) {
            for (const auto& [id, persistentId] : c.found) {
                // Each pair is looked up both ways, so the search by key and the search by
                // persistent id must lead to the same track.
                EXPECT_EQ(getPersistentIdFromTrack(getTrackWithId(id, library)), persistentId);
                EXPECT_EQ(getIdFromTrack(getTrackWithPersistentId(persistentId, library)), id);
            }
            for (const auto& [id, persistentId] : c.missing) {
                EXPECT_FALSE(getTrackWithPersistentId(persistentId, library)) << persistentId;
                // Compares persistent ids instead of expecting no track, since a later track may
                // rightly answer to the same id.
                EXPECT_NE(getPersistentIdFromTrack(getTrackWithId(id, library)), persistentId);
            }
        }
    }
}

}  // namespace
}  // namespace quarrow::library

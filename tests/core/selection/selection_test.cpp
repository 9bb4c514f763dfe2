// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/selection/selection.h"
#include "core/selection/selection_order.h"
#include "core/tasks/app_state.h"

#include "library/plist_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quarrow::core {
namespace {

// Checks how rows are ordered by name and how the two tables read and change them. Small helpers
// build rows, and before() passes two names through compareRowNames, whose answers are held
// against nameSortKey and against the result of sortRows. The table tests share a fixture whose
// lists are filled but whose source library is absent until loadSource() is called. Ticks go
// through storeRowTick, which changes the state and reports to a recording redisplay.
SelectionRow named(std::string name)
{
    SelectionRow row;
    row.name = std::move(name);
    return row;
}

// Differs from an artist row by carrying a persistent id; named() leaves that unset, which the
// last test relies on.
SelectionRow playlistRow(std::string name, std::string persistentId, bool selected = false)
{
    SelectionRow row = named(std::move(name));
    row.playlistPersistentId = std::move(persistentId);
    row.selected = selected;
    return row;
}

// Compares bare names, so no other field of a row can influence the result.
bool before(std::string_view a, std::string_view b)
{
    return compareRowNames(named(std::string(a)), named(std::string(b)));
}

TEST(CompareRowNamesTest, ordersByNameIgnoringCaseOnly)
{
    // Same means that neither name comes before the other. It covers names that are spelled
    // differently but fold to the same key.
    enum class Order { Before, Same, After };
    struct Case {
        const char* name;
        const char* left;
        const char* right;
        Order order;
    };
    const Case cases[] = {
        {"lower-case a before capital B", "apple", "Banana", Order::Before},
        {"capital A before lower-case b", "Apple", "banana", Order::Before},
        {"letter case alone ties", "ALPHA", "Alpha", Order::Same},
        {"digits compare as characters", "track 10", "Track 9", Order::Before},
        {"a prefix sorts first", "Road", "Road Trip", Order::Before},
        {"the empty name sorts first", "", "a", Order::Before},
        {"equal names tie", "Zed", "Zed", Order::Same},
        {"accents count", "Cafe", "Caf\u00e9", Order::Before},
        {"an accented letter sorts after the plain one and before the next", "Caf\u00e9", "Caff", Order::Before},
        {"accented capitals fold too", "\u00c9T\u00c9", "\u00e9t\u00e9", Order::Same},
        {"precomposed and combining accents are the same text", "Caf\u00e9", "Cafe\u0301", Order::Same},
        {"accents in either canonical order are the same text", "a\u0323\u0301", "a\u0301\u0323", Order::Same},
        {"an accent after ASCII text", "Cafe\u0301 Noir", "CAF\u00c9 noir", Order::Same},
        {"sharp s folds to ss", "Stra\u00dfe", "STRASSE", Order::Same},
        {"Cyrillic folds", "\u0411\u0410\u0425", "\u0431\u0430\u0445", Order::Same},
        {"Greek final sigma folds with sigma", "\u03c3", "\u03c2", Order::Same},
        {"punctuation by code point", "!Hey", "Hey", Order::Before},
        {"CJK by code point", "\u4e00", "\u4e01", Order::Before},
        {"emoji after letters", "zz", "\U0001F600", Order::Before},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both directions are asked. A Before case needs true here and false in the reverse; a
        // Same case needs false twice, which a one-sided check could not tell from After.
        EXPECT_EQ(before(c.left, c.right), c.order == Order::Before);
        EXPECT_EQ(before(c.right, c.left), c.order == Order::After);
        // The keys must give the same verdict as the direct comparison, including equal keys for
        // ties, so that sorting by either yields one order.
        EXPECT_EQ(nameSortKey(c.left) < nameSortKey(c.right), c.order == Order::Before);
        EXPECT_EQ(nameSortKey(c.left) == nameSortKey(c.right), c.order == Order::Same);
    }
}

TEST(CompareRowNamesTest, isAStrictWeakOrderEvenOverBrokenText)
{
    // Mixes ties, prefixes, accents in both forms and invalid UTF-8: a lone \xff, and an "a"
    // followed by a lead byte with nothing after it. Broken bytes matter because names may contain
    // them, and the order must hold there as well.
    const std::vector<std::string> names = {"",
                                            "a",
                                            "A",
                                            "ab",
                                            "AB",
                                            "b",
                                            "track 10",
                                            "Track 9",
                                            "Caf\u00e9",
                                            "Cafe\u0301",
                                            "Cafe",
                                            "Stra\u00dfe",
                                            "STRASSE",
                                            "strasse",
                                            "\xff",
                                            "a\u0323\u0301",
                                            "a\u0301\u0323",
                                            "Caf\u00e9 x",
                                            "CAFE\u0301 X",
                                            "cafe\u0301\xff",
                                            "a\xc3",
                                            "\xc3\xa9",
                                            "\U0001F600",
                                            "z",
                                            "\u4e00"};
    // Walks all triples, 25 x 25 x 25 = 15625. The standard sort algorithms need a strict weak
    // order; with a comparison that breaks it, their behaviour is undefined.
    for (const auto& a : names) {
        // Irreflexive: a name never comes before itself.
        EXPECT_FALSE(before(a, a)) << a;
        for (const auto& b : names) {
            EXPECT_EQ(before(a, b), nameSortKey(a) < nameSortKey(b)) << a << " / " << b << ": shortcut and keys agree";
            // Asymmetric: two names cannot each come before the other.
            if (before(a, b)) {
                EXPECT_FALSE(before(b, a)) << a << " / " << b;
            }
            for (const auto& c : names) {
                // Transitive: a before b and b before c put a before c.
                if (before(a, b) && before(b, c)) {
                    EXPECT_TRUE(before(a, c)) << a << " < " << b << " < " << c;
                }
                // Ties must be transitive too. If the sharp s spelling ties with "STRASSE", and
                // that with "strasse", the first and last must tie, or the groups of equal names
                // would fall apart.
                const bool abTie = !before(a, b) && !before(b, a);
                const bool bcTie = !before(b, c) && !before(c, b);
                if (abTie && bcTie) {
                    EXPECT_TRUE(!before(a, c) && !before(c, a)) << a << " ~ " << b << " ~ " << c;
                }
            }
        }
    }
}

TEST(SortRowsTest, sortsAscendingAndKeepsTiesInTheirOrder)
{
    std::vector<SelectionRow> rows;
    for (const char* name : {"Track 9", "beta", "ALPHA", "track 10", "Alpha", "alpha", "Beta"}) {
        rows.push_back(named(name));
        // The size is taken after the push, so positions count from 1: "Track 9" is 1 and the
        // second "Beta" is 7.
        rows.back().nameAsRead = std::to_string(rows.size());  // marks the original position
    }
    // Copied before sortRows changes the rows, so both sorts start from the same input.
    std::vector<SelectionRow> expected = rows;
    std::stable_sort(expected.begin(), expected.end(), compareRowNames);
    sortRows(rows);
    std::vector<std::string> got;
    std::vector<std::string> want;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Name and original position together make swapped ties visible; names alone would not
        // separate two equal spellings.
        got.push_back(rows[i].name + "#" + rows[i].nameAsRead);
        want.push_back(expected[i].name + "#" + expected[i].nameAsRead);
    }
    EXPECT_EQ(got, want);
    // A fixed list as well, since the reference sort uses the same comparison and would share its
    // mistakes. The three alphas keep input order 3, 5, 6, and "beta" 2 stays ahead of "Beta" 7.
    EXPECT_EQ(got, (std::vector<std::string>{"ALPHA#3", "Alpha#5", "alpha#6", "beta#2", "Beta#7", "track 10#4",
                                             "Track 9#1"}));
}

// Notes each request instead of drawing, so tests can check which rows were redisplayed and in
// what order.
class RecordingRedisplay final : public TableRedisplay {
public:
    void redisplayRow(Table table, int row) override { calls.emplace_back(table, row); }
    std::vector<std::pair<Table, int>> calls;
};

class DataSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Road starts ticked so that unticking it is a visible change; Work starts unticked so
        // that a wrong tick would show.
        state.lists.playlists = {playlistRow("Road", "P1", true), playlistRow("Work", "P2")};
        for (const char* name : {"A", "B", "C", "D", "E"}) {
            state.lists.artists.push_back(named(name));
        }
    }
    // Installs an empty but valid library. The lists are already filled by SetUp, so the counts
    // change through its presence alone. The assertion here is fatal to this helper, not to the
    // test calling it.
    void loadSource()
    {
        state.setSourceLibrary(library::readLibraryFromText("<plist version=\"1.0\"><dict></dict></plist>").document);
        ASSERT_TRUE(state.sourceLibrary());
    }

    AppState state;
    RecordingRedisplay redisplay;
};

TEST_F(DataSourceTest, tablesShowNoRowsWhileNoSourceLibraryIsLoaded)
{
    // The lists hold two and five rows at this point, yet the tables report none.
    EXPECT_EQ(numberOfRowsInTableView(state, Table::Playlist), 0);
    EXPECT_EQ(numberOfRowsInTableView(state, Table::Artist), 0);
    loadSource();
    EXPECT_EQ(numberOfRowsInTableView(state, Table::Playlist), 2);
    EXPECT_EQ(numberOfRowsInTableView(state, Table::Artist), 5);
    EXPECT_EQ(numberOfRowsInTableView(state, Table::Other), 0);
    // Removing the library hides the rows again although the list still has them.
    state.setSourceLibrary(nullptr);
    EXPECT_EQ(numberOfRowsInTableView(state, Table::Playlist), 0);
}

TEST_F(DataSourceTest, tickingStoresTheStateAndRedisplaysThatRowOnly)
{
    storeRowTick(state, Table::Artist, 1, 0, 3, redisplay);
    EXPECT_TRUE(state.lists.artists[3].selected);
    storeRowTick(state, Table::Artist, 2, 0, 4, redisplay);  // any non-zero state is ticked
    EXPECT_TRUE(state.lists.artists[4].selected);
    // A state of 0 clears the tick that SetUp gave this playlist.
    storeRowTick(state, Table::Playlist, 0, 0, 0, redisplay);
    EXPECT_FALSE(state.lists.playlists[0].selected);
    // One entry for each change, in call order: a redisplay of the whole table or of a neighbour
    // would add more.
    EXPECT_EQ(redisplay.calls,
              (std::vector<std::pair<Table, int>>{{Table::Artist, 3}, {Table::Artist, 4}, {Table::Playlist, 0}}));
    for (int i : {0, 1, 2}) {
        EXPECT_FALSE(state.lists.artists[static_cast<std::size_t>(i)].selected) << i;
    }
}

TEST_F(DataSourceTest, otherTablesAndStaleIndexesChangeNothing)
{
    storeRowTick(state, Table::Other, 1, 0, 1, redisplay);
    // With five artists the last valid index is 4, so 5 is the first one past the end; the next
    // call tries the negative side.
    storeRowTick(state, Table::Artist, 1, 0, 5, redisplay);
    storeRowTick(state, Table::Playlist, 1, 0, -1, redisplay);
    // Ignored calls must not ask for a redisplay either, since there is no such row to draw.
    EXPECT_TRUE(redisplay.calls.empty());
    EXPECT_FALSE(state.lists.playlists[1].selected);
}

TEST(SelectionRowTest, playlistRowsCarryTheirPersistentId)
{
    const SelectionRow playlist = playlistRow("Road", "ABC0123");
    EXPECT_EQ(getPersistentIdFromPlaylist(playlist), std::optional<std::string_view>("ABC0123"));
    EXPECT_EQ(getPersistentIdFromPlaylist(named("Artist")), std::nullopt);
}

}  // namespace
}  // namespace quarrow::core

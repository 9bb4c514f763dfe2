// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/library_document.h"
#include "library/plist_reader.h"
#include "library/plist_writer.h"

#include "test_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace quarrow::library {
namespace {

// Checks the value and document-building side of the library: typed access to values, structural
// comparison, and editing through shallow copies. Source documents come from short plist texts
// parsed by the reader, and the tests then derive changed dictionaries from them through a
// builder. The usual order is to hand the source document to the builder, copy a dictionary,
// change the copy, append its value under the builder's root and then finish. The finished
// document is examined by lookups, by its index or by writing it back to text. The source is
// checked alongside, because copies share its values and must not alter it.
TEST(PlistValue, AccessorsAnswerOnlyForTheirKind)
{
    const Value values[] = {Value(),          Value::string("s"),   Value::integer(-1), Value::unsignedInteger(1),
                            Value::real(1.5), Value::boolean(true), Value::date(5),     Value::data("d")};
    for (const Value& v : values) {
        // Every value goes through the same assertions, so the kind number in the failure message
        // tells which one broke.
        SCOPED_TRACE(static_cast<int>(v.kind()));
        EXPECT_EQ(v.asString().has_value(), v.kind() == Kind::String);
        EXPECT_EQ(v.asReal().has_value(), v.kind() == Kind::Real);
        EXPECT_EQ(v.asBoolean().has_value(), v.kind() == Kind::Boolean);
        EXPECT_EQ(v.asDate().has_value(), v.kind() == Kind::Date);
        EXPECT_EQ(v.asData().has_value(), v.kind() == Kind::Data);
        EXPECT_EQ(v.asInteger().has_value(), v.kind() == Kind::Integer);
        // Container queries on scalars and on the empty value give an empty result instead of
        // failing, so lookups can be chained without checking the kind at each step.
        EXPECT_FALSE(v.find("x"));
        EXPECT_EQ(v.size(), 0u);
        EXPECT_TRUE(v.entries().empty());
        EXPECT_TRUE(v.elements().empty());
    }
    EXPECT_FALSE(Value());
    // The two integer accessors refuse a number they can't represent instead of wrapping it: -1
    // has no unsigned form, and 18446744073709551615 lies above the signed 64-bit maximum of
    // 9223372036854775807.
    EXPECT_EQ(Value::integer(-1).asUnsigned(), std::nullopt);
    EXPECT_EQ(Value::unsignedInteger(18446744073709551615ull).asInteger(), std::nullopt);
    EXPECT_EQ(Value::unsignedInteger(18446744073709551615ull).asUnsigned(), 18446744073709551615ull);
    // An unsigned number that also fits the signed range, such as 5, doesn't count as big,
    // whichever factory made it.
    EXPECT_FALSE(Value::unsignedInteger(5).isBigUnsigned());
}

// Compares two texts whose keys come in a different order at both levels, then pairs of subtrees
// that differ in one respect each, and finally single values where deepEqual departs from the
// built-in comparison.
TEST(PlistValue, DeepEqualComparesKindAndContent)
{
    const ReadResult left = readLibraryFromText(
        test::plistWithEntries("<key>a</key><array><integer>1</integer><real>0.5</real></array>"
                               "<key>b</key><dict><key>x</key><string>1</string><key>y</key><data>SGk=</data></dict>"
                               "<key>nan</key><real>nan</real>"));
    // Dictionary order must not matter. The nan entry is here because NaN compared with == is
    // unequal even to itself, yet the two documents have to be deeply equal.
    const ReadResult sameInOtherOrder = readLibraryFromText(
        test::plistWithEntries("<key>nan</key><real>nan</real>"
                               "<key>b</key><dict><key>y</key><data>SGk=</data><key>x</key><string>1</string></dict>"
                               "<key>a</key><array><integer>1</integer><real>0.5</real></array>"));
    // Stops the test at a failed parse, since the lines below dereference both documents.
    ASSERT_TRUE(left.document && sameInOtherOrder.document);
    EXPECT_TRUE(deepEqual(left.document->root(), sameInOtherOrder.document->root()));

    struct Case {
        const char* name;
        const char* entries;
    };
    // Each text starts with a single top-level key that also exists in the left document, so only
    // the subtree under that key is compared and the other keys may be absent.
    const Case different[] = {
        {"integer for string", "<key>b</key><dict><key>x</key><integer>1</integer><key>y</key><data>SGk=</data>"
                               "</dict>"},
        {"array order", "<key>a</key><array><real>0.5</real><integer>1</integer></array>"},
        {"missing key", "<key>b</key><dict><key>x</key><string>1</string></dict>"},
        {"renamed key", "<key>b</key><dict><key>x</key><string>1</string><key>z</key><data>SGk=</data></dict>"},
        {"real for integer", "<key>a</key><array><real>1</real><real>0.5</real></array>"},
        {"string for data", "<key>b</key><dict><key>x</key><string>1</string><key>y</key><string>Hi</string>"
                            "</dict>"},
    };
    for (const Case& c : different) {
        SCOPED_TRACE(c.name);
        const ReadResult other = readLibraryFromText(test::plistWithEntries(c.entries));
        ASSERT_TRUE(other.document);
        // Skips the five characters of "<key>" and takes one, so "<key>b</key>..." yields "b".
        // This works only while each case starts with a one-letter key.
        const std::string_view key = std::string_view(c.entries).substr(5, 1);
        EXPECT_FALSE(deepEqual(left.document->root().find(key), other.document->root().find(key)));
    }
    EXPECT_TRUE(deepEqual(Value::integer(5), Value::unsignedInteger(5)));
    // Zero and negative zero are equal under ==, but deepEqual keeps them apart.
    EXPECT_FALSE(deepEqual(Value::real(0.0), Value::real(-0.0)));
    EXPECT_FALSE(deepEqual(Value::boolean(true), Value::integer(1)));
    EXPECT_TRUE(deepEqual(Value(), Value()));
}

// Follows one edited playlist from source to finished document: the edits show up in the copy,
// untouched values stay shared nodes, and the source reads as before.
TEST(DocumentBuilder, ShallowCopiesShareValuesAndLeaveTheSourceAlone)
{
    const ReadResult source = readLibraryFromText(test::plistWithEntries(
        "<key>Playlists</key><array><dict><key>Name</key><string>Folder child</string>"
        "<key>Parent Persistent ID</key><string>PARENT</string>"
        "<key>Playlist Items</key><array><dict><key>Track ID</key><integer>1</integer></dict></array>"
        "</dict></array>"));
    ASSERT_TRUE(source.document);
    const Value playlist = *source.document->root().find("Playlists").elements().begin();

    LibraryPtr exported;
    {
        // The inner scope destroys the builder before the checks, so they read whatever the
        // finished document itself keeps alive.
        DocumentBuilder builder;
        // The copy will refer to nodes of the source, such as the "Playlist Items" array, so the
        // source document is tied to what is being built.
        builder.retain(source.document);
        MutableDictionary& copy = builder.shallowCopy(playlist);
        copy.remove("Parent Persistent ID");
        // Removing an absent key is harmless and leaves the size alone.
        copy.remove("not there");
        // The string is a temporary, so the builder has to hold its text for as long as the value
        // is read, which here is after the builder is gone.
        copy.set("Name", Value::string(builder.keep(std::string("Renamed"))));
        copy.set("Added", Value::integer(3));
        // Three entries at first, one removed, one replaced in place and one added: 3 - 1 + 1 = 3.
        EXPECT_EQ(copy.size(), 3u);
        MutableArray& playlists = builder.newArray();
        playlists.append(copy.value());
        builder.root().append("Playlists", playlists.value());
        exported = builder.finish();
    }
    // The builder is gone; the document keeps what it refers to alive.
    const Value copied = *exported->root().find("Playlists").elements().begin();
    EXPECT_EQ(copied.find("Name").asString(), "Renamed");
    EXPECT_FALSE(copied.find("Parent Persistent ID"));
    // Being the same node, and not just equal, shows that the nested array was shared and not
    // duplicated.
    EXPECT_TRUE(copied.find("Playlist Items").sameNode(playlist.find("Playlist Items")));
    EXPECT_EQ(playlist.find("Name").asString(), "Folder child");
    EXPECT_EQ(playlist.find("Parent Persistent ID").asString(), "PARENT");

    std::string keys;
    for (const Entry& entry : copied.entries()) {
        keys += std::string(entry.key) + ";";
    }
    // A replaced key keeps its place, a removed one leaves no gap and a new one goes to the end.
    EXPECT_EQ(keys, "Name;Playlist Items;Added;");

    // The copy of nothing is an empty dictionary.
    DocumentBuilder other;
    EXPECT_EQ(other.shallowCopy(Value()).size(), 0u);
    EXPECT_EQ(other.shallowCopy(Value::string("x")).size(), 0u);
}

/// Lists a dictionary's entries as "key=value;" with integer values, "-" for nothing.
std::string listing(const Value& dictionary)
{
    std::string text;
    for (const Entry& entry : dictionary.entries()) {
        // An entry without a value is still listed, and a value that isn't an integer shows up as
        // -999, so neither can be missed in a comparison.
        text += std::string(entry.key) + "=" +
                (entry.value ? std::to_string(entry.value.asInteger().value_or(-999)) : std::string("-")) + ";";
    }
    return text;
}

// Runs scripted edits on copies and checks the result twice: against a written-out listing, and
// against a plain dictionary built entry by entry from that listing. Both must agree in size,
// lookup, deep comparison and written text.
TEST(DocumentBuilder, ShallowCopiesBehaveLikeTheDictionaryTheyStandFor)
{
    // The earlier "b" is replaced by the later one, so the source reads a, c, b, d.
    const ReadResult source = readLibraryFromText(test::plistWithEntries(
        "<key>Track</key><dict><key>a</key><integer>1</integer><key>b</key><integer>20</integer>"
        "<key>c</key><integer>3</integer><key>b</key><integer>2</integer><key>d</key><integer>4</integer></dict>"));
    ASSERT_TRUE(source.document);
    const Value base = source.document->root().find("Track");
    // All expected listings below build on this order, so it is confirmed before any case runs.
    ASSERT_EQ(listing(base), "a=1;c=3;b=2;d=4;");

    struct Op {
        enum What { Set, Remove, Append } what;
        const char* key;
        // Removals leave this at 0 and ignore it.
        int value = 0;  // -1: nothing
    };
    struct Case {
        const char* name;
        std::vector<Op> first;   // on a copy of the source's dictionary
        bool copyAgain = false;  // then copy that copy,
        std::vector<Op> second;  // change the second copy
        std::vector<Op> later;   // and the first one again
        const char* expected;    // the copy checked: the second one when there is one
        // Needed whenever copyAgain is set, as the first copy is then compared with it; otherwise
        // it is not read.
        const char* firstExpected = nullptr;
    };
    using O = Op;
    // In "copy of a copy" the first script gives c=30;b=2;d=4;e=5. The second copy starts from
    // there and ends as c=33;b=22;d=4;f=6, while the later script turns the first copy into
    // b=2;d=40;e=5;g=7. Neither may show the other's changes. No script appends a key that is
    // already present.
    const Case cases[] = {
        {"no change", {}, false, {}, {}, "a=1;c=3;b=2;d=4;"},
        {"replace", {{O::Set, "c", 30}}, false, {}, {}, "a=1;c=30;b=2;d=4;"},
        {"replace twice", {{O::Set, "c", 30}, {O::Set, "c", 31}}, false, {}, {}, "a=1;c=31;b=2;d=4;"},
        {"replace the key that was given twice", {{O::Set, "b", 22}}, false, {}, {}, "a=1;c=3;b=22;d=4;"},
        {"replace with nothing", {{O::Set, "c", -1}}, false, {}, {}, "a=1;c=-;b=2;d=4;"},
        {"remove the first", {{O::Remove, "a"}}, false, {}, {}, "c=3;b=2;d=4;"},
        {"remove the last", {{O::Remove, "d"}}, false, {}, {}, "a=1;c=3;b=2;"},
        {"remove a missing key", {{O::Remove, "x"}}, false, {}, {}, "a=1;c=3;b=2;d=4;"},
        {"remove twice", {{O::Remove, "a"}, {O::Remove, "a"}}, false, {}, {}, "c=3;b=2;d=4;"},
        {"remove everything",
         {{O::Remove, "a"}, {O::Remove, "b"}, {O::Remove, "c"}, {O::Remove, "d"}},
         false,
         {},
         {},
         ""},
        {"append", {{O::Append, "e", 5}, {O::Append, "f", 6}}, false, {}, {}, "a=1;c=3;b=2;d=4;e=5;f=6;"},
        {"set a new key appends it", {{O::Set, "e", 5}}, false, {}, {}, "a=1;c=3;b=2;d=4;e=5;"},
        {"set an appended key", {{O::Append, "e", 5}, {O::Set, "e", 6}}, false, {}, {}, "a=1;c=3;b=2;d=4;e=6;"},
        {"remove an appended key",
         {{O::Append, "e", 5}, {O::Append, "f", 6}, {O::Remove, "e"}},
         false,
         {},
         {},
         "a=1;c=3;b=2;d=4;f=6;"},
        {"replace then remove", {{O::Set, "c", 30}, {O::Remove, "c"}}, false, {}, {}, "a=1;b=2;d=4;"},
        {"remove then set puts it at the end",
         {{O::Remove, "a"}, {O::Set, "a", 10}},
         false,
         {},
         {},
         "c=3;b=2;d=4;a=10;"},
        {"remove then set then remove",
         {{O::Remove, "a"}, {O::Set, "a", 10}, {O::Remove, "a"}},
         false,
         {},
         {},
         "c=3;b=2;d=4;"},
        {"copy of a copy",
         {{O::Set, "c", 30}, {O::Remove, "a"}, {O::Append, "e", 5}},
         true,
         {{O::Set, "b", 22}, {O::Remove, "e"}, {O::Set, "f", 6}, {O::Set, "c", 33}},
         {{O::Set, "d", 40}, {O::Remove, "c"}, {O::Set, "g", 7}},
         "c=33;b=22;d=4;f=6;",
         "b=2;d=40;e=5;g=7;"},
        {"copy of an unchanged copy", {}, true, {{O::Remove, "b"}}, {{O::Remove, "a"}}, "a=1;c=3;d=4;", "c=3;b=2;d=4;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentBuilder builder;
        builder.retain(source.document);
        const auto apply = [&](MutableDictionary& dictionary, const std::vector<Op>& ops) {
            for (const Op& op : ops) {
                const Value value = op.value < 0 ? Value() : Value::integer(op.value);
                switch (op.what) {
                case Op::Set:
                    dictionary.set(op.key, value);
                    break;
                case Op::Remove:
                    dictionary.remove(op.key);
                    break;
                case Op::Append:
                    dictionary.append(op.key, value);
                    break;
                }
            }
        };
        // This reference is used again after another copy is made from the same builder, so
        // creating dictionaries must not move earlier ones.
        MutableDictionary& first = builder.shallowCopy(base);
        apply(first, c.first);
        MutableDictionary* checked = &first;
        if (c.copyAgain) {
            checked = &builder.shallowCopy(first.value());
            apply(*checked, c.second);
            // Changing the first copy after the second was taken and edited tests independence in
            // both directions.
            apply(first, c.later);
            EXPECT_EQ(listing(first.value()), c.firstExpected);
        }
        const Value copy = checked->value();
        EXPECT_EQ(listing(copy), c.expected);
        EXPECT_EQ(listing(base), "a=1;c=3;b=2;d=4;");  // the source is left alone

        // The same entries built one by one.
        DocumentBuilder plainBuilder;
        MutableDictionary& plain = plainBuilder.newDictionary();
        const std::string expected = c.expected;
        // Reads the listing back one "key=value;" at a time. For "c=3;b=2;" the first pass finds
        // '=' at 1 and ';' at 3, takes "c" and "3", and continues at 4. An empty listing skips the
        // loop and leaves the dictionary empty.
        for (std::size_t at = 0; at < expected.size();) {
            const std::size_t equals = expected.find('=', at);
            const std::size_t end = expected.find(';', equals);
            const std::string value = expected.substr(equals + 1, end - equals - 1);
            // The key is a temporary substring, so the builder keeps its text for the dictionary.
            plain.append(plainBuilder.keep(expected.substr(at, equals - at)),
                         value == "-" ? Value() : Value::integer(std::stoi(value)));
            at = end + 1;
        }
        EXPECT_EQ(checked->size(), plain.size());
        EXPECT_EQ(copy.size(), plain.size());
        // Covers every key the scripts use plus "x", which is never present. A key set to nothing
        // is listed but found as empty, and both dictionaries must agree on that too.
        for (const char* key : {"a", "b", "c", "d", "e", "f", "g", "x"}) {
            SCOPED_TRACE(key);
            EXPECT_EQ(static_cast<bool>(checked->find(key)), static_cast<bool>(plain.find(key)));
            EXPECT_TRUE(deepEqual(copy.find(key), plain.find(key)));
        }
        EXPECT_TRUE(deepEqual(copy, plain.value()));
        // Compared in both directions because the two sides were built differently, and the answer
        // must not depend on which comes first.
        EXPECT_TRUE(deepEqual(plain.value(), copy));

        builder.root().append("Track", copy);
        plainBuilder.root().append("Track", plain.value());
        const LibraryPtr written = builder.finish();
        const LibraryPtr plainWritten = plainBuilder.finish();
        EXPECT_EQ(listing(written->root().find("Track")), c.expected);
        // The written text has to match exactly, so order and entries without a value are treated
        // alike for an edited copy and a plain dictionary.
        EXPECT_EQ(writeLibraryToText(*written), writeLibraryToText(*plainWritten));
    }

    // A copy differs from a dictionary holding other values or other keys.
    DocumentBuilder builder;
    MutableDictionary& changed = builder.shallowCopy(base);
    changed.set("c", Value::integer(30));
    EXPECT_FALSE(deepEqual(changed.value(), base));
    // Putting the old value back makes the copy equal again: content counts, not the fact that it
    // was edited.
    changed.set("c", Value::integer(3));
    EXPECT_TRUE(deepEqual(changed.value(), base));
    changed.remove("c");
    // The sizes and the set of values now match the base again, so only the key "z" in place of
    // "c" can tell the two apart.
    changed.append("z", Value::integer(3));
    EXPECT_FALSE(deepEqual(changed.value(), base));

    // The copy of a dictionary is empty whatever else it is given.
    const ReadResult array = readLibraryFromText(test::plistWithValue("<array><integer>1</integer></array>"));
    ASSERT_TRUE(array.document);
    EXPECT_EQ(builder.shallowCopy(array.document->root().find("v")).size(), 0u);
    EXPECT_TRUE(builder.shallowCopy(array.document->root().find("v")).value().entries().empty());
}

// Builds a document whose tracks are a changed copy, a copy with an entry removed and a copy of a
// copy, then checks that its index reflects the edited entries and not those of the source.
TEST(DocumentBuilder, IndexesOfAFinishedDocumentSeeTheChangesOfItsCopies)
{
    const ReadResult source = readLibraryFromText(test::plistWithEntries(
        "<key>Tracks</key><dict>"
        "<key>1</key><dict><key>Track ID</key><integer>1</integer><key>Persistent ID</key><string>P1</string>"
        "</dict>"
        "<key>2</key><dict><key>Track ID</key><integer>2</integer><key>Persistent ID</key><string>P2</string>"
        "</dict>"
        "<key>3</key><dict><key>Track ID</key><integer>3</integer><key>Persistent ID</key><string>P3</string>"
        "</dict></dict>"));
    ASSERT_TRUE(source.document);
    const Value tracks = source.document->root().find("Tracks");

    DocumentBuilder builder;
    builder.retain(source.document);
    MutableDictionary& renamed = builder.shallowCopy(tracks.find("1"));
    renamed.set("Persistent ID", Value::string("NEW"));
    MutableDictionary& anonymous = builder.shallowCopy(tracks.find("2"));
    anonymous.remove("Persistent ID");
    // Copies twice with no change in between, so the index has to read "Track ID" and "Persistent
    // ID" through two levels of copying.
    MutableDictionary& again = builder.shallowCopy(builder.shallowCopy(tracks.find("3")).value());
    again.set("Location", Value::string("file:///x"));
    MutableDictionary& exportedTracks = builder.newDictionary();
    exportedTracks.append("1", renamed.value());
    exportedTracks.append("2", anonymous.value());
    exportedTracks.append("3", again.value());
    builder.root().append("Tracks", exportedTracks.value());
    const LibraryPtr exported = builder.finish();

    const LibraryIndex& index = exported->index();
    // The index must lead to the edited copy itself, not to the source track it was made from.
    EXPECT_TRUE(index.trackByPersistentId.find("NEW").sameNode(renamed.value()));
    EXPECT_FALSE(index.trackByPersistentId.find("P1"));
    EXPECT_FALSE(index.trackByPersistentId.find("P2"));
    EXPECT_TRUE(index.trackByPersistentId.find("P3").sameNode(again.value()));
    // Only "NEW" and "P3" remain: the first track's old identifier was replaced and the second
    // track has none.
    EXPECT_EQ(index.trackByPersistentId.size(), 2u);
    // A track without a persistent identifier can still be found by its number.
    EXPECT_TRUE(index.trackByKey.find(2).sameNode(anonymous.value()));
    EXPECT_EQ(index.trackByKey.find(3).find("Location").asString(), "file:///x");
    EXPECT_EQ(index.trackByKey.find(3).find("Track ID").asInteger(), 3);
}

// Keeps texts of very different lengths in one builder and compares them only after the last was
// added, so a later text must not move or overwrite an earlier one.
TEST(DocumentBuilder, KeepsTextsOfAnySize)
{
    DocumentBuilder builder;
    std::vector<std::pair<std::string, std::string_view>> kept;
    // The sizes go up and then down again, so a short text also follows a very large one, and the
    // empty text is included.
    for (std::size_t size : {0u, 1u, 100u, 20000u, 70000u, 3u, 65536u}) {
        // The fill letter depends on the size, for example 100 % 26 = 22 gives 'w' and 3 gives
        // 'd'. The non-empty texts all get different letters, so one overwriting another would be
        // noticed.
        std::string text(size, static_cast<char>('a' + size % 26));
        // The pair holds its own copy for comparison. The local string ends with this pass, so the
        // view must point at text held by the builder.
        kept.emplace_back(text, builder.keep(text));
    }
    for (const auto& [original, view] : kept) {
        EXPECT_EQ(original, view);
    }
}

}  // namespace
}  // namespace quarrow::library

#include "library/library_document.h"
#include "library/plist_reader.h"
#include "library/plist_writer.h"

#include "test_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace quarrow::library {
namespace {

TEST(PlistValue, AccessorsAnswerOnlyForTheirKind)
{
    const Value values[] = {Value(),          Value::string("s"),   Value::integer(-1), Value::unsignedInteger(1),
                            Value::real(1.5), Value::boolean(true), Value::date(5),     Value::data("d")};
    for (const Value& v : values) {
        SCOPED_TRACE(static_cast<int>(v.kind()));
        EXPECT_EQ(v.asString().has_value(), v.kind() == Kind::String);
        EXPECT_EQ(v.asReal().has_value(), v.kind() == Kind::Real);
        EXPECT_EQ(v.asBoolean().has_value(), v.kind() == Kind::Boolean);
        EXPECT_EQ(v.asDate().has_value(), v.kind() == Kind::Date);
        EXPECT_EQ(v.asData().has_value(), v.kind() == Kind::Data);
        EXPECT_EQ(v.asInteger().has_value(), v.kind() == Kind::Integer);
        EXPECT_FALSE(v.find("x"));
        EXPECT_EQ(v.size(), 0u);
        EXPECT_TRUE(v.entries().empty());
        EXPECT_TRUE(v.elements().empty());
    }
    EXPECT_FALSE(Value());
    EXPECT_EQ(Value::integer(-1).asUnsigned(), std::nullopt);
    EXPECT_EQ(Value::unsignedInteger(18446744073709551615ull).asInteger(), std::nullopt);
    EXPECT_EQ(Value::unsignedInteger(18446744073709551615ull).asUnsigned(), 18446744073709551615ull);
    EXPECT_FALSE(Value::unsignedInteger(5).isBigUnsigned());
}

TEST(PlistValue, DeepEqualComparesKindAndContent)
{
    const ReadResult left = readLibraryFromText(
        test::plistWithEntries("<key>a</key><array><integer>1</integer><real>0.5</real></array>"
                               "<key>b</key><dict><key>x</key><string>1</string><key>y</key><data>SGk=</data></dict>"
                               "<key>nan</key><real>nan</real>"));
    const ReadResult sameInOtherOrder = readLibraryFromText(
        test::plistWithEntries("<key>nan</key><real>nan</real>"
                               "<key>b</key><dict><key>y</key><data>SGk=</data><key>x</key><string>1</string></dict>"
                               "<key>a</key><array><integer>1</integer><real>0.5</real></array>"));
    ASSERT_TRUE(left.document && sameInOtherOrder.document);
    EXPECT_TRUE(deepEqual(left.document->root(), sameInOtherOrder.document->root()));

    struct Case {
        const char* name;
        const char* entries;
    };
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
        const std::string_view key = std::string_view(c.entries).substr(5, 1);
        EXPECT_FALSE(deepEqual(left.document->root().find(key), other.document->root().find(key)));
    }
    EXPECT_TRUE(deepEqual(Value::integer(5), Value::unsignedInteger(5)));
    EXPECT_FALSE(deepEqual(Value::real(0.0), Value::real(-0.0)));
    EXPECT_FALSE(deepEqual(Value::boolean(true), Value::integer(1)));
    EXPECT_TRUE(deepEqual(Value(), Value()));
}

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
        DocumentBuilder builder;
        builder.retain(source.document);
        MutableDictionary& copy = builder.shallowCopy(playlist);
        copy.remove("Parent Persistent ID");
        copy.remove("not there");
        copy.set("Name", Value::string(builder.keep(std::string("Renamed"))));
        copy.set("Added", Value::integer(3));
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
    EXPECT_TRUE(copied.find("Playlist Items").sameNode(playlist.find("Playlist Items")));
    EXPECT_EQ(playlist.find("Name").asString(), "Folder child");
    EXPECT_EQ(playlist.find("Parent Persistent ID").asString(), "PARENT");

    std::string keys;
    for (const Entry& entry : copied.entries()) {
        keys += std::string(entry.key) + ";";
    }
    EXPECT_EQ(keys, "Name;Playlist Items;Added;");

    // The copy of nothing is an empty dictionary.
    DocumentBuilder other;
    EXPECT_EQ(other.shallowCopy(Value()).size(), 0u);
    EXPECT_EQ(other.shallowCopy(Value::string("x")).size(), 0u);
}

TEST(DocumentBuilder, KeepsTextsOfAnySize)
{
    DocumentBuilder builder;
    std::vector<std::pair<std::string, std::string_view>> kept;
    for (std::size_t size : {0u, 1u, 100u, 20000u, 70000u, 3u, 65536u}) {
        std::string text(size, static_cast<char>('a' + size % 26));
        kept.emplace_back(text, builder.keep(text));
    }
    for (const auto& [original, view] : kept) {
        EXPECT_EQ(original, view);
    }
}

}  // namespace
}  // namespace quarrow::library

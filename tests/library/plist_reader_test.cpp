// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/plist_reader.h"
#include "library/plist_writer.h"

#include "support/files.h"
#include "support/library_xml.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

namespace quarrow::library {
namespace {

using test::plistWithEntries;
using test::plistWithValue;

// Checks the property list reader on text in memory and on files read in blocks. Tables of short
// inputs cover the values it accepts and the status it gives for each kind of fault, with further
// tests for depth, truncation and the reported position. The file tests then take the in-memory
// read as the reference, so a file must give the same tree, or the same fault at the same place,
// wherever its block boundaries fall. Many short inputs are wrapped so that the value under test
// sits under the key "v", where valueOf finds it.
Value valueOf(const ReadResult& result)
{
    return result.document ? result.document->root().find("v") : Value();
}

std::string describe(const ReadResult& result)
{
    // A message names the fault with its line and offset, while every successful read gives the
    // same words. Comparing two descriptions therefore compares the whole fault, or just the fact
    // that both reads succeeded.
    return result.document ? "a document" : result.message();
}

TEST(PlistReader, ReadsEveryKindOfValue)
{
    struct Case {
        const char* name;
        std::string text;
        // An empty Value stands for an empty container in this table, since the rows for dict and
        // array expect no scalar.
        Value expected;
    };
    // Integers change kind at the end of the signed range: 9223372036854775807 is still signed,
    // and one more is unsigned. Dates are seconds since 1970, so noon on 2000-02-29 is 11016 days
    // of 86400 seconds plus 43200, which is 951825600, and a date without a time means midnight.
    // In data, four characters give three bytes less one for each padding sign, so SGV5 is "Hey"
    // and SGk= is "Hi".
    const Case cases[] = {
        {"plain string", "<string>Abbey Road</string>", Value::string("Abbey Road")},
        {"empty string element", "<string/>", Value::string("")},
        {"empty string", "<string></string>", Value::string("")},
        {"predefined entities", "<string>&lt;&gt;&amp;&quot;&apos;</string>", Value::string("<>&\"'")},
        {"numeric references", "<string>R&#38;B &#x263A; &#233;</string>", Value::string("R&B \u263A \u00E9")},
        {"supplementary plane reference", "<string>&#x1D562;</string>", Value::string("\U0001D562")},
        {"reference to a carriage return", "<string>a&#13;b</string>", Value::string("a\rb")},
        {"CDATA", "<string>x<![CDATA[<&>]]>y</string>", Value::string("x<&>y")},
        {"comment inside text", "<string>Ab<!-- note -->ba</string>", Value::string("Abba")},
        {"CR LF and lone CR read as LF", "<string>a\r\nb\rc</string>", Value::string("a\nb\nc")},
        {"UTF-8 text", "<string>Ночь 春天 \U0001F3B8</string>", Value::string("Ночь 春天 \U0001F3B8")},
        {"C1 control character", "<string>\xC2\x99</string>", Value::string("\xC2\x99")},
        {"tab and newline", "<string>\ta\nb</string>", Value::string("\ta\nb")},
        {"zero", "<integer>0</integer>", Value::integer(0)},
        {"negative", "<integer>-42</integer>", Value::integer(-42)},
        {"largest signed", "<integer>9223372036854775807</integer>",
         Value::integer(std::numeric_limits<std::int64_t>::max())},
        {"smallest signed", "<integer>-9223372036854775808</integer>",
         Value::integer(std::numeric_limits<std::int64_t>::min())},
        {"unsigned above signed range", "<integer>9223372036854775808</integer>",
         Value::unsignedInteger(9223372036854775808ull)},
        {"largest unsigned", "<integer>18446744073709551615</integer>",
         Value::unsignedInteger(std::numeric_limits<std::uint64_t>::max())},
        {"hexadecimal", "<integer>0x73709551615</integer>", Value::integer(7932961166869)},
        {"spaces around an integer", "<integer> 17 </integer>", Value::integer(17)},
        {"leading zeros and plus", "<integer>+007</integer>", Value::integer(7)},
        {"real", "<real>1.6</real>", Value::real(1.6)},
        {"real with exponent", "<real>1e4</real>", Value::real(10000)},
        {"negative zero", "<real>-0</real>", Value::real(-0.0)},
        {"infinity", "<real>+infinity</real>", Value::real(std::numeric_limits<double>::infinity())},
        {"true", "<true/>", Value::boolean(true)},
        {"false", "<false/>", Value::boolean(false)},
        {"true as element pair", "<true></true>", Value::boolean(true)},
        {"epoch", "<date>1970-01-01T00:00:00Z</date>", Value::date(0)},
        {"date", "<date>2011-04-04T08:17:37Z</date>", Value::date(1301905057)},
        {"date before 1970", "<date>1869-01-03T08:16:32Z</date>", Value::date(-3187007008)},
        {"date after 2038", "<date>2199-08-20T01:10:11Z</date>", Value::date(7246545011)},
        {"leap day", "<date>2000-02-29T12:00:00Z</date>", Value::date(951825600)},
        {"date without time", "<date>2010-11-12Z</date>", Value::date(1289520000)},
        {"data", "<data>SGVsbG8=</data>", Value::data("Hello")},
        {"data over lines", "<data>\n\t\t\tSGVs\n\t\t\tbG8h\n\t\t\t</data>", Value::data("Hello!")},
        {"empty data", "<data/>", Value::data("")},
        {"data with two padding", "<data>SGk=</data>", Value::data("Hi")},
        {"data with one padding", "<data>SGV5</data>", Value::data("Hey")},
        {"empty dict", "<dict/>", Value()},
        {"empty array", "<array></array>", Value()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadResult result = readLibraryFromText(plistWithValue(c.text));
        ASSERT_TRUE(result.document) << describe(result);
        const Value value = valueOf(result);
        // Rows with an empty expected value only ask for a container without entries, as there is
        // nothing to compare it with.
        if (!c.expected) {
            EXPECT_TRUE(value.isDictionary() || value.isArray());
            EXPECT_EQ(value.size(), 0u);
            continue;
        }
        // Checking the kind by itself makes a real read as an integer, such as 1e4 as 10000, show
        // up as a mismatch of kinds and not just of values.
        EXPECT_EQ(value.kind(), c.expected.kind());
        EXPECT_TRUE(deepEqual(value, c.expected));
    }
}

TEST(PlistReader, AcceptsTheFormsRealFilesTake)
{
    struct Case {
        const char* name;
        std::string text;
    };
    const std::string body = "<dict><key>v</key><string>x</string></dict>";
    // Some rows hide a closing angle bracket where it ends nothing: in a comment within the
    // doctype's internal subset, and in a quoted attribute of a key. A reader that stopped at the
    // first such bracket would take the rest for stray text.
    const Case cases[] = {
        {"byte-order mark", "\xEF\xBB\xBF" + plistWithValue("<string>x</string>")},
        {"CR LF lines", "<?xml version=\"1.0\"?>\r\n<plist version=\"1.0\">\r\n" + body + "\r\n</plist>\r\n"},
        {"no declaration or doctype", "<plist>" + body + "</plist>"},
        {"comments everywhere", "<!-- a --><plist><!-- b --><dict><!-- c --><key>v</key><!-- d --><string>x</string>"
                                "<!-- e --></dict><!-- f --></plist><!-- g -->\n"},
        {"processing instructions", "<?xml version=\"1.0\"?><?app x?><plist>" + body + "</plist><?end?>"},
        {"doctype with internal subset",
         "<!DOCTYPE plist [ <!ENTITY x \"y\"> <!-- ] > --> ]><plist>" + body + "</plist>"},
        {"attributes on elements", "<plist version='1.0'><dict a=\"&gt;\"><key Q=\">\">v</key><string>x</string>"
                                   "</dict></plist>"},
        {"space in end tags", "<plist><dict><key>v</key ><string>x</string\n></dict ></plist >"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadResult result = readLibraryFromText(c.text);
        ASSERT_TRUE(result.document) << describe(result);
        // Every form wraps the same single entry, so one expected value serves the whole table.
        EXPECT_EQ(valueOf(result).asString(), "x");
    }
}

TEST(PlistReader, ReadsEmptyAndRepeatedKeys)
{
    // Once as tight text near the end of the input, once laid out with plenty after it, so
    // that both the general and the fast way through the reader see the repeats.
    const std::string entries = "<key></key><string>empty</string>"
                                "<key>a</key><integer>1</integer>"
                                "<key>inner</key><dict><key>a</key><integer>5</integer><key>x</key><true/>"
                                "<key>a</key><integer>6</integer></dict>"
                                "<key>a</key><integer>2</integer>"
                                "<key><!-- only a comment --></key><string>again empty</string>";
    // The second text is made from the first by putting a line break and tabs after each listed
    // tag. The entries are the same, so both texts must pass the same checks.
    std::string laidOut = entries;
    for (std::string_view tag : {"</string>", "</integer>", "<true/>", "</dict>", "<dict>"}) {
        // The search goes on behind the tag just handled, so no tag is found twice. The insertion
        // happens after that point and does not shift it.
        for (std::size_t at = laidOut.find(tag); at != std::string::npos; at = laidOut.find(tag, at + tag.size())) {
            laidOut.insert(at + tag.size(), "\n\t\t");
        }
    }
    // A comment of 300 spaces adds no entry but keeps the last key well away from the end of the
    // input.
    laidOut += "<!--" + std::string(300, ' ') + "-->";
    for (const std::string& text : {entries, laidOut}) {
        SCOPED_TRACE(text.size());
        const ReadResult result = readLibraryFromText(plistWithEntries(text));
        ASSERT_TRUE(result.document) << describe(result);
        const Value root = result.document->root();
        // The later value replaces the earlier one, in every dictionary on its own.
        EXPECT_EQ(root.size(), 3u);
        // A key holding nothing but a comment is the empty key, so it repeats the first one and
        // replaces its value.
        EXPECT_EQ(root.find("").asString(), "again empty");
        EXPECT_EQ(root.find("a").asInteger(), 2);
        EXPECT_EQ(root.find("inner").size(), 2u);
        // The inner dictionary repeats "a" as well. Its 6 and the root's 2 show that the repeats
        // of one do not reach the other.
        EXPECT_EQ(root.find("inner").find("a").asInteger(), 6);
        std::string keys;
        for (const Entry& entry : root.entries()) {
            keys += "[" + std::string(entry.key) + "]";
        }
        // An entry that is replaced moves to the place of its last occurrence. The keys come as
        // empty, a, inner, a, empty, and dropping the earlier twins leaves inner, a, empty.
        EXPECT_EQ(keys, "[inner][a][]");
        const ReadResult back = readLibraryFromText(writeLibraryToText(*result.document));
        ASSERT_TRUE(back.document);
        EXPECT_TRUE(deepEqual(root, back.document->root()));
    }
}

// Each row must be refused without a document, with the given status and with a message. The
// status matters as much as the refusal, because a fault found by the wrong check would otherwise
// pass unnoticed.
TEST(PlistReader, RefusesMalformedAndHostileInput)
{
    struct Case {
        const char* name;
        std::string text;
        ReadStatus status;
    };
    auto value = [](std::string_view v) { return plistWithValue(v); };
    // The number rows sit just outside the limits, such as 18446744073709551616, which is one
    // above the largest unsigned value. BadUtf8 also covers well-formed bytes for characters that
    // XML forbids, such as U+FFFE and control characters. The literal with \x01 is split because
    // the b after it would be read as another hexadecimal digit, and the UTF-16 row gives its
    // length because its zero bytes would otherwise end the string.
    const Case cases[] = {
        {"empty input", "", ReadStatus::NotPropertyList},
        {"plain text", "hello", ReadStatus::NotPropertyList},
        {"other XML", "<html><body/></html>", ReadStatus::NotPropertyList},
        {"array at the top", "<plist><array><string>x</string></array></plist>", ReadStatus::NotDictionary},
        {"string at the top", "<plist><string>x</string></plist>", ReadStatus::NotDictionary},
        {"no value at all", "<plist><!-- nothing --></plist>", ReadStatus::NotDictionary},
        {"two top-level values", "<plist><dict/><dict/></plist>", ReadStatus::NotPropertyList},
        {"text after the end", "<plist><dict/></plist>\ntest\n", ReadStatus::NotPropertyList},
        {"element after the end", "<plist><dict/></plist><dict/>", ReadStatus::NotPropertyList},
        {"unknown entity", value("<string>&nbsp;</string>"), ReadStatus::BadEntity},
        {"declared entity is not expanded",
         "<!DOCTYPE plist [<!ENTITY e \"x\">]><plist><dict><key>v</key>"
         "<string>&e;</string></dict></plist>",
         ReadStatus::BadEntity},
        {"reference without semicolon", value("<string>a&amp b</string>"), ReadStatus::BadEntity},
        {"reference to NUL", value("<string>&#0;</string>"), ReadStatus::BadEntity},
        {"reference to a surrogate", value("<string>&#xD800;</string>"), ReadStatus::BadEntity},
        {"reference beyond Unicode", value("<string>&#x110000;</string>"), ReadStatus::BadEntity},
        {"invalid UTF-8 byte", value("<string>\xFF</string>"), ReadStatus::BadUtf8},
        {"overlong UTF-8", value("<string>\xC0\xAF</string>"), ReadStatus::BadUtf8},
        {"UTF-8 surrogate", value("<string>\xED\xA0\x80</string>"), ReadStatus::BadUtf8},
        {"U+FFFE", value("<string>\xEF\xBF\xBE</string>"), ReadStatus::BadUtf8},
        {"control character",
         value("<string>a\x01"
               "b</string>"),
         ReadStatus::BadUtf8},
        {"control character in a comment", "<plist><!-- \x02 --><dict/></plist>", ReadStatus::BadUtf8},
        {"integer too large", value("<integer>18446744073709551616</integer>"), ReadStatus::NumberOutOfRange},
        {"integer too small", value("<integer>-9223372036854775809</integer>"), ReadStatus::NumberOutOfRange},
        {"hexadecimal too large", value("<integer>0x10000000000000000</integer>"), ReadStatus::NumberOutOfRange},
        {"real too large", value("<real>1e999</real>"), ReadStatus::NumberOutOfRange},
        {"empty integer", value("<integer/>"), ReadStatus::BadValue},
        {"integer with letters", value("<integer>12a</integer>"), ReadStatus::BadValue},
        {"real with letters", value("<real>1.5x</real>"), ReadStatus::BadValue},
        {"date with a bad month", value("<date>2011-13-01T00:00:00Z</date>"), ReadStatus::BadValue},
        {"date with a bad day", value("<date>2011-02-29T00:00:00Z</date>"), ReadStatus::BadValue},
        {"date without zone", value("<date>2011-01-01T00:00:00</date>"), ReadStatus::BadValue},
        {"data with a bad character", value("<data>SGV*bG8=</data>"), ReadStatus::BadValue},
        {"data with bad padding", value("<data>SGVsbG8</data>"), ReadStatus::BadValue},
        {"data after padding", value("<data>SGk=SGk=</data>"), ReadStatus::BadValue},
        {"true with content", value("<true>yes</true>"), ReadStatus::BadValue},
        {"key without value", plistWithEntries("<key>a</key>"), ReadStatus::BadValue},
        {"value without key", plistWithEntries("<string>a</string>"), ReadStatus::NotPropertyList},
        {"key in an array", value("<array><key>a</key></array>"), ReadStatus::NotPropertyList},
        {"unknown element", value("<bogus>x</bogus>"), ReadStatus::NotPropertyList},
        {"mismatched end tag", value("<array></dict>"), ReadStatus::NotPropertyList},
        {"element inside a string", value("<string>a<b/></string>"), ReadStatus::NotPropertyList},
        {"text between elements", plistWithEntries("junk<key>a</key><true/>"), ReadStatus::NotPropertyList},
        {"markup declaration in a key", plistWithEntries("<key>test<!test></key><true/>"), ReadStatus::NotPropertyList},
        {"double hyphen in a comment", "<plist><!-- a -- b --><dict/></plist>", ReadStatus::NotPropertyList},
        {"unclosed attribute", "<plist Q=\">\n<dict/></plist>", ReadStatus::NotPropertyList},
        {"attribute open to the end", "<plist Q=\"", ReadStatus::Truncated},
        {"attribute without name", value("<string =\">x</string>"), ReadStatus::NotPropertyList},
        {"unclosed doctype quote", "<!DOCTYPE test \">\n<plist><dict/></plist>", ReadStatus::Truncated},
        {"second XML declaration", "<plist><?xml version=\"1.0\"?><dict/></plist>", ReadStatus::NotPropertyList},
        {"UTF-16 text", std::string("\xFF\xFE<\0p\0", 6), ReadStatus::NotPropertyList},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadResult result = readLibraryFromText(c.text);
        EXPECT_FALSE(result.document);
        EXPECT_EQ(result.status, c.status) << result.message();
        EXPECT_FALSE(result.message().empty());
    }
}

TEST(PlistReader, LimitsNestingDepth)
{
    // Builds the given number of arrays inside one another, all under the root dictionary, so the
    // depth of the whole is one more than the argument.
    auto nested = [](int arrays) {
        std::string text = "<plist><dict><key>v</key>";
        for (int i = 0; i < arrays; ++i) {
            text += "<array>";
        }
        for (int i = 0; i < arrays; ++i) {
            text += "</array>";
        }
        return text + "</dict></plist>";
    };
    // The root dictionary counts as the first level.
    const ReadResult deepest = readLibraryFromText(nested(kMaxDepth - 1));
    EXPECT_TRUE(deepest.document) << describe(deepest);
    const ReadResult tooDeep = readLibraryFromText(nested(kMaxDepth));
    EXPECT_FALSE(tooDeep.document);
    EXPECT_EQ(tooDeep.status, ReadStatus::TooDeep);

    // Far deeper input fails the same way, without recursion.
    std::string hostile = "<plist><dict><key>v</key>";
    // None of these arrays is closed, yet the status is TooDeep and not Truncated, since the limit
    // is met long before the input ends.
    for (int i = 0; i < 100000; ++i) {
        hostile += "<array>";
    }
    EXPECT_EQ(readLibraryFromText(hostile).status, ReadStatus::TooDeep);
}

TEST(PlistReader, TruncationAtAnyByteGivesNoDocument)
{
    // The text holds a byte-order mark, an entity, a two-byte character, a comment and several
    // kinds of value, so that the cuts below also fall inside each of these.
    const std::string text =
        "\xEF\xBB\xBF" + plistWithEntries("\t<key>Tracks</key>\n\t<dict>\n\t\t<key>7</key>\n\t\t<dict>\n"
                                          "\t\t\t<key>Track ID</key><integer>7</integer>\n"
                                          "\t\t\t<key>Name</key><string>Caf&#233; &amp; \xC3\xA9</string>\n"
                                          "\t\t\t<key>Date</key><date>2011-04-04T08:17:37Z</date>\n"
                                          "\t\t\t<key>Rate</key><real>1.5</real>\n"
                                          "\t\t\t<key>Loved</key><true/>\n"
                                          "\t\t\t<key>Art</key>\n\t\t\t<data>\n\t\t\tSGVsbG8=\n\t\t\t</data>\n"
                                          "\t\t</dict>\n\t</dict>\n"
                                          "\t<!-- note -->\n\t<key>Playlists</key>\n\t<array/>\n");
    ASSERT_TRUE(readLibraryFromText(text).document);
    // Cuts stop just short of the last byte of the closing plist tag. Whatever follows that tag is
    // left out, because a cut there leaves a complete document that reads well.
    const std::size_t end = text.rfind("</plist>") + std::string_view("</plist>").size();
    // Length 0 is included, so the empty input must be refused like any other prefix.
    for (std::size_t length = 0; length < end; ++length) {
        SCOPED_TRACE(length);
        const ReadResult result = readLibraryFromText(std::string_view(text).substr(0, length));
        EXPECT_FALSE(result.document);
        EXPECT_NE(result.status, ReadStatus::Ok);
    }
}

TEST(PlistReader, ReportsWhereItStopped)
{
    const ReadResult result = readLibraryFromText("<plist>\n<dict>\n<key>a</key><string>&bad;</string>\n</dict>\n"
                                                  "</plist>\n");
    EXPECT_EQ(result.status, ReadStatus::BadEntity);
    EXPECT_EQ(result.line, 3u);
    // The offset counts bytes from 0 and points at the ampersand: 8 for the first line, 7 for the
    // second, 12 for the key element and 8 for the string tag make 35. Lines count from 1.
    EXPECT_EQ(result.offset, 35u);
    EXPECT_EQ(result.message(), "an unknown or malformed entity reference at line 3 (offset 35)");
}

// Gives each test an empty folder of its own for the files it reads, and removes the folder
// afterwards.
class PlistReaderFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name together keep tests that run at the same time in
        // separate processes from sharing a folder.
        m_folder =
            std::filesystem::temp_directory_path() / ("quarrow-reader-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was cut short may have left a folder of the same name, and its files must not
        // be seen by this one.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override
    {
        // The error codes keep a failed cleanup from throwing out of TearDown.
        std::error_code ignored;
        std::filesystem::permissions(m_folder, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(m_folder, ignored);
    }
    // Writes the text under the given name in the test's folder and returns the path. Tests that
    // use one name again and again replace the file each time.
    std::filesystem::path save(const std::string& name, const std::string& text)
    {
        const auto path = m_folder / name;
        test::writeFile(path, text);
        return path;
    }
    std::filesystem::path m_folder;
};

TEST_F(PlistReaderFiles, FileReadsLikeTheSameTextAcrossChunkBoundaries)
{
    // Values of many lengths put every kind of token across the 1 MiB chunk boundaries,
    // and one string longer than a chunk must pass through whole.
    std::string entries;
    for (int i = 0; i < 9000; ++i) {
        const std::string key = "k" + std::to_string(i);
        // The six kinds of entry take turns, and the filler lengths run through cycles of 97, 53
        // and 211. Together they keep shifting where the tokens lie relative to the chunk
        // boundaries.
        switch (i % 6) {
        case 0:
            entries += "<key>" + key + "</key><string>" + std::string(static_cast<std::size_t>(i % 97), 'x') +
                       "&amp;\xC3\xA9\xE6\x98\xA5\xF0\x9F\x8E\xB8\r\n</string>\n";
            break;
        case 1:
            entries += "<key>" + key + "</key><integer>" + std::to_string(i * 7919LL) + "</integer>\n";
            break;
        case 2:
            // The filler character is '-' + 1, which is a full stop. Real dashes would form a
            // double hyphen, which a comment must not contain.
            entries += "<key>" + key + "</key><!-- " + std::string(static_cast<std::size_t>(i % 53), '-' + 1) +
                       " --><date>2011-04-04T08:17:37Z</date>\n";
            break;
        case 3:
            // The line break falls between two groups of four characters, and the value is "Hello
            // world".
            entries += "<key>" + key + "</key>\n<data>\nSGVsbG8g\nd29ybGQ=\n</data>\n";
            break;
        case 4:
            entries += "<key>" + key + "</key><string><![CDATA[" + std::string(static_cast<std::size_t>(i % 211), 'c') +
                       "]]></string>\n";
            break;
        default:
            entries += "<key>" + key + "</key><dict><key>a</key><real>0.1</real><key>b</key><false/></dict>\n";
            break;
        }
    }
    // A chunk is 1048576 bytes, so this string of 1500000 must cross at least one boundary
    // wherever it starts.
    entries += "<key>long</key><string>" + std::string(1500000, 'L') + "</string>\n";
    const std::string text = plistWithEntries(entries);
    // Makes sure that the text spans more than two chunks, as a shorter one would leave the
    // boundaries untested.
    ASSERT_GT(text.size(), std::size_t{2} << 20);

    const ReadResult fromText = readLibraryFromText(text);
    ASSERT_TRUE(fromText.document) << describe(fromText);
    const ReadResult fromFile = readLibrary(save("big.plist", text));
    ASSERT_TRUE(fromFile.document) << describe(fromFile);
    EXPECT_TRUE(deepEqual(fromText.document->root(), fromFile.document->root()));
    EXPECT_EQ(fromFile.document->root().find("long").asString()->size(), 1500000u);
    // Entry 6 has 6 % 97 = 6 filler letters. The entity comes out as an ampersand, and the CR LF
    // at the end as a single LF.
    EXPECT_EQ(fromFile.document->root().find("k6").asString(), "xxxxxx&\xC3\xA9\xE6\x98\xA5\xF0\x9F\x8E\xB8\n");

    // A fault past the first chunk is reported at its place in the file.
    const std::string broken = text.substr(0, text.size() - 40) + "<bogus/>";
    const ReadResult fault = readLibrary(save("broken.plist", broken));
    EXPECT_EQ(fault.status, ReadStatus::NotPropertyList);
    // The in-memory read of the same bytes gives the expected place. An offset or line counted
    // from the start of a chunk instead of the file would differ from it.
    const ReadResult sameFault = readLibraryFromText(broken);
    EXPECT_EQ(fault.offset, sameFault.offset);
    EXPECT_EQ(fault.line, sameFault.line);
}

// Returns count characters of the given UTF-8 text one after another.
std::string repeated(std::string_view character, std::size_t count)
{
    std::string text;
    // The character may take several bytes, so the length in bytes is its size times the count.
    text.reserve(character.size() * count);
    for (std::size_t i = 0; i < count; ++i) {
        text += character;
    }
    return text;
}

// Reads text from a file in small blocks behind every number of padding bytes below one block,
// so that each byte of it lands once on each place in a block, and checks that each read
// comes out as the same text read from memory: the same tree, or the same fault at the same place.
class BlockPlacements : public PlistReaderFiles {
protected:
    // Odd, so that the boundaries fall at every place of each multibyte character.
    static constexpr std::size_t kBlock = 61;

    // The padding goes between head and tail, so head must end where spaces mean nothing, as right
    // after the opening dict tag. An ASSERT that fails in here ends only this function, and the
    // caller goes on with its next text.
    void expectReadsAsInMemory(const std::string& head, const std::string& tail)
    {
        // A byte at offset n of the unpadded text moves to place (n + padding) % 61 in its block
        // if it is in the tail. The 61 paddings from 0 to 60 thus put it on each place once.
        for (std::size_t padding = 0; padding < kBlock; ++padding) {
            SCOPED_TRACE("padding " + std::to_string(padding));
            const std::string text = head + std::string(padding, ' ') + tail;
            const ReadResult inMemory = readLibraryFromText(text);
            const ReadResult fromFile = readLibrary(save("placed.plist", text), kBlock);
            ASSERT_EQ(describe(fromFile), describe(inMemory));
            // Successful reads all have the same description, so the line where the reader ended
            // is compared separately.
            ASSERT_EQ(fromFile.line, inMemory.line);
            // The descriptions were equal, so the file read has a document as well when this one
            // does.
            if (inMemory.document) {
                ASSERT_TRUE(deepEqual(fromFile.document->root(), inMemory.document->root()));
                // The written texts are compared too, which also catches a difference in the order
                // of entries if the tree comparison does not look at it.
                ASSERT_EQ(writeLibraryToText(*fromFile.document), writeLibraryToText(*inMemory.document));
            }
        }
    }
};

// Longer than any look-ahead in blocks of BlockPlacements::kBlock, so that the texts cross
// several boundaries as they are read.
constexpr std::size_t kLongText = 1000;

struct Width {
    const char* name;
    // The bytes to repeat. This may be a run of several characters, as in the mixed row, which has
    // 1 + 2 + 3 + 4 = 10 bytes.
    std::string_view character;
};
constexpr Width kWidths[] = {
    {"2-byte", "\xC3\xA9"},
    {"3-byte", "\xE6\x98\xA5"},
    {"4-byte", "\xF0\x9F\x8E\xB8"},
    {"mixed", "a\xC3\xA9\xE6\x98\xA5\xF0\x9F\x8E\xB8"},
};

TEST_F(BlockPlacements, LongTextsOfMultibyteCharactersReadAsInMemory)
{
    for (const Width& width : kWidths) {
        SCOPED_TRACE(width.name);
        // Dividing by the size keeps the text near 1000 bytes for every width: 500 characters of
        // two bytes, 333 of three or 250 of four.
        const std::string text = repeated(width.character, kLongText / width.character.size());
        const std::string head = std::string(test::kHeader) + "<?note " + text + "?>\n<!-- " + text +
                                 " -->\n<plist version=\"1.0\">\n<dict>";
        // Repeats the long text in each place where the reader handles text differently: a key, a
        // string, a CDATA section, and comments within and between values. The entry "both" puts
        // two references and a CR LF between two long runs, so the reader must leave plain text
        // and return to it. The short integer at the end shows that it is still in step.
        const std::string tail = "\n<key>" + text + "</key><string>" + text + "</string>\n" +
                                 "<key>cdata</key><string><![CDATA[" + text + "]]></string>\n" +
                                 "<key>comment</key><string>a<!-- " + text + " -->b</string>\n" +
                                 "<key>both</key><string>" + text + "&amp;&#x1F3B8;\r\n" + text + "</string>\n" +
                                 "<!-- " + text + " --><key>n</key><integer>7</integer>\n</dict>\n</plist>\n";
        expectReadsAsInMemory(head, tail);
    }
}

TEST_F(BlockPlacements, FaultsAfterLongTextsAreReportedWhereTheyAreInMemory)
{
    // The last width is the mixed one, so 100 repeats of its 10 bytes give 1000 bytes with
    // characters of every length.
    const std::string text = repeated(kWidths[3].character, kLongText / kWidths[3].character.size());
    const std::string spaces(kLongText, ' ');
    struct Case {
        const char* name;
        std::string entries;
    };
    // Each fault comes after enough text that the block with the start of the value is long gone
    // when the fault is met. In the integer row the spaces alone would be accepted, and the x
    // after 12 is what makes it fail. The rows with 200 letters do the same for names.
    const Case cases[] = {
        {"invalid UTF-8 after a long string", "<key>a</key><string>" + text + "\xC3(</string>"},
        {"a character cut short", "<key>a</key><string>" + text + "\xF0\x9F\x8E</string>"},
        {"a control character in a long comment", "<!-- " + text + "\x01 -->"},
        {"two dashes in a long comment", "<!-- " + text + "-- -->"},
        {"an unknown entity after a long key", "<key>" + text + "&nope;</key><true/>"},
        {"a malformed integer of long text", "<key>a</key><integer>" + spaces + "12x</integer>"},
        {"a malformed date of long text", "<key>a</key><date>" + spaces + "2011-04-04T08:17:37Z</date>"},
        {"a malformed real of long text", "<key>a</key><real>" + spaces + "1.5e</real>"},
        {"malformed data of long text", "<key>a</key><data>" + spaces + "SGVsbG8=x</data>"},
        {"text in a long boolean", "<key>a</key><true>" + spaces + "x</true>"},
        {"an unknown element in a long string", "<key>a</key><string>" + text + "<bogus/></string>"},
        {"a wrong end tag after a long string", "<key>a</key><string>" + text + "</key>"},
        {"a key without a value", "<key>" + text + "</key></dict>"},
        {"a long string where a key belongs", "<key>a</key><true/><string>" + text + "</string>"},
        {"the file ends inside a long CDATA section", "<key>a</key><string><![CDATA[" + text},
        {"invalid UTF-8 in a long processing instruction target", "<?" + std::string(200, 'p') + "\xC3( x?>"},
        {"a long element name", "<key>a</key><" + std::string(200, 's') + ">"},
    };
    const std::string head = std::string(test::kHeader) + "<plist version=\"1.0\">\n<dict>";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The closing tags are there so that a row fails by its own fault and not for lack of an
        // end. In the CDATA row they become part of the section, which is never closed, so that
        // input does end too early.
        const std::string tail = "\n" + c.entries + "\n</dict>\n</plist>\n";
        // Both reads succeeding would also count as agreement in the check below, so the row must
        // first prove to be a fault.
        ASSERT_FALSE(readLibraryFromText(head + tail).document);
        expectReadsAsInMemory(head, tail);
    }
}

TEST_F(PlistReaderFiles, MissingFolderAndUnreadableFilesGiveNoDocument)
{
    EXPECT_EQ(readLibrary(m_folder / "missing.xml").status, ReadStatus::FileNotFound);
    // A folder gives the same status as a path that does not exist.
    EXPECT_EQ(readLibrary(m_folder).status, ReadStatus::FileNotFound);
    // An empty file can be opened and read, so it is refused for its content, as empty text in
    // memory is.
    EXPECT_EQ(readLibrary(save("empty.xml", "")).status, ReadStatus::NotPropertyList);
    const auto locked = save("locked.xml", plistWithEntries(""));
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    // Root may read a file whatever its permission bits say, so this can only be checked as
    // another user.
    if (::geteuid() != 0) {
        EXPECT_EQ(readLibrary(locked).status, ReadStatus::FileUnreadable);
    }
}

}  // namespace
}  // namespace quarrow::library

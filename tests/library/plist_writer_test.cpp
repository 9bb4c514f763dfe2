// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/plist_reader.h"
#include "library/plist_scalars.h"
#include "library/plist_writer.h"
#include "library/write_faults.h"

#include "support/files.h"
#include "support/library_xml.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

namespace quarrow::library {
namespace {

using test::readFile;
using test::writeFile;

// Checks that library documents survive being written as property-list text and read back, and
// that writing one to disk replaces the target as a whole or leaves it alone. The text tests build
// a document with DocumentBuilder, turn it into text with writeLibraryToText and compare either
// that text or what readLibraryFromText makes of it. The AtomicWrite tests share a fixture that
// gives each test an empty folder and a small document. They look at the folder's listing as well
// as the target, so a temporary file left behind fails them. Write errors are injected through a
// hook that has to be cleared again before other writes.
std::string allBytes()
{
    std::string bytes;
    for (int i = 0; i < 256; ++i) {
        // The counter is an int because an unsigned char would wrap from 255 to 0 and never end
        // the loop. The string holds a NUL at index 0, so it must be handled by its length and not
        // as a C string.
        bytes += static_cast<char>(i);
    }
    return bytes;
}

TEST(PlistWriter, EveryKindComesBackWithItsKindAndValue)
{
    struct Case {
        const char* name;
        Value value;
    };
    // Static, so these bytes outlive the values and documents made from them, whether or not a
    // Value copies what it is given.
    static const std::string bytes = allBytes();
    static const std::string longData(1000, '\x7F');
    // The rows sit on the edges where a conversion would lose something. 9223372036854775808 is
    // one above the largest signed 64-bit number, so it needs the unsigned form. 5e-324 and
    // 1.7976931348623157e308 are the smallest and largest positive doubles. XML parsers turn a raw
    // "\r" or "\r\n" into "\n", so the carriage return row shows whether those bytes get through.
    // "R&amp;B" must come back with its five-character entity as literal text, not decoded to
    // "R&B".
    const Case cases[] = {
        {"plain string", Value::string("Abbey Road")},
        {"empty string", Value::string("")},
        {"markup characters", Value::string("Rock & Roll <Live> \"Best\" 'Of' ]]>")},
        {"entity-looking text", Value::string("R&amp;B &#233;")},
        {"carriage return", Value::string("a\rb\r\nc")},
        {"tabs and newlines", Value::string("\tx\n\ny\t")},
        {"leading and trailing spaces", Value::string("  Spaced Out  ")},
        {"UTF-8", Value::string("Øresund 春天 Ночь \U0001F3B8 \xC2\x99")},
        {"zero", Value::integer(0)},
        {"negative", Value::integer(-5)},
        {"largest signed", Value::integer(std::numeric_limits<std::int64_t>::max())},
        {"smallest signed", Value::integer(std::numeric_limits<std::int64_t>::min())},
        {"unsigned just above signed", Value::unsignedInteger(9223372036854775808ull)},
        {"largest unsigned", Value::unsignedInteger(std::numeric_limits<std::uint64_t>::max())},
        {"tenth", Value::real(0.1)},
        {"third", Value::real(1.0 / 3.0)},
        {"integral real", Value::real(3.0)},
        {"huge real", Value::real(1.7976931348623157e308)},
        {"smallest subnormal", Value::real(5e-324)},
        {"negative zero", Value::real(-0.0)},
        {"infinity", Value::real(std::numeric_limits<double>::infinity())},
        {"negative infinity", Value::real(-std::numeric_limits<double>::infinity())},
        {"not a number", Value::real(std::nan(""))},
        {"true", Value::boolean(true)},
        {"false", Value::boolean(false)},
        {"epoch", Value::date(0)},
        {"before 1970", Value::date(-3155240608)},
        {"a second before 1970", Value::date(-1)},
        {"after 2038", Value::date(7200061811)},
        {"year 9999", Value::date(253402300799)},
        {"year 1", Value::date(-62135596800)},
        {"empty data", Value::data("")},
        {"every byte", Value::data(bytes)},
        {"data of several lines", Value::data(longData)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A scalar is laid out differently in the two places: after its key on the same line in a
        // dictionary, on a line of its own in an array. Both forms have to read back.
        for (bool inArray : {false, true}) {
            DocumentBuilder builder;
            if (inArray) {
                MutableArray& array = builder.newArray();
                array.append(c.value);
                builder.root().append("v", array.value());
            } else {
                builder.root().append("v", c.value);
            }
            const LibraryPtr written = builder.finish();
            const std::string text = writeLibraryToText(*written);
            const ReadResult back = readLibraryFromText(text);
            // Stops the test here when reading failed, because the next line goes through the
            // document. The written text is printed to show what the reader refused.
            ASSERT_TRUE(back.document) << back.message() << "\n" << text;
            Value value = back.document->root().find("v");
            if (inArray) {
                // An assertion and not an expectation, since the next line dereferences begin(),
                // which an empty array does not allow.
                ASSERT_EQ(value.size(), 1u);
                value = *value.elements().begin();
            }
            // Kind and signedness are compared on their own, so a real 3.0 that came back as the
            // integer 3 is reported as a change of kind, whatever deepEqual thinks of the two.
            EXPECT_EQ(value.kind(), c.value.kind());
            EXPECT_EQ(value.isBigUnsigned(), c.value.isBigUnsigned());
            // For the "not a number" row deepEqual has to count two NaNs as equal, which the plain
            // == on doubles does not.
            EXPECT_TRUE(deepEqual(value, c.value)) << text;
            // A second pass through the reader's own storage writes the same text.
            EXPECT_EQ(writeLibraryToText(*back.document), text);
        }
    }
}

// One encoder for base64: the data's lines and the converter's one-line text are the same symbols.
TEST(PlistWriter, Base64OnOneLineIsTheLinesEndToEnd)
{
    // The lengths cover each padding case: one byte gives two symbols and "==", two bytes give
    // three and "=", and six bytes fill their groups with no padding. For "f", 0x66 splits into
    // 011001 and 10 followed by four zero bits, that is 25 and 32, or "Zg".
    EXPECT_EQ(encodeBase64(""), "");
    EXPECT_EQ(encodeBase64("f"), "Zg==");
    EXPECT_EQ(encodeBase64("fo"), "Zm8=");
    EXPECT_EQ(encodeBase64("foobar"), "Zm9vYmFy");
    const std::string bytes = allBytes() + allBytes();  // several lines, the last one short
    std::string lines;
    // Has room for the 60 symbols of a full 45-byte line. No terminator is needed, as the returned
    // count is used for the length.
    char line[64];
    // Joining the lines gives valid base64 only because a full line holds a multiple of three
    // bytes and so carries no padding. With 45 bytes a line, the 512 bytes make 11 full lines and
    // one of 17 bytes, whose 24 symbols end in the only "=".
    for (std::size_t start = 0; start < bytes.size(); start += kBase64LineBytes) {
        // The encoder gets all the remaining bytes and takes one line's worth from the front. Its
        // result is the number of symbols put into the buffer, and append copies just that many,
        // so symbols left from a longer line before are not picked up.
        lines.append(line, encodeBase64Line(bytes.substr(start), line));
    }
    EXPECT_EQ(encodeBase64(bytes), lines);
    std::string text = encodeBase64(bytes);
    // Decoding can overwrite its own input because four symbols shrink to three bytes, so writing
    // never overtakes reading. The string keeps its old length, which is why only the first
    // bytes.size() characters are compared below.
    EXPECT_EQ(decodeBase64InPlace(text.data(), text.size()), bytes.size());
    EXPECT_EQ(text.substr(0, bytes.size()), bytes);
}

TEST(PlistWriter, NestedContainersRoundTripAtTheDeepestLevelTheReaderTakes)
{
    // Builds from the inside out: each round wraps the value so far in a new container, arrays on
    // even rounds and dictionaries on odd ones. With 3 containers, "bottom" lies in an array, in a
    // dictionary, in an array, and that goes under "v" in the root. The builder belongs to the
    // caller, so it is still there when the finished document is used.
    auto nested = [](DocumentBuilder& builder, int containers) {
        Value inner = Value::string("bottom");
        for (int level = 0; level < containers; ++level) {
            if (level % 2 == 0) {
                MutableArray& array = builder.newArray();
                array.append(inner);
                inner = array.value();
            } else {
                MutableDictionary& dict = builder.newDictionary();
                dict.append("d", inner);
                inner = dict.value();
            }
        }
        builder.root().append("v", inner);
        return builder.finish();
    };
    // The root dictionary is the first level.
    DocumentBuilder deepest;
    // The root takes one level, so kMaxDepth - 1 further containers reach exactly kMaxDepth.
    const LibraryPtr written = nested(deepest, kMaxDepth - 1);
    const ReadResult back = readLibraryFromText(writeLibraryToText(*written));
    ASSERT_TRUE(back.document) << back.message();
    EXPECT_TRUE(deepEqual(back.document->root(), written->root()));

    // One level more could not be read back, so nothing is written.
    DocumentBuilder tooDeep;
    // With the root this is kMaxDepth + 1 levels. The empty string is how writeLibraryToText
    // reports that it refused the document.
    EXPECT_EQ(writeLibraryToText(*nested(tooDeep, kMaxDepth)), "");
}

TEST(PlistWriter, WritesTheLayoutITunesWrites)
{
    DocumentBuilder builder;
    MutableDictionary& root = builder.root();
    root.append("Major Version", Value::integer(1));
    root.append("Application Version", Value::string("10.5"));
    // 1301905057 is 15068 whole days after the epoch plus 29857 seconds, which is 2011-04-04 at
    // 08:17:37 UTC.
    root.append("Date", Value::date(1301905057));
    root.append("Show Content Ratings", Value::boolean(true));
    MutableDictionary& tracks = builder.newDictionary();
    MutableDictionary& track = builder.newDictionary();
    track.append("Track ID", Value::integer(7));
    track.append("Name", Value::string("Rock & Roll <Live>"));
    track.append("Rate", Value::real(0.5));
    // 49 bytes, four more than fit on a line of 45, so the expected text has a full line of 60
    // symbols and then "NTY3OA==" for the remaining "5678".
    track.append("Art", Value::data("0123456789012345678901234567890123456789012345678"));
    tracks.append("7", track.value());
    root.append("Tracks", tracks.value());
    MutableArray& playlists = builder.newArray();
    MutableDictionary& playlist = builder.newDictionary();
    // An array with nothing in it, to pin down that empty containers collapse to a single tag but
    // still go on the line below their key.
    playlist.append("Playlist Items", builder.newArray().value());
    playlists.append(playlist.value());
    root.append("Playlists", playlists.value());
    root.append("Empty", builder.newDictionary().value());
    const LibraryPtr document = builder.finish();

    // Compared byte for byte, whitespace included. Scalars share the line of their key, while
    // containers and data start on the next line at the key's own indentation. Data lines are
    // indented no further than their tag, the root dictionary is not indented at all, and markup
    // characters become decimal references and not named entities.
    EXPECT_EQ(writeLibraryToText(*document), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                             "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
                                             "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                                             "<plist version=\"1.0\">\n"
                                             "<dict>\n"
                                             "\t<key>Major Version</key><integer>1</integer>\n"
                                             "\t<key>Application Version</key><string>10.5</string>\n"
                                             "\t<key>Date</key><date>2011-04-04T08:17:37Z</date>\n"
                                             "\t<key>Show Content Ratings</key><true/>\n"
                                             "\t<key>Tracks</key>\n"
                                             "\t<dict>\n"
                                             "\t\t<key>7</key>\n"
                                             "\t\t<dict>\n"
                                             "\t\t\t<key>Track ID</key><integer>7</integer>\n"
                                             "\t\t\t<key>Name</key><string>Rock &#38; Roll &#60;Live&#62;</string>\n"
                                             "\t\t\t<key>Rate</key><real>0.5</real>\n"
                                             "\t\t\t<key>Art</key>\n"
                                             "\t\t\t<data>\n"
                                             "\t\t\tMDEyMzQ1Njc4OTAxMjM0NTY3ODkwMTIzNDU2Nzg5MDEyMzQ1Njc4OTAxMjM0\n"
                                             "\t\t\tNTY3OA==\n"
                                             "\t\t\t</data>\n"
                                             "\t\t</dict>\n"
                                             "\t</dict>\n"
                                             "\t<key>Playlists</key>\n"
                                             "\t<array>\n"
                                             "\t\t<dict>\n"
                                             "\t\t\t<key>Playlist Items</key>\n"
                                             "\t\t\t<array/>\n"
                                             "\t\t</dict>\n"
                                             "\t</array>\n"
                                             "\t<key>Empty</key>\n"
                                             "\t<dict/>\n"
                                             "</dict>\n"
                                             "</plist>\n");
}

TEST(PlistWriter, AnExportedTrackReadsExactlyLikeItsSource)
{
    // Zeta stands before Alpha so that any sorting of the entries would show, and 3410497304 is
    // too large for a signed 32-bit number. The tabs fit a track two levels below the root, which
    // is where the new document puts it as well.
    const std::string track = "\t\t<dict>\n"
                              "\t\t\t<key>Track ID</key><integer>7</integer>\n"
                              "\t\t\t<key>Zeta</key><string>z</string>\n"
                              "\t\t\t<key>Alpha</key><date>2011-04-04T08:17:37Z</date>\n"
                              "\t\t\t<key>Play Date</key><integer>3410497304</integer>\n"
                              "\t\t\t<key>Nested</key>\n"
                              "\t\t\t<array>\n"
                              "\t\t\t\t<real>2.5</real>\n"
                              "\t\t\t\t<false/>\n"
                              "\t\t\t</array>\n"
                              "\t\t</dict>\n";
    const ReadResult source = readLibraryFromText(
        test::plistWithEntries("\t<key>Tracks</key>\n\t<dict>\n\t\t<key>7</key>\n" + track + "\t</dict>\n"));
    ASSERT_TRUE(source.document) << source.message();

    DocumentBuilder builder;
    // The track appended below is a value taken out of the source document, so the builder is told
    // to retain that document before it is used.
    builder.retain(source.document);
    MutableDictionary& tracks = builder.newDictionary();
    tracks.append(builder.keep("7"), source.document->root().find("Tracks").find("7"));
    builder.root().append("Tracks", tracks.value());
    const std::string text = writeLibraryToText(*builder.finish());
    // Only the track's own text is searched for, as the documents around it may differ. One
    // changed tab, order or number format is enough to miss it.
    EXPECT_NE(text.find(track), std::string::npos) << text;
}

TEST(PlistWriter, TextThatXmlCannotHoldIsReplacedNotWrittenRaw)
{
    DocumentBuilder builder;
    // The letter after \x01 must not be a hexadecimal digit, or the compiler would read it as part
    // of the escape. The byte 0xFF occurs nowhere in valid UTF-8, and U+0001 is valid UTF-8 but
    // not allowed in XML.
    builder.root().append("bad", Value::string("a\x01z\xFF"));
    const LibraryPtr document = builder.finish();
    const std::string text = writeLibraryToText(*document);
    const ReadResult back = readLibraryFromText(text);
    ASSERT_TRUE(back.document) << back.message();
    // Each bad byte becomes one U+FFFD, the bytes EF BF BD, and the good letters between them
    // stay. Writing to a file is stricter: writeLibrary returns an error for such text.
    EXPECT_EQ(back.document->root().find("bad").asString(), "a\xEF\xBF\xBDz\xEF\xBF\xBD");
}

// Gives each test a folder of its own and a two-entry document to write, and clears up after tests
// that change permissions or install a fault hook.
class AtomicWrite : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test's name keep test processes that run at the same time out of
        // each other's folders.
        m_folder =
            std::filesystem::temp_directory_path() / ("quarrow-writer-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a run that was killed may have left a folder of this name.
        // Its files would spoil the folder listings.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        DocumentBuilder builder;
        builder.root().append("Major Version", Value::integer(1));
        builder.root().append("Name", Value::string("new"));
        m_document = builder.finish();
    }
    void TearDown() override
    {
        // Also covers a test that an assertion ended early. The hook's lambda captures the test's
        // locals by reference and must not be called once they are gone.
        detail::setWriteFaultHook({});
        std::error_code ignored;
        // Entries cannot be removed from a folder without write permission, so the permission
        // taken away by the read-only test is given back first. The error codes are dropped so
        // that cleaning up does not throw.
        std::filesystem::permissions(m_folder, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(m_folder, ignored);
    }
    // Returns the names of everything in the folder. Names that begin with a dot are included, so
    // a hidden temporary file is noticed too.
    std::vector<std::string> folderContents() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder)) {
            names.push_back(entry.path().filename().string());
        }
        // The directory iterator promises no order, and the tests compare whole lists or pick a
        // name by its index.
        std::sort(names.begin(), names.end());
        return names;
    }
    std::filesystem::path m_folder;
    LibraryPtr m_document;
};

TEST_F(AtomicWrite, ReplacesTheFileAndKeepsItsPermissions)
{
    const auto path = m_folder / "Exported Library.xml";
    writeFile(path, "old");
    // Mode 0640 differs from the 0644 a new file commonly gets, so a replacement that did not take
    // over the old file's permissions would be seen.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read);
    // writeLibrary returns a std::error_code, so false means that the write succeeded.
    ASSERT_FALSE(writeLibrary(*m_document, path));
    EXPECT_EQ(readFile(path), writeLibraryToText(*m_document));
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);
    EXPECT_EQ(folderContents(), std::vector<std::string>{"Exported Library.xml"});

    // Nothing exists under this name, so here there are no earlier permissions to carry over.
    const auto fresh = m_folder / "fresh.xml";
    ASSERT_FALSE(writeLibrary(*m_document, fresh));
    EXPECT_TRUE(readLibrary(fresh).document);
}

TEST_F(AtomicWrite, FailuresLeaveTheOldFileWholeAndNoTemporaryFile)
{
    const auto path = m_folder / "lib.xml";
    struct Case {
        const char* name;
        detail::WriteStep step;
        int error;
    };
    // One row for each step at which a write is made to fail. Each has a different error number,
    // so the check shows that the caller gets the error of that very step and not a general one.
    const Case cases[] = {
        {"cannot create", detail::WriteStep::Open, EACCES},
        {"disk full", detail::WriteStep::Write, ENOSPC},
        {"sync fails", detail::WriteStep::Sync, EIO},
        {"rename fails", detail::WriteStep::Rename, EXDEV},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew in each round, so a row that damaged the file does not make the later rows
        // fail too.
        writeFile(path, "old");
        // Returning 0 lets a step go ahead, and any other number makes it fail with that error. In
        // the "sync fails" row the open and write steps therefore pass before EIO is returned.
        detail::setWriteFaultHook([&](detail::WriteStep step) { return step == c.step ? c.error : 0; });
        const std::error_code error = writeLibrary(*m_document, path);
        detail::setWriteFaultHook({});
        EXPECT_EQ(error.value(), c.error);
        EXPECT_EQ(readFile(path), "old");
        EXPECT_EQ(folderContents(), std::vector<std::string>{"lib.xml"});
    }
}

TEST_F(AtomicWrite, AnOpenedFileIsPreparedBesideTheTargetAndLeavesNothingWhenNotWritten)
{
    const auto path = m_folder / "lib.xml";
    writeFile(path, "old");
    {
        LibraryFileWriter file;
        ASSERT_FALSE(file.open(path));
        const std::vector<std::string> names = folderContents();
        // Two names, the target and the temporary file beside it. The sorted list has the
        // temporary one first, and the assertion guards the index used below.
        ASSERT_EQ(names.size(), 2u);
        EXPECT_TRUE(isTemporaryNameFor(names.at(0), "lib.xml")) << names.at(0) << " is of the form cleaned up after";
        // "lib.xm" is the start of "lib.xml", so this fails if names are matched by prefix.
        // Cleaning up for one library could then delete a temporary file that belongs to another.
        EXPECT_FALSE(isTemporaryNameFor(names.at(0), "lib.xm"));
        EXPECT_EQ(readFile(path), "old");
    }
    EXPECT_EQ(folderContents(), std::vector<std::string>{"lib.xml"});
    EXPECT_EQ(readFile(path), "old");

    LibraryFileWriter file;
    ASSERT_FALSE(file.open(path));
    ASSERT_FALSE(file.write(*m_document));
    // The writer is still in scope here, so it is write() and not the destructor that puts the new
    // text in place.
    EXPECT_EQ(readFile(path), writeLibraryToText(*m_document));
    EXPECT_EQ(folderContents(), std::vector<std::string>{"lib.xml"});
}

TEST_F(AtomicWrite, TheSameTextLeavesTheFileAsItIsAndAnyDifferenceReplacesIt)
{
    // Large enough that the writer hands over several buffers, so a difference can fall in a
    // later one, after a start that agreed.
    DocumentBuilder builder;
    for (int i = 0; i < 60000; ++i) {
        builder.root().append(builder.keep("key " + std::to_string(i)), Value::string("a value of some length"));
    }
    const LibraryPtr large = builder.finish();
    const std::string text = writeLibraryToText(*large);
    // Most entries take 61 bytes, so 60000 of them come to about 3.6 million, above the 3145728
    // asked for here.
    ASSERT_GT(text.size(), std::size_t{3} << 20);
    const auto path = m_folder / "lib.xml";
    struct Case {
        const char* name;
        std::string existing;
        bool left;
    };
    std::string changedLate = text;
    // A byte inside a value near the end, in a text that has no X there, so the content differs
    // while the length stays the same.
    changedLate[text.size() - 100] = 'X';
    std::string changedEarly = text;
    changedEarly[200] = 'X';
    // The longer and shorter rows agree with the new text as far as both go, so only a check of
    // the length tells them apart.
    const Case cases[] = {
        {"the same", text, true},
        {"one byte longer", text + "\n", false},
        {"one byte shorter", text.substr(0, text.size() - 1), false},
        {"changed in its last buffer", changedLate, false},
        {"changed in its first buffer", changedEarly, false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stream is a temporary that closes at the end of the statement, so the bytes are in
        // the file before stat looks at it. Binary mode keeps them as given.
        std::ofstream(path, std::ios::binary) << c.existing;
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        LibraryFileWriter file;
        ASSERT_FALSE(file.open(path));
        ASSERT_FALSE(file.write(*large));
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        EXPECT_EQ(file.leftUnchanged(), c.left);
        // The temporary file exists at the same time as the old one and so has another inode
        // number. A rename brings that number to the path, while a file left alone keeps its own.
        EXPECT_EQ(after.st_ino == before.st_ino, c.left) << "left as it is, or replaced by a rename";
        EXPECT_EQ(readFile(path), text);
        EXPECT_EQ(folderContents(), std::vector<std::string>{"lib.xml"});
    }
}

TEST_F(AtomicWrite, RefusesFoldersAndMissingFolders)
{
    std::filesystem::create_directory(m_folder / "folder.xml");
    // Comparing with std::errc goes through the portable error condition, so the test does not
    // depend on the category the code was made with.
    EXPECT_EQ(writeLibrary(*m_document, m_folder / "folder.xml"), std::errc::is_a_directory);
    EXPECT_TRUE(std::filesystem::is_directory(m_folder / "folder.xml"));
    EXPECT_EQ(writeLibrary(*m_document, m_folder / "missing" / "lib.xml"), std::errc::no_such_file_or_directory);
    EXPECT_EQ(folderContents(), std::vector<std::string>{"folder.xml"});
}

TEST_F(AtomicWrite, RefusesTextXmlCannotHoldAndKeepsTheOldFile)
{
    const auto path = m_folder / "lib.xml";
    writeFile(path, "old");
    DocumentBuilder builder;
    builder.root().append("bad", Value::string("\x01"));
    // writeLibraryToText would put U+FFFD in place of this character. Writing to a file refuses
    // instead, so a library is not altered unnoticed.
    EXPECT_EQ(writeLibrary(*builder.finish(), path), std::errc::illegal_byte_sequence);
    EXPECT_EQ(readFile(path), "old");
    EXPECT_EQ(folderContents(), std::vector<std::string>{"lib.xml"});
}

TEST_F(AtomicWrite, ReadOnlyFolderFailsCleanly)
{
    const auto path = m_folder / "lib.xml";
    writeFile(path, "old");
    // Nobody may write here, but others may still list and enter the folder. The unprivileged
    // child below needs that, so that it fails at creating a file and not at reaching the folder.
    std::filesystem::permissions(m_folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                               std::filesystem::perms::others_read |
                                               std::filesystem::perms::others_exec);
    auto attempt = [&] { return writeLibrary(*m_document, path); };
    if (::geteuid() != 0) {
        EXPECT_EQ(attempt(), std::errc::permission_denied);
    } else {
        // Root may write anywhere, so the attempt runs as an unprivileged user in a child.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // An expectation that fails in the child would not be counted in the parent, so the
        // outcome travels as the exit code: 0 for permission denied, 1 for any other result, 2 if
        // the privileges could not be dropped. _exit skips the exit handlers and keeps the child
        // from running the remaining tests.
        if (child == 0) {
            // The group has to change first, because after setuid the process no longer has the
            // right to change it.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
                ::_exit(2);
            }
            ::_exit(attempt() == std::errc::permission_denied ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The exit status has a meaning only if the child ended by itself and not by a signal.
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_NE(WEXITSTATUS(status), 2) << "could not drop privileges";
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the write did not fail with permission denied";
    }
    EXPECT_EQ(readFile(path), "old");
    EXPECT_EQ(folderContents(), std::vector<std::string>{"lib.xml"});
}

}  // namespace
}  // namespace quarrow::library

// SPDX-License-Identifier: GPL-3.0-or-later
// The record of copies in an export folder: its text read back as written, whatever the names
// hold, and a damaged record that never names a file outside the folder or one of Quarrow's own.

#include "core/sync/copy_record.h"
#include "support/files.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

namespace quarrow::test {
namespace {

// Three entries cover the text forms a field can take: P1 has each detail set, P2 has a known
// target without a conversion, P3 an unknown target. The same record is checked as exact text,
// then parsed back, then written to a folder and read again.
TEST(CopyRecord, readsBackWhatItWritesWithNamesOfAnyKindAndFolders)
{
    core::CopyRecord record;
    (void)record.set({.persistentId = "P1",
                      .name = "Artist/Album %1\t\n.mp3",
                      .sourceSize = 1234,
                      .sourceModifiedNanoseconds = -5,
                      .targetKnown = true,
                      .target = core::ConversionTarget{core::AudioFormat::Aac, 256},
                      .sampleRate = 44100,
                      .exportFile = "/media/stick/Library\t.xml"});
    const auto entry = [](std::string persistentId, std::string name, bool targetKnown) {
        core::RecordedCopy copy;
        copy.persistentId = std::move(persistentId);
        copy.name = std::move(name);
        copy.targetKnown = targetKnown;
        return copy;
    };
    (void)record.set(entry("P2", "P2.flac", true));
    (void)record.set(entry("P3", "P3.mp3", false));
    record.addFolder("Artist");
    record.addFolder("Artist/Album");
    // set() returns whether the record changed, so storing an equal entry a second time must give
    // false and not add a second line.
    EXPECT_FALSE(record.set(entry("P2", "P2.flac", true))) << "nothing changed";

    const std::string text = record.text();
    // The first line is the "#" comment, so the version line starts after the first newline; 17 is
    // the length of "quarrow-copies 1" with its newline.
    EXPECT_EQ(text.substr(text.find('\n') + 1, 17), "quarrow-copies 1\n");
    // A tab parts the fields and a newline ends the line, so inside a name they become %09 and
    // %0A. The percent sign is escaped too, or "%1" would read back as a broken escape: "%1\t\n"
    // is written as "%251%09%0A".
    EXPECT_NE(
        text.find("copy\tP1\tArtist/Album %251%09%0A.mp3\t1234\t-5\taac:256\t44100\t/media/stick/Library%09.xml\n"),
        std::string::npos)
        << text;
    // "-" stands for a detail that is not set. In the target field "copy" means known and not
    // converted, while "?" keeps an unknown target apart from that.
    EXPECT_NE(text.find("copy\tP2\tP2.flac\t-\t-\tcopy\t-\t-\n"), std::string::npos) << text;
    EXPECT_NE(text.find("copy\tP3\tP3.mp3\t-\t-\t?\t-\t-\n"), std::string::npos) << text;
    const std::optional<core::CopyRecord> read = core::CopyRecord::parse(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->copies(), record.copies());
    EXPECT_EQ(read->folders(), (std::vector<std::string>{"Artist", "Artist/Album"}));
    ASSERT_NE(read->find("P1", "Artist/Album %1\t\n.mp3"), nullptr);
    EXPECT_EQ(read->copiesOf("P3").size(), 1U);

    Sandbox sandbox;
    // wasPresent() tells a folder without a record from one whose record lists nothing.
    EXPECT_FALSE(core::CopyRecord::readFrom(sandbox.root()).wasPresent());
    ASSERT_TRUE(record.writeTo(sandbox.root()));
    EXPECT_EQ(readFile(sandbox.root() / ".quarrow-copies"), text);
    const core::CopyRecord again = core::CopyRecord::readFrom(sandbox.root());
    EXPECT_TRUE(again.wasPresent());
    EXPECT_EQ(again.copies(), record.copies());
    // The record itself lies in the folder now, as the read above shows, so namesOfFolder leaves
    // it out of its list.
    EXPECT_EQ(namesOfFolder(sandbox.root()), std::vector<std::string>{}) << "no temporary is left";
}

TEST(CopyRecord, aDamagedRecordListsOnlyTheSafeLinesOfItsOwnVersion)
{
    const std::string header =
        "# The copies Quarrow made in this folder; it replaces and removes only these.\nquarrow-copies 1\n";
    // Only P1 and P6 have a usable name and enough fields. The others climb out, are absolute,
    // take a reserved name, have an empty path part, stop after the name, or hold a broken escape.
    // Each bad line is dropped alone and the lines after it still count. These lines also lack the
    // last field, the export file, which is allowed.
    const std::optional<core::CopyRecord> record =
        core::CopyRecord::parse(header + "copy\tP1\tP1.mp3\t1\t2\tmp3:192\t-\n"
                                         "copy\tP2\t../outside.mp3\t1\t2\tcopy\t-\n"
                                         "copy\tP3\t/etc/passwd\t1\t2\tcopy\t-\n"
                                         "copy\tP4\t.quarrow-playlists\t1\t2\tcopy\t-\n"
                                         "copy\tP5\tA//B.mp3\t1\t2\tcopy\t-\n"
                                         "copy\tP6\tP6.mp3\tbad\t2\tmp3:193\t-\n"
                                         "copy\tP7\tP7.mp3\n"
                                         "copy\tP8\tP8%zz.mp3\t1\t2\tcopy\t-\n"
                                         "future\tkind\n"
                                         "folder\t..\n");
    ASSERT_TRUE(record);
    std::vector<std::string> names;
    for (const core::RecordedCopy& copy : record->copies()) {
        names.push_back(copy.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"P1.mp3", "P6.mp3"}));
    // An unreadable detail does not cost the entry: "bad" leaves the size unset, and "mp3:193"
    // leaves the target unknown.
    const core::RecordedCopy* six = record->find("P6", "P6.mp3");
    ASSERT_NE(six, nullptr);
    EXPECT_FALSE(six->sourceSize);
    EXPECT_FALSE(six->targetKnown) << "a conversion it cannot read says nothing of what the copy is";
    EXPECT_TRUE(record->folders().empty());

    // The second line has all its fields, and "/stick/Lib" looks like a whole path. Only the
    // missing newline shows that it was cut.
    const std::optional<core::CopyRecord> cut = core::CopyRecord::parse(
        header +
        "copy\tP1\tP1.mp3\t1\t2\tmp3:192\t-\t/stick/Library.xml\ncopy\tP2\tP2.mp3\t1\t2\tmp3:192\t-\t/stick/Lib");
    ASSERT_TRUE(cut);
    ASSERT_EQ(cut->copies().size(), 1U) << "a last line cut short is passed over, not read as another export's";
    EXPECT_EQ(cut->copies().front().exportFile, "/stick/Library.xml");

    // Without the comment line in front, or with another version number, parse() gives no record
    // at all rather than an empty one.
    EXPECT_FALSE(core::CopyRecord::parse("quarrow-copies 1\ncopy\tP1\tP1.mp3\t1\t2\tcopy\t-\n"));
    EXPECT_FALSE(core::CopyRecord::parse(
        "# The copies Quarrow made in this folder; it replaces and removes only these.\nquarrow-copies 2\n"));
}

TEST(CopyRecord, findsEveryEntryAfterGrowthAndRemovalAndACopyChangesAlone)
{
    // Ids of 16 hex digits (the key itself) and others (hashed), several copies of one track.
    const auto entry = [](std::string persistentId, std::string name) {
        core::RecordedCopy copy;
        copy.persistentId = std::move(persistentId);
        copy.name = std::move(name);
        return copy;
    };
    core::CopyRecord record;
    // Every third id is "P" and the number. The rest are padded to 16 digits by cutting as many
    // zeros from the front as the number has digits: 25 gives fourteen zeros and "25".
    const auto idOf = [](int i) {
        return i % 3 == 0 ? "P" + std::to_string(i)
                          : (std::string(16, '0') + std::to_string(i)).substr(std::to_string(i).size());
    };
    for (int i = 0; i < 1000; ++i) {
        ASSERT_TRUE(record.set(entry(idOf(i), idOf(i) + ".mp3")));
        ASSERT_TRUE(record.set(entry(idOf(i), "Folder/" + idOf(i) + ".mp3")));
    }
    (void)record.set(entry("P0", "P0.ogg"));
    // The address is kept as well as the value: if a change to the copy moved or replaced the
    // original's entries, find() would return another pointer below.
    const core::RecordedCopy* before = record.find("P0", "P0.mp3");
    ASSERT_NE(before, nullptr);

    core::CopyRecord copy = record;
    // Of the 2001 entries 1001 have no slash, P0.ogg among them. Setting P0.mp3 replaces an entry
    // and removing P3.mp3 drops one, which leaves 1000.
    EXPECT_TRUE(
        copy.keepOnly([](const core::RecordedCopy& listed) { return listed.name.find('/') == std::string::npos; }));
    core::RecordedCopy changed = entry("P0", "P0.mp3");
    changed.sourceSize = 7;
    EXPECT_TRUE(copy.set(changed));
    copy.remove("P3", "P3.mp3");
    EXPECT_EQ(record.copies().size(), 2001U) << "the copy changed alone";
    EXPECT_EQ(record.find("P0", "P0.mp3"), before);
    EXPECT_FALSE(before->sourceSize);
    EXPECT_EQ(copy.copies().size(), 1000U);
    EXPECT_EQ(copy.find("P0", "P0.mp3")->sourceSize, 7U);

    for (int i = 0; i < 1000; ++i) {
        const std::string id = idOf(i);
        ASSERT_NE(record.find(id, id + ".mp3"), nullptr) << id;
        ASSERT_NE(record.find(id, "Folder/" + id + ".mp3"), nullptr) << id;
        EXPECT_EQ(record.find(id, id + ".flac"), nullptr);
        EXPECT_EQ(copy.find(id, id + ".mp3") != nullptr, i != 3) << id;
        EXPECT_EQ(copy.find(id, "Folder/" + id + ".mp3"), nullptr) << id;
    }
    std::vector<std::string> names;
    for (const core::RecordedCopy* listed : record.copiesOf("P0")) {
        names.push_back(listed->name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"P0.mp3", "Folder/P0.mp3", "P0.ogg"})) << "in the record's order";
    EXPECT_TRUE(core::CopyRecord().copiesOf("P0").empty());
    EXPECT_EQ(core::CopyRecord().find("P0", "P0.mp3"), nullptr);
}

}  // namespace
}  // namespace quarrow::test

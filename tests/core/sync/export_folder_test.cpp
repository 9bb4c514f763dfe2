// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sync/export_folder.h"

#include "support/extract_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarrow::core {
namespace {

namespace fs = std::filesystem;
using test::Sandbox;

using test::FileSizeLimit;
// The list holds folders and dangling links as well as files, in order of name and not of
// creation; the expectations below rely on both.
const auto namesIn = test::namesOfFolder;

// The copy's name is the persistent id plus the source's last extension with its letter case kept.
// A leading dot starts no extension and a trailing one adds none. An id that cannot be a plain
// file name gives no name at all, whatever the source is.
TEST(ExportFolder, copyNamesArePersistentIdsWithTheSourceExtension)
{
    struct Case {
        const char* name;
        const char* persistentId;
        const char* source;
        std::optional<std::string> copyName;
    };
    const Case cases[] = {
        {.name = "extension", .persistentId = "A1B2", .source = "/m/Song.mp3", .copyName = "A1B2.mp3"},
        {.name = "upper-case extension kept", .persistentId = "A1B2", .source = "/m/Song.M4A", .copyName = "A1B2.M4A"},
        {.name = "last extension only", .persistentId = "A1B2", .source = "/m/x.tar.flac", .copyName = "A1B2.flac"},
        {.name = "no extension", .persistentId = "A1B2", .source = "/m/Song", .copyName = "A1B2"},
        {.name = "dot in a folder name only", .persistentId = "A1B2", .source = "/m.d/Song", .copyName = "A1B2"},
        {.name = "hidden file", .persistentId = "A1B2", .source = "/m/.song", .copyName = "A1B2"},
        {.name = "trailing dot", .persistentId = "A1B2", .source = "/m/Song.", .copyName = "A1B2"},
        {.name = "climbing out", .persistentId = "../../x", .source = "/m/a.mp3", .copyName = std::nullopt},
        {.name = "slash", .persistentId = "a/b", .source = "/m/a.mp3", .copyName = std::nullopt},
        {.name = "empty", .persistentId = "", .source = "/m/a.mp3", .copyName = std::nullopt},
        {.name = "dot", .persistentId = ".", .source = "/m/a.mp3", .copyName = std::nullopt},
        {.name = "dot dot", .persistentId = "..", .source = "/m/a", .copyName = std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(copyNameFor(c.persistentId, c.source), c.copyName);
    }
    // The length is given because the name holds a NUL: built from the literal alone, the view
    // would end after "a" and the check would see a harmless name.
    EXPECT_FALSE(isSafeFileName(std::string_view("a\0b", 3)));
    // Only "." and ".." have a meaning of their own as names; a longer run of dots is an ordinary
    // file name.
    EXPECT_TRUE(isSafeFileName("...."));
}

TEST(ExportFolder, recognisesOnlyTheCopyNamesOfATrack)
{
    struct Case {
        const char* fileName;
        bool isCopy;
    };
    // A match is the id alone or the id with one extension that is not empty, in the same letter
    // case. "ABCD.tar.gz" is refused because copyNameFor never gives two extensions.
    const Case cases[] = {
        {"ABCD", true},       {"ABCD.mp3", true},  {"ABCD.M4A", true},   {"ABCD.", false},    {"ABCD.tar.gz", false},
        {"ABCDE.mp3", false}, {"abcd.mp3", false}, {"XABCD.mp3", false}, {"Song.mp3", false}, {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        EXPECT_EQ(isCopyNameOf(c.fileName, "ABCD"), c.isCopy);
    }
    // Here name and id are equal, so a plain comparison would accept them. The id must be usable
    // as a file name first.
    EXPECT_FALSE(isCopyNameOf("..", ".."));
    EXPECT_FALSE(isCopyNameOf("", ""));
}

TEST(ExportFolder, aFileIsATracksCopyOnlyDirectlyInsideTheFolderUnderItsCopyName)
{
    Sandbox sandbox;
    const fs::path folder = sandbox / "Exported Music";
    fs::create_directories(folder / "sub");
    fs::create_directories(folder / "ABCD.dir");
    fs::create_directory_symlink(folder, sandbox / "link to export");

    // The one rule decides both whether an earlier export's file is taken over and whether it may go.
    struct Case {
        const char* name;
        fs::path file;     // the file the target track's "Location" names
        fs::path created;  // the file that is really there
        RemoveResult result;
    };
    // The folder part is compared as the filesystem resolves it, so a path through the link or
    // through "sub/.." still names the export folder. A matching file name in another folder, even
    // one below it, does not make a copy.
    const Case cases[] = {
        {"copy with extension", folder / "ABCD.mp3", folder / "ABCD.mp3", RemoveResult::Removed},
        {"copy without extension", folder / "ABCD", folder / "ABCD", RemoveResult::Removed},
        {"named through a link to the folder", sandbox / "link to export" / "ABCD.m4a", folder / "ABCD.m4a",
         RemoveResult::Removed},
        {"spelled with a detour", folder / "sub" / ".." / "ABCD.wav", folder / "ABCD.wav", RemoveResult::Removed},
        {"the user's own file", sandbox / "Music" / "Artist" / "Song.mp3", sandbox / "Music" / "Artist" / "Song.mp3",
         RemoveResult::NotACopy},
        {"user's file named like a copy", sandbox / "Music" / "ABCD.mp3", sandbox / "Music" / "ABCD.mp3",
         RemoveResult::NotACopy},
        {"a former export folder", sandbox / "Old Export" / "ABCD.mp3", sandbox / "Old Export" / "ABCD.mp3",
         RemoveResult::NotACopy},
        {"in a subfolder", folder / "sub" / "ABCD.mp3", folder / "sub" / "ABCD.mp3", RemoveResult::NotACopy},
        {"another track's name", folder / "EFGH.mp3", folder / "EFGH.mp3", RemoveResult::NotACopy},
        {"another name", folder / "Song.mp3", folder / "Song.mp3", RemoveResult::NotACopy},
        {"letter case differs", folder / "abcd.mp3", folder / "abcd.mp3", RemoveResult::NotACopy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::writeFile(c.created, "audio");
        // A new ExportFolder is made for each case once its file exists, so that no listing from
        // an earlier case answers for this one.
        ExportFolder exportFolder(folder);
        // copyOf and removeCopy must agree in each case: a file that would be taken over but not
        // removed, or the reverse, would break the rule they share.
        EXPECT_EQ(exportFolder.copyOf(c.file, "ABCD").has_value(), c.result == RemoveResult::Removed);
        EXPECT_EQ(exportFolder.removeCopy(c.file, "ABCD"), c.result);
        EXPECT_EQ(fs::exists(c.created), c.result != RemoveResult::Removed);
        EXPECT_EQ(exportFolder.copyOf(c.file, "ABCD"), std::nullopt) << "a removed copy is gone from the listing";
        // This clears the files that were rightly left alone. Where removeCopy already took the
        // file, fs::remove just returns false.
        fs::remove(c.created);
    }

    SCOPED_TRACE("a folder or a dangling link named like a copy, and a persistent id that climbs out");
    fs::create_symlink(sandbox / "gone.mp3", folder / "ABCD.ogg");
    ExportFolder exportFolder(folder);
    // "ABCD.dir" and "ABCD.ogg" both pass as copy names of ABCD, so here it is what lies under the
    // name, a folder and a link to nothing, that rules them out.
    EXPECT_EQ(exportFolder.removeCopy(folder / "ABCD.dir", "ABCD"), RemoveResult::NotACopy);
    EXPECT_TRUE(fs::is_directory(folder / "ABCD.dir"));
    EXPECT_EQ(exportFolder.removeCopy(folder / "ABCD.ogg", "ABCD"), RemoveResult::NotACopy);
    EXPECT_TRUE(fs::is_symlink(folder / "ABCD.ogg"));
    test::writeFile(sandbox / "x", "keep");
    // With ".." as id the path leads to the real file "x" outside the folder. The file exists so
    // that a wrong removal would show.
    EXPECT_EQ(ExportFolder(folder / "sub").removeCopy(folder / ".." / "x", ".."), RemoveResult::NotACopy);
    EXPECT_EQ(exportFolder.removeCopy(sandbox / "x", "../x"), RemoveResult::NotACopy);
    EXPECT_TRUE(fs::exists(sandbox / "x"));
}

TEST(ExportFolder, removingALinkLeavesWhatItPointsTo)
{
    Sandbox sandbox;
    const fs::path folder = sandbox / "Exported Music";
    test::writeFile(sandbox / "Music" / "Song.mp3", "user's audio");
    fs::create_directories(folder);
    fs::create_symlink(sandbox / "Music" / "Song.mp3", folder / "ABCD.mp3");
    // A link that leads to a file does count as a copy, unlike the dangling one above, but only
    // the link itself may be deleted, since its target belongs to the user.
    EXPECT_EQ(ExportFolder(folder).removeCopy(folder / "ABCD.mp3", "ABCD"), RemoveResult::Removed);
    // symlink_status looks at the link and not through it, so the check proves the link's own
    // entry is gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "ABCD.mp3")));
    EXPECT_EQ(test::readFile(sandbox / "Music" / "Song.mp3"), "user's audio");
}

TEST(ExportFolder, aNameThatDiffersInLetterCaseIsNoCopyAndBlocksTheNameWhereTheFolderOpensIt)
{
    // The folder as exFAT lists it: "p1.mp3", which such a folder also opens as "P1.mp3". Here the
    // file the filesystem opens under "P1.mp3" stands for that answer.
    Sandbox sandbox;
    const fs::path folder = sandbox / "Stick";
    test::writeFile(folder / "P1.mp3", "audio of track p1");
    // The listing is handed in instead of read from disk, so it can say "p1.mp3" while the disk
    // opens "P1.mp3", the two answers a folder that ignores letter case would give.
    ExportFolder stick(folder, {{"p1.mp3", ExportFolder::Kind::File}, {"Q2.mp3", ExportFolder::Kind::File}});
    EXPECT_EQ(stick.copyOf(folder / "P1.mp3", "P1"), std::nullopt);
    // Opening "P1.mp3" works, yet the listing shows that the file belongs to track p1. Removing it
    // for P1 would delete another track's audio.
    EXPECT_EQ(stick.removeCopy(folder / "P1.mp3", "P1"), RemoveResult::NotACopy);
    EXPECT_EQ(test::readFile(folder / "P1.mp3"), "audio of track p1");
    EXPECT_EQ(stick.copyOf(folder / "Q2.mp3", "Q2"), "Q2.mp3");

    std::string listed;
    // OtherCase needs both facts: the listing has the name in other letters, and the filesystem
    // opens the wanted spelling. The listed spelling is handed back through the pointer, which may
    // be left out as in the calls below.
    EXPECT_EQ(stick.use("P1.mp3", &listed), ExportFolder::NameUse::OtherCase);
    EXPECT_EQ(listed, "p1.mp3");
    EXPECT_EQ(stick.use("Q2.mp3"), ExportFolder::NameUse::Present);
    EXPECT_EQ(stick.use("P1.flac"), ExportFolder::NameUse::Free);

    SCOPED_TRACE("a case-sensitive folder has room for both names");
    test::writeFile(sandbox / "Disk" / "p1.mp3", "audio of track p1");
    // The listing differs in letter case here as well, but nothing opens under "P1.mp3", so the
    // name is free. This expects the sandbox to lie on a case-sensitive filesystem.
    EXPECT_EQ(ExportFolder(sandbox / "Disk").use("P1.mp3"), ExportFolder::NameUse::Free);
    EXPECT_EQ(ExportFolder(sandbox / "Disk").use("p1.mp3"), ExportFolder::NameUse::Present);
    fs::create_directories(sandbox / "Disk" / "P2.mp3");
    // A folder under the name is neither a copy nor free room, so it has an answer of its own. An
    // export folder that does not exist counts as empty.
    EXPECT_EQ(ExportFolder(sandbox / "Disk").use("P2.mp3"), ExportFolder::NameUse::Occupied);
    EXPECT_EQ(ExportFolder(sandbox / "missing").use("P1.mp3"), ExportFolder::NameUse::Free);
}

TEST(ExportFolder, twoTracksNeverClaimNamesEqualIgnoringLetterCase)
{
    // With a given, empty listing no disk is needed: claims are held between names alone.
    ExportFolder folder("/nowhere", {});
    struct Case {
        const char* name;
        const char* claim;
        const char* claimedFirst;  // nullptr: the claim succeeds
    };
    // The cases depend on their order, because each claim stays in the one folder object for the
    // cases after it. A refused claim must leave the first owner in place: "ab12.MP3" is still
    // told of "AB12.mp3" after an earlier refusal. The last two show that letter case is ignored
    // beyond A to Z as well.
    const Case cases[] = {
        {.name = "first", .claim = "AB12.mp3", .claimedFirst = nullptr},
        {.name = "the same name", .claim = "AB12.mp3", .claimedFirst = "AB12.mp3"},
        {.name = "other letter case", .claim = "ab12.MP3", .claimedFirst = "AB12.mp3"},
        {.name = "another extension", .claim = "AB12.flac", .claimedFirst = nullptr},
        {.name = "another id", .claim = "AB13.mp3", .claimedFirst = nullptr},
        {.name = "beyond ASCII", .claim = "\xC3\x84\xC3\x9F.mp3", .claimedFirst = nullptr},
        {.name = "beyond ASCII, other case", .claim = "\xC3\xA4\xC3\x9F.MP3", .claimedFirst = "\xC3\x84\xC3\x9F.mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string claimedFirst;
        EXPECT_EQ(folder.claim(c.claim, &claimedFirst), c.claimedFirst == nullptr);
        // A claim that succeeds must leave the output string empty; only a refusal fills it, with
        // the spelling that was claimed first.
        EXPECT_EQ(claimedFirst, c.claimedFirst == nullptr ? "" : c.claimedFirst);
    }
}

// Every copy runs both ways a copy can wait for its name: unnamed, and under a hidden name as on FAT.
class ExportFolderCopy : public ::testing::TestWithParam<FolderCopier::Waiting> {};

INSTANTIATE_TEST_SUITE_P(Waiting, ExportFolderCopy,
                         ::testing::Values(FolderCopier::Waiting::Unnamed, FolderCopier::Waiting::HiddenName),
                         [](const auto& param) {
                             // These words become part of each test's name, where GoogleTest takes
                             // only letters, digits and underscores.
                             return param.param == FolderCopier::Waiting::Unnamed ? "unnamed" : "hiddenName";
                         });

TEST_P(ExportFolderCopy, copiesWholeFilesUnderTheirName)
{
    Sandbox sandbox;
    const fs::path folder = sandbox / "Exported Music";
    fs::create_directories(folder);
    const std::string small = test::audioBytes("small");
    // Three MiB and 17 bytes: the odd rest makes the last read a short one, so a copy that counted
    // in whole buffers would lose or pad its end.
    const std::string large = test::audioBytes("large", (std::size_t{3} << 20) + 17);  // beyond one buffer
    test::writeFile(sandbox / "small.mp3", small);
    test::writeFile(sandbox / "large.flac", large);
    test::writeFile(sandbox / "empty.wav", "");
    ::chmod((sandbox / "small.mp3").c_str(), 0640);

    EXPECT_EQ(copyIntoFolder(sandbox / "small.mp3", folder, "A.mp3", GetParam()), CopyResult::Copied);
    EXPECT_EQ(copyIntoFolder(sandbox / "large.flac", folder, "B.flac", GetParam()), CopyResult::Copied);
    EXPECT_EQ(copyIntoFolder(sandbox / "empty.wav", folder, "C.wav", GetParam()), CopyResult::Copied);
    EXPECT_EQ(test::readFile(folder / "A.mp3"), small);
    EXPECT_EQ(test::readFile(folder / "B.flac"), large);
    EXPECT_EQ(test::readFile(folder / "C.wav"), "");
    // The mode was set to 0640 on the source, and the copy must have just those bits, not the ones
    // a new file gets by default.
    EXPECT_EQ(fs::status(folder / "A.mp3").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The modification time has to be carried over too, since a later run that looks for changed
    // sources compares it.
    EXPECT_EQ(fs::last_write_time(folder / "A.mp3"), fs::last_write_time(sandbox / "small.mp3"));
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"A.mp3", "B.flac", "C.wav"}));
}

TEST_P(ExportFolderCopy, aFileAlreadyThereIsTakenAsTheCopyAndNeverOverwritten)
{
    Sandbox sandbox;
    const fs::path folder = sandbox / "Exported Music";
    test::writeFile(folder / "A.mp3", "earlier copy");
    test::writeFile(sandbox / "new.mp3", "changed since");
    // The inode tells a file left alone from one replaced by another with the same content.
    const auto inode = test::inodeOf(folder / "A.mp3");
    EXPECT_EQ(copyIntoFolder(sandbox / "new.mp3", folder, "A.mp3", GetParam()), CopyResult::AlreadyPresent);
    EXPECT_EQ(test::readFile(folder / "A.mp3"), "earlier copy");
    EXPECT_EQ(test::inodeOf(folder / "A.mp3"), inode);

    SCOPED_TRACE("a folder or a dangling link under the name is no copy, and stays");
    fs::create_directories(folder / "B.mp3");
    // AlreadyPresent would claim there is a file to play. A folder or a link to nothing under the
    // name gives Failed instead, and neither is cleared away to make room.
    EXPECT_EQ(copyIntoFolder(sandbox / "new.mp3", folder, "B.mp3", GetParam()), CopyResult::Failed);
    fs::create_symlink(sandbox / "gone.mp3", folder / "C.mp3");
    EXPECT_EQ(copyIntoFolder(sandbox / "new.mp3", folder, "C.mp3", GetParam()), CopyResult::Failed);
    EXPECT_TRUE(fs::is_symlink(folder / "C.mp3"));
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"A.mp3", "B.mp3", "C.mp3"}));
}

TEST_P(ExportFolderCopy, aFailedCopyLeavesNoFileBehind)
{
    Sandbox sandbox;
    const fs::path folder = sandbox / "Exported Music";
    fs::create_directories(folder);
    fs::create_directories(sandbox / "a folder.mp3");
    // Opening a FIFO for reading normally waits until something opens it for writing. Nothing does
    // here, so a plain open would hang the test.
    ASSERT_EQ(::mkfifo((sandbox / "pipe.mp3").c_str(), 0600), 0);
    test::writeFile(sandbox / "fine.mp3", "audio");

    struct Case {
        const char* name;
        fs::path source;
        fs::path folder;
        const char* copyName;
    };
    const Case cases[] = {
        {"missing source", sandbox / "missing.mp3", folder, "A.mp3"},
        {"a FIFO, which must not block the copy", sandbox / "pipe.mp3", folder, "A.mp3"},
        {"a folder", sandbox / "a folder.mp3", folder, "A.mp3"},
        {"a missing export folder", sandbox / "fine.mp3", sandbox / "missing folder", "A.mp3"},
        {"a name that climbs out", sandbox / "fine.mp3", folder, "../A.mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(copyIntoFolder(c.source, c.folder, c.copyName, GetParam()), CopyResult::Failed);
        EXPECT_TRUE(namesIn(folder).empty());
    }
    // This is where "../A.mp3" would have ended up if the name had been joined to the folder
    // unchecked.
    EXPECT_FALSE(fs::exists(sandbox / "A.mp3"));
}

TEST_P(ExportFolderCopy, aCopyThatFailsMidwayLeavesNoFileUnderTheCopyName)
{
    Sandbox sandbox;
    const fs::path folder = sandbox / "Exported Music";
    fs::create_directories(folder);
    test::writeFile(sandbox / "big.mp3", test::audioBytes("big", 256 * 1024));
    {
        // Writes past 64 KiB fail, as on a full disk: the copy stops part of the way.
        FileSizeLimit limit(64 * 1024);
        // The source has 256 KiB and the limit is 64 KiB, so the failure comes after a good part
        // has been written. The limit ends with this block, which lets the same copy succeed
        // below.
        EXPECT_EQ(copyIntoFolder(sandbox / "big.mp3", folder, "A.mp3", GetParam()), CopyResult::Failed);
    }
    EXPECT_TRUE(namesIn(folder).empty());
    // The second try gives Copied and not AlreadyPresent, so the failed one left nothing under the
    // name.
    EXPECT_EQ(copyIntoFolder(sandbox / "big.mp3", folder, "A.mp3", GetParam()), CopyResult::Copied);
    EXPECT_EQ(fs::file_size(folder / "A.mp3"), 256u * 1024u);
}

TEST_P(ExportFolderCopy, aSourceThatChangesDuringItsCopyGivesNoCopy)
{
    Sandbox sandbox;
    const fs::path folder = sandbox / "Exported Music";
    fs::create_directories(folder);
    const fs::path source = sandbox / "song.flac";
    const std::string bytes = test::audioBytes("song", 512 * 1024);
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    // The three changes need different checks: fewer bytes than expected, more bytes than
    // expected, and the same size with another modification time.
    const Case cases[] = {
        {"cut short", [&] { fs::resize_file(source, 1000); }},
        {"grown", [&] { std::ofstream(source, std::ios::binary | std::ios::app) << "more"; }},
        {"rewritten in place, same size",
         [&] {
             // Opening for both input and output keeps the content, so only the first three bytes
             // change and the size stays. Output alone would truncate the file.
             std::ofstream(source, std::ios::binary | std::ios::in | std::ios::out) << "XYZ";
             // The time is moved on by a whole second, because a rewrite right after the file was
             // made could otherwise get the same time stamp on a coarse clock.
             fs::last_write_time(source, fs::last_write_time(source) + std::chrono::seconds(1));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::writeFile(source, bytes);
        // The hook runs after the copy has started and before it is complete, which puts the
        // change between the copier's first look at the source and its last.
        detail::setCopyStartHook([&](const fs::path&) {
            // An unnamed file has no entry in the folder, so only the other way of waiting has a
            // name to check. That name must be one isCopyTemporaryName knows, or leftovers of a
            // killed run would stay for good.
            if (GetParam() == FolderCopier::Waiting::HiddenName) {
                // The copy under way has the hidden name that a later run removes if this one is killed.
                ASSERT_EQ(namesIn(folder).size(), 1u);
                EXPECT_TRUE(isCopyTemporaryName(namesIn(folder).at(0))) << namesIn(folder).at(0);
            }
            c.change();
        });
        EXPECT_EQ(copyIntoFolder(source, folder, "A.flac", GetParam()), CopyResult::SourceChanged);
        // The hook outlives the call, so it is taken out before the next case and before the
        // undisturbed copy at the end.
        detail::setCopyStartHook({});
        EXPECT_TRUE(namesIn(folder).empty()) << "no cut-off copy, no temporary file";
    }
    SCOPED_TRACE("a source left alone is copied whole");
    EXPECT_EQ(copyIntoFolder(source, folder, "A.flac", GetParam()), CopyResult::Copied);
    // The comparison is with the source as it is now: the last case left its three new bytes in
    // it, so the original content would not match.
    EXPECT_EQ(test::readFile(folder / "A.flac"), test::readFile(source));
}

TEST_P(ExportFolderCopy, aCopierReportsEachCopyInOrder)
{
    Sandbox sandbox;
    const fs::path folder = sandbox / "Exported Music";
    fs::create_directories(folder);
    test::writeFile(sandbox / "a.mp3", "a");
    test::writeFile(sandbox / "b.mp3", "b");
    test::writeFile(folder / "C.mp3", "earlier");
    {
        // add() hands in the copies and publish() returns one result for each, in the order they
        // were added. A failure in the middle does not stop the ones after it. Results are handed
        // out once: the second publish() returns only the two copies added since.
        FolderCopier copier(folder, GetParam());
        copier.add(sandbox / "a.mp3", "A.mp3");
        copier.add(sandbox / "missing.mp3", "M.mp3");
        copier.add(sandbox / "b.mp3", "C.mp3");
        copier.add(sandbox / "b.mp3", "B.mp3");
        EXPECT_EQ(copier.publish(), (std::vector<CopyResult>{CopyResult::Copied, CopyResult::Failed,
                                                             CopyResult::AlreadyPresent, CopyResult::Copied}));
        EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"A.mp3", "B.mp3", "C.mp3"}));
        EXPECT_EQ(test::readFile(folder / "C.mp3"), "earlier");

        SCOPED_TRACE("the same copy twice in one batch: the second finds the first");
        copier.add(sandbox / "a.mp3", "D.mp3");
        // Both sources are meant for one name within a batch. The first one added must win, though
        // neither had been published when the second was added.
        copier.add(sandbox / "b.mp3", "D.mp3");
        EXPECT_EQ(copier.publish(), (std::vector<CopyResult>{CopyResult::Copied, CopyResult::AlreadyPresent}));
        EXPECT_EQ(test::readFile(folder / "D.mp3"), "a");

        SCOPED_TRACE("the copier finishes what it started before it goes");
        // There is no publish() for this one. The end of the block destroys the copier, and the
        // file must be in the folder by then.
        copier.add(sandbox / "a.mp3", "E.mp3");
    }
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"A.mp3", "B.mp3", "C.mp3", "D.mp3", "E.mp3"}));
    EXPECT_EQ(test::readFile(folder / "E.mp3"), "a");
}

}  // namespace
}  // namespace quarrow::core

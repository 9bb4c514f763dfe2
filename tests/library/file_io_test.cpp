// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/file_io.h"
#include "support/files.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quarrow::library {
namespace {

// Checks the names of temporary files and the replacement of a file by way of such a temporary. A
// replacement is opened on the target, filled through its descriptor and then committed; until a
// commit without a write error the old content stays, and the temporary is gone once the object is
// destroyed. The name test needs no files, while the others work in a sandbox folder that holds
// one target.
TEST(TemporaryNameTest, namesMadeForAFileAreKnownAsItsTemporariesAndNothingElseIs)
{
    const std::string first = temporaryNameFor("Library.xml");
    const std::string second = temporaryNameFor("Library.xml");
    EXPECT_NE(first, second);
    EXPECT_TRUE(isTemporaryNameFor(first, "Library.xml"));
    EXPECT_TRUE(isTemporaryNameFor(second, "Library.xml"));
    EXPECT_FALSE(isTemporaryNameFor(first, "Other.xml"));

    struct Case {
        const char* name;
        const char* fileName;
    };
    // Each row after the first differs in one respect from .Library.xml.0123456789abcdef.tmp,
    // which has 16 lower-case digits. The row with too few has 15.
    const Case cases[] = {
        {"the file itself", "Library.xml"},
        {"no leading dot", "Library.xml.0123456789abcdef.tmp"},
        {"upper-case digits", ".Library.xml.0123456789ABCDEF.tmp"},
        {"too few digits", ".Library.xml.0123456789abcde.tmp"},
        {"another ending", ".Library.xml.0123456789abcdef.tmq"},
        {"another file's temporary", ".Library.xm.0123456789abcdef.tmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(isTemporaryNameFor(c.fileName, "Library.xml"));
    }
}

class AtomicReplacementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_target = m_sandbox.write("Library.xml", "old");
        // Mode 0600 differs from the 0644 a new file gets under the common umask of 022, so
        // permissions lost in a replacement would show.
        std::filesystem::permissions(m_target,
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }

    [[nodiscard]] std::string content() const { return test::readFile(m_target); }
    [[nodiscard]] std::vector<std::string> names() const { return test::namesOfFolder(m_folder); }

    test::Sandbox m_sandbox;
    // Initialized from m_sandbox, so it must stay declared after it.
    std::filesystem::path m_folder = m_sandbox.root();
    std::filesystem::path m_target;
};

TEST_F(AtomicReplacementTest, theFileIsReplacedOnlyByACommitAfterAGoodWrite)
{
    struct Case {
        const char* name;
        bool commit;
        int writeError;
        const char* expected;
    };
    const Case cases[] = {
        {.name = "committed", .commit = true, .writeError = 0, .expected = "new"},
        {.name = "the write failed", .commit = true, .writeError = ENOSPC, .expected = "old"},
        {.name = "never committed", .commit = false, .writeError = 0, .expected = "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Destroyed at the end of the inner block, before the folder is checked, so an
            // uncommitted temporary must have been removed by then.
            AtomicReplacement replacement;
            ASSERT_FALSE(replacement.open(m_target));
            ASSERT_EQ(names().size(), 2u) << "the temporary file stands beside the old one";
            ASSERT_EQ(writeAll(replacement.fd(), "new", 3), 0);
            if (c.commit) {
                // The caller hands over the error of its write. With ENOSPC, commit returns that
                // same error and leaves "old" in place.
                const std::error_code error = replacement.commit(c.writeError);
                EXPECT_EQ(error.value(), c.writeError);
            }
        }
        EXPECT_EQ(content(), c.expected);
        EXPECT_EQ(names(), std::vector<std::string>{"Library.xml"});
        struct stat status {};
        ASSERT_EQ(::stat(m_target.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u) << "the permissions stay";
        // A committed case leaves "new" behind, so the next one needs its starting content back.
        test::writeFile(m_target, "old");
    }
}

TEST_F(AtomicReplacementTest, aFolderOrAMissingFolderIsNotReplaced)
{
    AtomicReplacement replacement;
    EXPECT_EQ(replacement.open(m_folder), std::make_error_code(std::errc::is_a_directory));
    EXPECT_EQ(replacement.open(m_folder / "missing" / "Library.xml"),
              std::make_error_code(std::errc::no_such_file_or_directory));
    // After both failed opens the object holds no descriptor, so a commit reports that instead of
    // touching the target.
    EXPECT_EQ(replacement.fd(), -1);
    EXPECT_EQ(replacement.commit(), std::make_error_code(std::errc::bad_file_descriptor));
    EXPECT_EQ(content(), "old");
}

}  // namespace
}  // namespace quarrow::library

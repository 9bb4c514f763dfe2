// SPDX-License-Identifier: GPL-3.0-or-later
// The locks that keep two runs out of one folder.

#include "core/system/folder_lock.h"

#include "support/extract_fixture.h"

#include <gtest/gtest.h>

#include <chrono>

namespace quarrow::core {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(FolderLocks, aFolderHeldByAnotherRunIsBusyAfterTheWaitAndFreeOnceItIsLetGo)
{
    test::Sandbox sandbox;
    fs::create_directories(sandbox / "Music");
    fs::create_directory_symlink(sandbox / "Music", sandbox / "Link");
    fs::create_directories(sandbox / "Other");
    auto first = std::make_unique<FolderLocks>();
    ASSERT_EQ(first->lock(sandbox / "Music", 0ms), FolderLocks::Result::Locked);
    EXPECT_EQ(first->lock(sandbox / "Link" / ".", 0ms), FolderLocks::Result::Locked)
        << "one run locking its folder twice, however spelled, does not wait for itself";

    // Another run (flock locks belong to the open folder, so a second holder in this process
    // stands in for another process) waits, says so once, and gives up holding nothing.
    FolderLocks second;
    int waits = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(second.lock(sandbox / "Other", 0ms), FolderLocks::Result::Locked);
    EXPECT_EQ(second.lock(sandbox / "Link", 300ms, [&waits] { ++waits; }), FolderLocks::Result::Busy);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
    EXPECT_EQ(waits, 1);
    FolderLocks third;
    EXPECT_EQ(third.lock(sandbox / "Other", 0ms), FolderLocks::Result::Locked) << "a busy run lets go of what it held";

    int asked = 0;
    EXPECT_EQ(second.lock(sandbox / "Music", 10s, {}, [&asked] { return ++asked == 2; }), FolderLocks::Result::GaveUp)
        << "a run stopped while it waits ends at once";
    EXPECT_EQ(asked, 2);

    first.reset();
    EXPECT_EQ(second.lock(sandbox / "Music", 0ms), FolderLocks::Result::Locked);
    EXPECT_EQ(second.lock(sandbox / "missing", 0ms), FolderLocks::Result::Locked) << "nothing there to hold";
}

}  // namespace
}  // namespace quarrow::core

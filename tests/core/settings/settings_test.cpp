// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings/settings.h"

#include "support/fakes.h"

#include <gtest/gtest.h>

namespace quarrow::core {
namespace {

TEST(PathDefaultsTest, storedValuesWinAndDefaultsComeFromTheUsersFolders)
{
    const Environment environment{.homeFolder = "/home/ann", .musicFolder = "/home/ann/Musik"};
    test::MemorySettings settings;
    EXPECT_EQ(sourceLibraryPath(settings, environment), "/home/ann/Musik/iTunes/iTunes Library.xml");
    EXPECT_EQ(targetLibraryPath(settings, environment), "/home/ann/Desktop/Exported Library.xml");
    EXPECT_EQ(exportFolderPath(settings, environment), "/home/ann/Desktop/Exported Music");

    const Environment slashed{.homeFolder = "/home/ann/", .musicFolder = "/"};
    EXPECT_EQ(sourceLibraryPath(settings, slashed), "/iTunes/iTunes Library.xml");
    EXPECT_EQ(targetLibraryPath(settings, slashed), "/home/ann/Desktop/Exported Library.xml");

    settings.setString(kSettingSourceLibrary, "relative/lib.xml");
    settings.setString(kSettingTargetLibrary, "/media/stick/Export.xml");
    settings.setString(kSettingExportFolder, "");
    EXPECT_EQ(sourceLibraryPath(settings, environment), "relative/lib.xml") << "stored values are used unchanged";
    EXPECT_EQ(targetLibraryPath(settings, environment), "/media/stick/Export.xml");
    EXPECT_EQ(exportFolderPath(settings, environment), "");
}

}  // namespace
}  // namespace quarrow::core

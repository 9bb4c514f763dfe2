// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings/setting_parsers.h"
#include "core/settings/settings.h"

#include "support/fakes.h"

#include <gtest/gtest.h>

#include <set>

namespace quarrow::core {
namespace {

// Reads settings from an in-memory store and checks what callers get when a value is stored,
// absent or unusable. Path functions combine the store with an Environment to form defaults, while
// settingTable() ties each key to a type that decides how it is read. Texts pass through
// parseSetting, which returns a normalised value or nothing, and unusableRunSetting goes through
// stored values to find the first bad one. Each test has its own store, so values set in one do
// not reach another.
TEST(PathDefaultsTest, storedValuesWinAndDefaultsComeFromTheUsersFolders)
{
    // The music folder is not named "Music", which proves that the source path comes from this
    // field and is not built from the home folder.
    const Environment environment{.homeFolder = "/home/ann", .musicFolder = "/home/ann/Musik"};
    test::MemorySettings settings;
    EXPECT_EQ(sourceLibraryPath(settings, environment), "/home/ann/Musik/iTunes/iTunes Library.xml");
    EXPECT_EQ(targetLibraryPath(settings, environment), "/home/ann/Desktop/Exported Library.xml");
    EXPECT_EQ(exportFolderPath(settings, environment), "/home/ann/Desktop/Exported Music");

    // Folders that end in a slash, and the root itself, must not lead to a doubled slash: "/"
    // gives "/iTunes/...", not "//iTunes/...".
    const Environment slashed{.homeFolder = "/home/ann/", .musicFolder = "/"};
    EXPECT_EQ(sourceLibraryPath(settings, slashed), "/iTunes/iTunes Library.xml");
    EXPECT_EQ(targetLibraryPath(settings, slashed), "/home/ann/Desktop/Exported Library.xml");

    settings.setString(kSettingSourceLibrary, "relative/lib.xml");
    settings.setString(kSettingTargetLibrary, "/media/stick/Export.xml");
    // An empty text still counts as stored, so the default for the export folder must not return.
    settings.setString(kSettingExportFolder, "");
    EXPECT_EQ(sourceLibraryPath(settings, environment), "relative/lib.xml") << "stored values are used unchanged";
    EXPECT_EQ(targetLibraryPath(settings, environment), "/media/stick/Export.xml");
    EXPECT_EQ(exportFolderPath(settings, environment), "");
}

// Every setting has its row; a default is formed on reading and never written.
TEST(SettingTableTest, everyKeyHasOneRowAndReadingDefaultsStoresNothing)
{
    test::MemorySettings settings;
    const Environment environment{.homeFolder = "/home/ann", .musicFolder = "/home/ann/Music"};
    std::set<std::string_view> keys;
    for (const SettingRow& row : settingTable()) {
        // insert reports false in second when the key is already there, which catches two rows
        // with one key.
        EXPECT_TRUE(keys.insert(row.key).second) << row.key;
        // Compares addresses: the lookup must return the table's own row. The loop variable has to
        // stay a reference for this, as a copy would have another address.
        EXPECT_EQ(&settingRow(row.key), &row);
        EXPECT_FALSE(storedSetting(settings, row.key));
        // Flags and texts are read by different functions, and a flag that is not stored reads as
        // off. Text defaults need the environment.
        if (row.type == SettingType::Flag) {
            EXPECT_FALSE(settingFlag(settings, row.key)) << row.key;
        } else {
            (void)settingText(settings, row.key, environment);
        }
    }
    // A setting added to or removed from the table has to change this number.
    EXPECT_EQ(keys.size(), 15u);
    // Checked before the first set call below, so a write found here could come from reading
    // alone.
    EXPECT_TRUE(settings.writes.empty());
    settings.setBool(kSettingSynchronize, true);
    EXPECT_TRUE(settingFlag(settings, kSettingSynchronize));
    // A flag set as a boolean is also readable as text, in the spelling the parser produces.
    EXPECT_EQ(storedSetting(settings, kSettingSynchronize), "true");
}

// One parser per type, for the runs' check, the command line and Preferences alike.
TEST(SettingTableTest, eachTypeHasOneParser)
{
    struct Case {
        std::string_view key;
        std::string_view text;
        // Holds the normalised text, or nullopt when the input must be refused.
        std::optional<std::string> value;
    };
    // Formats gain a bit rate and lower case: "mp3" becomes "mp3:192" and "AAC:256k" becomes
    // "aac:256". A drive path becomes a file URL with a closing slash. A location rule has three
    // parts split by tabs, so two parts are refused, and so is a relative last part; good rules
    // come back unchanged, blank line included.
    const Case cases[] = {
        {kSettingConvertFormat, "mp3", "mp3:192"},
        {kSettingConvertFormat, "AAC:256k", "aac:256"},
        {kSettingConvertFormat, "aac:384", std::nullopt},
        {kSettingConvertFormat, "mp3:193", std::nullopt},
        {kSettingConvertFormat, "", std::nullopt},
        {kSettingConvertAboveBitRate, " True", "true"},
        {kSettingConvertAboveBitRate, "0", "false"},
        {kSettingConvertAboveBitRate, "maybe", std::nullopt},
        {kSettingLocationBase, "E:\\Music", "file://localhost/E:/Music/"},
        {kSettingLocationBase, "file:///Volumes/STICK/Music", "file:///Volumes/STICK/Music/"},
        {kSettingLocationBase, "Music", std::nullopt},
        {kSettingLocationBase, "", std::nullopt},
        {kSettingLocationRules, "/lib.xml\tC:\\\\Users\\\\anna\t/media/disk\n\n",
         "/lib.xml\tC:\\\\Users\\\\anna\t/media/disk\n\n"},
        {kSettingLocationRules, "/lib.xml\t/Users/anna\tmedia/disk\n", std::nullopt},
        {kSettingLocationRules, "/lib.xml\t/Users/anna\n", std::nullopt},
        {kSettingSourceLibrary, "any text at all", "any text at all"},
        {kSettingPlaylistExportPaths, "relative", "relative"},
        {kSettingPlaylistExportPaths, "elsewhere", std::nullopt},
        {kSettingPlaylistExportBase, "smb://nas/music/", "smb://nas/music/"},
        {kSettingPlaylistExportBase, "music", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + std::string(c.text));
        EXPECT_EQ(parseSetting(c.key, c.text), c.value);
    }
}

// The first unusable value among those runs use, in the table's order; a rule by its line.
TEST(SettingTableTest, aRunNamesTheFirstStoredValueItCannotUse)
{
    test::MemorySettings settings;
    settings.setString(kSettingSourceLibrary, "");         // not checked: any text is a path
    settings.setString(kSettingSynchronize, "sometimes");  // not checked: off, as before
    EXPECT_FALSE(unusableRunSetting(settings));
    // The first line is a valid rule and the second is not, so the report has to pick out one
    // line.
    settings.setString(kSettingLocationRules, "/lib.xml\t/Users/x\t/media/x\nbroken line\n");
    settings.setString(kSettingLocationBase, "Music");
    settings.setString(kSettingConvertFormat, "aac:384");
    // Looks again on each call, because the store changes between the checks; "none" keeps a
    // missing problem from being dereferenced.
    const auto problem = [&] {
        const std::optional<SettingProblem> found = unusableRunSetting(settings);
        return found ? found->key + "=" + found->value : std::string("none");
    };
    // Three values are bad now and the format was stored last, so its being named first shows that
    // storing order plays no part.
    EXPECT_EQ(problem(), "ConvertFormat=aac:384");
    // Taking away each reported value brings the next one to light.
    settings.remove(kSettingConvertFormat);
    // Names the bad line by itself, without the valid rule before it.
    EXPECT_EQ(problem(), "LocationRules=broken line");
    settings.remove(kSettingLocationRules);
    EXPECT_EQ(problem(), "LocationBase=Music");
    settings.setString(kSettingLocationBase, "E:\\Music");
    // The flag parser does not know "yes". This is reported once the other stored values are
    // usable.
    settings.setString(kSettingConvertAboveBitRate, "yes");
    EXPECT_EQ(problem(), "ConvertAboveBitRate=yes");
}

}  // namespace
}  // namespace quarrow::core

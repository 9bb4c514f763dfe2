// SPDX-License-Identifier: GPL-3.0-or-later
// The built quarrow-cli from the outside, end to end: a user's own store under HOME, the default
// paths beneath it, and nothing written there.

#include "support/cli_run.h"
#include "support/files.h"
#include "support/library_xml.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace quarrow::test {
namespace {

std::string source()
{
    return plistWithEntries("<key>Tracks</key><dict>\n" + trackEntry(1, "abba") +
                            "</dict>\n<key>Playlists</key><array>\n" + playlistEntry("Library", "P0") +
                            playlistEntry("Road \\ Trip", "P1") + "</array>\n");
}

std::string previousExport()
{
    return plistWithEntries("<key>Playlists</key><array>\n" + playlistEntry("Road \\ Trip", "P1") + "</array>\n");
}

CliRun runCli(const Sandbox& folder, const std::string& arguments)
{
    return runQuarrowCli(folder.root(), "list " + arguments);
}

TEST(CliProcessTest, withoutOptionsReadsTheApplicationsStoreOrElseTheDefaultPaths)
{
    Sandbox folder;
    // Nothing stored: the source is looked for in the Music folder, the target on the desktop.
    folder.write("home/Music/iTunes/iTunes Library.xml", source());
    folder.write("home/Desktop/Exported Library.xml", previousExport());
    CliRun run = runCli(folder, "--quiet");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("  [x] Road \\ Trip  (P1)\n"), std::string::npos) << run.out;
    EXPECT_FALSE(std::filesystem::exists(folder / "home/.config/Quarrow")) << "defaults are never stored";

    // What the window stored wins over the defaults.
    const std::string other = folder.write(
        "elsewhere.xml", plistWithEntries("<key>Playlists</key><array>" + playlistEntry("Stored", "S1") + "</array>"));
    const std::string store =
        folder.write("home/.config/Quarrow/Quarrow.conf", "[General]\nSourceLibrary=" + other + "\n");
    const std::string before = readFile(store);
    run = runCli(folder, "--quiet");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Playlists (1):\n  [ ] Stored  (S1)\nArtists (0):\n");
    EXPECT_EQ(readFile(store), before);
}

}  // namespace
}  // namespace quarrow::test

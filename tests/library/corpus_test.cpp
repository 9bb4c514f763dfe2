// SPDX-License-Identifier: GPL-3.0-or-later
// Real library files from elsewhere, and libraries from the shared generator: every one
// reads or is refused with a status, and what reads comes back equal from the writer.

#include "library/plist_reader.h"
#include "library/plist_writer.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

namespace quarrow::library {
namespace {

// Checks the reader and the writer against whole libraries, either collected files under the
// shared folder or ones a Python script makes on the spot. Each file is read, and what was read is
// written to text and compared, as a tree, as bytes or both. The notes beside the collected files
// supply the expected verdicts. Both tests skip themselves when their inputs are not there.
const std::filesystem::path kShared = QUARROW_SHARED_DIR;

using test::readFile;

/// What the corpus notes say of each file: whether plistlib read it and whether its root is a dictionary.
std::map<std::string, std::string> corpusVerdicts(const std::filesystem::path& notes)
{
    std::map<std::string, std::string> verdicts;
    std::istringstream lines(readFile(notes));
    std::string line, current;
    // A heading names the file that the lines after it speak of, so verdict lines before the first
    // heading are dropped. A file with neither verdict line gets no entry, and a later verdict for
    // the same file overwrites an earlier one.
    while (std::getline(lines, line)) {
        if (line.rfind("### ", 0) == 0) {
            current = line.substr(4);
        } else if (!current.empty() && line.rfind("- plistlib.load: FAIL", 0) == 0) {
            verdicts[current] = "fail";
        } else if (!current.empty() && line.rfind("- root: dict", 0) == 0) {
            verdicts[current] = "dict";
        }
    }
    return verdicts;
}

TEST(Corpus, EveryRealFileReadsAndRoundTripsOrIsRefused)
{
    const auto folder = kShared / "corpus" / "real";
    if (!std::filesystem::is_directory(folder)) {
        GTEST_SKIP() << "no corpus at " << folder;
    }
    const auto verdicts = corpusVerdicts(folder / "SOURCES.md");
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name == "SOURCES.md") {
            continue;
        }
        SCOPED_TRACE(name);
        ++files;
        const ReadResult result = readLibrary(entry.path());
        const auto verdict = verdicts.find(name);
        // The notes only tighten the check. A file without a verdict may be read or refused, as
        // long as a refusal carries a status and a message.
        if (verdict != verdicts.end() && verdict->second == "fail") {
            EXPECT_FALSE(result.document) << "malformed on purpose";
        }
        if (verdict != verdicts.end() && verdict->second == "dict") {
            EXPECT_TRUE(result.document) << result.message();
        }
        if (!result.document) {
            EXPECT_NE(result.status, ReadStatus::Ok);
            EXPECT_FALSE(result.message().empty());
            continue;
        }
        const std::string text = writeLibraryToText(*result.document);
        const ReadResult back = readLibraryFromText(text);
        ASSERT_TRUE(back.document) << back.message();
        EXPECT_TRUE(deepEqual(result.document->root(), back.document->root()));
        // Equal trees alone would not show that the output is stable, so the tree read back must
        // also give the same bytes when written again.
        EXPECT_EQ(writeLibraryToText(*back.document), text);
    }
    // Without this an empty folder would pass, as the loop would check nothing.
    EXPECT_GT(files, 0);
}

TEST(Corpus, GeneratedLibrariesRewriteByteForByte)
{
    const auto tool = kShared / "tools" / "make-library";
    if (!std::filesystem::exists(tool) || std::system("python3 --version > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "no make-library or python3";
    }
    // The process id keeps test processes running at the same time out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() / ("quarrow-corpus-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    for (const char* escape : {"numeric", "named"}) {
        SCOPED_TRACE(escape);
        const auto path = folder / (std::string(escape) + ".xml");
        const std::string command = "python3 '" + tool.string() + "' --tracks 120 --playlists 8 --escape " + escape +
                                    " --output '" + path.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        const ReadResult result = readLibrary(path);
        ASSERT_TRUE(result.document) << result.message();
        EXPECT_EQ(result.document->index().trackByKey.size(), 120u);
        const std::string text = writeLibraryToText(*result.document);
        // Only the library with numeric escapes is expected to match the writer's output byte for
        // byte. The one with named escapes is compared as a tree.
        if (std::string(escape) == "numeric") {
            // Comparing inside EXPECT_TRUE keeps a failure from printing two whole libraries.
            EXPECT_TRUE(text == readFile(path)) << "the writer's layout differs from the generator's";
        } else {
            const ReadResult back = readLibraryFromText(text);
            ASSERT_TRUE(back.document);
            EXPECT_TRUE(deepEqual(result.document->root(), back.document->root()));
        }
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quarrow::library

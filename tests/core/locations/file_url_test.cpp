// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/locations/file_url.h"

#include "support/extract_fixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quarrow::core {
namespace {

// Checks the conversion between file URLs and local paths in both directions, and the reachability
// test that takes the same URLs. The first test reads a table of URLs through pathFromFileUrl, the
// second builds URLs from paths and sends them back through that function, and the third looks for
// real files and so works in a Sandbox. The tests share no state and need no particular order.
TEST(FileUrl, parsesLocalFileUrlsOfBothForms)
{
    struct Case {
        const char* name;
        const char* url;
        // nullopt means that the URL must be refused, which covers other hosts, other schemes,
        // relative forms and broken escapes.
        std::optional<std::string> path;
    };
    const Case cases[] = {
        {.name = "localhost, as iTunes writes",
         .url = "file://localhost/Users/u/Music/a%20b.mp3",
         .path = "/Users/u/Music/a b.mp3"},
        {.name = "empty host", .url = "file:///home/u/a%20b.mp3", .path = "/home/u/a b.mp3"},
        {.name = "no authority", .url = "file:/home/u/a.mp3", .path = "/home/u/a.mp3"},
        {.name = "scheme and host in capitals", .url = "FILE://LocalHost/x.mp3", .path = "/x.mp3"},
        {.name = "UTF-8 escapes",
         .url = "file:///m/Caf%C3%A9%20%E2%98%83.m4a",
         .path = "/m/Caf\xC3\xA9 \xE2\x98\x83.m4a"},
        {.name = "raw UTF-8", .url = "file:///m/Caf\xC3\xA9.mp3", .path = "/m/Caf\xC3\xA9.mp3"},
        {.name = "lower-case escapes", .url = "file:///m/a%2fb%25c", .path = "/m/a/b%c"},
        {.name = "encoded hash and question mark", .url = "file:///m/%23%3F.mp3", .path = "/m/#?.mp3"},
        {.name = "query and fragment dropped", .url = "file:///m/a.mp3?x=1#y", .path = "/m/a.mp3"},
        {.name = "folder", .url = "file:///home/u/Exported%20Music/", .path = "/home/u/Exported Music/"},
        {.name = "another host", .url = "file://server/share/a.mp3", .path = std::nullopt},
        {.name = "stream", .url = "http://radio.example.com/stream.mp3", .path = std::nullopt},
        {.name = "relative", .url = "file:a.mp3", .path = std::nullopt},
        {.name = "host without path", .url = "file://localhost", .path = std::nullopt},
        {.name = "truncated escape", .url = "file:///m/a%2", .path = std::nullopt},
        {.name = "bad escape", .url = "file:///m/a%zz.mp3", .path = std::nullopt},
        {.name = "encoded NUL", .url = "file:///m/a%00.mp3", .path = std::nullopt},
        {.name = "control character", .url = "file:///m/a\n.mp3", .path = std::nullopt},
        {.name = "empty", .url = "", .path = std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = pathFromFileUrl(c.url);
        // The assertion ends the test at the first row that disagrees. It also guards the
        // dereference of c.path below, because past this point both optionals are filled or both
        // are empty.
        ASSERT_EQ(path.has_value(), c.path.has_value());
        if (path) {
            EXPECT_EQ(path->string(), *c.path);
        }
    }
}

TEST(FileUrl, formsPercentEncodedUrlsThatReadBackToTheSamePath)
{
    // The result ends in exactly one slash, whether or not the given folder already had one; for
    // "/" the root's own slash is the closing one.
    EXPECT_EQ(fileUrlForDirectory("/home/u/Desktop/Exported Music"), "file:///home/u/Desktop/Exported%20Music/");
    EXPECT_EQ(fileUrlForDirectory("/home/u/Desktop/Exported Music/"), "file:///home/u/Desktop/Exported%20Music/");
    EXPECT_EQ(fileUrlForDirectory("/"), "file:///");
    EXPECT_EQ(fileUrlForFile("/m/a b&c.mp3"), "file:///m/a%20b%26c.mp3");

    const char* paths[] = {"/m/plain.mp3", "/m/with space/and%percent.mp3", "/m/#hash?query;semi.MP3",
                           "/m/Caf\xC3\xA9 \xF0\x9F\x8E\xB5.flac", "/m/quote\"apos'<lt>.wav"};
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        const std::string url = fileUrlForFile(path);
        EXPECT_EQ(url.find_first_of(" #?%\"<>", 7), url.find('%', 7)) << "only escapes may follow the scheme";
        const auto back = pathFromFileUrl(url);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->string(), path);
    }
}

TEST(FileUrl, reachableOnlyForLocalFilesThatExist)
{
    test::Sandbox sandbox;
    test::writeFile(sandbox / "a b.mp3", "x");
    EXPECT_TRUE(isReachable(fileUrlForFile(sandbox / "a b.mp3")));
    EXPECT_TRUE(isReachable("file://localhost" + percentEncodePath((sandbox / "a b.mp3").string())));
    EXPECT_TRUE(isReachable(fileUrlForDirectory(sandbox.root())));
    EXPECT_FALSE(isReachable(fileUrlForFile(sandbox / "missing.mp3")));
    EXPECT_FALSE(isReachable("http://localhost/"));
    EXPECT_FALSE(isReachable(""));
    // The link's target is never created. The entry itself exists in the folder, so this passes
    // only if the link is followed to its target.
    std::filesystem::create_symlink(sandbox / "gone.mp3", sandbox / "dangling.mp3");
    EXPECT_FALSE(isReachable(fileUrlForFile(sandbox / "dangling.mp3")));
}

}  // namespace
}  // namespace quarrow::core

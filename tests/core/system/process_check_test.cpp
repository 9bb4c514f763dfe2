// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/system/process_check.h"

#include "support/library_xml.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

#include <csignal>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

extern char** environ;

namespace quarrow::core {
namespace {

using test::Sandbox;

// A running copy of sleep under another name, ended by its process id.
class NamedProcess {
public:
    /// Starts program with argument0 as its first argument (the program's path when empty).
    explicit NamedProcess(const std::filesystem::path& program, const std::string& argument0 = {})
    {
        const std::string path = program.string();
        std::string first = argument0.empty() ? path : argument0;
        char* const argv[] = {first.data(), const_cast<char*>("30"), nullptr};
        if (::posix_spawn(&m_pid, path.c_str(), nullptr, nullptr, argv, environ) != 0) {
            m_pid = -1;
        }
    }
    NamedProcess(const NamedProcess&) = delete;
    NamedProcess& operator=(const NamedProcess&) = delete;
    ~NamedProcess() { stop(); }

    [[nodiscard]] bool started() const { return m_pid > 0; }
    void stop()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
            m_pid = -1;
        }
    }

private:
    pid_t m_pid = -1;
};

// The real processes started here carry names of this test run alone: a stand-in named iTunes
// would be seen by every load that runs meanwhile on the machine, in this run or any other.
// How iTunes' own names map to the check is covered with the fake process lists below.
TEST(IsProgramRunningTest, findsARealProcessByEachOfItsNamesUntilItEnds)
{
    const std::string unique = "qst" + std::to_string(::getpid());
    struct Case {
        const char* name;
        std::string program;    // the file that runs
        std::string argument0;  // its first argument, when not its path
        std::string lookFor;
    };
    const Case cases[] = {
        {.name = "by its command name", .program = unique, .argument0 = {}, .lookFor = unique},
        // The command name keeps only 15 bytes; the program's file name is whole.
        {.name = "by the file name of a long program name",
         .program = unique + "-a-program-name-longer-than-fifteen-bytes",
         .argument0 = {},
         .lookFor = unique + "-a-program-name-longer-than-fifteen-bytes"},
        {.name = "by the Windows path in its first argument",
         .program = unique + "-loader",
         .argument0 = "C:\\Program Files\\Quarrow Test\\" + unique + ".exe",
         .lookFor = unique + ".exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string_view names[] = {c.lookFor};
        ASSERT_FALSE(isProgramRunning(names)) << "a process named " << c.lookFor << " is already running";
        Sandbox folder;
        const std::filesystem::path program = folder.root() / c.program;
        std::error_code error;
        std::filesystem::copy_file("/bin/sleep", program, error);
        ASSERT_FALSE(error) << error.message();
        std::filesystem::permissions(program, std::filesystem::perms::owner_all, error);

        NamedProcess process(program, c.argument0);
        ASSERT_TRUE(process.started());
        // The new process shows its name once exec has happened.
        bool seen = false;
        for (int attempt = 0; attempt < 200 && !seen; ++attempt) {
            seen = isProgramRunning(names);
            if (!seen) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        EXPECT_TRUE(seen);
        const std::string_view other[] = {"qst-no-such-program"};
        EXPECT_FALSE(isProgramRunning(other));
        process.stop();
        EXPECT_FALSE(isProgramRunning(names));
    }
}

// Writes a fake /proc entry for process id with the given files.
void fakeProcess(const Sandbox& proc, const std::string& id, const std::string& comm, const std::string& cmdline = {},
                 const std::string& state = "S")
{
    proc.write(id + "/comm", comm + "\n");
    proc.write(id + "/cmdline", cmdline);
    proc.write(id + "/stat", id + " (" + comm + ") " + state + " 1 1 1 0 -1");
}

TEST(IsApplicationRunningTest, recognisesITunesByItsNamesOnlyAndPassesOverWhatItCannotRead)
{
    struct Case {
        const char* name;
        void (*prepare)(const Sandbox& proc);
        bool running;
    };
    const Case cases[] = {
        {"no processes", [](const Sandbox&) {}, false},
        {"command name iTunes", [](const Sandbox& p) { fakeProcess(p, "12", "iTunes"); }, true},
        {"Wine's iTunes.exe", [](const Sandbox& p) { fakeProcess(p, "12", "iTunes.exe"); }, true},
        {"Windows path in the first argument",
         [](const Sandbox& p) {
             fakeProcess(p, "12", "wine-preloader", std::string("C:\\Program Files\\iTunes\\iTunes.exe\0-x", 38));
         },
         true},
        {"letter case counts", [](const Sandbox& p) { fakeProcess(p, "12", "itunes"); }, false},
        {"a longer name is another program", [](const Sandbox& p) { fakeProcess(p, "12", "iTunesHelper"); }, false},
        {"a name in a later argument does not count",
         [](const Sandbox& p) { fakeProcess(p, "12", "vim", std::string("vim\0iTunes", 10)); }, false},
        {"non-numeric entries are not processes", [](const Sandbox& p) { fakeProcess(p, "self", "iTunes"); }, false},
        {"an ended process waiting for its parent", [](const Sandbox& p) { fakeProcess(p, "12", "iTunes", {}, "Z"); },
         false},
        {"an unreadable entry is passed over",
         [](const Sandbox& p) {
             std::filesystem::create_directories(p.root() / "11");
             fakeProcess(p, "13", "iTunes");
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox proc;
        c.prepare(proc);
        EXPECT_EQ(isApplicationRunning(kITunesBundleIdentifier, proc.root()), c.running);
        EXPECT_FALSE(isApplicationRunning("com.apple.Music", proc.root())) << "only known identifiers match";
    }
}

TEST(IsApplicationRunningTest, aProcessListThatCannotBeReadFindsNothing)
{
    EXPECT_FALSE(isApplicationRunning(kITunesBundleIdentifier, "/nonexistent/proc"));
}

}  // namespace
}  // namespace quarrow::core

// SPDX-License-Identifier: GPL-3.0-or-later
// bench_library: how fast the reader and the writer are, and how much memory a read
// library takes, against merely reading the file and against two other readers.
//
//   bench_library [CACHE_FOLDER] [--no-peers] [--sizes N,N,...]
//
// The libraries are made once by make-library in CACHE_FOLDER (default /tmp/quarrow-bench)
// and reused. Every figure is the best of a few runs with the file in the page cache.

#include "bench/bench_support.h"
#include "library/plist_reader.h"
#include "library/plist_writer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#if defined(QUARROW_BENCH_LIBPLIST)
#include <plist/plist.h>
#endif

namespace {

using quarrow::library::readLibrary;
using quarrow::library::writeLibrary;

constexpr int kRuns = 5;  // the best of several, as other work on the machine only ever slows a run

// The quickest of the runs is what comes back, in seconds. The work runs again from the start each
// time, so whatever it creates and destroys inside itself is part of the figure.
double seconds(const std::function<void()>& work, int runs = kRuns)
{
    // Larger than any real duration, so the first run always replaces it.
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        // The steady clock never goes back when the system time is adjusted, so a difference
        // between two readings cannot be negative.
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

// Size in bytes, or 0 when the file cannot be examined.
std::uint64_t fileSize(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

/// Reads the whole file into buffer, as plainly as the system allows.
void plainRead(const std::string& path, char* buffer, std::size_t size)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::size_t got = 0;
    for (;;) {
        // A read may return fewer bytes than asked for, so each one continues where the last
        // stopped. The loop ends on 0, which means the end of the file or a full buffer, and on an
        // error.
        const ssize_t n = ::read(fd, buffer + got, size - got);
        if (n <= 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

/// Reads the whole file into newly allocated memory, as a program loading it would. The
/// memory is mapped afresh each time: a malloc of a size seen before may hand back pages
/// that are already in place, and would time a reused buffer instead.
void plainReadFresh(const std::string& path, std::uint64_t size)
{
    // The extra byte keeps the length above zero, as mmap refuses an empty mapping.
    const std::size_t length = static_cast<std::size_t>(size) + 1;
    // Anonymous private pages are supplied only when first touched, so the read that follows also
    // pays for bringing them in.
    void* memory = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        std::fprintf(stderr, "no memory for %s\n", path.c_str());
        std::exit(1);
    }
    plainRead(path, static_cast<char*>(memory), length);
    ::munmap(memory, length);
}

// Takes the VmHWM line of the Linux process status, the highest resident size so far in kB. The
// result is -1 when the file cannot be opened or has no such line.
long peakRssKb()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    long kb = -1;
    while (status != nullptr && std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, "VmHWM:", 6) == 0) {
            // Six characters make up "VmHWM:"; strtol skips the blanks after it and stops at the
            // unit.
            kb = std::strtol(line + 6, nullptr, 10);
        }
    }
    if (status != nullptr) {
        std::fclose(status);
    }
    return kb;
}

/// In a fresh process: reads the library, holds it and prints the peak resident memory.
int holdAndReport(const char* path)
{
    // The peak is a high-water mark, so it covers what the reader needed on the way as well as the
    // finished document.
    const auto result = readLibrary(path);
    if (!result.document) {
        std::fprintf(stderr, "%s: %s\n", path, result.message().c_str());
        return 1;
    }
    // The bare number is all that goes to standard output, because peakRssRatio scans it from the
    // pipe; messages go to standard error.
    std::printf("%ld\n", peakRssKb());
    return 0;
}

/// Runs this program again to measure the peak memory of holding one library, so that
/// earlier work in this process does not count.
double peakRssRatio(const std::string& path)
{
    char self[4096];
    // readlink does not end the text with a zero, so one byte is held back for the terminator set
    // below.
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        return -1;
    }
    self[n] = 0;
    // The single quotes keep a path with spaces together as one argument for the shell.
    const std::string command = std::string("'") + self + "' --hold '" + path + "'";
    std::FILE* child = ::popen(command.c_str(), "r");
    long kb = -1;
    // A child that failed to read the library prints no number, which leaves -1 to mark the
    // measurement as missing.
    if (child != nullptr && std::fscanf(child, "%ld", &kb) != 1) {
        kb = -1;
    }
    if (child != nullptr) {
        ::pclose(child);
    }
    // The kernel counts in units of 1024 bytes. For a file of 100,000,000 bytes and a peak of
    // 44,000 kB this gives 45,056,000 / 100,000,000, about 0.45.
    return kb < 0 ? -1 : static_cast<double>(kb) * 1024.0 / static_cast<double>(fileSize(path));
}

// True only when the shell reports exit status 0; the command's own output is discarded.
bool commandWorks(const std::string& command)
{
    return std::system((command + " > /dev/null 2>&1").c_str()) == 0;
}

// The results for one library size, with times in seconds. A zero in readWriteMemory, plistlib or
// libplist means it was not measured, and its rows are left out. rss is a ratio to the file size,
// or -1 without a measurement.
struct Figures {
    int tracks = 0;
    double megabytes = 0;
    double plain = 0;
    double plainReused = 0;
    double read = 0;
    double readWrite = 0;
    double readWriteMemory = 0;
    double plainDurableWrite = 0;
    double rss = 0;
    double plistlib = 0;
    double libplist = 0;
};

void printRow(const char* what, double value, const char* unit, const char* target = "")
{
    std::printf("  %-44s %10.3f %-4s %s\n", what, value, unit, target);
}

}  // namespace

int main(int argc, char** argv)
{
    // This has to come before the ordinary options: the child started by peakRssRatio must only
    // read its one library, and not begin a benchmark of its own.
    if (argc == 3 && std::strcmp(argv[1], "--hold") == 0) {
        return holdAndReport(argv[2]);
    }
    std::filesystem::path cache = "/tmp/quarrow-bench";
    bool peers = true;
    std::vector<int> sizes = {10000, 100000, 300000};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-peers") == 0) {
            peers = false;
        } else if (std::strcmp(argv[i], "--sizes") == 0 && i + 1 < argc) {
            // A given list replaces the default sizes instead of adding to them.
            sizes.clear();
            // strtol moves p past each number and the next line steps over the comma. With
            // "10000,300000" the first pass stores 10000 and leaves p at the 3, the second stores
            // 300000 and reaches the end.
            for (char* p = argv[++i]; *p != 0;) {
                sizes.push_back(static_cast<int>(std::strtol(p, &p, 10)));
                p += *p == ',' ? 1 : 0;
            }
        } else {
            cache = argv[i];
        }
    }
    // With --no-peers the test stops at the first operand, so Python is not even started.
    const bool havePython = peers && commandWorks("python3 -c 'import plistlib'");

    std::vector<Figures> all;
    for (int tracks : sizes) {
        Figures f;
        f.tracks = tracks;
        const std::string path = quarrow::bench::makeLibrary(cache, tracks);
        const std::uint64_t size = fileSize(path);
        f.megabytes = static_cast<double>(size) / 1e6;
        std::vector<char> buffer(size + 1);
        // The contents stay in the buffer for later: the plain durable write and libplist both
        // take their bytes from it.
        plainRead(path, buffer.data(), buffer.size());  // into the page cache

        f.plain = seconds([&] { plainReadFresh(path, size); }, 5);
        f.plainReused = seconds([&] { plainRead(path, buffer.data(), buffer.size()); }, 5);
        // The result is local to the work, so releasing it is timed together with the reading.
        f.read = seconds([&] {
            auto result = readLibrary(path);
            if (!result.document) {
                std::fprintf(stderr, "%s: %s\n", path.c_str(), result.message().c_str());
                std::exit(1);
            }
        });
        const std::string out = (cache / ("rewrite-" + std::to_string(tracks) + ".xml")).string();
        f.readWrite = seconds([&] {
            auto result = readLibrary(path);
            // A true value from writeLibrary counts as failure here.
            if (!result.document || writeLibrary(*result.document, out)) {
                std::fprintf(stderr, "%s: read or write failed\n", path.c_str());
                std::exit(1);
            }
        });
        std::filesystem::remove(out);
        // The disk's own share: the same bytes written and fsynced with nothing else to do.
        f.plainDurableWrite = seconds(
            [&] {
                const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                for (std::size_t done = 0; done < size;) {
                    // Writes at most 1 MiB at a time and advances by what was really taken, so a
                    // short write is continued. A file of 2.5 MiB needs at least three calls.
                    const ssize_t n = ::write(fd, buffer.data() + done, std::min<std::size_t>(size - done, 1 << 20));
                    if (n <= 0) {
                        break;
                    }
                    done += static_cast<std::size_t>(n);
                }
                ::fsync(fd);
                ::close(fd);
            },
            3);
        std::filesystem::remove(out);
        // The same into a memory-backed file: the figure of the code, without the disk's fsync.
        std::error_code shmError;
        // Without this folder readWriteMemory stays 0, which later suppresses its rows. The error
        // code overload reports trouble without throwing.
        if (std::filesystem::is_directory("/dev/shm", shmError)) {
            // The process number keeps two benchmarks running at once from writing to the same
            // file.
            const std::string memoryOut = "/dev/shm/quarrow-bench-rewrite-" + std::to_string(::getpid()) + ".xml";
            f.readWriteMemory = seconds([&] {
                auto result = readLibrary(path);
                if (!result.document || writeLibrary(*result.document, memoryOut)) {
                    std::fprintf(stderr, "%s: read or write to memory failed\n", path.c_str());
                    std::exit(1);
                }
            });
            std::filesystem::remove(memoryOut, shmError);
        }
        f.rss = peakRssRatio(path);
        if (havePython) {
            const std::string command =
                "python3 -c 'import plistlib,sys; plistlib.load(open(sys.argv[1],\"rb\"))' '" + path + "'";
            // One run only, and its time includes starting the shell and the interpreter.
            f.plistlib = seconds([&] { std::system(command.c_str()); }, 1);
        }
#if defined(QUARROW_BENCH_LIBPLIST)
        if (peers) {
            // Parses from the buffer, so unlike the figure for our reader this one contains no
            // file access.
            f.libplist = seconds(
                [&] {
                    plist_t tree = nullptr;
                    plist_from_xml(buffer.data(), static_cast<std::uint32_t>(size), &tree);
                    plist_free(tree);
                },
                tracks >= 300000 ? 1 : 2);
        }
#endif
        all.push_back(f);

        std::printf("%d tracks, %.1f MB\n", tracks, f.megabytes);
        printRow("plain read into newly allocated memory (s)", f.plain, "s");
        // Megabytes over 1000 are gigabytes: 200 MB in 0.05 s is 0.2 / 0.05, or 4 GB/s.
        printRow("  throughput", f.megabytes / 1000.0 / f.plain, "GB/s");
        printRow("plain read into a buffer already in memory (s)", f.plainReused, "s");
        printRow("  throughput", f.megabytes / 1000.0 / f.plainReused, "GB/s");
        printRow("read into a tree with indexes (s)", f.read, "s");
        printRow("  ratio to plain read", f.read / f.plain, "x", "(target <= 1.5)");
        printRow("  ratio to the read into a buffer in memory", f.read / f.plainReused, "x");
        printRow("  throughput", f.megabytes / f.read, "MB/s");
        printRow("read and durable atomic write to disk (s)", f.readWrite, "s");
        printRow("  ratio to plain read", f.readWrite / f.plain, "x", "(target <= 5)");
        printRow("  of which the disk alone needs (s)", f.plainDurableWrite, "s", "(write and fsync of the bytes)");
        if (f.readWriteMemory > 0) {
            printRow("read and atomic write to /dev/shm (s)", f.readWriteMemory, "s");
            printRow("  ratio to plain read", f.readWriteMemory / f.plain, "x", "(target <= 5)");
        }
        printRow("peak RSS holding the document / file size", f.rss, "x", tracks >= 300000 ? "(target <= 0.45)" : "");
        if (f.plistlib > 0) {
            printRow("Python plistlib (s)", f.plistlib, "s");
            // The peer's time over ours, so larger is better: 30 s against 0.5 s prints 60.
            printRow("  ours is faster by", f.plistlib / f.read, "x", "(target >= 60)");
        }
        if (f.libplist > 0) {
            printRow("libplist plist_from_xml, from memory (s)", f.libplist, "s");
            printRow("  ours is faster by", f.libplist / f.read, "x", "(target >= 20)");
        }
        // Shows each size as soon as it is done, even when the output goes to a pipe or a file.
        std::fflush(stdout);
    }

    const Figures* hundred = nullptr;
    const Figures* threeHundred = nullptr;
    // The pointers refer to elements of the vector, so they may be taken only now that it has
    // stopped growing. If a size was given twice, the last one counts.
    for (const Figures& f : all) {
        hundred = f.tracks == 100000 ? &f : hundred;
        threeHundred = f.tracks == 300000 ? &f : threeHundred;
    }
    if (hundred != nullptr && threeHundred != nullptr) {
        std::printf("linearity, 300,000 against 3 x 100,000 tracks (1.00 is linear; target within 0.80 to 1.20)\n");
        // Three times the tracks should take three times as long: 0.33 s against 0.10 s gives 0.33
        // / 0.30, or 1.10.
        printRow("read", threeHundred->read / (3 * hundred->read), "");
        printRow("read and write to disk", threeHundred->readWrite / (3 * hundred->readWrite), "");
        if (hundred->readWriteMemory > 0) {
            printRow("read and write to /dev/shm", threeHundred->readWriteMemory / (3 * hundred->readWriteMemory), "");
        }
        // No factor of 3 here, because each value is already relative to its own file size.
        printRow("peak RSS ratio", threeHundred->rss / hundred->rss, "");
        printRow("plain read, for comparison", threeHundred->plain / (3 * hundred->plain), "");
        printRow("file size, for comparison", threeHundred->megabytes / (3 * hundred->megabytes), "");
    }
    return 0;
}

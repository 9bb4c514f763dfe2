// SPDX-License-Identifier: GPL-3.0-or-later
// Reads any bytes as a library, from memory and from a file in small blocks; both reads must
// agree, a document that comes back must survive being written and read again unchanged, and
// the text written must be stable.

#include "library/plist_reader.h"
#include "library/plist_writer.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Reads the bytes through the file reader in blocks so small that every input crosses block
// boundaries, from a file in memory; the result must be the one read from memory.
void checkFileRead(const std::uint8_t* data, std::size_t size, const quarrow::library::ReadResult& inMemory)
{
    using namespace quarrow::library;
    const int fd = ::memfd_create("quarrow-fuzz", MFD_CLOEXEC);
    if (fd < 0) {
        return;
    }
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, data + written, size - written);
        if (n <= 0) {
            ::close(fd);
            return;
        }
        written += static_cast<std::size_t>(n);
    }
    const std::size_t blockSize = 1 + size % 61;
    const ReadResult fromFile = readLibrary("/proc/self/fd/" + std::to_string(fd), blockSize);
    ::close(fd);
    if (fromFile.status != inMemory.status || fromFile.offset != inMemory.offset || fromFile.line != inMemory.line) {
        std::fprintf(stderr, "in blocks of %zu the file reads as \"%s\", in memory as \"%s\"\n", blockSize,
                     fromFile.message().c_str(), inMemory.message().c_str());
        std::abort();
    }
    if (inMemory.document && !deepEqual(inMemory.document->root(), fromFile.document->root())) {
        std::fprintf(stderr, "in blocks of %zu the file reads as another tree\n", blockSize);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quarrow::library;
    const ReadResult result = readLibraryFromText(std::string_view(reinterpret_cast<const char*>(data), size));
    checkFileRead(data, size, result);
    if (!result.document) {
        if (result.status == ReadStatus::Ok || result.message().empty()) {
            std::fputs("no document, yet no reason\n", stderr);
            std::abort();
        }
        return 0;
    }
    const std::string text = writeLibraryToText(*result.document);
    const ReadResult back = readLibraryFromText(text);
    if (!back.document) {
        std::fprintf(stderr, "the written text does not read back: %s\n", back.message().c_str());
        std::abort();
    }
    if (!deepEqual(result.document->root(), back.document->root())) {
        std::fputs("the written text reads back as another tree\n", stderr);
        std::abort();
    }
    if (writeLibraryToText(*back.document) != text) {
        std::fputs("writing the read-back tree gives another text\n", stderr);
        std::abort();
    }
    return 0;
}

// Reads any bytes as a library; a document that comes back must survive being written and
// read again unchanged, and the text written must be stable.

#include "library/plist_reader.h"
#include "library/plist_writer.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quarrow::library;
    const ReadResult result = readLibraryFromText(std::string_view(reinterpret_cast<const char*>(data), size));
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

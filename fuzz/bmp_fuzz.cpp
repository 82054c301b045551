// BMP decoder: any bytes decode or are refused, never read out of bounds or allocate beyond the
// picture limit; read from a file (headers, palette and the pixels the header announces only),
// a plain picture comes out as it does from memory; a decoded picture saved as a 24-bit file reads
// back the same.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "platform/files.h"
#include "skin/picture_io.h"

namespace fs = std::filesystem;
using namespace talvaron;

namespace {

fuzz::Scratch scratch("bmp_fuzz");

std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool Same(const Bitmap& a, const Bitmap& b) { return a.width == b.width && a.height == b.height && a.pixels == b.pixels; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetFlushBeforeReplace(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bitmap fromMemory, fromFile;
    int bits = 0, fileBits = 0;
    const bool decoded = DecodeBmp(data, size, fromMemory, bits);
    const fs::path& folder = scratch.Fresh();
    fuzz::WriteBytesTo(folder / "p.bmp", std::span(data, size));
    const bool loaded = LoadBmpFile(folder / "p.bmp", fromFile, fileBits);
    // A run-length stream longer than any valid one may be cut by the file reader; a plain
    // picture's pixels are exactly the rows the header announces.
    const bool runLength = size >= 34 && Le32(data + 14) >= 40 && (Le32(data + 30) == 1 || Le32(data + 30) == 2);
    if (!runLength) {
        FUZZ_CHECK(decoded == loaded);
        if (decoded) FUZZ_CHECK(Same(fromMemory, fromFile) && bits == fileBits);
    }
    if (decoded) {
        FUZZ_CHECK(SaveBmpFile(folder / "saved.bmp", fromMemory));
        Bitmap back;
        FUZZ_CHECK(LoadBmpFile(folder / "saved.bmp", back, bits) && bits == 24 && Same(back, fromMemory));
    }
    return 0;
}

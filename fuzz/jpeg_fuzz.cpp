// JPEG decoder: any bytes decode or are refused, from memory and from a file alike (the file is
// read by the decoder itself, as the skins' pictures are), with the same pixels either way.
//
// Seed mode writes small pictures of every kind the decoder takes: baseline colour at each
// subsampling, grey, progressive, with restart markers, arithmetic coding, and CMYK and YCCK
// (Adobe, inverted) pictures.
#include "fuzz_support.h"
#include "skin/picture_io.h"
#include "support/jpeg_encoder.h"

namespace fs = std::filesystem;
using namespace talvaron;

namespace {

fuzz::Scratch scratch("jpeg_fuzz");

struct Kind {
    const char* name;
    test::JpegEncoding encoding;
};

// A pattern that changes along and across the rows, so that every block has detail to code.
fuzz::Bytes Encode(const Kind& k) {
    const int samples = k.encoding.width * k.encoding.components;
    return test::EncodeJpeg(k.encoding, [samples](int y, std::uint8_t* row) {
        for (int x = 0; x < samples; ++x) row[x] = static_cast<std::uint8_t>((x * 37 + y * 11) & 0xFF);
    });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SeedMode([](const fs::path& folder) {
        const Kind kinds[] = {
            {"colour-420", {.width = 16, .height = 16, .quality = 80, .hSample = 2, .vSample = 2}},
            {"colour-444-odd", {.width = 13, .height = 7, .quality = 80, .hSample = 1, .vSample = 1}},
            {"colour-422", {.width = 24, .height = 8, .quality = 80, .hSample = 2, .vSample = 1}},
            {"grey", {.width = 9, .height = 17, .components = 1, .rows = JCS_GRAYSCALE, .stored = JCS_GRAYSCALE, .quality = 80, .hSample = 1, .vSample = 1}},
            {"progressive", {.width = 16, .height = 16, .quality = 80, .hSample = 2, .vSample = 2, .progressive = true}},
            {"restarts", {.width = 32, .height = 32, .quality = 80, .hSample = 2, .vSample = 2, .restartRows = 1}},
            {"arithmetic", {.width = 16, .height = 16, .quality = 80, .hSample = 2, .vSample = 2, .arithmetic = true}},
            {"rgb", {.width = 8, .height = 8, .components = 3, .rows = JCS_RGB, .stored = JCS_RGB, .quality = 80, .hSample = 1, .vSample = 1}},
            {"cmyk", {.width = 8, .height = 8, .components = 4, .rows = JCS_CMYK, .stored = JCS_CMYK, .quality = 80, .hSample = 1, .vSample = 1}},
            {"ycck", {.width = 16, .height = 8, .components = 4, .rows = JCS_CMYK, .stored = JCS_YCCK, .quality = 80, .hSample = 2, .vSample = 1}},
        };
        for (const Kind& k : kinds) {
            const fuzz::Bytes bytes = Encode(k);
            fuzz::WriteBytesTo(folder / k.name, bytes);
            // Cut short: refused.
            fuzz::WriteBytesTo(folder / (std::string(k.name) + "-cut"), fuzz::Bytes(bytes.begin(), bytes.begin() + bytes.size() / 2));
        }
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bitmap fromMemory, fromFile;
    const bool decoded = DecodeJpeg(data, size, fromMemory);
    const fs::path file = scratch.Fresh() / "p.jpg";
    fuzz::WriteBytesTo(file, std::span(data, size));
    const bool loaded = LoadJpegFile(file, fromFile);
    // The memory reader refuses fewer than 4 bytes at once; the file reader finds them no JPEG.
    FUZZ_CHECK(decoded == loaded);
    FUZZ_CHECK(decoded == !fromMemory.Empty());
    if (decoded) {
        FUZZ_CHECK(fromMemory.width == fromFile.width && fromMemory.height == fromFile.height);
        FUZZ_CHECK(fromMemory.pixels == fromFile.pixels);
    }
    return 0;
}

// JPEG decoder: any bytes decode or are refused, from memory and from a file alike (the file is
// read by the decoder itself, as the skins' pictures are), with the same pixels either way.
//
// Seed mode writes small pictures of every kind the decoder takes: baseline colour at each
// subsampling, grey, progressive, with restart markers, arithmetic coding, and CMYK and YCCK
// (Adobe, inverted) pictures.
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "fuzz_support.h"
#include "skin/picture_io.h"

namespace fs = std::filesystem;
using namespace talvaron;

namespace {

fuzz::Scratch scratch("jpeg_fuzz");

struct Kind {
    const char* name;
    int width, height, components;
    J_COLOR_SPACE in, jpeg;
    int hSample, vSample;  // of the first component
    bool progressive, arithmetic;
    int restartRows;
};

fuzz::Bytes Encode(const Kind& k) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = static_cast<JDIMENSION>(k.width);
    c.image_height = static_cast<JDIMENSION>(k.height);
    c.input_components = k.components;
    c.in_color_space = k.in;
    jpeg_set_defaults(&c);
    jpeg_set_colorspace(&c, k.jpeg);
    jpeg_set_quality(&c, 80, TRUE);
    c.comp_info[0].h_samp_factor = k.hSample;
    c.comp_info[0].v_samp_factor = k.vSample;
    if (k.progressive) jpeg_simple_progression(&c);
    c.arith_code = k.arithmetic ? TRUE : FALSE;
    c.restart_in_rows = k.restartRows;
    jpeg_start_compress(&c, TRUE);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(k.width * k.components));
    while (c.next_scanline < c.image_height) {
        for (int x = 0; x < k.width * k.components; ++x)
            row[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>((x * 37 + static_cast<int>(c.next_scanline) * 11) & 0xFF);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    fuzz::Bytes bytes(out, out + size);
    std::free(out);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SeedMode([](const fs::path& folder) {
        const Kind kinds[] = {
            {"colour-420", 16, 16, 3, JCS_RGB, JCS_YCbCr, 2, 2, false, false, 0},
            {"colour-444-odd", 13, 7, 3, JCS_RGB, JCS_YCbCr, 1, 1, false, false, 0},
            {"colour-422", 24, 8, 3, JCS_RGB, JCS_YCbCr, 2, 1, false, false, 0},
            {"grey", 9, 17, 1, JCS_GRAYSCALE, JCS_GRAYSCALE, 1, 1, false, false, 0},
            {"progressive", 16, 16, 3, JCS_RGB, JCS_YCbCr, 2, 2, true, false, 0},
            {"restarts", 32, 32, 3, JCS_RGB, JCS_YCbCr, 2, 2, false, false, 1},
            {"arithmetic", 16, 16, 3, JCS_RGB, JCS_YCbCr, 2, 2, false, true, 0},
            {"rgb", 8, 8, 3, JCS_RGB, JCS_RGB, 1, 1, false, false, 0},
            {"cmyk", 8, 8, 4, JCS_CMYK, JCS_CMYK, 1, 1, false, false, 0},
            {"ycck", 16, 8, 4, JCS_CMYK, JCS_YCCK, 2, 1, false, false, 0},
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

// JPEG files made by libjpeg's own encoder, so that our decoder is checked against a real one: the
// picture tests' round trips and the JPEG fuzz target's seeds. Header-only and on libjpeg alone
// (no GoogleTest), so that the fuzz target can use it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <jpeglib.h>

namespace talvaron::test {

struct JpegEncoding {
    int width = 0, height = 0;
    int components = 3;                // samples per pixel in the rows handed over
    J_COLOR_SPACE rows = JCS_RGB;      // what the rows hold
    J_COLOR_SPACE stored = JCS_YCbCr;  // what the file holds
    int quality = 95;
    int hSample = 0, vSample = 0;      // of the first component; 0: libjpeg's choice for `stored`
    bool progressive = false, arithmetic = false;
    int restartRows = 0;               // a restart marker every so many rows of blocks; 0: none
};

// The file; `fillRow(y, samples)` writes row y's width * components samples.
inline std::vector<std::uint8_t> EncodeJpeg(const JpegEncoding& e,
                                            const std::function<void(int y, std::uint8_t* samples)>& fillRow) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = static_cast<JDIMENSION>(e.width);
    c.image_height = static_cast<JDIMENSION>(e.height);
    c.input_components = e.components;
    c.in_color_space = e.rows;
    jpeg_set_defaults(&c);
    jpeg_set_colorspace(&c, e.stored);
    jpeg_set_quality(&c, e.quality, TRUE);
    if (e.hSample > 0) c.comp_info[0].h_samp_factor = e.hSample;
    if (e.vSample > 0) c.comp_info[0].v_samp_factor = e.vSample;
    if (e.progressive) jpeg_simple_progression(&c);
    c.arith_code = e.arithmetic ? TRUE : FALSE;
    c.restart_in_rows = e.restartRows;
    jpeg_start_compress(&c, TRUE);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(e.width) * static_cast<std::size_t>(e.components));
    while (c.next_scanline < c.image_height) {
        fillRow(static_cast<int>(c.next_scanline), row.data());
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    std::vector<std::uint8_t> file(buffer, buffer + size);
    jpeg_destroy_compress(&c);
    std::free(buffer);
    return file;
}

}  // namespace talvaron::test

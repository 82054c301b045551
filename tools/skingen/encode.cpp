/*
 * Turns canvases, masks, icon images and text into files on disk. The 24-bit BMP goes through the
 * shared talvaron writer. The other formats are first assembled whole in a byte vector, with Put16
 * and Put32 or by libjpeg compressing into memory, and then handed to WriteBytes. Canvas pixels
 * arrive from ToBgr as top-down BGR, so channels or rows are reordered where a format wants
 * something else. Failures to open a file come back as false.
 */
#include "encode.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <jpeglib.h>

#include "skin/picture_io.h"

namespace skingen {

namespace {

// Low byte first whatever the host's byte order: 0x1234 becomes 34 12. Bits above the lower
// sixteen are dropped.
void Put16(std::vector<std::uint8_t>& v, unsigned x) {
    v.push_back(static_cast<std::uint8_t>(x & 0xFF));
    v.push_back(static_cast<std::uint8_t>((x >> 8) & 0xFF));
}
// Low half first, so the palette colour 0x00RRGGBB lands as blue, green, red, zero, the order a
// BMP palette needs.
void Put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}

// Replaces an existing file. Binary mode matters on Windows, where text mode would expand each
// 0x0A byte and corrupt pictures.
bool WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

// The sizes a BMP file's headers give.
struct BmpLayout {
    int w, h, bpp, paletteEntries;
    std::uint32_t imageSize;
};

// Appends the file header and the info header; the caller must append the palette and then the
// pixels directly after them.
void BmpHeaders(std::vector<std::uint8_t>& v, const BmpLayout& layout) {
    const int w = layout.w, h = layout.h, bpp = layout.bpp, paletteEntries = layout.paletteEntries;
    const std::uint32_t imageSize = layout.imageSize;
    // Where the pixels start: for the mask's two palette entries, 14 + 40 + 8 = 62.
    const std::uint32_t offset = 14 + 40 + 4u * paletteEntries;
    v.push_back('B');
    v.push_back('M');
    Put32(v, offset + imageSize);
    Put32(v, 0);
    Put32(v, offset);
    Put32(v, 40);
    Put32(v, static_cast<std::uint32_t>(w));
    // A positive height declares bottom-up rows, so callers must write the last row first.
    Put32(v, static_cast<std::uint32_t>(h));
    Put16(v, 1);
    Put16(v, static_cast<unsigned>(bpp));
    Put32(v, 0);  // uncompressed
    Put32(v, imageSize);
    Put32(v, 3780);  // 96 dots per inch
    Put32(v, 3780);
    Put32(v, static_cast<std::uint32_t>(paletteEntries));
    Put32(v, 0);
}

}  // namespace

bool WriteBmp24(const std::filesystem::path& path, const Canvas& c) {
    talvaron::Bitmap bmp;
    bmp.width = c.Width();
    bmp.height = c.Height();
    const std::vector<std::uint8_t> bgr = c.ToBgr();
    bmp.pixels.assign(bgr.begin(), bgr.end());
    return talvaron::SaveBmpFile(path, bmp);
}

// The shared writer only makes 24-bit files; a mask is two colours, so it is written here with an
// 8-bit palette at a third of the size.
bool WriteMaskBmp(const std::filesystem::path& path, int w, int h, const std::vector<bool>& inside) {
    // BMP rows are padded to a multiple of four bytes: a width of 541 gives 544, while 540 stays
    // 540.
    const int stride = (w + 3) & ~3;
    std::vector<std::uint8_t> v;
    BmpHeaders(v, BmpLayout{w, h, 8, 2, static_cast<std::uint32_t>(stride) * h});
    Put32(v, 0x00000000);  // 0: black, inside the window
    Put32(v, 0x00FFFFFF);  // 1: white, outside
    // `inside` is read top-down and row by row, so it needs w * h entries; the file takes them
    // from the bottom row up.
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) v.push_back(inside[static_cast<std::size_t>(y) * w + x] ? 0 : 1);
        v.resize(v.size() + (stride - w), 0);
    }
    return WriteBytes(path, v);
}

bool WriteJpeg(const std::filesystem::path& path, const Canvas& c, int quality) {
    const std::vector<std::uint8_t> bgr = c.ToBgr();
    std::vector<std::uint8_t> rgb(bgr.size());
    for (std::size_t i = 0; i + 2 < bgr.size(); i += 3) {
        rgb[i] = bgr[i + 2];
        rgb[i + 1] = bgr[i + 1];
        rgb[i + 2] = bgr[i];
    }
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    // Must come before jpeg_create_compress, which already reports its errors through this
    // manager.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0, libjpeg allocates the output with malloc and enlarges it as
    // needed.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(c.Width());
    cinfo.image_height = static_cast<JDIMENSION>(c.Height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // Reads in_color_space, so that is set first; it also resets quality and sampling, so the
    // settings below must follow it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.optimize_coding = TRUE;
    for (int i = 0; i < cinfo.num_components; ++i) {
        cinfo.comp_info[i].h_samp_factor = 1;  // full-resolution colour keeps thin red lines sharp
        cinfo.comp_info[i].v_samp_factor = 1;
    }
    jpeg_start_compress(&cinfo, TRUE);
    // jpeg_write_scanlines advances next_scanline itself, which is what ends this loop.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = rgb.data() + static_cast<std::size_t>(cinfo.next_scanline) * c.Width() * 3;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // The buffer and its size are final only after jpeg_finish_compress. jpeg_destroy_compress
    // does not release the buffer, hence the separate free.
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return WriteBytes(path, bytes);
}

// The directory must precede the image bodies, so entries go into `v` while bodies wait in
// `bodies`, to be appended in the same order. Each image's bgra must hold size * size * 4 bytes.
bool WriteIco(const std::filesystem::path& path, const std::vector<IconImage>& images) {
    std::vector<std::uint8_t> v;
    Put16(v, 0);
    Put16(v, 1);
    Put16(v, static_cast<unsigned>(images.size()));
    // The first body follows the whole directory: with four images, at 6 + 64 = 70.
    std::uint32_t offset = 6 + 16u * static_cast<std::uint32_t>(images.size());
    std::vector<std::vector<std::uint8_t>> bodies;
    for (const IconImage& im : images) {
        const int s = im.size;
        // One bit per pixel, padded to 32 bits: 16 and 24 pixels give 4 bytes, 48 pixels give 8.
        const int maskStride = ((s + 31) / 32) * 4;
        std::vector<std::uint8_t> b;
        Put32(b, 40);
        Put32(b, static_cast<std::uint32_t>(s));
        // An icon's header counts the colour rows and the mask rows together, hence twice the
        // size.
        Put32(b, static_cast<std::uint32_t>(s * 2));
        Put16(b, 1);
        Put16(b, 32);
        Put32(b, 0);
        Put32(b, static_cast<std::uint32_t>(s * s * 4 + maskStride * s));
        Put32(b, 0);
        Put32(b, 0);
        Put32(b, 0);
        Put32(b, 0);
        for (int y = s - 1; y >= 0; --y)
            b.insert(b.end(), im.bgra.begin() + static_cast<std::ptrdiff_t>(y) * s * 4,
                     im.bgra.begin() + static_cast<std::ptrdiff_t>(y + 1) * s * 4);
        for (int y = s - 1; y >= 0; --y) {
            std::vector<std::uint8_t> row(maskStride, 0);
            // The leftmost pixel is the highest bit: a fully transparent pixel at x = 10 sets 0x20
            // in byte 1.
            for (int x = 0; x < s; ++x)
                if (im.bgra[(static_cast<std::size_t>(y) * s + x) * 4 + 3] == 0) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            b.insert(b.end(), row.begin(), row.end());
        }
        // One byte cannot hold 256, so the format writes it as 0.
        v.push_back(static_cast<std::uint8_t>(s >= 256 ? 0 : s));
        v.push_back(static_cast<std::uint8_t>(s >= 256 ? 0 : s));
        v.push_back(0);
        v.push_back(0);
        Put16(v, 1);
        Put16(v, 32);
        Put32(v, static_cast<std::uint32_t>(b.size()));
        Put32(v, offset);
        offset += static_cast<std::uint32_t>(b.size());
        bodies.push_back(std::move(b));
    }
    for (const auto& b : bodies) v.insert(v.end(), b.begin(), b.end());
    return WriteBytes(path, v);
}

bool WriteTextFile(const std::filesystem::path& path, const std::string& text) {
    return WriteBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

}  // namespace skingen

// Writers for the picture files of the skin set. Every writer is deterministic: the same canvas
// always gives the same bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "canvas.h"

namespace skingen {

// 24-bit bottom-up BMP.
bool WriteBmp24(const std::filesystem::path& path, const Canvas& c);
// 8-bit two-colour BMP for window masks: `inside` pixels black, the rest white (the key colour).
bool WriteMaskBmp(const std::filesystem::path& path, int w, int h, const std::vector<bool>& inside);
// Baseline JPEG through libjpeg, fixed settings (quality, 4:4:4 sampling, integer DCT).
bool WriteJpeg(const std::filesystem::path& path, const Canvas& c, int quality);

// One icon image: straight (not premultiplied) BGRA, top-down rows.
struct IconImage {
    int size = 0;
    std::vector<std::uint8_t> bgra;
};
// A Windows .ico with one 32-bit image (and its AND mask) per entry.
bool WriteIco(const std::filesystem::path& path, const std::vector<IconImage>& images);

bool WriteTextFile(const std::filesystem::path& path, const std::string& text);

}  // namespace skingen

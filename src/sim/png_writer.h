// Screenshots: a picture as PNG (24-bit, compressed by libpng) or as a 24-bit BMP.
#pragma once

#include <filesystem>

#include "platform/bitmap.h"

namespace talvaron::sim {

bool WritePng(const std::filesystem::path& path, const Bitmap& picture);
// PNG when the name ends in ".png" (any case), BMP otherwise.
bool WritePicture(const std::filesystem::path& path, const Bitmap& picture);

}  // namespace talvaron::sim

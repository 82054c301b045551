// Loading pictures from files into 24-bit bitmaps: BMP (our own reader) and JPEG (libjpeg).
#pragma once

#include <filesystem>

#include "platform/bitmap.h"

namespace talvaron {

enum class PictureFormat { Bmp, Jpeg };

// Reads a BMP file (1, 4, 8, 16, 24 or 32 bits per pixel, bottom-up or top-down) into 24 bits.
// False for a missing, truncated or malformed file; never reads outside the file's bytes.
bool LoadBmpFile(const std::filesystem::path& path, Bitmap& out);
bool DecodeBmp(const std::uint8_t* data, std::size_t size, Bitmap& out);
// Decodes a JPEG file at best quality into 24 bits. False for a missing or malformed file.
bool LoadJpegFile(const std::filesystem::path& path, Bitmap& out);
bool DecodeJpeg(const std::uint8_t* data, std::size_t size, Bitmap& out);
// Writes a 24-bit bottom-up BMP (atomically).
bool SaveBmpFile(const std::filesystem::path& path, const Bitmap& bmp);

}  // namespace talvaron

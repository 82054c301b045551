// Loading pictures from files into 24-bit bitmaps: BMP (our own reader) and JPEG (libjpeg).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/bitmap.h"

namespace talvaron {

enum class PictureFormat { Bmp, Jpeg };

// No picture is larger than any screen: every reader refuses a picture wider or taller than
// kMaxPictureSide or of more than kMaxPicturePixels pixels from its header, before it allocates
// anything for the pixels, so a tiny file cannot claim hundreds of megabytes.
inline constexpr int kMaxPictureSide = 16384;
inline constexpr std::int64_t kMaxPicturePixels = 16LL * 1024 * 1024;
bool PictureSizeAllowed(std::int64_t width, std::int64_t height);

// Reads a BMP file (1, 4, 8, 16, 24 or 32 bits per pixel, uncompressed, bit fields or RLE,
// bottom-up or top-down) into 24 bits. False for a missing, truncated or malformed file; never
// reads outside the file's bytes. Of the file only the headers, the palette and the pixel data
// the header announces are read, so its size (a colour profile, trailing data) does not matter.
bool LoadBmpFile(const std::filesystem::path& path, Bitmap& out);
// The same, also giving the depth the file stores its pixels in (1, 4, 8, 16, 24 or 32).
bool LoadBmpFile(const std::filesystem::path& path, Bitmap& out, int& bitsPerPixel);
bool DecodeBmp(const std::uint8_t* data, std::size_t size, Bitmap& out);
bool DecodeBmp(const std::uint8_t* data, std::size_t size, Bitmap& out, int& bitsPerPixel);
// Decodes a JPEG file at best quality (accurate integer DCT, smooth upsampling, no scaling) into
// 24 bits. False for a missing, malformed or truncated file; a bad file never ends the process.
// The decoder reads the file itself, a buffer at a time, passing over marker data it does not use.
bool LoadJpegFile(const std::filesystem::path& path, Bitmap& out);
bool DecodeJpeg(const std::uint8_t* data, std::size_t size, Bitmap& out);
// Writes a 24-bit bottom-up BMP (atomically). False for an empty bitmap or a write failure.
bool SaveBmpFile(const std::filesystem::path& path, const Bitmap& bmp);

// The extension of a file name as the skin files use it: the text from the last dot of the last
// path element, dot included ("" when the name has no dot). "a.JPG" gives ".JPG".
std::string PictureExtension(const std::filesystem::path& path);

// A picture of a skin description: JPEG when the extension is exactly ".jpg" or ".jpeg" (lower
// case), any other file is read as a BMP. False (no picture) when the path is empty, the file does
// not exist or cannot be decoded, or the picture has no pixels.
bool LoadSkinPicture(const std::filesystem::path& path, Bitmap& out);

// A skin picture's file kept as it is stored (a JPEG stays compressed), to be decoded when it is
// needed: ReadSkinPicture and DecodeSkinPicture together do what LoadSkinPicture does.
// A file larger than kKeptPictureBytes (a picture with a large colour profile or trailing data) is
// not kept in memory: its path is, and it is decoded from the file when it is needed.
inline constexpr std::uintmax_t kKeptPictureBytes = 4u * 1024 * 1024;
struct SkinPictureFile {
    PictureFormat format = PictureFormat::Bmp;
    std::vector<std::uint8_t> bytes;
    std::filesystem::path path;  // set instead of bytes for a file larger than kKeptPictureBytes
    bool Empty() const { return bytes.empty() && path.empty(); }
};
// False (and file emptied) when the path is empty or the file does not exist or cannot be read.
bool ReadSkinPicture(const std::filesystem::path& path, SkinPictureFile& file);
// False when the bytes do not decode or the picture has no pixels.
bool DecodeSkinPicture(const SkinPictureFile& file, Bitmap& out);

// A skin picture cut to width x height from its top-left corner; where the file's picture is
// smaller than that, the rest is black. False when loading fails, a size is 0 or below, or the
// cut would be larger than the size rule allows.
bool LoadPictureCut(const std::filesystem::path& path, int width, int height, Bitmap& out);
// The same from a file read before.
bool DecodePictureCut(const SkinPictureFile& file, int width, int height, Bitmap& out);

// A picture of the menu style: false when the file does not exist or its name has no extension;
// JPEG when the extension is ".jpg" or ".jpeg" in any case, otherwise BMP; false when it has no
// pixels. When 0 < maxWidth < width the right part is dropped, likewise the bottom part for
// maxHeight.
bool LoadPictureLimited(const std::filesystem::path& path, int maxWidth, int maxHeight, Bitmap& out);

}  // namespace talvaron

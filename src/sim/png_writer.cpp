/*
 * Turns a bitmap into PNG bytes in memory with libpng and hands them to WriteFileAtomic, or passes
 * the picture to SaveBmpFile when the name has another extension.
 */
#include "sim/png_writer.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"
#include "skin/picture_io.h"

namespace talvaron::sim {

bool WritePng(const std::filesystem::path& path, const Bitmap& pic) {
    if (pic.Empty()) return false;
    // Bitmap rows are tightly packed blue, green, red: libpng's BGR format as it stands.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(pic.width);
    image.height = static_cast<png_uint_32>(pic.height);
    image.format = PNG_FORMAT_BGR;
    png_alloc_size_t size = 0;
    // Without a buffer libpng only works out the size needed; the second call does the writing.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pic.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    std::vector<std::uint8_t> out(size);
    const bool written = png_image_write_to_memory(&image, out.data(), &size, 0, pic.pixels.data(), 0, nullptr) != 0;
    png_image_free(&image);
    if (!written) return false;
    // The second call set size to the bytes it really wrote.
    out.resize(size);
    return WriteFileAtomic(path, out);
}

bool WritePicture(const std::filesystem::path& path, const Bitmap& picture) {
    std::string ext = path.extension().string();
    // Taking unsigned char keeps tolower defined for bytes above 127.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".png" ? WritePng(path, picture) : SaveBmpFile(path, picture);
}

}  // namespace talvaron::sim

// Icon files, read the same way on every backend.
#include "platform/files.h"
#include "platform/tray.h"

namespace talvaron {

namespace {

// The caller must make sure four bytes exist at `at`. The top byte is widened to unsigned before
// its shift, as a value of 0x80 or more would otherwise reach the sign bit of an int.
std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t Le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

}  // namespace

// An icon file: a directory of images; the largest one is shown. 24- and 32-bit images are
// decoded (32-bit over the desktop colour); other kinds show as a grey square of their size.
bool Icon::LoadFromFile(const std::filesystem::path& path) {
    picture_ = Bitmap();
    source_.clear();
    std::vector<std::uint8_t> b;
    if (!ReadWholeFile(path, b, 4u * 1024 * 1024) || b.size() < 6) return false;
    if (Le16(b, 0) != 0 || Le16(b, 2) != 1) return false;
    const std::size_t count = Le16(b, 4);
    if (count == 0 || b.size() < 6 + count * 16) return false;
    // `count` stands for "no usable image found", since real indexes stop at count - 1.
    std::size_t best = count;
    int bestSize = -1;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t e = 6 + i * 16;
        // The width is one byte, so 256 is stored as 0.
        const int w = b[e] ? b[e] : 256;
        const std::uint32_t size = Le32(b, e + 8), offset = Le32(b, e + 12);
        // Comparing with the bytes left after offset avoids offset + size, which could wrap in 32
        // bits.
        if (offset >= b.size() || size > b.size() - offset) continue;
        if (w > bestSize) {
            bestSize = w;
            best = i;
        }
    }
    if (best == count) return false;
    const std::size_t e = 6 + best * 16;
    const int w = b[e] ? b[e] : 256, h = b[e + 1] ? b[e + 1] : 256;
    const std::size_t offset = Le32(b, e + 12), size = Le32(b, e + 8);
    Bitmap pic(w, h, MakeColor(0xC0, 0xC0, 0xC0));
    if (size >= 40 && Le32(b, offset) == 40) {
        const int bpp = Le16(b, offset + 14);
        // Rows are padded to four bytes: 17 pixels at 24 bits are 408 bits, giving (408 + 31) / 32
        // = 13 words, or 52 bytes.
        const std::size_t stride = ((static_cast<std::size_t>(w) * bpp + 31) / 32) * 4;
        const std::size_t data = offset + 40;
        if ((bpp == 32 || bpp == 24) && data + stride * h <= offset + size) {
            for (int y = 0; y < h; ++y) {
                // Rows are stored bottom up, so y = 0 reads the last one.
                const std::uint8_t* row = b.data() + data + stride * (h - 1 - y);
                for (int x = 0; x < w; ++x) {
                    const std::uint8_t* p = row + x * (bpp / 8);
                    int a = bpp == 32 ? p[3] : 255;
                    // With c = 200, bg = 100 and a = 128 this gives 38300 / 255 = 150.
                    auto mix = [a](int c, int bg) { return static_cast<std::uint8_t>((c * a + bg * (255 - a)) / 255); };
                    pic.SetPixel(x, y, MakeColor(mix(p[2], RedOf(kDesktopColor)), mix(p[1], GreenOf(kDesktopColor)),
                                                 mix(p[0], BlueOf(kDesktopColor))));
                }
            }
        }
    }
    picture_ = std::move(pic);
    source_ = path;
    return true;
}

}  // namespace talvaron

/*
 * Builds a complete PNG or BMP file in memory from a bitmap and hands it to WriteFileAtomic in one
 * piece. The PNG path needs no compression library: the rows go into stored deflate blocks, and
 * both checksums the format asks for are computed here. Bitmap rows hold blue, green, red; PNG
 * gets them swapped, BMP takes them as they are. An empty picture is refused before anything is
 * built.
 */
#include "sim/png_writer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"

namespace talvaron::sim {

namespace {

// The table is built once, on the first call. The value is complemented on entry and exit, so an
// earlier result passed as crc continues that checksum. The four bytes "IEND" alone give
// 0xAE426082.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void Be32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}

// The length counts the data alone, while the CRC covers type and data but not the length; start
// marks where the CRC begins.
void Chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    Be32(out, static_cast<std::uint32_t>(data.size()));
    std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    Be32(out, Crc32(out.data() + start, out.size() - start));
}

}  // namespace

bool WritePng(const std::filesystem::path& path, const Bitmap& pic) {
    if (pic.Empty()) return false;
    std::vector<std::uint8_t> raw;
    raw.reserve(static_cast<std::size_t>(pic.height) * (pic.width * 3 + 1));
    for (int y = 0; y < pic.height; ++y) {
        raw.push_back(0);  // no filter
        const std::uint8_t* row = pic.Row(y);
        for (int x = 0; x < pic.width; ++x) {
            raw.push_back(row[x * 3 + 2]);
            raw.push_back(row[x * 3 + 1]);
            raw.push_back(row[x * 3]);
        }
    }
    // zlib stream of stored blocks.
    std::vector<std::uint8_t> z = {0x78, 0x01};
    std::size_t pos = 0;
    // A stored block has a 16-bit length, hence the limit of 65535. 70000 raw bytes become a block
    // of 65535 with flag 0 and one of 4465 with flag 1, the last-block mark. Length 4465 (0x1171)
    // is written as 71 11, then its complement 8E EE.
    do {
        std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
        z.push_back(pos + n == raw.size() ? 1 : 0);
        z.push_back(static_cast<std::uint8_t>(n));
        z.push_back(static_cast<std::uint8_t>(n >> 8));
        z.push_back(static_cast<std::uint8_t>(~n));
        z.push_back(static_cast<std::uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + pos, raw.begin() + pos + n);
        pos += n;
    } while (pos < raw.size());
    // Adler-32 over the uncompressed bytes; both sums stay below 65521 and so fit 16 bits each. It
    // is stored high byte first, unlike the block lengths.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    Be32(z, (b << 16) | a);

    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> ihdr;
    Be32(ihdr, static_cast<std::uint32_t>(pic.width));
    Be32(ihdr, static_cast<std::uint32_t>(pic.height));
    // Eight bits per channel, colour type 2 (RGB without palette or alpha), then the standard
    // compression and filter methods and no interlacing.
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    Chunk(out, "IHDR", ihdr);
    Chunk(out, "IDAT", z);
    Chunk(out, "IEND", {});
    return WriteFileAtomic(path, out);
}

bool WriteBmp(const std::filesystem::path& path, const Bitmap& pic) {
    if (pic.Empty()) return false;
    // BMP rows are padded to a multiple of four bytes: width 5 gives 15 bytes, (15 + 3) & ~3 = 16.
    const std::size_t stride = (static_cast<std::size_t>(pic.width) * 3 + 3) & ~std::size_t{3};
    const std::size_t dataSize = stride * pic.height;
    // 14 bytes of file header and 40 of info header precede the pixels. The zero fill supplies the
    // row padding and the header fields not set below.
    std::vector<std::uint8_t> out(54 + dataSize, 0);
    auto le32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    le32(2, static_cast<std::uint32_t>(out.size()));
    le32(10, 54);
    le32(14, 40);
    le32(18, static_cast<std::uint32_t>(pic.width));
    le32(22, static_cast<std::uint32_t>(pic.height));
    out[26] = 1;
    out[28] = 24;
    le32(34, static_cast<std::uint32_t>(dataSize));
    // A positive height means the bottom row comes first, so row 0 goes to the last stride.
    for (int y = 0; y < pic.height; ++y)
        std::copy(pic.Row(y), pic.Row(y) + pic.width * 3, out.begin() + 54 + stride * (pic.height - 1 - y));
    return WriteFileAtomic(path, out);
}

bool WritePicture(const std::filesystem::path& path, const Bitmap& picture) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".png" ? WritePng(path, picture) : WriteBmp(path, picture);
}

}  // namespace talvaron::sim

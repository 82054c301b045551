// Our own BMP reader and 24-bit writer. The reader trusts nothing in the file: every offset and
// size is checked against the bytes actually present before it is used.
#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

#include "platform/files.h"
#include "skin/picture_io.h"

namespace talvaron {
namespace {

constexpr std::size_t kFileHeaderSize = 14;

enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
void PutLe16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void PutLe32(std::uint8_t* p, std::uint32_t v) {
    PutLe16(p, v);
    PutLe16(p + 2, v >> 16);
}

struct Rgb {
    std::uint8_t b = 0, g = 0, r = 0;
};

// One channel described by a bit mask, scaled to 0..255.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;

    explicit Channel(std::uint32_t m = 0) : mask(m) {
        if (mask == 0) return;
        while (((mask >> shift) & 1u) == 0) ++shift;
        max = mask >> shift;
    }
    std::uint8_t Of(std::uint32_t pixel) const {
        if (max == 0) return 0;
        const std::uint64_t v = (pixel & mask) >> shift;
        return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
    }
};

// A mask is usable when its bits are contiguous.
bool ContiguousMask(std::uint32_t m) {
    if (m == 0) return true;
    while ((m & 1u) == 0) m >>= 1;
    return (m & (m + 1)) == 0;
}

struct Header {
    int width = 0;
    int height = 0;  // always positive here
    bool topDown = false;
    int bitCount = 0;
    std::uint32_t compression = kRgb;
    std::size_t paletteOffset = 0;
    std::size_t paletteEntrySize = 4;
    std::size_t paletteCount = 0;
    std::array<std::uint32_t, 3> masks{};  // red, green, blue
    std::size_t defaultPixelOffset = 0;    // right after the headers, masks and palette
};

bool ReadHeader(const std::uint8_t* data, std::size_t size, Header& h) {
    if (size < kFileHeaderSize + 12 || data[0] != 'B' || data[1] != 'M') return false;
    const std::uint8_t* info = data + kFileHeaderSize;
    const std::uint32_t infoSize = Le32(info);
    if (infoSize < 12 || infoSize > size - kFileHeaderSize) return false;
    std::int64_t width = 0, height = 0;
    std::uint32_t colorsUsed = 0;
    if (infoSize == 12) {  // OS/2 1.x core header
        width = Le16(info + 4);
        height = Le16(info + 6);
        h.bitCount = Le16(info + 10);
        h.paletteEntrySize = 3;
    } else {
        if (infoSize < 40) return false;
        width = static_cast<std::int32_t>(Le32(info + 4));
        height = static_cast<std::int32_t>(Le32(info + 8));
        h.bitCount = Le16(info + 14);
        h.compression = Le32(info + 16);
        colorsUsed = Le32(info + 32);
        if (infoSize == 64 && h.compression == 3) return false;  // OS/2 2.x Huffman coding
    }
    if (height < 0) {
        h.topDown = true;
        height = -height;
    }
    // Refused here, before anything is allocated for the pixels (a run-length file of a few bytes
    // may claim any size).
    if (!PictureSizeAllowed(width, height)) return false;
    h.width = static_cast<int>(width);
    h.height = static_cast<int>(height);

    std::size_t afterHeader = kFileHeaderSize + infoSize;
    switch (h.compression) {
    case kRgb:
        if (h.bitCount != 1 && h.bitCount != 4 && h.bitCount != 8 && h.bitCount != 16 && h.bitCount != 24 &&
            h.bitCount != 32)
            return false;
        if (h.bitCount == 16) h.masks = {0x7C00, 0x03E0, 0x001F};
        if (h.bitCount >= 24) h.masks = {0xFF0000, 0x00FF00, 0x0000FF};
        break;
    case kRle8:
    case kRle4:
        if (h.bitCount != (h.compression == kRle8 ? 8 : 4) || h.topDown) return false;
        break;
    case kBitFields:
    case kAlphaBitFields: {
        if (h.bitCount != 16 && h.bitCount != 32) return false;
        const std::uint8_t* maskBytes = info + 40;
        if (infoSize < 52) {  // the masks follow a plain info header
            const std::size_t maskBytesSize = h.compression == kAlphaBitFields ? 16 : 12;
            if (size - afterHeader < maskBytesSize) return false;
            maskBytes = data + afterHeader;
            afterHeader += maskBytesSize;
        }
        h.masks = {Le32(maskBytes), Le32(maskBytes + 4), Le32(maskBytes + 8)};
        for (std::uint32_t m : h.masks) {
            if (!ContiguousMask(m) || (h.bitCount == 16 && m > 0xFFFF)) return false;
        }
        break;
    }
    default:
        return false;  // embedded JPEG/PNG, Huffman and the like
    }

    if (h.bitCount <= 8) {
        const std::size_t full = std::size_t{1} << h.bitCount;
        std::size_t count = colorsUsed == 0 || colorsUsed > full ? full : colorsUsed;
        const std::size_t available = (size - afterHeader) / h.paletteEntrySize;
        if (count > available) count = available;  // short palettes: missing entries read as black
        h.paletteOffset = afterHeader;
        h.paletteCount = count;
        afterHeader += count * h.paletteEntrySize;
    }
    h.defaultPixelOffset = afterHeader;
    return true;
}

class Decoder {
public:
    Decoder(const std::uint8_t* data, std::size_t size, const Header& h, Bitmap& out)
        : data_(data), size_(size), h_(h), out_(out) {
        palette_.resize(std::size_t{1} << (h.bitCount <= 8 ? h.bitCount : 0));
        for (std::size_t i = 0; i < h.paletteCount; ++i) {
            const std::uint8_t* p = data + h.paletteOffset + i * h.paletteEntrySize;
            palette_[i] = Rgb{p[0], p[1], p[2]};
        }
    }

    bool Run(std::size_t pixelOffset) {
        if (pixelOffset >= size_) return false;
        if (h_.compression == kRle8 || h_.compression == kRle4) return Rle(pixelOffset);
        return Plain(pixelOffset);
    }

private:
    std::uint8_t* Target(int fileRow, int x) {
        const int y = h_.topDown ? fileRow : h_.height - 1 - fileRow;
        return out_.Row(y) + static_cast<std::size_t>(x) * 3;
    }
    void Put(std::uint8_t* p, const Rgb& c) {
        p[0] = c.b;
        p[1] = c.g;
        p[2] = c.r;
    }

    bool Plain(std::size_t offset) {
        const std::size_t stride = ((static_cast<std::size_t>(h_.width) * h_.bitCount + 31) / 32) * 4;
        const std::size_t need = stride * static_cast<std::size_t>(h_.height);
        // The last row may lack its padding bytes; some writers drop them.
        const std::size_t lastRow = (static_cast<std::size_t>(h_.width) * h_.bitCount + 7) / 8;
        if (size_ - offset < need - stride + lastRow) return false;
        out_.Resize(h_.width, h_.height);
        out_.PrepareToWrite();
        const Channel red(h_.masks[0]), green(h_.masks[1]), blue(h_.masks[2]);
        for (int row = 0; row < h_.height; ++row) {
            const std::uint8_t* src = data_ + offset + stride * static_cast<std::size_t>(row);
            std::uint8_t* dst = Target(row, 0);
            // One loop per depth, so that the depth is not asked again at every pixel.
            switch (h_.bitCount) {
            case 1:
                for (int x = 0; x < h_.width; ++x, dst += 3) Put(dst, palette_[(src[x >> 3] >> (7 - (x & 7))) & 1]);
                break;
            case 4:
                for (int x = 0; x < h_.width; ++x, dst += 3) Put(dst, palette_[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF]);
                break;
            case 8:
                for (int x = 0; x < h_.width; ++x, dst += 3) Put(dst, palette_[src[x]]);
                break;
            case 16:
                for (int x = 0; x < h_.width; ++x, dst += 3) {
                    const std::uint32_t v = Le16(src + 2 * x);
                    Put(dst, Rgb{blue.Of(v), green.Of(v), red.Of(v)});
                }
                break;
            case 24:  // the file's own order: the row as it stands
                std::memcpy(dst, src, static_cast<std::size_t>(h_.width) * 3);
                break;
            default:
                for (int x = 0; x < h_.width; ++x, dst += 3) {
                    const std::uint32_t v = Le32(src + 4 * x);
                    Put(dst, Rgb{blue.Of(v), green.Of(v), red.Of(v)});
                }
                break;
            }
        }
        return true;
    }

    // Run-length encoded pictures (always bottom-up). Pixels the runs skip stay at palette entry 0,
    // the way Windows shows them; a stream that ends early keeps what was decoded.
    bool Rle(std::size_t offset) {
        out_.Resize(h_.width, h_.height);
        out_.PrepareToWrite();
        out_.Fill(MakeColor(palette_[0].r, palette_[0].g, palette_[0].b));
        const bool four = h_.compression == kRle4;
        std::size_t pos = offset;
        int x = 0, row = 0;
        auto put = [&](int index) {
            if (x >= h_.width) return;  // runs past the row's end are dropped
            Put(Target(row, x), palette_[static_cast<std::size_t>(index)]);
            ++x;
        };
        while (pos + 1 < size_ && row < h_.height) {
            const std::uint8_t count = data_[pos], value = data_[pos + 1];
            pos += 2;
            if (count > 0) {  // encoded run
                for (int i = 0; i < count; ++i) put(four ? ((i & 1) ? value & 0xF : value >> 4) : value);
                continue;
            }
            if (value == 0) {  // end of line
                x = 0;
                ++row;
            } else if (value == 1) {  // end of picture
                return true;
            } else if (value == 2) {  // delta
                if (pos + 1 >= size_) return false;
                x = std::min(h_.width, x + data_[pos]);
                row += data_[pos + 1];
                pos += 2;
            } else {  // absolute run of `value` pixels, padded to a 16-bit boundary
                const std::size_t bytes = four ? (value + 1u) / 2 : value;
                if (size_ - pos < bytes) return false;
                for (int i = 0; i < value; ++i) {
                    const std::uint8_t b = data_[pos + (four ? i / 2 : i)];
                    put(four ? ((i & 1) ? b & 0xF : b >> 4) : b);
                }
                pos += bytes + (bytes & 1);
            }
        }
        return true;
    }

    const std::uint8_t* data_;
    std::size_t size_;
    const Header& h_;
    Bitmap& out_;
    std::vector<Rgb> palette_;
};

}  // namespace

bool DecodeBmp(const std::uint8_t* data, std::size_t size, Bitmap& out) {
    int bitsPerPixel = 0;
    return DecodeBmp(data, size, out, bitsPerPixel);
}

bool DecodeBmp(const std::uint8_t* data, std::size_t size, Bitmap& out, int& bitsPerPixel) {
    out = Bitmap();
    bitsPerPixel = 0;
    Header h;
    if (data == nullptr || !ReadHeader(data, size, h)) return false;
    std::size_t pixelOffset = Le32(data + 10);
    if (pixelOffset == 0) pixelOffset = h.defaultPixelOffset;  // some writers leave it out
    Bitmap decoded;
    Decoder decoder(data, size, h, decoded);
    if (!decoder.Run(pixelOffset)) return false;
    out = std::move(decoded);
    bitsPerPixel = h.bitCount;
    return true;
}

bool LoadBmpFile(const std::filesystem::path& path, Bitmap& out) {
    int bitsPerPixel = 0;
    return LoadBmpFile(path, out, bitsPerPixel);
}

namespace {

// Headers, bit masks and palette lie within this many bytes at the start of any BMP.
constexpr std::size_t kBmpHeadBytes = 64 * 1024;

// The most pixel bytes the decoder can use: every row for a plain picture. A run-length stream
// is as long as its encoder makes it: runs may cover the padding of each row (a row of 5 pixels
// coded as 8, as ImageMagick writes them) and any run may be a single pixel. The bound is a run of
// its own for every pixel of the padded row (2 bytes), a delta or end-of-line escape for every row
// (4 bytes at most) and the end marker. Over every size the rule allows that is at most some
// 33 MiB, below the 64 MiB of the largest plain picture, so no file makes the reader take more.
std::uint64_t PixelBytesBound(const Header& h) {
    const auto w = static_cast<std::uint64_t>(h.width), rows = static_cast<std::uint64_t>(h.height);
    if (h.compression == kRle8 || h.compression == kRle4) {
        const std::uint64_t padded = h.compression == kRle8 ? (w + 3) / 4 * 4 : (w + 7) / 8 * 8;
        return 2 * padded * rows + 4 * rows + 2;
    }
    return (w * static_cast<std::uint64_t>(h.bitCount) + 31) / 32 * 4 * rows;
}

bool ReadAt(std::ifstream& in, std::uint64_t at, std::size_t count, std::vector<std::uint8_t>& to) {
    const std::size_t start = to.size();
    to.resize(start + count);
    in.seekg(static_cast<std::streamoff>(at));
    in.read(reinterpret_cast<char*>(to.data() + start), static_cast<std::streamsize>(count));
    return static_cast<std::size_t>(in.gcount()) == count;
}

// Reads what the decoder needs of a BMP file: the headers and palette, then the pixel data its
// header announces, and nothing between or after them (a colour profile, trailing bytes). The
// pixels are placed right after the palette and the pixel offset is set to match, so the bytes
// decode as the whole file would while no file makes the reader take more than the largest
// picture within the size rule needs.
bool ReadBmpParts(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes) {
    const std::optional<std::uintmax_t> size = FileSize(path);
    if (!size) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    if (!ReadAt(in, 0, static_cast<std::size_t>(std::min<std::uintmax_t>(*size, kBmpHeadBytes)), bytes)) return false;
    Header h;
    if (!ReadHeader(bytes.data(), bytes.size(), h)) return false;
    std::uint64_t pixelOffset = Le32(bytes.data() + 10);
    if (pixelOffset == 0) pixelOffset = h.defaultPixelOffset;
    const std::uint64_t end = std::min<std::uint64_t>(*size, pixelOffset + PixelBytesBound(h));
    if (pixelOffset < h.defaultPixelOffset) {
        // Pixels that overlap the palette: the file is read as it lies, up to their end.
        const std::uint64_t upTo = std::min<std::uint64_t>(*size, std::max<std::uint64_t>(end, h.defaultPixelOffset));
        bytes.clear();
        return ReadAt(in, 0, static_cast<std::size_t>(upTo), bytes);
    }
    bytes.resize(h.defaultPixelOffset);
    PutLe32(bytes.data() + 10, static_cast<std::uint32_t>(h.defaultPixelOffset));
    return pixelOffset >= end || ReadAt(in, pixelOffset, static_cast<std::size_t>(end - pixelOffset), bytes);
}

}  // namespace

bool LoadBmpFile(const std::filesystem::path& path, Bitmap& out, int& bitsPerPixel) {
    out = Bitmap();
    bitsPerPixel = 0;
    std::vector<std::uint8_t> bytes;
    return ReadBmpParts(path, bytes) && DecodeBmp(bytes.data(), bytes.size(), out, bitsPerPixel);
}

bool SaveBmpFile(const std::filesystem::path& path, const Bitmap& bmp) {
    if (bmp.Empty() || bmp.pixels.size() < static_cast<std::size_t>(bmp.width) * bmp.height * 3) return false;
    const std::size_t stride = (static_cast<std::size_t>(bmp.width) * 3 + 3) & ~std::size_t{3};
    const std::size_t imageSize = stride * static_cast<std::size_t>(bmp.height);
    const std::size_t headers = kFileHeaderSize + 40;
    if (headers + imageSize > 0xFFFFFFFFu) return false;
    std::vector<std::uint8_t> file(headers + imageSize, 0);
    std::uint8_t* p = file.data();
    p[0] = 'B';
    p[1] = 'M';
    PutLe32(p + 2, static_cast<std::uint32_t>(file.size()));
    PutLe32(p + 10, static_cast<std::uint32_t>(headers));
    std::uint8_t* info = p + kFileHeaderSize;
    PutLe32(info, 40);
    PutLe32(info + 4, static_cast<std::uint32_t>(bmp.width));
    PutLe32(info + 8, static_cast<std::uint32_t>(bmp.height));
    PutLe16(info + 12, 1);
    PutLe16(info + 14, 24);
    PutLe32(info + 20, static_cast<std::uint32_t>(imageSize));
    PutLe32(info + 24, 3780);  // 96 dots per inch
    PutLe32(info + 28, 3780);
    for (int y = 0; y < bmp.height; ++y) {
        std::memcpy(p + headers + stride * static_cast<std::size_t>(bmp.height - 1 - y), bmp.Row(y),
                    static_cast<std::size_t>(bmp.width) * 3);
    }
    return WriteFileAtomic(path, std::span<const std::uint8_t>(file));
}

}  // namespace talvaron

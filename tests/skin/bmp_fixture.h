// Hand-made BMP files: every header field and byte of the file is named by the test that needs it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/bitmap.h"

namespace talvaron::test {

using Bytes = std::vector<std::uint8_t>;

inline void Put16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, std::uint32_t v) {
    Put16(b, v);
    Put16(b, v >> 16);
}

// The parts of a hand-made BMP file; setters so that a case names only what it changes.
struct BmpLayout {
    std::uint32_t infoSize = 40;
    std::int32_t width = 2, height = 2;  // negative height: top-down
    int bitCount = 24;
    std::uint32_t compression = 0;
    std::uint32_t colorsUsed = 0;
    Bytes extra;          // masks and/or palette, as they follow the header
    Bytes masksInHeader;  // for headers of 52 bytes and more
    Bytes pixels;

    BmpLayout& Info(std::uint32_t v) { return infoSize = v, *this; }
    BmpLayout& Size(std::int32_t w, std::int32_t h) { return width = w, height = h, *this; }
    BmpLayout& Bits(int v) { return bitCount = v, *this; }
    BmpLayout& Compression(std::uint32_t v) { return compression = v, *this; }
    BmpLayout& ColorsUsed(std::uint32_t v) { return colorsUsed = v, *this; }
    BmpLayout& Extra(Bytes v) { return extra = std::move(v), *this; }
    BmpLayout& HeaderMasks(Bytes v) { return masksInHeader = std::move(v), *this; }
    BmpLayout& Pixels(Bytes v) { return pixels = std::move(v), *this; }
};

// A BMP file from hand-written parts: file header, info header, extra bytes, pixel bytes.
inline Bytes MakeBmp(const BmpLayout& s) {
    Bytes info;
    if (s.infoSize == 12) {
        Put32(info, 12);
        Put16(info, static_cast<std::uint32_t>(s.width));
        Put16(info, static_cast<std::uint32_t>(s.height));
        Put16(info, 1);
        Put16(info, static_cast<std::uint32_t>(s.bitCount));
    } else {
        Put32(info, s.infoSize);
        Put32(info, static_cast<std::uint32_t>(s.width));
        Put32(info, static_cast<std::uint32_t>(s.height));
        Put16(info, 1);
        Put16(info, static_cast<std::uint32_t>(s.bitCount));
        Put32(info, s.compression);
        Put32(info, static_cast<std::uint32_t>(s.pixels.size()));
        Put32(info, 0);
        Put32(info, 0);
        Put32(info, s.colorsUsed);
        Put32(info, 0);
        info.insert(info.end(), s.masksInHeader.begin(), s.masksInHeader.end());
        info.resize(s.infoSize, 0);
    }
    const std::uint32_t offset = static_cast<std::uint32_t>(14 + info.size() + s.extra.size());
    Bytes file = {'B', 'M'};
    Put32(file, static_cast<std::uint32_t>(offset + s.pixels.size()));
    Put32(file, 0);
    Put32(file, offset);
    file.insert(file.end(), info.begin(), info.end());
    file.insert(file.end(), s.extra.begin(), s.extra.end());
    file.insert(file.end(), s.pixels.begin(), s.pixels.end());
    return file;
}

inline Bytes Palette(std::initializer_list<Color> colors) {
    Bytes b;
    for (Color c : colors) b.insert(b.end(), {BlueOf(c), GreenOf(c), RedOf(c), 0});
    return b;
}

}  // namespace talvaron::test

// The 24-bit picture shared by the skin engine and the platform (picture controls, text drawing).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "platform/os.h"

namespace talvaron {

// A screen colour as the classic Windows COLORREF: red in the low byte, then green, then blue.
using Color = std::uint32_t;
constexpr Color MakeColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return static_cast<Color>(r) | (static_cast<Color>(g) << 8) | (static_cast<Color>(b) << 16);
}
constexpr std::uint8_t RedOf(Color c) { return static_cast<std::uint8_t>(c & 0xFF); }
constexpr std::uint8_t GreenOf(Color c) { return static_cast<std::uint8_t>((c >> 8) & 0xFF); }
constexpr std::uint8_t BlueOf(Color c) { return static_cast<std::uint8_t>((c >> 16) & 0xFF); }

// left/top inclusive, right/bottom exclusive, as a Windows RECT.
struct PixelRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    // Sizes of extreme rectangles saturate instead of overflowing.
    int Width() const { return Span(left, right); }
    int Height() const { return Span(top, bottom); }
    static int Span(int from, int to) {
        const long long d = static_cast<long long>(to) - from;
        return d > 0x7FFFFFFF ? 0x7FFFFFFF : d < -0x7FFFFFFF ? -0x7FFFFFFF : static_cast<int>(d);
    }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool operator==(const PixelRect&) const = default;
};

// Screen resolution. The program lays its windows out for 96 dots per inch ("logical" pixels);
// a window on a screen of another dpi shows pictures made for that dpi ("device" pixels).
inline constexpr int kBaseDpi = 96;

// A layout coordinate or length in device pixels, rounded to the nearest. Edges scaled one by one
// keep neighbouring rectangles touching.
inline int ToDevice(int logical, int dpi) {
    if (dpi == kBaseDpi) return logical;
    const long long v = static_cast<long long>(logical) * dpi;
    const long long q = v >= 0 ? (v + kBaseDpi / 2) / kBaseDpi : -((-v + kBaseDpi / 2) / kBaseDpi);
    return q > 0x3FFFFFFF ? 0x3FFFFFFF : q < -0x3FFFFFFF ? -0x3FFFFFFF : static_cast<int>(q);
}
inline PixelRect ToDevice(const PixelRect& r, int dpi) {
    return {ToDevice(r.left, dpi), ToDevice(r.top, dpi), ToDevice(r.right, dpi), ToDevice(r.bottom, dpi)};
}
// The device pixel that holds the centre of a logical pixel (for hit tests on device pictures).
inline int DevicePixelOf(int logical, int dpi) {
    if (dpi == kBaseDpi) return logical;
    const long long v = (2LL * logical + 1) * dpi;
    const long long d = 2LL * kBaseDpi;
    return static_cast<int>(v >= 0 ? v / d : -((-v + d - 1) / d));
}
// The logical pixel that holds a device pixel (a pointer position on a scaled window).
inline int LogicalPixelOf(int device, int dpi) {
    if (dpi == kBaseDpi || dpi <= 0) return device;
    const long long v = static_cast<long long>(device) * kBaseDpi;
    return static_cast<int>(v >= 0 ? v / dpi : -((-v + dpi - 1) / dpi));
}
// A device length in logical pixels, rounded to the nearest (the inverse of ToDevice for sizes).
inline int LogicalLength(int device, int dpi) {
    if (dpi == kBaseDpi || dpi <= 0) return device;
    return static_cast<int>((static_cast<long long>(device) * kBaseDpi + dpi / 2) / dpi);
}

// The memory of pictures: zeroed by calloc, so that a large picture costs no pass of its own to
// clear it and its pages are only touched where it is drawn (a picture resampled for another
// screen is filled in only where it is shown).
template <typename T>
struct ZeroedAllocator {
    using value_type = T;
    ZeroedAllocator() = default;
    template <typename U>
    ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        if (void* p = std::calloc(n ? n : 1, sizeof(T))) return static_cast<T*>(p);
        throw std::bad_alloc();
    }
    void deallocate(T* p, std::size_t) noexcept { std::free(p); }
    // A new element of a new block is zero already (vector(n) only constructs into new blocks);
    // copies are made by the default construction, which the compiler turns into memcpy.
    template <typename U>
    void construct(U*) noexcept {}
    template <typename U>
    bool operator==(const ZeroedAllocator<U>&) const noexcept { return true; }
};
using PixelBuffer = std::vector<std::uint8_t, ZeroedAllocator<std::uint8_t>>;

// Top-down rows of blue, green, red bytes with no row padding.
struct Bitmap {
    int width = 0;
    int height = 0;
    PixelBuffer pixels;

    Bitmap() = default;
    Bitmap(int w, int h, Color fill = 0) { Resize(w, h, fill); }
    // Copies by memcpy into fresh zeroed memory: a vector with its own allocator would copy byte by
    // byte.
    Bitmap(const Bitmap& other) : width(other.width), height(other.height), pixels(other.pixels.size()) {
        PrepareToWrite();
        if (!pixels.empty()) std::memcpy(pixels.data(), other.pixels.data(), pixels.size());
    }
    Bitmap& operator=(const Bitmap& other) {
        if (this == &other) return *this;
        if (pixels.size() != other.pixels.size()) {
            pixels = PixelBuffer(other.pixels.size());
            PrepareToWrite();
        }
        if (!pixels.empty()) std::memcpy(pixels.data(), other.pixels.data(), pixels.size());
        width = other.width;
        height = other.height;
        return *this;
    }
    Bitmap(Bitmap&&) noexcept = default;
    Bitmap& operator=(Bitmap&&) noexcept = default;

    bool Empty() const { return width <= 0 || height <= 0; }
    void Resize(int w, int h, Color fill = 0) {
        width = w > 0 ? w : 0;
        height = h > 0 ? h : 0;
        pixels = PixelBuffer(static_cast<std::size_t>(width) * height * 3);
        if (fill != 0) {
            PrepareToWrite();
            Fill(fill);
        }
    }
    // A new size in the memory the picture has, when that is enough. The pixels are whatever the
    // memory held: for a picture whose every pixel is written before it is read.
    void Reshape(int w, int h) {
        width = w > 0 ? w : 0;
        height = h > 0 ? h : 0;
        pixels.resize(static_cast<std::size_t>(width) * height * 3);
    }
    // For a new picture that is about to be written whole (decoded, copied, filled): its memory is
    // mapped at once. A picture left blank, or drawn only in parts, is not.
    void PrepareToWrite() { os::PrepareToWrite(pixels.data(), pixels.size()); }
    // One pixel, then the filled part copied onto the rest, doubling each time.
    void Fill(Color c) {
        const std::size_t size = pixels.size() / 3 * 3;
        if (size == 0) return;
        pixels[0] = BlueOf(c);
        pixels[1] = GreenOf(c);
        pixels[2] = RedOf(c);
        for (std::size_t done = 3; done < size;) {
            const std::size_t n = done < size - done ? done : size - done;
            std::memcpy(pixels.data() + done, pixels.data(), n);
            done += n;
        }
    }
    // Fills the part of the area that lies inside the picture.
    void Fill(const PixelRect& area, Color c) {
        const int left = area.left > 0 ? area.left : 0, right = area.right < width ? area.right : width;
        const int top = area.top > 0 ? area.top : 0, bottom = area.bottom < height ? area.bottom : height;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) SetPixel(x, y, c);
    }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    std::uint8_t* Row(int y) { return pixels.data() + static_cast<std::size_t>(y) * width * 3; }
    const std::uint8_t* Row(int y) const { return pixels.data() + static_cast<std::size_t>(y) * width * 3; }
    // Out-of-range reads give 0 and writes are ignored.
    Color Pixel(int x, int y) const {
        if (!Contains(x, y)) return 0;
        const std::uint8_t* p = Row(y) + x * 3;
        return MakeColor(p[2], p[1], p[0]);
    }
    void SetPixel(int x, int y, Color c) {
        if (!Contains(x, y)) return;
        std::uint8_t* p = Row(y) + x * 3;
        p[0] = BlueOf(c);
        p[1] = GreenOf(c);
        p[2] = RedOf(c);
    }
};

// Copies `picture` into `target` with its top-left corner at (left, top); what falls outside the
// target is left out.
inline void PasteBitmap(Bitmap& target, const Bitmap& picture, int left, int top) {
    const long long rightEnd = static_cast<long long>(left) + picture.width;
    const long long bottomEnd = static_cast<long long>(top) + picture.height;
    const int x0 = left > 0 ? left : 0, x1 = rightEnd < target.width ? static_cast<int>(rightEnd) : target.width;
    const int y0 = top > 0 ? top : 0, y1 = bottomEnd < target.height ? static_cast<int>(bottomEnd) : target.height;
    if (x1 <= x0) return;
    for (int y = y0; y < y1; ++y)
        std::memcpy(target.Row(y) + static_cast<std::size_t>(x0) * 3,
                    picture.Row(y - top) + static_cast<std::size_t>(x0 - left) * 3, static_cast<std::size_t>(x1 - x0) * 3);
}

}  // namespace talvaron

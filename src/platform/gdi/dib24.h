// The one picture format the program exchanges with GDI: 24 bits a pixel, rows from the top,
// each row padded to whole 32-bit words (the layout of Bitmap's rows when the width allows).
#pragma once

#include <windows.h>

#include <cstddef>

namespace talvaron {

inline BITMAPINFO Dib24Info(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// The bytes of one row of such a picture.
inline std::size_t Dib24Stride(int width) { return (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3}; }

}  // namespace talvaron

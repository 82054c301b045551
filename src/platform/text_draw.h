// Measuring and drawing UTF-16 text into a 24-bit bitmap, with the flags the skin captions need.
// Chosen by the system, not by the backend: GDI into a DIB section on Windows (gdi/), FreeType
// with a system font elsewhere (freetype/: DejaVu Sans, falling back to a CJK font for glyphs it
// lacks).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/bitmap.h"

namespace talvaron {

// Flags with the meaning of the classic DrawText flags.
enum TextFlags : std::uint32_t {
    kTextLeft = 0x0,
    kTextCenter = 0x1,
    kTextRight = 0x2,
    kTextVCenter = 0x4,            // single-line text only, as DrawText does
    kTextSingleLine = 0x20,
    kTextWordBreak = 0x10,         // break between words
    kTextNoPrefix = 0x800,         // '&' is drawn as is; without it "&x" underlines x and "&&" is '&'
    kTextEditControl = 0x2000,     // with word breaks, break inside a word that is wider than the line;
                                   // a partly visible last line is not drawn
    kTextEndEllipsis = 0x8000,
    kTextCalcRect = 0x400,         // measure only: the rectangle's right/bottom are set to the text's extent
};

struct TextFont {
    int pointSize = 9;
    int dpi = 96;           // of the picture drawn into: a point is dpi / 72 pixels
    // A font the system names for a purpose (the menu font): its face and its character height in
    // pixels. Empty or 0: the program's caption face at pointSize.
    std::u16string face;
    int pixelHeight = 0;
    bool bold = false;
    int charset = 1;        // DEFAULT_CHARSET; 134/136 ask for Chinese, 204 for Cyrillic
    Color color = 0;
};

// The font's character height in pixels: its own, or its point size at its dpi (rounded).
inline int PixelHeightOf(const TextFont& font) {
    return font.pixelHeight > 0 ? font.pixelHeight : (font.pointSize * font.dpi + 36) / 72;
}

// Draws (or, with kTextCalcRect, measures into rect) text with a transparent background, clipped
// to rect for drawing and to the bitmap. Returns the height of the text as DrawText does. Line
// breaks (CR, LF, CR LF) start new lines unless kTextSingleLine is given. Measuring keeps rect's
// left and top and sets right and bottom to the extent of the text.
int DrawTextInto(Bitmap& target, const std::u16string& text, PixelRect& rect, std::uint32_t flags,
                 const TextFont& font);
// Convenience: measure without a target bitmap.
PixelRect MeasureText(const std::u16string& text, const PixelRect& rect, std::uint32_t flags, const TextFont& font);
// Sets how many bytes the cache of rendered glyphs may hold and returns the previous limit; with a
// small limit text is drawn the same, only more slowly. GDI keeps no such cache: there it changes
// nothing and returns 0.
std::size_t SetGlyphCacheLimit(std::size_t bytes);

}  // namespace talvaron

// Drawing and inspecting captions in the text drawing tests: fonts, rectangles, where the ink
// fell, and a set of captions in several fonts drawn one after another.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/text_draw.h"

namespace talvaron::test {

inline constexpr Color kWhite = 0xFFFFFF;
inline constexpr Color kBlack = 0;

// With no ink, count stays 0 and the box keeps its inverted start values, so check count before
// using the edges. A width here is right - left + 1.
struct Ink {
    int count = 0;
    // Starting inverted lets the first ink pixel set all four edges: a lone pixel at (3, 2) gives
    // {3, 2, 3, 2}.
    PixelRect box{1 << 30, 1 << 30, -1, -1};  // right/bottom inclusive here
};

// The comparison is exact, so faint smoothed edge pixels count as ink too, and background must be
// the very colour the bitmap was filled with.
inline Ink InkOf(const Bitmap& b, Color background) {
    Ink ink;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            if (b.Pixel(x, y) == background) continue;
            ++ink.count;
            ink.box.left = std::min(ink.box.left, x);
            ink.box.top = std::min(ink.box.top, y);
            ink.box.right = std::max(ink.box.right, x);
            ink.box.bottom = std::max(ink.box.bottom, y);
        }
    return ink;
}

inline TextFont Font(int size = 9, bool bold = false, Color color = kBlack) {
    TextFont f;
    f.pointSize = size;
    f.bold = bold;
    f.color = color;
    return f;
}

inline PixelRect Rect(int l, int t, int r, int b) { return PixelRect{l, t, r, b}; }

// Ampersands stay literal with these flags; prefix tests pass kTextSingleLine alone.
inline constexpr std::uint32_t kLine = kTextSingleLine | kTextNoPrefix;

// Captions in several fonts that share letters, drawn one after another into fresh bitmaps.
inline std::vector<Bitmap> DrawCaptionSet() {
    struct Case {
        const char16_t* text;
        int size;
        bool bold;
        int charset;
        std::uint32_t flags;
    };
    const Case cases[] = {
        {u"Apply to device", 9, false, 1, kLine | kTextVCenter},
        {u"Apply to device", 9, true, 1, kLine | kTextCenter | kTextVCenter},
        {u"Apply to device", 14, false, 1, kLine | kTextRight},
        {u"E&xit, A&&B Привет", 8, true, 204, kTextSingleLine},
        {u"Polling rate and pointer speed", 9, false, 1, kTextWordBreak | kTextEditControl | kTextNoPrefix},
        {u"MMMMMMMMMMMMMMMMMMMMMMMMMMMMMM", 12, true, 1, kLine | kTextEndEllipsis},
        {u"按键设置 Apply", 10, false, 134, kLine | kTextVCenter},
        {u"按键设置 Apply", 10, true, 1, kLine | kTextVCenter},
        {u"Apply", 30, true, 1, kLine},
    };
    std::vector<Bitmap> out;
    for (const Case& c : cases) {
        // ExpectSamePixels looks for ink against this same fill colour, so change both together.
        out.emplace_back(150, 60, MakeColor(30, 40, 50));
        // Rebuilt for each caption because DrawTextInto takes the rectangle by reference and can
        // change it. The left edge at -2 lies outside the bitmap, which brings clipping into the
        // comparison.
        PixelRect r = Rect(-2, 3, 146, 58);
        TextFont font = Font(c.size, c.bold, MakeColor(250, 200, 90));
        font.charset = c.charset;
        DrawTextInto(out.back(), c.text, r, c.flags, font);
    }
    return out;
}

inline void ExpectSamePixels(const std::vector<Bitmap>& expected, const std::vector<Bitmap>& actual) {
    // A size mismatch returns from this helper before actual[i] could run past the end.
    ASSERT_EQ(expected.size(), actual.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        // Two blank bitmaps would also compare equal, so each caption must have left some ink.
        EXPECT_NE(InkOf(actual[i], MakeColor(30, 40, 50)).count, 0);
        EXPECT_TRUE(expected[i].pixels == actual[i].pixels);
    }
}

}  // namespace talvaron::test

// Measuring and drawing captions: sizes, ellipsis, word breaking, prefixes, alignment, clipping,
// and the same pixels every time (linux/ tests FreeType's cache of rendered glyphs).
// The same tests run against FreeType natively and against GDI under Wine, so they assert on
// relations (wider, taller, further right), never on exact pixels of a font.
#include <gtest/gtest.h>

#include <vector>

#include "platform/text_draw.h"
#include "text_draw_fixture.h"

namespace talvaron {
namespace {

using namespace test;

TEST(TextMeasure, GrowsWithTextSizeAndWeight) {
    const PixelRect wide = Rect(0, 0, 2000, 200);
    const PixelRect shortText = MeasureText(u"Apply", wide, kLine, Font());
    const PixelRect longText = MeasureText(u"Apply to device", wide, kLine, Font());
    const PixelRect bigger = MeasureText(u"Apply", wide, kLine, Font(14));
    const PixelRect bold = MeasureText(u"Apply", wide, kLine, Font(9, true));
    EXPECT_GT(shortText.Width(), 10);
    EXPECT_GT(shortText.Height(), 8);
    EXPECT_EQ(shortText.left, 0);
    EXPECT_EQ(shortText.top, 0);
    EXPECT_GT(longText.Width(), shortText.Width());
    EXPECT_EQ(longText.Height(), shortText.Height());
    EXPECT_GT(bigger.Width(), shortText.Width());
    EXPECT_GT(bigger.Height(), shortText.Height());
    EXPECT_GE(bold.Width(), shortText.Width());
    Bitmap target(10, 10, kWhite);
    PixelRect r = wide;
    EXPECT_EQ(DrawTextInto(target, u"Apply", r, kLine | kTextCalcRect, Font()), shortText.Height());
    EXPECT_EQ(r.Width(), shortText.Width());
    EXPECT_EQ(InkOf(target, kWhite).count, 0);  // measuring draws nothing
}

TEST(TextMeasure, WordBreakMakesMoreLinesAndLineBreaksCount) {
    const std::u16string text = u"Polling rate and pointer speed";
    const PixelRect oneLine = MeasureText(text, Rect(0, 0, 2000, 500), kTextWordBreak | kTextNoPrefix, Font());
    const PixelRect narrow = MeasureText(text, Rect(0, 0, 70, 500), kTextWordBreak | kTextEditControl | kTextNoPrefix, Font());
    EXPECT_GE(narrow.Height(), 3 * oneLine.Height());
    EXPECT_LE(narrow.Width(), 70);
    // A word wider than the line is broken inside only with edit-control breaking; otherwise it
    // keeps one line and the measured width grows.
    const std::u16string word = u"Wwwwwwwwwwwwwwwwwwwwwwww";
    const PixelRect kept = MeasureText(word, Rect(0, 0, 40, 500), kTextWordBreak | kTextNoPrefix, Font());
    const PixelRect broken = MeasureText(word, Rect(0, 0, 40, 500), kTextWordBreak | kTextEditControl | kTextNoPrefix, Font());
    EXPECT_EQ(kept.Height(), oneLine.Height());
    EXPECT_GT(kept.Width(), 40);
    EXPECT_GT(broken.Height(), oneLine.Height());
    EXPECT_LE(broken.Width(), 40);
    // Explicit line breaks start new lines unless the text is a single line.
    const PixelRect twoLines = MeasureText(u"one\r\ntwo", Rect(0, 0, 2000, 500), kTextNoPrefix, Font());
    const PixelRect single = MeasureText(u"one\r\ntwo", Rect(0, 0, 2000, 500), kLine, Font());
    EXPECT_EQ(twoLines.Height(), 2 * single.Height());
}

TEST(TextMeasure, PrefixHidesSingleAmpersandsAndDoublesCollapse) {
    const PixelRect wide = Rect(0, 0, 2000, 100);
    const int plain = MeasureText(u"File", wide, kLine, Font()).Width();
    const int withAmp = MeasureText(u"&File", wide, kLine, Font()).Width();
    const int prefixed = MeasureText(u"&File", wide, kTextSingleLine, Font()).Width();
    const int doubled = MeasureText(u"A&&B", wide, kTextSingleLine, Font()).Width();
    const int literal = MeasureText(u"A&B", wide, kLine, Font()).Width();
    EXPECT_GT(withAmp, plain);
    EXPECT_EQ(prefixed, plain);
    EXPECT_EQ(doubled, literal);
}

TEST(TextDraw, PrefixUnderlinesTheNextCharacter) {
    Bitmap plain(120, 30, kWhite), prefixed(120, 30, kWhite);
    PixelRect r1 = Rect(2, 2, 118, 28), r2 = r1;
    DrawTextInto(plain, u"Exit", r1, kTextSingleLine, Font());
    DrawTextInto(prefixed, u"E&xit", r2, kTextSingleLine, Font());
    const Ink a = InkOf(plain, kWhite), b = InkOf(prefixed, kWhite);
    EXPECT_GT(b.count, a.count);
    EXPECT_GT(b.box.bottom, a.box.bottom);  // the underline lies below the letters
}

TEST(TextDraw, EllipsisReplacesTheCutEnd) {
    // In a narrow box the end of a long text is cut; with the ellipsis the last visible marks are
    // low dots instead of full-height letters.
    const std::u16string text = u"MMMMMMMMMMMMMMMMMMMMMMMMMMMMMM";
    const PixelRect box = Rect(0, 0, 80, 30);
    Bitmap cut(80, 30, kWhite), dotted(80, 30, kWhite);
    PixelRect r1 = box, r2 = box;
    DrawTextInto(cut, text, r1, kLine | kTextVCenter, Font());
    DrawTextInto(dotted, text, r2, kLine | kTextVCenter | kTextEndEllipsis, Font());
    const PixelRect measured = MeasureText(text, box, kLine | kTextEndEllipsis, Font());
    EXPECT_LE(measured.Width(), 80);
    const Ink whole = InkOf(cut, kWhite);
    // Ink of the last 6 columns that hold any.
    auto tailHeight = [](const Bitmap& b) {
        int right = -1;
        for (int x = b.width - 1; x >= 0 && right < 0; --x)
            for (int y = 0; y < b.height; ++y)
                if (b.Pixel(x, y) != kWhite) right = x;
        int top = b.height, bottom = -1;
        for (int x = std::max(0, right - 5); x <= right; ++x)
            for (int y = 0; y < b.height; ++y)
                if (b.Pixel(x, y) != kWhite) top = std::min(top, y), bottom = std::max(bottom, y);
        return bottom - top + 1;
    };
    EXPECT_GT(whole.count, 0);
    EXPECT_LT(tailHeight(dotted) * 2, tailHeight(cut));
}

TEST(TextDraw, AlignmentPutsInkLeftCentreOrRight) {
    struct Case {
        std::uint32_t flags;
        int expectedCentre;  // of the ink, in a 300-pixel-wide box starting at 50
    };
    const Case cases[] = {{kTextLeft, 50}, {kTextCenter, 200}, {kTextRight, 350}};
    int width = 0;
    for (const Case& c : cases) {
        Bitmap b(400, 40, kWhite);
        PixelRect r = Rect(50, 5, 350, 35);
        DrawTextInto(b, u"DPI", r, kLine | kTextVCenter | c.flags, Font());
        const Ink ink = InkOf(b, kWhite);
        ASSERT_GT(ink.count, 0);
        width = ink.box.right - ink.box.left + 1;
        const int centre = (ink.box.left + ink.box.right) / 2;
        if (c.flags == kTextLeft) {
            EXPECT_LE(ink.box.left, 53);
            EXPECT_GE(ink.box.left, 50);
        } else if (c.flags == kTextRight) {
            EXPECT_GE(ink.box.right, 345);
            EXPECT_LT(ink.box.right, 350);
        } else {
            EXPECT_NEAR(centre, c.expectedCentre, 3);
        }
        EXPECT_NEAR((ink.box.top + ink.box.bottom) / 2, 20, 4);  // vertically centred
    }
    EXPECT_GT(width, 10);
}

TEST(TextDraw, InkStaysInsideTheRectangleAndTheBitmapWithTransparentBackground) {
    const Color red = MakeColor(255, 0, 0);
    Bitmap b(60, 20, kWhite);
    PixelRect r = Rect(-30, -5, 40, 12);  // partly outside the bitmap
    DrawTextInto(b, u"Brightness level", r, kTextSingleLine, Font(12, true, red));
    const Ink ink = InkOf(b, kWhite);
    ASSERT_GT(ink.count, 0);
    EXPECT_LT(ink.box.right, 40);
    EXPECT_LT(ink.box.bottom, 12);
    EXPECT_LT(ink.count, 40 * 12);  // the background stayed
    bool reddish = false;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 40; ++x) {
            const Color c = b.Pixel(x, y);
            if (RedOf(c) > 200 && GreenOf(c) < 80 && BlueOf(c) < 80) reddish = true;
        }
    EXPECT_TRUE(reddish);
    // Rectangles wholly outside, reversed or enormous are harmless.
    const PixelRect badRects[] = {Rect(100, 100, 200, 200), Rect(40, 10, 0, 0),
                                 Rect(-2000000000, -2000000000, 2000000000, 2000000000),
                                 Rect(2147483000, 2147483000, 2147483647, 2147483647)};
    const std::uint32_t flagSets[] = {kTextWordBreak | kTextEditControl, kLine | kTextCenter | kTextVCenter,
                                      kLine | kTextRight | kTextEndEllipsis, kTextCalcRect | kTextWordBreak};
    for (const PixelRect& bad : badRects)
        for (std::uint32_t flags : flagSets) {
            Bitmap c(60, 20, kWhite);
            PixelRect r = bad;
            DrawTextInto(c, u"Text && more text", r, flags, Font());
            MeasureText(u"Text", bad, flags, Font());
        }
    Bitmap empty;
    PixelRect any = Rect(0, 0, 10, 10);
    DrawTextInto(empty, u"Text", any, kLine, Font());
}

TEST(TextDraw, EditControlDropsAPartlyVisibleLastLine) {
    const PixelRect oneLine = MeasureText(u"Ag", Rect(0, 0, 500, 100), kLine, Font());
    const int h = oneLine.Height();
    Bitmap full(200, 100, kWhite), edit(200, 100, kWhite);
    PixelRect r1 = Rect(0, 0, 200, h + h / 2), r2 = r1;
    DrawTextInto(full, u"Ag\nAg", r1, kTextNoPrefix, Font());
    DrawTextInto(edit, u"Ag\nAg", r2, kTextNoPrefix | kTextEditControl, Font());
    EXPECT_GT(InkOf(full, kWhite).box.bottom, h);
    EXPECT_LT(InkOf(edit, kWhite).box.bottom, h);
}

TEST(TextDraw, DrawingAgainGivesTheSamePixels) {
    const std::vector<Bitmap> first = DrawCaptionSet();
    ExpectSamePixels(first, DrawCaptionSet());
}

}  // namespace
}  // namespace talvaron

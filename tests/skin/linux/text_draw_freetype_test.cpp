// The FreeType text drawing: its cache of rendered glyphs, and CJK text with the system's fonts.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <vector>

#include "platform/text_draw.h"
#include "skin/text_draw_fixture.h"

namespace talvaron {
namespace {

using namespace test;

// The glyph cache must not change what is drawn: with no room at all every glyph is rendered
// afresh, with a little room it is dropped again and again in the middle of a line, and with the
// normal room glyphs of other sizes and weights in the cache must not be taken by mistake.
TEST(TextDraw, TheGlyphCacheDrawsTheSameAsFreshGlyphsWhateverItsLimit) {
    const std::size_t normal = SetGlyphCacheLimit(0);
    const std::vector<Bitmap> fresh = DrawCaptionSet();
    for (std::size_t limit : {std::size_t{3000}, normal, normal}) {
        SCOPED_TRACE(limit);
        SetGlyphCacheLimit(limit);
        ExpectSamePixels(fresh, DrawCaptionSet());
    }
    SetGlyphCacheLimit(normal);
    const PixelRect a = MeasureText(u"Apply to device", Rect(0, 0, 500, 50), kLine, Font(9, true));
    SetGlyphCacheLimit(0);
    const PixelRect b = MeasureText(u"Apply to device", Rect(0, 0, 500, 50), kLine, Font(9, true));
    SetGlyphCacheLimit(normal);
    EXPECT_EQ(a.right, b.right);
}

TEST(TextDraw, CjkGlyphsDrawInkWhenACjkFontIsInstalled) {
    if (!std::filesystem::exists("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc") &&
        !std::filesystem::exists("/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"))
        GTEST_SKIP() << "no CJK font installed";
    for (int charset : {1, 134, 136}) {
        SCOPED_TRACE(charset);
        TextFont font = Font(10);
        font.charset = charset;
        Bitmap b(200, 40, kWhite);
        PixelRect r = Rect(0, 0, 200, 40);
        DrawTextInto(b, u"\u6309\u952e\u8bbe\u7f6e", r, kLine | kTextVCenter, font);  // "button settings"
        const Ink ink = InkOf(b, kWhite);
        EXPECT_GT(ink.count, 60);
        EXPECT_GT(ink.box.right - ink.box.left, 30);
    }
}

}  // namespace
}  // namespace talvaron

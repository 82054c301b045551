// The skinned menus at 96, 144 and 192 dpi (the dpi of the font they are measured and drawn
// with): the submenu arrow and the check mark keep their proportions, the longest caption fits
// between its insets, and the frame's bottom line lies on the window's bottom edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "skin/menu_skin.h"

namespace talvaron {
namespace {

constexpr Color kRed = MakeColor(255, 0, 0);
constexpr Color kWhite = 0xFFFFFF;

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// Where the pixels of exactly this colour lie within [fromX, toX) of the item.
Box BoxOf(const Bitmap& item, Color c, int fromX, int toX) {
    Box b;
    for (int y = 0; y < item.height; ++y)
        for (int x = std::max(fromX, 0); x < std::min(toX, item.width); ++x)
            if (item.Pixel(x, y) == c) {
                b.left = std::min(b.left, x), b.right = std::max(b.right, x + 1);
                b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y + 1);
            }
    return b;
}

class MenuAtDpi : public ::testing::TestWithParam<int> {
protected:
    int dpi = GetParam();
    int D(int v) const { return ToDevice(v, dpi); }
    MenuSkinLook Look() const {
        MenuSkinLook look = LoadMenuSkinLook(MenuSkinStyle{});
        look.Font.dpi = dpi;
        return look;
    }
    // The system's measurements at this dpi.
    MenuMetrics Metrics() const {
        MenuMetrics m;
        m.MenuWidth = D(m.MenuWidth), m.MenuHeight = D(m.MenuHeight), m.CheckWidth = D(m.CheckWidth);
        m.FrameWidth = D(m.FrameWidth), m.FrameHeight = D(m.FrameHeight);
        return m;
    }
    Bitmap Draw(const MenuItemLook& state, int width) const {
        const MenuSkinLook look = Look();
        const MenuItemSize size = MeasureMenuSkinItem(look, Metrics(), state.Text, false, 0);
        Bitmap item(std::max(width, size.width), size.height);
        DrawMenuSkinItem(look, state, {}, item);
        return item;
    }
};

TEST_P(MenuAtDpi, SubmenuArrowIsThreeByTwelveScaled) {
    MenuItemLook state;
    state.Text = u"Edit";
    state.Submenu = true;
    const Bitmap item = Draw(state, D(160));
    // The arrow is the only pure white to the right of the text column.
    const Box arrow = BoxOf(item, kWhite, item.width - D(12), item.width);
    EXPECT_EQ(arrow.left, item.width - D(10));
    EXPECT_EQ(arrow.Width(), D(3));
    EXPECT_EQ(arrow.Height(), D(6));
    // Centred in the row, and narrowing to the right.
    EXPECT_NEAR(arrow.top + arrow.Height() / 2.0, item.height / 2.0, 1.0);
    EXPECT_GT(BoxOf(item, kWhite, arrow.left, arrow.left + 1).Height(),
              BoxOf(item, kWhite, arrow.right - 1, arrow.right).Height());
}

TEST_P(MenuAtDpi, CheckMarkGrowsWithTheDpi) {
    MenuItemLook state;
    state.Text = u"English";
    state.Checked = true;
    const Bitmap item = Draw(state, D(160));
    const Box tick = BoxOf(item, kWhite, 0, D(20));
    // Three strokes from (4, y) by (6, y + 2) to (11, y - 3) at 96 dpi.
    EXPECT_NEAR(tick.left, D(4), 1);
    EXPECT_NEAR(tick.right, D(11), 1);
    EXPECT_NEAR(tick.Height(), D(3) + D(5), 2);
    EXPECT_LT(tick.right, D(22));  // clear of the text
}

// Every caption of the menus fits between the insets at this dpi, also when the system's check
// column is wider than in proportion: nothing ends in an ellipsis.
TEST_P(MenuAtDpi, WidthHoldsTheLongestCaption) {
    const std::u16string captions[] = {u"Repeat until the button is pressed again", u"Macro Manager",
                                       u"Повторять, пока кнопка не будет нажата снова", u"宏管理"};
    MenuMetrics wideCheck = Metrics();
    wideCheck.CheckWidth = D(13) + 6;
    for (const MenuMetrics& m : {Metrics(), wideCheck})
        for (const std::u16string& text : captions) {
            const MenuSkinLook look = Look();
            const PixelRect r = MeasureText(text, {0, 0, 0, 0}, kTextSingleLine | kTextCalcRect, look.Font);
            const MenuItemSize size = MeasureMenuSkinItem(look, m, text, false, 0);
            EXPECT_GE(size.width - D(22) - D(12), r.Width()) << "check column " << m.CheckWidth;
            EXPECT_GE(size.height, std::max(r.Height(), D(18)));
        }
}

TEST_P(MenuAtDpi, FrameLinesLieOnTheWindowsEdges) {
    const MenuSkinLook look = Look();
    const Bitmap panel(D(200), D(120), MakeColor(20, 20, 20));
    for (const Bitmap* p : {static_cast<const Bitmap*>(nullptr), &panel}) {
        Bitmap window(D(200), D(120), MakeColor(5, 5, 5));
        DrawMenuFrame(look, Metrics(), p, window);
        const int w = window.width, h = window.height;
        for (int x = 0; x < w; ++x) {
            ASSERT_EQ(window.Pixel(x, h - 1), kRed) << x;
            ASSERT_EQ(window.Pixel(x, 0), kRed) << x;
        }
        for (int y = 0; y < h; ++y) {
            ASSERT_EQ(window.Pixel(0, y), kRed) << y;
            ASSERT_EQ(window.Pixel(w - 1, y), kRed) << y;
        }
        for (int y = 1; y < h - 1; ++y) EXPECT_NE(window.Pixel(w / 2, y), kRed) << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Dpi, MenuAtDpi, ::testing::Values(96, 144, 192));

}  // namespace
}  // namespace talvaron

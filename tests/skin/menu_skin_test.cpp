// The skinned popup menus: style weights, panels over the screen, frames, item
// measuring and drawing, and the look on the in-memory desktop.
#include <gtest/gtest.h>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/menu.h"
#include "skin/menu_skin.h"

namespace talvaron {
namespace {

constexpr Color kRed = MakeColor(255, 0, 0);
constexpr Color kWhite = 0xFFFFFF;

// The main window's style (colours only, no pictures).
MenuSkinLook MainLook() { return LoadMenuSkinLook(MenuSkinStyle{}); }

TEST(MenuSkinStyle, AlphaPercentBecomesAWeight) {
    const struct {
        int percent, weight;
    } cases[] = {{75, 192}, {100, 256}, {0, 0}, {50, 128}, {1, 2}, {-5, 0}, {150, 256}};
    for (const auto& c : cases) EXPECT_EQ(MenuAlphaWeight(c.percent), c.weight) << c.percent;
    EXPECT_EQ(MainLook().BackgroundWeight, 192);
    EXPECT_EQ(MainLook().HighlightWeight, 256);
}

TEST(MenuSkinStyle, MissingPicturesMeanTheColourLook) {
    MenuSkinStyle style;
    style.CheckPicture = "/nonexistent/check.bmp";
    style.BackgroundPicture = "/nonexistent/back.JPG";
    const MenuSkinLook look = LoadMenuSkinLook(style);
    EXPECT_TRUE(look.Check.Empty());
    EXPECT_TRUE(look.Background.Empty());
    EXPECT_TRUE(look.Highlight.Empty());
}

TEST(MenuSkinPanel, TranslucentBlackOverAWhiteDesktopIs63) {
    const Bitmap screen(300, 200, kWhite);
    Bitmap panel;
    ASSERT_TRUE(BuildMenuPanel(MainLook(), screen, {40, 30, 160, 120}, panel));
    ASSERT_EQ(panel.width, 120);
    ASSERT_EQ(panel.height, 90);
    for (int y : {0, 45, 89})
        for (int x : {0, 60, 119}) EXPECT_EQ(panel.Pixel(x, y), MakeColor(63, 63, 63)) << x << "," << y;
}

TEST(MenuSkinPanel, WeightsAtTheEnds) {
    Bitmap screen(100, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) screen.SetPixel(x, y, MakeColor(static_cast<std::uint8_t>(x * 2), 90, 200));
    MenuSkinStyle style;
    style.BackgroundColor = MakeColor(10, 20, 30);
    // Opaque without a picture: no panel at all (the colour is filled).
    style.BackgroundAlpha = 100;
    Bitmap panel(1, 1);
    EXPECT_FALSE(BuildMenuPanel(LoadMenuSkinLook(style), screen, {0, 0, 20, 20}, panel));
    EXPECT_TRUE(panel.Empty());
    // Fully transparent: the panel is the blurred screen.
    style.BackgroundAlpha = 0;
    ASSERT_TRUE(BuildMenuPanel(LoadMenuSkinLook(style), screen, {10, 10, 40, 30}, panel));
    Bitmap expected(30, 20);
    CopyPictureArea(expected, screen, {.fromX = 10, .fromY = 10, .width = 30, .height = 20});
    BlurPicture(expected, 5, 0);
    EXPECT_EQ(panel.pixels, expected.pixels);
    // Beyond the screen's edges the copy reads black.
    ASSERT_TRUE(BuildMenuPanel(LoadMenuSkinLook(style), Bitmap(10, 10, kWhite), {5, 5, 45, 45}, panel));
    EXPECT_EQ(panel.Pixel(39, 39), 0u);
    EXPECT_NE(panel.Pixel(0, 0), 0u);
}

TEST(MenuSkinPanel, BlendEdgeWeights) {
    const Bitmap src(4, 3, MakeColor(1, 2, 3));
    Bitmap dst(4, 3, MakeColor(200, 100, 50));
    const Bitmap before = dst;
    EXPECT_TRUE(BlendPictures(dst, src, 256));
    EXPECT_EQ(dst.pixels, before.pixels);
    EXPECT_TRUE(BlendPictures(dst, src, 0));
    EXPECT_EQ(dst.pixels, src.pixels);
}

TEST(MenuSkinFrame, RedOutlineAndBackgroundInsideWithoutPanel) {
    MenuSkinStyle style;
    style.BackgroundColor = MakeColor(0, 0, 200);
    const MenuSkinLook look = LoadMenuSkinLook(style);
    const MenuMetrics m;
    Bitmap window(40, 30, MakeColor(9, 9, 9));
    DrawMenuFrame(look, m, nullptr, window);
    EXPECT_EQ(window.Pixel(0, 0), kRed);
    EXPECT_EQ(window.Pixel(39, 29), kRed);
    EXPECT_EQ(window.Pixel(20, 0), kRed);
    EXPECT_EQ(window.Pixel(1, 15), style.BackgroundColor);
    EXPECT_EQ(window.Pixel(2, 2), style.BackgroundColor);
    EXPECT_EQ(window.Pixel(3, 3), MakeColor(9, 9, 9));  // the client area is left alone
    // With a panel, the edges inside the outline come from it.
    Bitmap panel(40, 30, MakeColor(63, 63, 63));
    panel.SetPixel(2, 10, MakeColor(1, 2, 3));
    DrawMenuFrame(look, m, &panel, window);
    EXPECT_EQ(window.Pixel(0, 10), kRed);
    EXPECT_EQ(window.Pixel(1, 10), MakeColor(63, 63, 63));
    EXPECT_EQ(window.Pixel(2, 10), MakeColor(1, 2, 3));
}

TEST(MenuSkinMeasure, SeparatorsTextAndMinimumWidth) {
    const MenuSkinLook look = MainLook();
    const MenuMetrics m;
    EXPECT_EQ(MeasureMenuSkinItem(look, m, u"-", true, 0).height, 8);
    const MenuItemSize copy = MeasureMenuSkinItem(look, m, u"Copy", false, 0);
    const PixelRect text = MeasureText(u"Copy", {0, 0, 0, 0}, kTextSingleLine | kTextCalcRect, look.Font);
    EXPECT_EQ(copy.width, text.Width() - m.CheckWidth + 47);
    EXPECT_EQ(copy.height, std::max({m.MenuHeight, text.Height(), 18}));
    EXPECT_EQ(MeasureMenuSkinItem(look, m, u"Copy", false, 300).width, 300);
    // The minimum width an owner item gives: its width less the check column and both frames, + 1.
    EXPECT_EQ(MenuMinItemWidth(140, m), 140 - 13 - 6 + 1);
}

// Pixels of colour c inside columns [x0, x1) of the item.
int CountColor(const Bitmap& b, int x0, int x1, Color c) {
    int n = 0;
    for (int y = 0; y < b.height; ++y)
        for (int x = std::max(0, x0); x < std::min(b.width, x1); ++x) n += b.Pixel(x, y) == c;
    return n;
}

TEST(MenuSkinItem, SeparatorHighlightArrowAndTick) {
    const MenuSkinLook look = MainLook();
    const Bitmap panel(200, 100, MakeColor(63, 63, 63));
    MenuItemLook sep;
    sep.Separator = true;
    Bitmap item(120, 8);
    DrawMenuSkinItem(look, sep, {&panel, 3, 3}, item);
    EXPECT_EQ(item.Pixel(0, 4), MakeColor(63, 63, 63));
    EXPECT_EQ(item.Pixel(1, 4), kRed);
    EXPECT_EQ(item.Pixel(118, 4), kRed);
    EXPECT_EQ(item.Pixel(119, 4), MakeColor(63, 63, 63));
    EXPECT_EQ(item.Pixel(60, 3), MakeColor(63, 63, 63));

    MenuItemLook entry;
    entry.Text = u"Edit";
    entry.Submenu = true;
    entry.Checked = true;
    Bitmap plain(120, 19);
    DrawMenuSkinItem(look, entry, {&panel, 3, 3}, plain);
    EXPECT_EQ(plain.Pixel(0, 0), MakeColor(63, 63, 63));
    // The arrow: 3 columns from 10 pixels before the right edge, 6 rows high, centred.
    const int top = (19 - 6) / 2;
    EXPECT_EQ(plain.Pixel(110, top), kWhite);
    EXPECT_EQ(plain.Pixel(110, top + 5), kWhite);
    EXPECT_EQ(plain.Pixel(112, top + 2), kWhite);
    EXPECT_EQ(plain.Pixel(112, top), MakeColor(63, 63, 63));
    EXPECT_EQ(plain.Pixel(113, top + 2), MakeColor(63, 63, 63));
    // The tick starts at (4, y) with y = (height - 7) / 2 + 2.
    const int y = (19 - 7) / 2 + 2;
    EXPECT_EQ(plain.Pixel(4, y), kWhite);
    EXPECT_EQ(plain.Pixel(4, y + 2), kWhite);
    EXPECT_EQ(plain.Pixel(6, y + 2), kWhite);
    EXPECT_GT(CountColor(plain, 22, 108, kWhite), 0);  // the text

    entry.Highlighted = true;
    Bitmap lit(120, 19);
    DrawMenuSkinItem(look, entry, {&panel, 3, 3}, lit);
    EXPECT_EQ(lit.Pixel(0, 0), kRed);
    EXPECT_EQ(lit.Pixel(60, 1), kRed);
    EXPECT_EQ(lit.Pixel(110, top), 0u);  // arrow and text in the highlighted colour (black)
    EXPECT_EQ(CountColor(lit, 0, 120, kWhite), 0);

    // Half-transparent highlight over the panel.
    MenuSkinStyle style;
    style.HighlightAlpha = 50;
    Bitmap half(120, 19);
    DrawMenuSkinItem(LoadMenuSkinLook(style), entry, {&panel, 3, 3}, half);
    EXPECT_EQ(half.Pixel(60, 1), MakeColor((128 * 255 + 128 * 63) >> 8, (128 * 63) >> 8, (128 * 63) >> 8));

    // Without a panel the background colour fills the item.
    entry = MenuItemLook{};
    entry.Text = u"Off";
    entry.Disabled = true;
    Bitmap bare(120, 19, MakeColor(5, 5, 5));
    DrawMenuSkinItem(look, entry, {nullptr, 0, 0}, bare);
    EXPECT_EQ(bare.Pixel(0, 0), 0u);
    EXPECT_GT(CountColor(bare, 22, 108, 0x808080), 0);
}

TEST(MenuSkinItem, LongTextEndsWithAnEllipsisInsideTheInsets) {
    const MenuSkinLook look = MainLook();
    MenuItemLook entry;
    entry.Text = u"A menu entry whose text is far too long for its item";
    Bitmap item(110, 19);
    DrawMenuSkinItem(look, entry, {nullptr, 0, 0}, item);
    // Nothing of the text beyond the right inset, and it reaches close to it (the ellipsis).
    int rightmost = -1;
    for (int y = 0; y < item.height; ++y)
        for (int x = 0; x < item.width; ++x)
            if (item.Pixel(x, y) != 0) rightmost = std::max(rightmost, x);
    EXPECT_LT(rightmost, 110 - 12);
    EXPECT_GE(rightmost, 110 - 12 - 8);
    // The text ends in dots, not in a cut letter: its last pixels lie on a line or two.
    int lowest = -1, highest = item.height;
    for (int y = 0; y < item.height; ++y)
        for (int x = rightmost - 5; x <= rightmost; ++x)
            if (item.Pixel(x, y) != 0) lowest = std::max(lowest, y), highest = std::min(highest, y);
    EXPECT_LE(lowest - highest, 2);
    // The short text is drawn as it is.
    entry.Text = u"A";
    Bitmap shortItem(110, 19);
    DrawMenuSkinItem(look, entry, {nullptr, 0, 0}, shortItem);
    EXPECT_EQ(CountColor(shortItem, 40, 110, kWhite), 0);
    EXPECT_GT(CountColor(shortItem, 22, 40, kWhite), 0);
}

// The look as the in-memory desktop shows it: installed through the desktop's menu painter.
class MenuSkinOnDesktop : public ::testing::Test {
protected:
    Application app;
    Desktop desk{app};
};

TEST_F(MenuSkinOnDesktop, InstallAndRemove) {
    EXPECT_FALSE(MenuSkinInstalled(desk));
    EXPECT_TRUE(InstallMenuSkin(desk, MenuSkinStyle{}));
    EXPECT_TRUE(MenuSkinInstalled(desk));
    EXPECT_NE(GetMenuPainter(desk), nullptr);
    RemoveMenuSkin(desk);
    EXPECT_FALSE(MenuSkinInstalled(desk));
    EXPECT_EQ(GetMenuPainter(desk), nullptr);
}

TEST_F(MenuSkinOnDesktop, EachLevelHasItsOwnPanelFromItsOwnPosition) {
    ASSERT_TRUE(InstallMenuSkin(desk, MenuSkinStyle{}));
    MenuPainter* painter = GetMenuPainter(desk);
    PopupMenu menu(desk);
    menu.Items.Add("Click", u"Click");
    MenuItem& edit = menu.Items.Add("Editor", u"Edit");
    edit.Add("Copy", u"Copy");
    edit.Add("Cut", u"Cut");
    // White on the left half of the screen, black on the right.
    Bitmap screen(400, 300);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 200; ++x) screen.SetPixel(x, y, kWhite);
    painter->BeginRun(nullptr);
    auto paint = [&](const MenuItem& parent, int level, Point at, const Bitmap& behind) {
        MenuLevelView view;
        view.menu = &menu;
        view.parent = &parent;
        view.level = level;
        view.position = at;
        Bitmap window(100, 50);
        painter->PaintLevel(view, behind, window);
        return window;
    };
    const Color grey = MakeColor(63, 63, 63);
    Bitmap top = paint(menu.Items, 0, {20, 20}, screen);
    Bitmap sub = paint(edit, 1, {250, 40}, screen);
    EXPECT_EQ(top.Pixel(1, 1), grey);
    EXPECT_EQ(sub.Pixel(1, 1), 0u);
    EXPECT_EQ(top.Pixel(0, 0), kRed);
    EXPECT_EQ(sub.Pixel(0, 0), kRed);
    // A level's panel is made once while its window stays open ...
    top = paint(menu.Items, 0, {20, 20}, Bitmap(400, 300));
    EXPECT_EQ(top.Pixel(1, 1), grey);
    // ... and anew for a submenu opened elsewhere after the old one closed.
    painter->LevelClosed(1);
    sub = paint(edit, 1, {120, 40}, screen);
    EXPECT_EQ(sub.Pixel(1, 1), grey);
    painter->EndRun();
}

// On a screen at twice the scale each entry takes twice its logical height: the look measures with
// its own font, not with the one it paints with at the screen's dpi.
TEST_F(MenuSkinOnDesktop, AtTwiceTheScaleEntriesTakeTwiceTheirLogicalHeight) {
    ASSERT_TRUE(InstallMenuSkin(desk, MenuSkinStyle{}));
    MenuPainter* painter = GetMenuPainter(desk);
    PopupMenu menu(desk);
    menu.Items.Add("A", u"Click");
    menu.Items.Add("B", u"Right Click");
    MenuItem& last = menu.Items.Add("C", u"Disable");
    painter->BeginRun(nullptr);
    int w = 0, h = 0;
    menu.MeasureItem(last, w, h);
    const int frame = 2 * painter->FrameThickness();
    MenuLevelView view;
    view.menu = &menu;
    view.parent = &menu.Items;
    view.highlighted = &last;
    view.dpi = 2 * kBaseDpi;
    Bitmap window(2 * w + 2 * frame, 6 * h + 2 * frame);
    painter->PaintLevel(view, Bitmap(400, 400), window);
    painter->EndRun();
    // The highlighted third entry fills rows 4h..6h inside the frame, and nothing above them.
    EXPECT_EQ(window.Pixel(frame + 1, frame + 5 * h), kRed);
    EXPECT_NE(window.Pixel(frame + 1, frame + 4 * h - 2), kRed);
}

TEST_F(MenuSkinOnDesktop, MinimumWidthAppliesToTheTopLevelOfTheNextMenu) {
    ASSERT_TRUE(InstallMenuSkin(desk, MenuSkinStyle{}));
    PopupMenu menu(desk);
    MenuItem& top = menu.Items.Add("Editor", u"Edit");
    MenuItem& inner = top.Add("Copy", u"Edit");  // the same text as its heading
    SetMenuMinWidth(desk, 250);
    int w = 0, h = 0, innerW = 0;
    menu.MeasureItem(top, w, h);
    menu.MeasureItem(inner, innerW, h);
    EXPECT_EQ(w, MenuMinItemWidth(250, MenuMetrics{}));
    EXPECT_LT(innerW, w);
    // A finished run clears it.
    GetMenuPainter(desk)->EndRun();
    menu.MeasureItem(top, w, h);
    EXPECT_EQ(w, innerW);
}

}  // namespace
}  // namespace talvaron

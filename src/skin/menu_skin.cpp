// Drawing of the skinned popup menus into 24-bit bitmaps: panels, frames and items.
#include "skin/menu_skin.h"

#include <algorithm>
#include <cstdlib>

#include "skin/picture_io.h"

namespace talvaron {

namespace {

// Lengths of the item layout at 96 dpi; a menu at another dpi (that of the font it is measured and
// drawn with) has them scaled alike, so that its arrow, check mark and text column keep their
// proportions.
constexpr int kPanelBlurRadius = 5;
constexpr int kSeparatorHeight = 8;
constexpr int kMinItemHeight = 18;
constexpr int kItemExtraWidth = 47;  // check column, arrow and insets beside the text
constexpr int kTextInsetLeft = 22;
constexpr int kTextInsetRight = 12;
constexpr int kArrowWidth = 3, kArrowHeight = 6, kArrowFromRight = 10;
constexpr int kCheckSize = 16, kCheckLeft = 2;
constexpr std::size_t kMaxItemText = 511;

// A layout length at the font's dpi.
int Scaled(int length, const TextFont& font) { return ToDevice(length, font.dpi > 0 ? font.dpi : kBaseDpi); }

// A one-pixel outline of the rectangle.
void Frame(Bitmap& b, const PixelRect& rect, Color c) {
    const int l = rect.left, t = rect.top, r = rect.right, btm = rect.bottom;
    // An empty rectangle draws nothing. One that is a single pixel high comes out as a plain line,
    // which the separators rely on.
    if (r <= l || btm <= t) return;
    b.Fill({l, t, r, t + 1}, c);
    b.Fill({l, btm - 1, r, btm}, c);
    b.Fill({l, t, l + 1, btm}, c);
    b.Fill({r - 1, t, r, btm}, c);
}

// A line from (x0, y0) towards (x1, y1), the end point left out as the system's line drawing does.
struct Pixel {
    int x, y;
};
void Line(Bitmap& b, Pixel from, Pixel to, Color c) {
    int x0 = from.x, y0 = from.y;
    const int x1 = to.x, y1 = to.y;
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    // Bresenham's error term. Both tests below use e2 as it was before either step, so a diagonal
    // moves x and y together: from (4, 0) to (6, 2) err starts at 0, (4, 0) and (5, 1) are set,
    // and the loop stops at (6, 2) without drawing it.
    int err = dx + dy;
    while (x0 != x1 || y0 != y1) {
        b.SetPixel(x0, y0, c);
        const int e2 = 2 * err;
        if (e2 >= dy) err += dy, x0 += sx;
        if (e2 <= dx) err += dx, y0 += sy;
    }
}

// Draws `picture` stretched over `rect` of `target`, leaving out the pixels of the picture's
// transparent colour (its bottom-left pixel), blended at `weight` when below 256.
void DrawTransparentPicture(Bitmap& target, const PixelRect& rect, const Bitmap& picture, int weight) {
    if (picture.Empty() || rect.IsEmpty()) return;
    Bitmap stretched(rect.Width(), rect.Height());
    StretchCopy(stretched, {0, 0, stretched.width, stretched.height}, picture, {0, 0, picture.width, picture.height});
    // The key comes from the unstretched picture, because stretching may mix the corner pixel with
    // its neighbours.
    const Color key = picture.Pixel(0, picture.height - 1);
    Bitmap under(stretched.width, stretched.height);
    CopyPictureArea(under, target, {.fromX = rect.left, .fromY = rect.top, .width = under.width, .height = under.height});
    // Starting from a copy of the target leaves the keyed-out pixels equal in both pictures, so
    // the blend below does not change them.
    Bitmap over = under;
    CopyColorKeyed(over, {0, 0, over.width, over.height}, stretched, nullptr, key);
    if (weight < 256) BlendPictures(over, under, weight);
    CopyPictureArea(target, over, {.toX = rect.left, .toY = rect.top, .width = over.width, .height = over.height});
}

// Tabs move the text on to the next stop of eight characters.
std::u16string ExpandTabs(const std::u16string& text) {
    std::u16string out;
    for (char16_t c : text) {
        if (c != u'\t') {
            out += c;
            continue;
        }
        // A tab gives at least one space: after "ab" it adds six, and after eight characters it
        // adds eight more.
        do out += u' ';
        while (out.size() % 8 != 0);
    }
    return out;
}

}  // namespace

// Clamping comes first, so the result stays within 0..256. The division rounds down: 99 gives 253,
// and only 100 or more reaches the opaque 256.
int MenuAlphaWeight(int percent) { return std::clamp(percent, 0, 100) * 256 / 100; }

MenuSkinLook LoadMenuSkinLook(const MenuSkinStyle& style) {
    MenuSkinLook look;
    look.Style = style;
    look.BackgroundWeight = MenuAlphaWeight(style.BackgroundAlpha);
    look.HighlightWeight = MenuAlphaWeight(style.HighlightAlpha);
    // The zeros mean no size limit. A picture that fails to load does not fail the look; drawing
    // tests for the empty bitmap and uses a colour or the drawn check mark instead.
    if (!LoadPictureLimited(style.CheckPicture, 0, 0, look.Check)) look.Check = Bitmap();
    if (!LoadPictureLimited(style.BackgroundPicture, 0, 0, look.Background)) look.Background = Bitmap();
    if (!LoadPictureLimited(style.HighlightPicture, 0, 0, look.Highlight)) look.Highlight = Bitmap();
    look.Font.pointSize = 9;
    return look;
}

int MenuMinItemWidth(int width, const MenuMetrics& metrics) {
    // With a check width of 16 and a frame width of 2, an owner 200 wide gives 200 - 16 - 4 + 1 =
    // 181. A narrow owner can give a negative result, which the maximum taken in
    // MeasureMenuSkinItem makes harmless.
    return width - metrics.CheckWidth - 2 * metrics.FrameWidth + 1;
}

MenuItemSize MeasureMenuSkinItem(const MenuSkinLook& look, const MenuMetrics& metrics, const std::u16string& text,
                                 bool separator, int minWidth) {
    int width = 0, height = 0;
    const TextFont& font = look.Font;
    if (separator) {
        height = Scaled(kSeparatorHeight, font);
        width = metrics.MenuWidth;
    } else {
        const std::u16string shown = ExpandTabs(text.substr(0, kMaxItemText));
        const PixelRect r = MeasureText(shown, {0, 0, 0, 0}, kTextSingleLine | kTextCalcRect, font);
        height = std::max({metrics.MenuHeight, r.Height(), Scaled(kMinItemHeight, font)});
        // The whole text between its insets, also where the system's check column is wider than
        // in proportion.
        width = std::max({metrics.MenuWidth, r.Width() - metrics.CheckWidth + Scaled(kItemExtraWidth, font),
                          r.Width() + Scaled(kTextInsetLeft, font) + Scaled(kTextInsetRight, font)});
    }
    width = std::max(width, minWidth);
    return {width, height};
}

bool BuildMenuPanel(const MenuSkinLook& look, const Bitmap& screen, const PixelRect& area, Bitmap& panel) {
    const int atX = area.left, atY = area.top, width = area.Width(), height = area.Height();
    // Emptied before the first return, so a caller that gets false never keeps an old panel.
    panel = Bitmap();
    if (look.BackgroundWeight >= 256 && look.Background.Empty()) return false;
    if (!MakeBlankPicture(width, height, panel)) return false;
    if (!look.Background.Empty())
        StretchCopy(panel, {0, 0, width, height}, look.Background, {0, 0, look.Background.width, look.Background.height});
    else
        panel.Fill(look.Style.BackgroundColor);
    if (look.BackgroundWeight < 256) {
        // What the screen shows there; parts beyond its edges read as black.
        Bitmap behind(width, height);
        CopyPictureArea(behind, screen, {.fromX = atX, .fromY = atY, .width = width, .height = height});
        // A centre weight of 0 makes this a plain average over up to 11 x 11 pixels. It must run
        // before the blend, so that only the backdrop is blurred and the background picture stays
        // sharp.
        BlurPicture(behind, kPanelBlurRadius, 0);
        BlendPictures(panel, behind, look.BackgroundWeight);
    }
    return true;
}

void DrawMenuFrame(const MenuSkinLook& look, const MenuMetrics& metrics, const Bitmap* panel, Bitmap& window) {
    const int w = window.width, h = window.height;
    if (panel && !panel->Empty()) {
        const int fw = metrics.FrameWidth, fh = metrics.FrameHeight;
        // Source and target positions are the same for each edge, so the strips join up with the
        // items' backgrounds. The middle of the window is left alone.
        CopyPictureArea(window, *panel, {.width = w, .height = fh});
        CopyPictureArea(window, *panel, {.toY = h - fh, .fromY = h - fh, .width = w, .height = fh});
        CopyPictureArea(window, *panel, {.width = fw, .height = h});
        CopyPictureArea(window, *panel, {.toX = w - fw, .fromX = w - fw, .width = fw, .height = h});
    } else {
        const int thickness = std::min(metrics.FrameWidth, metrics.FrameHeight);
        // Ring 0 is left to the frame colour below; a thickness of 3 fills rings 1 and 2, and a
        // thickness of 1 fills none.
        for (int i = 1; i < thickness; ++i) Frame(window, {i, i, w - i, h - i}, look.Style.BackgroundColor);
    }
    Frame(window, {0, 0, w, h}, look.Style.FrameColor);
}

void DrawMenuSkinItem(const MenuSkinLook& look, const MenuItemLook& state, const MenuPanelSpot& background,
                      Bitmap& item) {
    const Bitmap* panel = background.panel;
    const int panelX = background.x, panelY = background.y;
    const MenuSkinStyle& s = look.Style;
    const int w = item.width, h = item.height;
    if (item.Empty()) return;
    if (panel && !panel->Empty()) {
        item.Fill(s.BackgroundColor);
        CopyPictureArea(item, *panel, {.fromX = panelX, .fromY = panelY, .width = w, .height = h});
    } else {
        item.Fill(s.BackgroundColor);
    }
    if (state.Separator) {
        Frame(item, {1, h / 2, w - 1, h / 2 + 1}, s.FrameColor);
        return;
    }
    TextFont font = look.Font;
    font.bold = font.bold || state.Default;
    font.color = state.Default                ? s.DefaultTextColor
                 : state.Disabled             ? s.DisabledTextColor
                 : state.Highlighted          ? s.HighlightTextColor
                                              : s.TextColor;
    if (state.Highlighted) {
        if (!look.Highlight.Empty()) {
            DrawTransparentPicture(item, {0, 0, w, h}, look.Highlight, look.HighlightWeight);
        } else {
            Bitmap bar(w, h, s.HighlightFillColor);
            Frame(bar, {0, 0, w, h}, s.HighlightFrameColor);
            if (look.HighlightWeight < 256) BlendPictures(bar, item, look.HighlightWeight);
            item = std::move(bar);
            if (s.HighlightFillColor != s.HighlightFrameColor) Frame(item, {0, 0, w, h}, s.HighlightFrameColor);
        }
    }
    if (state.Submenu) {
        // A small triangle pointing right, 3 wide and 6 high at 96 dpi: each column ends a pixel
        // (scaled) nearer the middle than the one before.
        const int aw = Scaled(kArrowWidth, font), ah = Scaled(kArrowHeight, font);
        const int x = w - Scaled(kArrowFromRight, font), y = (h - ah) / 2;
        for (int i = 0; i < aw; ++i) {
            const int inset = (i * ah) / (2 * aw);
            item.Fill({x + i, y + inset, x + i + 1, y + ah - inset}, font.color);
        }
    }
    if (state.Checked) {
        const int side = Scaled(kCheckSize, font), left = Scaled(kCheckLeft, font);
        if (!look.Check.Empty()) {
            DrawTransparentPicture(item, {left, (h - side) / 2, left + side, (h - side) / 2 + side}, look.Check, 256);
        } else {
            // The tick: three strokes a pixel apart at 96 dpi, as many (scaled) at another dpi.
            auto d = [&font](int v) { return Scaled(v, font); };
            const int y = (h - d(7)) / 2 + d(2);
            for (int k = 0; k < d(3); ++k) {
                Line(item, {d(4), y + k}, {d(6), y + d(2) + k}, font.color);
                Line(item, {d(6), y + d(2) + k}, {d(11), y - d(3) + k}, font.color);
            }
        }
    }
    PixelRect r{Scaled(kTextInsetLeft, font), 0, w - Scaled(kTextInsetRight, font), h};
    DrawTextInto(item, ExpandTabs(state.Text.substr(0, kMaxItemText)), r,
                 kTextSingleLine | kTextVCenter | kTextEndEllipsis, font);
}

}  // namespace talvaron

// Drawing of the skinned popup menus into 24-bit bitmaps: panels, frames and items.
#include "skin/menu_skin.h"

#include <algorithm>
#include <cstdlib>

#include "skin/picture_io.h"

namespace talvaron {

namespace {

constexpr int kPanelBlurRadius = 5;
constexpr int kSeparatorHeight = 8;
constexpr int kMinItemHeight = 18;
constexpr int kItemExtraWidth = 47;  // check column, arrow and insets beside the text
constexpr int kTextInsetLeft = 22;
constexpr int kTextInsetRight = 12;
constexpr std::size_t kMaxItemText = 511;

// A one-pixel outline of the rectangle.
void Frame(Bitmap& b, int l, int t, int r, int btm, Color c) {
    if (r <= l || btm <= t) return;
    b.Fill({l, t, r, t + 1}, c);
    b.Fill({l, btm - 1, r, btm}, c);
    b.Fill({l, t, l + 1, btm}, c);
    b.Fill({r - 1, t, r, btm}, c);
}

// A line from (x0, y0) towards (x1, y1), the end point left out as the system's line drawing does.
void Line(Bitmap& b, int x0, int y0, int x1, int y1, Color c) {
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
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
    const Color key = picture.Pixel(0, picture.height - 1);
    Bitmap under(stretched.width, stretched.height);
    CopyPictureArea(under, 0, 0, target, rect.left, rect.top, under.width, under.height);
    Bitmap over = under;
    CopyColorKeyed(over, {0, 0, over.width, over.height}, stretched, nullptr, key);
    if (weight < 256) BlendPictures(over, under, weight);
    CopyPictureArea(target, rect.left, rect.top, over, 0, 0, over.width, over.height);
}

// Tabs move the text on to the next stop of eight characters.
std::u16string ExpandTabs(const std::u16string& text) {
    std::u16string out;
    for (char16_t c : text) {
        if (c != u'\t') {
            out += c;
            continue;
        }
        do out += u' ';
        while (out.size() % 8 != 0);
    }
    return out;
}

}  // namespace

int MenuAlphaWeight(int percent) { return std::clamp(percent, 0, 100) * 256 / 100; }

MenuSkinLook LoadMenuSkinLook(const MenuSkinStyle& style) {
    MenuSkinLook look;
    look.Style = style;
    look.BackgroundWeight = MenuAlphaWeight(style.BackgroundAlpha);
    look.HighlightWeight = MenuAlphaWeight(style.HighlightAlpha);
    if (!LoadPictureLimited(style.CheckPicture, 0, 0, look.Check)) look.Check = Bitmap();
    if (!LoadPictureLimited(style.BackgroundPicture, 0, 0, look.Background)) look.Background = Bitmap();
    if (!LoadPictureLimited(style.HighlightPicture, 0, 0, look.Highlight)) look.Highlight = Bitmap();
    look.Font.pointSize = 9;
    return look;
}

int MenuMinItemWidth(int width, const MenuMetrics& metrics) {
    return width - metrics.CheckWidth - 2 * metrics.FrameWidth + 1;
}

void MeasureMenuSkinItem(const MenuSkinLook& look, const MenuMetrics& metrics, const std::u16string& text,
                         bool separator, int minWidth, int& width, int& height) {
    if (separator) {
        height = kSeparatorHeight;
        width = metrics.MenuWidth;
    } else {
        const std::u16string shown = ExpandTabs(text.substr(0, kMaxItemText));
        const PixelRect r = MeasureText(shown, {0, 0, 0, 0}, kTextSingleLine | kTextCalcRect, look.Font);
        height = std::max({metrics.MenuHeight, r.Height(), kMinItemHeight});
        width = std::max(metrics.MenuWidth, r.Width() - metrics.CheckWidth + kItemExtraWidth);
    }
    width = std::max(width, minWidth);
}

bool BuildMenuPanel(const MenuSkinLook& look, const Bitmap& screen, int atX, int atY, int width, int height,
                    Bitmap& panel) {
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
        CopyPictureArea(behind, 0, 0, screen, atX, atY, width, height);
        BlurPicture(behind, kPanelBlurRadius, 0);
        BlendPictures(panel, behind, look.BackgroundWeight);
    }
    return true;
}

void DrawMenuFrame(const MenuSkinLook& look, const MenuMetrics& metrics, const Bitmap* panel, Bitmap& window) {
    const int w = window.width, h = window.height;
    if (panel && !panel->Empty()) {
        const int fw = metrics.FrameWidth, fh = metrics.FrameHeight;
        CopyPictureArea(window, 0, 0, *panel, 0, 0, w, fh);
        CopyPictureArea(window, 0, h - fh, *panel, 0, h - fh, w, fh);
        CopyPictureArea(window, 0, 0, *panel, 0, 0, fw, h);
        CopyPictureArea(window, w - fw, 0, *panel, w - fw, 0, fw, h);
    } else {
        const int thickness = std::min(metrics.FrameWidth, metrics.FrameHeight);
        for (int i = 1; i < thickness; ++i) Frame(window, i, i, w - i, h - i, look.Style.BackgroundColor);
    }
    Frame(window, 0, 0, w, h, look.Style.FrameColor);
}

void DrawMenuSkinItem(const MenuSkinLook& look, const MenuItemLook& state, const Bitmap* panel, int panelX,
                      int panelY, Bitmap& item) {
    const MenuSkinStyle& s = look.Style;
    const int w = item.width, h = item.height;
    if (item.Empty()) return;
    if (panel && !panel->Empty()) {
        item.Fill(s.BackgroundColor);
        CopyPictureArea(item, 0, 0, *panel, panelX, panelY, w, h);
    } else {
        item.Fill(s.BackgroundColor);
    }
    if (state.Separator) {
        Frame(item, 1, h / 2, w - 1, h / 2 + 1, s.FrameColor);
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
            Frame(bar, 0, 0, w, h, s.HighlightFrameColor);
            if (look.HighlightWeight < 256) BlendPictures(bar, item, look.HighlightWeight);
            item = std::move(bar);
            if (s.HighlightFillColor != s.HighlightFrameColor) Frame(item, 0, 0, w, h, s.HighlightFrameColor);
        }
    }
    if (state.Submenu) {
        // A small triangle pointing right, 3 wide and 6 high.
        const int x = w - 10, y = (h - 6) / 2;
        for (int i = 0; i < 3; ++i) item.Fill({x + i, y + i, x + i + 1, y + 6 - i}, font.color);
    }
    if (state.Checked) {
        if (!look.Check.Empty()) {
            DrawTransparentPicture(item, {2, (h - 16) / 2, 18, (h - 16) / 2 + 16}, look.Check, 256);
        } else {
            const int y = (h - 7) / 2 + 2;
            for (int k = 0; k < 3; ++k) {
                Line(item, 4, y + k, 6, y + 2 + k, font.color);
                Line(item, 6, y + 2 + k, 11, y - 3 + k, font.color);
            }
        }
    }
    PixelRect r{kTextInsetLeft, 0, w - kTextInsetRight, h};
    DrawTextInto(item, ExpandTabs(state.Text.substr(0, kMaxItemText)), r,
                 kTextSingleLine | kTextVCenter | kTextEndEllipsis, font);
}

}  // namespace talvaron

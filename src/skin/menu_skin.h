// The program's own look for popup menus: a translucent dark panel over a blurred copy of what lies
// behind the menu, a frame, a highlight bar, drawn check marks and submenu arrows. This file holds
// the drawing, which works on 24-bit bitmaps everywhere; InstallMenuSkin makes it the desktop's
// menu painter, and the desktop's backend puts it on the menu windows (on Windows, the windows the
// system creates).
#pragma once

#include <filesystem>
#include <string>

#include "platform/bitmap.h"
#include "platform/menu.h"
#include "platform/text_draw.h"
#include "skin/picture_ops.h"

namespace talvaron {

class Desktop;

// The menu style. Alphas are percentages (clamped to 0..100): the weight of the background over
// the blurred screen, and of the highlight over the panel. Pictures may be BMP or JPEG files; a
// missing file means the colour is used.
struct MenuSkinStyle {
    Color FrameColor = MakeColor(255, 0, 0);
    Color BackgroundColor = 0;
    Color TextColor = 0xFFFFFF;
    std::filesystem::path CheckPicture;
    int BackgroundAlpha = 75;
    std::filesystem::path BackgroundPicture;
    std::filesystem::path HighlightPicture;
    int HighlightAlpha = 100;
    Color DisabledTextColor = 0x808080;
    Color DefaultTextColor = 0;
    Color HighlightTextColor = 0;
    Color HighlightFrameColor = MakeColor(255, 0, 0);
    Color HighlightFillColor = MakeColor(255, 0, 0);
};

// A percentage as a blend weight: clamped to 0..100, then percent * 256 / 100 (75 -> 192, 100 -> 256).
int MenuAlphaWeight(int percent);

// The style with its weights and pictures loaded.
struct MenuSkinLook {
    MenuSkinStyle Style;
    int BackgroundWeight = 256;
    int HighlightWeight = 256;
    Bitmap Check, Background, Highlight;  // empty when there is none
    TextFont Font;                        // the menu font where the system names none
};
MenuSkinLook LoadMenuSkinLook(const MenuSkinStyle& style);

// The minimum top-level item width for a menu opened from an owner item `width` pixels wide.
int MenuMinItemWidth(int width, const MenuMetrics& metrics);

// Size of one item: separators are 8 high; other items fit their single-line text beside the
// check column and the arrow, at least the plain size and 18 high, and on the top level at least
// minWidth wide (0 = no minimum).
struct MenuItemSize {
    int width = 0, height = 0;
};
MenuItemSize MeasureMenuSkinItem(const MenuSkinLook& look, const MenuMetrics& metrics, const std::u16string& text,
                                 bool separator, int minWidth);

// The level's panel, built once per level window: the background picture stretched to the window,
// or the background colour, blended at the background weight over the blurred screen area at
// `area`. False (panel emptied) when the look needs no panel (opaque, no picture) or a size is 0.
bool BuildMenuPanel(const MenuSkinLook& look, const Bitmap& screen, const PixelRect& area, Bitmap& panel);

// The window's frame: one pixel in the frame colour; inside it, the frame-wide edges copied from
// the panel, or without one, frames in the background colour.
void DrawMenuFrame(const MenuSkinLook& look, const MenuMetrics& metrics, const Bitmap* panel, Bitmap& window);

// Where an item lies on its level's panel (none: the item shows the background colour).
struct MenuPanelSpot {
    const Bitmap* panel = nullptr;
    int x = 0, y = 0;
};
// Draws one item into `item` (the item's own size), its background taken from the panel.
void DrawMenuSkinItem(const MenuSkinLook& look, const MenuItemLook& state, const MenuPanelSpot& background,
                      Bitmap& item);

// --- attaching the look to the program's menus (as the desktop's menu painter)

// Installs the look for the program's popup menus. False, with nothing installed, when the
// desktop cannot carry it (then menus stay owner-drawn by the program with its own measurements).
bool InstallMenuSkin(Desktop& desktop, const MenuSkinStyle& style);
void RemoveMenuSkin(Desktop& desktop);
bool MenuSkinInstalled(const Desktop& desktop);
// The next menu's top-level items are at least as wide as an owner item of that width allows.
void SetMenuMinWidth(Desktop& desktop, int width);

}  // namespace talvaron

// A menu look's pieces put together into whole levels, for the desktops that draw their menus
// themselves; the entries as a look sees them.
#include "platform/menu.h"

#include <vector>

namespace talvaron {

MenuItemLook LookOf(const MenuItem& item, bool highlighted) {
    MenuItemLook look;
    look.Text = item.Caption;
    look.Separator = item.IsSeparator();
    look.Disabled = !item.Enabled;
    look.Checked = item.Checked;
    look.Highlighted = highlighted;
    look.Submenu = item.Count() != 0;
    return look;
}

void MenuPainter::PaintLevel(const MenuLevelView& view, const Bitmap& screen, Bitmap& window) {
    const PixelRect area{view.position.x, view.position.y, view.position.x + window.width,
                         view.position.y + window.height};
    // The panel is made from the screen behind the window the first time it is painted, and kept
    // while the same level window stays open. Beyond the screen's edges the copy reads black.
    OpenLevel(view.level, view.parent, area, [&screen](const PixelRect& a, Color) {
        Bitmap behind(a.Width(), a.Height());
        PasteBitmap(behind, screen, -a.left, -a.top);
        return behind;
    });
    // Measured first, in logical pixels: a look measures with the font it paints with.
    std::vector<int> heights;
    for (auto& it : view.parent->Items()) {
        if (!it->Visible) continue;
        int w = 0, h = 0;
        view.menu->MeasureItem(*it, w, h);
        heights.push_back(ToDevice(h, view.dpi));
    }
    SetPaintDpi(view.dpi);
    PaintBackground(view.level, window);
    const int frame = ToDevice(FrameThickness(), view.dpi);
    const int itemWidth = window.width - 2 * frame;
    int y = frame;
    std::size_t row = 0;
    for (auto& it : view.parent->Items()) {
        if (!it->Visible) continue;
        const int h = heights[row++];
        Bitmap item(itemWidth, h);
        PaintEntry(view.level, LookOf(*it, it.get() == view.highlighted), frame, y, item);
        PasteBitmap(window, item, frame, y);
        y += h;
    }
    PaintFrame(view.level, window);
    SetPaintDpi(kBaseDpi);
}

}  // namespace talvaron

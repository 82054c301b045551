// Pictures of the in-memory desktop as a user would see it: windows in their z-order, cut to
// their shapes, and the open popup menus on top.
#include <algorithm>

#include "platform/headless/desktop_model.h"
#include "platform/menu.h"
#include "platform/text_draw.h"
#include "platform/tray.h"

namespace talvaron {

namespace {

void Blit(Bitmap& dst, const Bitmap& src, int left, int top) {
    for (int y = 0; y < src.height; ++y) {
        int dy = top + y;
        if (dy < 0 || dy >= dst.height) continue;
        for (int x = 0; x < src.width; ++x) {
            int dx = left + x;
            if (dx < 0 || dx >= dst.width) continue;
            const std::uint8_t* s = src.Row(y) + x * 3;
            std::uint8_t* d = dst.Row(dy) + dx * 3;
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
    }
}

// The plain system look of a menu level: a grey frame, light panel, dark text; the highlighted
// entry on a light blue bar.
constexpr int kPlainFrame = 4;
constexpr int kPlainExtraWidth = 28;  // the check-mark column and the frame

struct LaidItem {
    MenuItem* item;
    int width, height;
};

void DrawPlainLevel(Bitmap& window, const std::vector<LaidItem>& laid, const MenuItem* highlighted) {
    window.Fill({0, 0, window.width, window.height}, MakeColor(0x80, 0x80, 0x80));
    window.Fill({1, 1, window.width - 1, window.height - 1}, MakeColor(0xF2, 0xF2, 0xF2));
    int y = kPlainFrame;
    TextFont font;
    font.pointSize = 9;
    for (const LaidItem& l : laid) {
        const MenuItem* item = l.item;
        if (item->IsSeparator()) {
            window.Fill({8, y + l.height / 2, window.width - 8, y + l.height / 2 + 1}, MakeColor(0xC8, 0xC8, 0xC8));
        } else {
            if (item == highlighted) window.Fill({2, y, window.width - 2, y + l.height}, MakeColor(0x91, 0xC9, 0xF7));
            font.color = item->Enabled ? MakeColor(0, 0, 0) : MakeColor(0x9A, 0x9A, 0x9A);
            PixelRect r{22, y, window.width - (item->Count() != 0 ? 16 : 4), y + l.height};
            DrawTextInto(window, item->Caption, r, kTextSingleLine | kTextVCenter | kTextNoPrefix | kTextEndEllipsis, font);
            if (item->Checked) {
                PixelRect c{6, y, 20, y + l.height};
                DrawTextInto(window, u"\u2713", c, kTextSingleLine | kTextVCenter, font);
            }
            if (item->Count() != 0) {
                PixelRect a{window.width - 18, y, window.width - 4, y + l.height};
                DrawTextInto(window, u"\u25B8", a, kTextSingleLine | kTextVCenter, font);
            }
        }
        y += l.height;
    }
}

// Every open level of a menu, the top level first; each submenu opens beside its entry, and each
// level is painted over what the screen shows at that moment (lower levels included), in the plain
// look or by the desktop's menu painter.
void DrawMenu(Bitmap& screen, const PopupMenu& menu, MenuPainter* painter) {
    const auto& submenus = menu.OpenSubmenus();
    Point at = menu.Position();
    const MenuItem* parent = &menu.Items;
    for (int level = 0; parent; ++level) {
        std::vector<LaidItem> laid;
        int width = 0, height = 0;
        for (auto& it : parent->Items()) {
            if (!it->Visible) continue;
            int w = 0, h = 0;
            menu.MeasureItem(*it, w, h);
            laid.push_back({it.get(), w, h});
            width = std::max(width, w);
            height += h;
        }
        const int frame = painter ? painter->FrameThickness() : kPlainFrame;
        width += painter ? 2 * frame : kPlainExtraWidth;
        height += 2 * frame;
        // Like the system, a level opens above or to the left of its point when it would not fit.
        if (at.x + width > screen.width) at.x = std::max(0, at.x - width);
        if (at.y + height > screen.height) at.y = std::max(0, at.y - height);
        const MenuItem* next = level < static_cast<int>(submenus.size()) ? submenus[static_cast<std::size_t>(level)] : nullptr;
        const MenuItem* highlighted = next ? next : menu.Highlighted();
        if (highlighted && highlighted->Parent() != parent) highlighted = nullptr;
        Bitmap window(width, height);
        if (painter) {
            MenuLevelView view;
            view.menu = &menu;
            view.parent = parent;
            view.level = level;
            view.position = at;
            view.highlighted = highlighted;
            painter->PaintLevel(view, screen, window);
        } else {
            DrawPlainLevel(window, laid, highlighted);
        }
        Blit(screen, window, at.x, at.y);
        if (!next) break;
        // The submenu's top item lines up with its entry; the windows overlap by the frame.
        int top = frame;
        for (const LaidItem& l : laid) {
            if (l.item == next) break;
            top += l.height;
        }
        at = {at.x + width - frame, at.y + top - frame};
        parent = next;
    }
}

}  // namespace

Bitmap CaptureWindow(const Form& form) {
    Bitmap out(form.Width(), form.Height(), kDesktopColor);
    auto& controls = form.Controls();
    for (auto it = controls.rbegin(); it != controls.rend(); ++it)
        if ((*it)->Visible()) Blit(out, (*it)->Picture(), (*it)->Left(), (*it)->Top());
    if (form.HasRegion()) {
        Bitmap shaped(out.width, out.height, kDesktopColor);
        for (const PixelRect& r : form.Region())
            for (int y = std::max(0, r.top); y < std::min(out.height, r.bottom); ++y)
                for (int x = std::max(0, r.left); x < std::min(out.width, r.right); ++x)
                    shaped.SetPixel(x, y, out.Pixel(x, y));
        out = std::move(shaped);
    }
    return out;
}

Bitmap CaptureDesktop(const Desktop& desktop) {
    DesktopModel& model = ModelOf(desktop);
    Bitmap screen(model.ScreenWidth, model.ScreenHeight, kDesktopColor);
    auto windows = desktop.VisibleWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        Bitmap pic = CaptureWindow(**it);
        if (!(*it)->HasRegion()) {
            Blit(screen, pic, (*it)->Left(), (*it)->Top());
            continue;
        }
        for (const PixelRect& r : (*it)->Region())
            for (int y = std::max(0, r.top); y < std::min(pic.height, r.bottom); ++y)
                for (int x = std::max(0, r.left); x < std::min(pic.width, r.right); ++x)
                    screen.SetPixel((*it)->Left() + x, (*it)->Top() + y, pic.Pixel(x, y));
    }
    // The taskbar with the notification area: each visible tray icon at 16 x 16, right to left.
    screen.Fill({0, screen.height - 32, screen.width, screen.height}, MakeColor(0x20, 0x24, 0x2A));
    int slot = 0;
    for (TrayIcon* tray : model.Trays) {
        if (!tray->Visible()) continue;
        const Bitmap& icon = tray->CurrentIcon().Picture();
        const int x0 = screen.width - 68 - 24 * slot++, y0 = screen.height - 24;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (!icon.Empty())
                    screen.SetPixel(x0 + x, y0 + y, icon.Pixel(x * icon.width / 16, y * icon.height / 16));
                else
                    screen.SetPixel(x0 + x, y0 + y, MakeColor(0xC0, 0xC0, 0xC0));
    }
    for (PopupMenu* menu : model.OpenMenus) DrawMenu(screen, *menu, model.MenuLook.get());
    return screen;
}

}  // namespace talvaron

// Pictures of the in-memory desktop as a user would see it: windows in their z-order, cut to
// their shapes, and the open popup menus on top.
#include <algorithm>

#include "platform/headless/desktop_model.h"
#include "platform/menu.h"
#include "platform/text_draw.h"
#include "platform/tray.h"

namespace talvaron {

namespace {

// The plain system look of a menu level: a grey frame, light panel, dark text; the highlighted
// entry on a light blue bar.
constexpr int kPlainFrame = 4;
constexpr int kPlainExtraWidth = 28;  // the check-mark column and the frame

struct LaidItem {
    MenuItem* item;
    int width, height;
};

void DrawPlainLevel(Bitmap& window, const std::vector<LaidItem>& laid, const MenuItem* highlighted, int dpi) {
    auto d = [dpi](int v) { return ToDevice(v, dpi); };
    window.Fill({0, 0, window.width, window.height}, MakeColor(0x80, 0x80, 0x80));
    window.Fill({1, 1, window.width - 1, window.height - 1}, MakeColor(0xF2, 0xF2, 0xF2));
    int y = d(kPlainFrame);
    TextFont font;
    font.pointSize = 9;
    font.dpi = dpi;
    for (const LaidItem& l : laid) {
        const MenuItem* item = l.item;
        if (item->IsSeparator()) {
            window.Fill({d(8), y + l.height / 2, window.width - d(8), y + l.height / 2 + d(1)}, MakeColor(0xC8, 0xC8, 0xC8));
        } else {
            if (item == highlighted) window.Fill({d(2), y, window.width - d(2), y + l.height}, MakeColor(0x91, 0xC9, 0xF7));
            font.color = item->Enabled ? MakeColor(0, 0, 0) : MakeColor(0x9A, 0x9A, 0x9A);
            PixelRect r{d(22), y, window.width - d(item->Count() != 0 ? 16 : 4), y + l.height};
            DrawTextInto(window, item->Caption, r, kTextSingleLine | kTextVCenter | kTextNoPrefix | kTextEndEllipsis, font);
            if (item->Checked) {
                PixelRect c{d(6), y, d(20), y + l.height};
                DrawTextInto(window, u"\u2713", c, kTextSingleLine | kTextVCenter, font);
            }
            if (item->Count() != 0) {
                PixelRect a{window.width - d(18), y, window.width - d(4), y + l.height};
                DrawTextInto(window, u"\u25B8", a, kTextSingleLine | kTextVCenter, font);
            }
        }
        y += l.height;
    }
}

// Every open level of a menu, the top level first; each submenu opens beside its entry, and each
// level is painted over what the screen shows at that moment (lower levels included), in the plain
// look or by the desktop's menu painter. Measured in logical pixels, laid out and drawn in the
// screen's device pixels.
void DrawMenu(Bitmap& screen, const PopupMenu& menu, MenuPainter* painter, int dpi) {
    const auto& submenus = menu.OpenSubmenus();
    Point at{ToDevice(menu.Position().x, dpi), ToDevice(menu.Position().y, dpi)};
    const MenuItem* parent = &menu.Items;
    for (int level = 0; parent; ++level) {
        std::vector<LaidItem> laid;
        int width = 0, height = 0;
        for (auto& it : parent->Items()) {
            if (!it->Visible) continue;
            int w = 0, h = 0;
            menu.MeasureItem(*it, w, h);
            w = ToDevice(w, dpi);
            h = ToDevice(h, dpi);
            laid.push_back({it.get(), w, h});
            width = std::max(width, w);
            height += h;
        }
        const int frame = ToDevice(painter ? painter->FrameThickness() : kPlainFrame, dpi);
        width += painter ? 2 * frame : ToDevice(kPlainExtraWidth, dpi);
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
            view.dpi = dpi;
            painter->PaintLevel(view, screen, window);
        } else {
            DrawPlainLevel(window, laid, highlighted, dpi);
        }
        PasteBitmap(screen, window, at.x, at.y);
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

PixelRect ClipTo(const PixelRect& r, int w, int h) {
    return {std::clamp(r.left, 0, w), std::clamp(r.top, 0, h), std::clamp(r.right, 0, w), std::clamp(r.bottom, 0, h)};
}

// A picture at the size it has on a screen of `dpi`: as it is when it was made for that dpi,
// otherwise resized pixel for pixel (as the system stretches a window that does not scale itself).
Bitmap AtScreenDpi(const Bitmap& picture, int pictureDpi, int dpi) {
    if (pictureDpi == dpi || picture.Empty()) return picture;
    Bitmap out(ToDevice(LogicalLength(picture.width, pictureDpi), dpi),
               ToDevice(LogicalLength(picture.height, pictureDpi), dpi));
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            out.SetPixel(x, y, picture.Pixel(static_cast<int>(static_cast<long long>(x) * picture.width / out.width),
                                             static_cast<int>(static_cast<long long>(y) * picture.height / out.height)));
    return out;
}

// Which device pixels of a window of w x h lie inside its shape (all without one), row by row.
std::vector<std::uint8_t> ShapeMask(const Form& form, int dpi, int w, int h) {
    if (!form.HasRegion()) return std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h, 1);
    // The shape in its own pixels, then read at the screen's.
    const int rdpi = form.RegionDpi();
    const int rw = rdpi == dpi ? w : ToDevice(form.Width(), rdpi), rh = rdpi == dpi ? h : ToDevice(form.Height(), rdpi);
    std::vector<std::uint8_t> own(static_cast<std::size_t>(rw) * rh, 0);
    for (const PixelRect& r : form.Region()) {
        const PixelRect c = ClipTo(r, rw, rh);
        for (int y = c.top; y < c.bottom; ++y)
            std::fill(own.begin() + static_cast<std::ptrdiff_t>(y) * rw + c.left,
                      own.begin() + static_cast<std::ptrdiff_t>(y) * rw + c.right, 1);
    }
    if (rdpi == dpi) return own;
    std::vector<std::uint8_t> inside(static_cast<std::size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y) {
        const int ry = DevicePixelOf(LogicalPixelOf(y, dpi), rdpi);
        if (ry < 0 || ry >= rh) continue;
        for (int x = 0; x < w; ++x) {
            const int rx = DevicePixelOf(LogicalPixelOf(x, dpi), rdpi);
            if (rx >= 0 && rx < rw) inside[static_cast<std::size_t>(y) * w + x] = own[static_cast<std::size_t>(ry) * rw + rx];
        }
    }
    return inside;
}

// The window as the screen shows it, and which of its pixels its shape lets through.
Bitmap ShowWindow(const Form& form, int dpi, std::vector<std::uint8_t>& inside) {
    Bitmap out(ToDevice(form.Width(), dpi), ToDevice(form.Height(), dpi), kDesktopColor);
    auto& controls = form.Controls();
    for (auto it = controls.rbegin(); it != controls.rend(); ++it)
        if ((*it)->Visible())
            PasteBitmap(out, AtScreenDpi((*it)->Picture(), (*it)->PictureDpi(), dpi), ToDevice((*it)->Left(), dpi),
                 ToDevice((*it)->Top(), dpi));
    inside = ShapeMask(form, dpi, out.width, out.height);
    return out;
}

}  // namespace

Bitmap CaptureWindow(const Form& form) {
    std::vector<std::uint8_t> inside;
    Bitmap out = ShowWindow(form, WindowDpiOf(ModelOf(form.GetDesktop())), inside);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            if (!inside[static_cast<std::size_t>(y) * out.width + x]) out.SetPixel(x, y, kDesktopColor);
    return out;
}

Bitmap CaptureDesktop(const Desktop& desktop) {
    DesktopModel& model = ModelOf(desktop);
    const int dpi = WindowDpiOf(model);
    const PixelRect pixels = ScreenPixels(model);
    Bitmap screen(pixels.Width(), pixels.Height(), kDesktopColor);
    auto windows = desktop.VisibleWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        const Form& form = **it;
        std::vector<std::uint8_t> inside;
        const Bitmap pic = ShowWindow(form, dpi, inside);
        const int left = ToDevice(form.Left(), dpi), top = ToDevice(form.Top(), dpi);
        for (int y = 0; y < pic.height; ++y)
            for (int x = 0; x < pic.width; ++x)
                if (inside[static_cast<std::size_t>(y) * pic.width + x]) screen.SetPixel(left + x, top + y, pic.Pixel(x, y));
    }
    // The taskbar with the notification area: each visible tray icon at 16 x 16, right to left.
    screen.Fill({0, WorkAreaPixels(model).bottom, screen.width, screen.height}, MakeColor(0x20, 0x24, 0x2A));
    int slot = 0;
    const int side = ToDevice(16, dpi);
    for (TrayIcon* tray : model.Trays) {
        if (!tray->Visible()) continue;
        const Bitmap& icon = tray->CurrentIcon().Picture();
        const int x0 = screen.width - ToDevice(68 + 24 * slot++, dpi), y0 = screen.height - ToDevice(24, dpi);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                if (!icon.Empty())
                    screen.SetPixel(x0 + x, y0 + y, icon.Pixel(x * icon.width / side, y * icon.height / side));
                else
                    screen.SetPixel(x0 + x, y0 + y, MakeColor(0xC0, 0xC0, 0xC0));
    }
    for (PopupMenu* menu : model.OpenMenus) DrawMenu(screen, *menu, model.MenuLook.get(), dpi);
    return screen;
}

}  // namespace talvaron

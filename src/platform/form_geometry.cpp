// Hit tests of a form, the same on every backend: they need only what a form tells about itself.
#include <algorithm>

#include "platform/form.h"
#include "platform/form_state.h"

namespace talvaron {

Point Form::ScreenToClient(Point screen) const { return {screen.x - Left(), screen.y - Top()}; }

bool Form::ContainsScreenPoint(Point screen) const {
    if (!Visible() || Minimized()) return false;
    const Point p = ScreenToClient(screen);
    if (p.x < 0 || p.y < 0 || p.x >= Width() || p.y >= Height()) return false;
    if (!HasRegion()) return true;
    // Region rectangles are in device pixels at RegionDpi(), while the mouse point is logical, so
    // it is converted first. Right and bottom edges are exclusive, and an empty region matches no
    // point.
    const int x = DevicePixelOf(p.x, RegionDpi()), y = DevicePixelOf(p.y, RegionDpi());
    for (const PixelRect& r : Region())
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
}

Image* Form::ControlAtPos(Point client, bool allowDisabled) const {
    // The list runs front first, so the first hit is the topmost control. A skipped disabled
    // control lets the one beneath it be found.
    for (Image* c : Controls()) {
        if (!c->Visible() || (!allowDisabled && !c->Enabled())) continue;
        if (client.x >= c->Left() && client.y >= c->Top() && client.x < c->Left() + c->Width() &&
            client.y < c->Top() + c->Height())
            return c;
    }
    return nullptr;
}

int DpiToFit(int width, int height, int dpi, int areaWidth, int areaHeight) {
    // Counting down makes the first dpi that fits the largest. kMinFitDpi itself is returned
    // untested, and a smaller `dpi` comes back unchanged.
    for (int d = dpi; d > kMinFitDpi; --d)
        if (ToDevice(width, d) <= areaWidth && ToDevice(height, d) <= areaHeight) return d;
    return std::min(dpi, kMinFitDpi);
}

Point PlaceInsideArea(const PixelRect& window, const PixelRect& area) {
    auto place = [](int from, int length, int low, int high) {
        // The low edge is applied last, so it wins for oversized windows: in an area 0 to 100,
        // length 30 at 80 moves to 70, but length 130 gives -30 and then 0.
        if (from + length > high) from = high - length;
        return std::max(from, low);
    };
    return {place(window.left, window.Width(), area.left, area.right),
            place(window.top, window.Height(), area.top, area.bottom)};
}

}  // namespace talvaron

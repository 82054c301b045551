// The menu look's view of Windows: the version rule, the menu font and measurements at a window's
// DPI, the screen behind a menu window, and pictures onto device contexts.
#include "platform/win32/menu_system.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gdi/dib24.h"

namespace talvaron {

namespace {

constexpr ATOM kPopupMenuClassAtom = 0x8000;

int MetricForDpi(int index, UINT dpi) {
    using ForDpi = int(WINAPI*)(int, UINT);
    static const ForDpi forDpi = User32Function<ForDpi>("GetSystemMetricsForDpi");
    return forDpi ? forDpi(index, dpi) : GetSystemMetrics(index);
}

// --- pictures and device contexts

// A 24-bit top-down section of w x h pixels on the memory context; its rows in `bits`.
HBITMAP SelectSection(HDC memory, int w, int h, void*& bits) {
    BITMAPINFO info = Dib24Info(w, h);
    bits = nullptr;
    HBITMAP dib = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dib && !bits) {
        DeleteObject(dib);
        dib = nullptr;
    }
    if (dib) SelectObject(memory, dib);
    return dib;
}

// The rows of a 24-bit section of `width` pixels.
struct SectionRows {
    const BYTE* bits;
    int width;
};

// Copies the rectangle r of the section to `at` of `out`.
void CopySection(const SectionRows& section, const RECT& r, Bitmap& out, POINT at) {
    const std::size_t stride = Dib24Stride(section.width);
    for (int row = r.top; row < r.bottom; ++row)
        std::memcpy(out.Row(at.y + row - r.top) + static_cast<std::size_t>(at.x) * 3,
                    section.bits + stride * row + static_cast<std::size_t>(r.left) * 3,
                    static_cast<std::size_t>(r.right - r.left) * 3);
}

// What the screen shows in the w x h area at (x, y). False when the system gave nothing (no screen
// context, or the copy failed).
bool ScreenArea(int x, int y, int w, int h, Bitmap& out) {
    out = Bitmap(w, h);
    HDC screen = GetDC(nullptr);
    if (!screen) return false;
    HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP dib = memory ? SelectSection(memory, w, h, bits) : nullptr;
    bool copied = false;
    if (dib) {
        copied = BitBlt(memory, 0, 0, w, h, screen, x, y, SRCCOPY) != FALSE;
        GdiFlush();
        if (copied) CopySection({static_cast<BYTE*>(bits), w}, RECT{0, 0, w, h}, out, POINT{0, 0});
    }
    if (memory) DeleteDC(memory);
    if (dib) DeleteObject(dib);
    ReleaseDC(nullptr, screen);
    return copied;
}

bool AllBlack(const Bitmap& b) {
    return std::all_of(b.pixels.begin(), b.pixels.end(), [](std::uint8_t v) { return v == 0; });
}

// The part of one of the program's windows that lies in `area` (screen coordinates), drawn by the
// window itself into `out` (whose origin is the area's corner); only what the window's shape keeps.
// False when nothing of the window lies there or it could not be drawn.
bool CopyOwnWindow(HWND window, const RECT& area, Bitmap& out) {
    RECT wr{}, common{};
    if (!GetWindowRect(window, &wr) || !IntersectRect(&common, &wr, &area)) return false;
    const int w = wr.right - wr.left, h = wr.bottom - wr.top;
    HDC screen = GetDC(nullptr);
    HDC memory = screen ? CreateCompatibleDC(screen) : nullptr;
    if (screen) ReleaseDC(nullptr, screen);
    if (!memory) return false;
    void* bits = nullptr;
    HBITMAP dib = SelectSection(memory, w, h, bits);
    bool drawn = dib && PrintWindow(window, memory, 0);
    GdiFlush();
    if (drawn) {
        // The window's shape, cut to the area, in window coordinates.
        HRGN keep = CreateRectRgn(common.left - wr.left, common.top - wr.top, common.right - wr.left, common.bottom - wr.top);
        HRGN shape = CreateRectRgn(0, 0, 0, 0);
        if (keep && shape && GetWindowRgn(window, shape) != ERROR) CombineRgn(keep, keep, shape, RGN_AND);
        const DWORD size = keep ? GetRegionData(keep, 0, nullptr) : 0;
        std::vector<BYTE> data(size);
        if (size && GetRegionData(keep, size, reinterpret_cast<RGNDATA*>(data.data()))) {
            const auto* header = reinterpret_cast<const RGNDATAHEADER*>(data.data());
            const auto* rects = reinterpret_cast<const RECT*>(data.data() + header->dwSize);
            for (DWORD i = 0; i < header->nCount; ++i)
                CopySection({static_cast<BYTE*>(bits), w}, rects[i], out,
                            POINT{rects[i].left + wr.left - area.left, rects[i].top + wr.top - area.top});
        }
        if (keep) DeleteObject(keep);
        if (shape) DeleteObject(shape);
    }
    DeleteDC(memory);
    if (dib) DeleteObject(dib);
    return drawn;
}

bool IsMenuWindow(HWND window) {
    return static_cast<ATOM>(GetClassLongPtrW(window, GCW_ATOM)) == kPopupMenuClassAtom;
}

// What the program's own windows show in the area, each drawn by itself, back to front, over
// `fill`. False when none of them lies there.
bool OwnWindowsArea(const PixelRect& area, Color fill, Bitmap& out) {
    out = Bitmap(area.Width(), area.Height(), fill);
    const RECT r{area.left, area.top, area.right, area.bottom};
    bool any = false;
    HWND top = GetTopWindow(nullptr);
    for (HWND window = top ? GetWindow(top, GW_HWNDLAST) : nullptr; window; window = GetWindow(window, GW_HWNDPREV)) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process != GetCurrentProcessId() || !IsWindowVisible(window) || IsIconic(window) || IsMenuWindow(window))
            continue;
        any = CopyOwnWindow(window, r, out) || any;
    }
    return any;
}

}  // namespace

bool MenuLookVersionSupported(bool ntFamily, unsigned major, unsigned minor) {
    return ntFamily && (major > 5 || (major == 5 && minor >= 1));
}

bool RunningWindowsTakesMenuLook() {
    using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (!ntdll) return false;
    // GetVersionEx reports the version the program was made for, not the one it runs on.
    auto get = reinterpret_cast<RtlGetVersionFunction>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
    if (!get) return false;
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    if (get(&info) != 0) return false;
    return MenuLookVersionSupported(info.dwPlatformId == VER_PLATFORM_WIN32_NT, info.dwMajorVersion,
                                    info.dwMinorVersion);
}

bool SystemMenuFont(UINT dpi, LOGFONTW& font) {
    using ForDpi = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
    static const ForDpi forDpi = User32Function<ForDpi>("SystemParametersInfoForDpi");
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    const BOOL got = forDpi ? forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi)
                            : SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    if (!got) return false;
    font = metrics.lfMenuFont;
    return true;
}

MenuSystemLook SystemMenuLook(HWND window) {
    const UINT dpi = static_cast<UINT>(WindowDpi(window));
    MenuSystemLook look;
    look.Font.dpi = static_cast<int>(dpi);
    LOGFONTW font{};
    if (SystemMenuFont(dpi, font)) {
        look.Font.face.assign(reinterpret_cast<const char16_t*>(font.lfFaceName));
        look.Font.pixelHeight = std::abs(font.lfHeight);
        look.Font.bold = font.lfWeight >= FW_SEMIBOLD;
    }
    MenuMetrics& m = look.Metrics;
    m.MenuWidth = MetricForDpi(SM_CXMENUSIZE, dpi);
    m.MenuHeight = MetricForDpi(SM_CYMENU, dpi);
    m.CheckWidth = MetricForDpi(SM_CXMENUCHECK, dpi);
    m.FrameWidth = MetricForDpi(SM_CXDLGFRAME, dpi);
    m.FrameHeight = MetricForDpi(SM_CYDLGFRAME, dpi);
    return look;
}

Bitmap BehindMenu(const PixelRect& area, bool menuShows, Color fill) {
    Bitmap behind;
    if (!menuShows && ScreenArea(area.left, area.top, area.Width(), area.Height(), behind) && !AllBlack(behind))
        return behind;
    if (OwnWindowsArea(area, fill, behind)) return behind;
    return Bitmap(area.Width(), area.Height(), fill);
}

void PutBitmap(HDC dc, int x, int y, const Bitmap& picture, const PixelRect& part) {
    const PixelRect p{std::max(part.left, 0), std::max(part.top, 0), std::min(part.right, picture.width),
                      std::min(part.bottom, picture.height)};
    if (picture.Empty() || p.IsEmpty()) return;
    // Only the part, in rows padded to whole 32-bit words as device-independent bitmaps keep them,
    // drawn whole: the system takes a source row offset of a top-down picture from its bottom, so
    // that a strip from the bottom of the picture would come from its top.
    const int w = p.Width(), h = p.Height();
    const std::size_t stride = Dib24Stride(w);
    std::vector<BYTE> rows(stride * static_cast<std::size_t>(h));
    for (int row = 0; row < h; ++row)
        std::memcpy(rows.data() + stride * row, picture.Row(p.top + row) + static_cast<std::size_t>(p.left) * 3,
                    static_cast<std::size_t>(w) * 3);
    const BITMAPINFO info = Dib24Info(w, h);
    StretchDIBits(dc, x + (p.left - part.left), y + (p.top - part.top), w, h, 0, 0, w, h, rows.data(), &info,
                  DIB_RGB_COLORS, SRCCOPY);
}

}  // namespace talvaron

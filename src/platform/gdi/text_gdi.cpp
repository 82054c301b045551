// Text measuring and drawing with GDI: DrawTextW into a DIB section that holds a copy of the
// target's pixels under the text rectangle; the result is copied back into the bitmap. The Windows
// build draws all its text this way, whichever backend it runs on.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/gdi/dib24.h"
#include "platform/text_draw.h"

namespace talvaron {
namespace {

// GDI's coordinate space is narrower than an int; rectangles beyond it are cut to it.
constexpr int kCoordinateLimit = 1 << 26;

UINT ToDrawTextFlags(std::uint32_t flags) {
    struct Pair {
        std::uint32_t ours;
        UINT gdi;
    };
    static constexpr Pair kMap[] = {
        {kTextCenter, DT_CENTER},         {kTextRight, DT_RIGHT},         {kTextVCenter, DT_VCENTER},
        {kTextSingleLine, DT_SINGLELINE}, {kTextWordBreak, DT_WORDBREAK}, {kTextNoPrefix, DT_NOPREFIX},
        {kTextEditControl, DT_EDITCONTROL}, {kTextEndEllipsis, DT_END_ELLIPSIS}, {kTextCalcRect, DT_CALCRECT},
    };
    UINT gdi = 0;
    for (const Pair& p : kMap) {
        if ((flags & p.ours) != 0) gdi |= p.gdi;
    }
    return gdi;
}

RECT ToRect(const PixelRect& r) {
    auto cut = [](int v) { return std::clamp(v, -kCoordinateLimit, kCoordinateLimit); };
    return RECT{cut(r.left), cut(r.top), cut(r.right), cut(r.bottom)};
}

// A memory device context with the caption font selected; everything is released on destruction.
class TextDc {
public:
    explicit TextDc(const TextFont& font) {
        dc_ = CreateCompatibleDC(nullptr);
        font_ = CreateFontW(-PixelHeightOf(font), 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE,
                            FALSE, static_cast<BYTE>(font.charset), OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                            DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                            font.face.empty() ? L"MS Shell Dlg 2" : reinterpret_cast<const wchar_t*>(font.face.c_str()));
        if (dc_ != nullptr && font_ != nullptr) oldFont_ = SelectObject(dc_, font_);
        if (dc_ != nullptr) {
            SetBkMode(dc_, TRANSPARENT);
            SetTextColor(dc_, static_cast<COLORREF>(font.color & 0xFFFFFF));
        }
    }
    ~TextDc() {
        if (dc_ != nullptr && oldBitmap_ != nullptr) SelectObject(dc_, oldBitmap_);
        if (dc_ != nullptr && oldFont_ != nullptr) SelectObject(dc_, oldFont_);
        if (dib_ != nullptr) DeleteObject(dib_);
        if (font_ != nullptr) DeleteObject(font_);
        if (dc_ != nullptr) DeleteDC(dc_);
    }
    TextDc(const TextDc&) = delete;
    TextDc& operator=(const TextDc&) = delete;

    bool Ok() const { return dc_ != nullptr && font_ != nullptr; }
    HDC Dc() const { return dc_; }

    // A top-down 24-bit DIB of width x height selected into the context; its bits, or null.
    std::uint8_t* AttachSurface(int width, int height) {
        BITMAPINFO info = Dib24Info(width, height);
        void* bits = nullptr;
        dib_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (dib_ == nullptr || bits == nullptr) return nullptr;
        oldBitmap_ = SelectObject(dc_, dib_);
        return static_cast<std::uint8_t*>(bits);
    }

private:
    HDC dc_ = nullptr;
    HFONT font_ = nullptr;
    HBITMAP dib_ = nullptr;
    HGDIOBJ oldFont_ = nullptr;
    HGDIOBJ oldBitmap_ = nullptr;
};

int Measure(TextDc& text, const std::wstring& wide, PixelRect& rect, UINT flags) {
    RECT r = ToRect(rect);
    const int height = DrawTextW(text.Dc(), wide.c_str(), static_cast<int>(wide.size()), &r, flags | DT_CALCRECT);
    rect = PixelRect{r.left, r.top, r.right, r.bottom};
    return height;
}

}  // namespace

int DrawTextInto(Bitmap& target, const std::u16string& text, PixelRect& rect, std::uint32_t flags,
                 const TextFont& font) {
    TextDc dc(font);
    if (!dc.Ok()) return 0;
    const std::wstring wide(text.begin(), text.end());  // wchar_t is UTF-16 on Windows
    const UINT gdiFlags = ToDrawTextFlags(flags);
    if ((flags & kTextCalcRect) != 0) return Measure(dc, wide, rect, gdiFlags);

    const int left = std::max(rect.left, 0), top = std::max(rect.top, 0);
    const int right = std::min(rect.right, target.width), bottom = std::min(rect.bottom, target.height);
    if (target.Empty() || right <= left || bottom <= top) {
        PixelRect probe = rect;
        return Measure(dc, wide, probe, gdiFlags);
    }
    const int w = right - left, h = bottom - top;
    std::uint8_t* bits = dc.AttachSurface(w, h);
    if (bits == nullptr) return 0;
    const std::size_t stride = Dib24Stride(w);
    const std::size_t rowBytes = static_cast<std::size_t>(w) * 3;
    for (int y = 0; y < h; ++y)
        std::memcpy(bits + stride * y, target.Row(top + y) + static_cast<std::size_t>(left) * 3, rowBytes);
    // Logical coordinates stay those of the bitmap; the surface shows only the visible part.
    SetViewportOrgEx(dc.Dc(), -left, -top, nullptr);
    RECT r = ToRect(rect);
    const int height = DrawTextW(dc.Dc(), wide.c_str(), static_cast<int>(wide.size()), &r, gdiFlags);
    GdiFlush();
    for (int y = 0; y < h; ++y)
        std::memcpy(target.Row(top + y) + static_cast<std::size_t>(left) * 3, bits + stride * y, rowBytes);
    return height;
}

PixelRect MeasureText(const std::u16string& text, const PixelRect& rect, std::uint32_t flags, const TextFont& font) {
    PixelRect r = rect;
    TextDc dc(font);
    if (!dc.Ok()) return PixelRect{rect.left, rect.top, rect.left, rect.top};
    const std::wstring wide(text.begin(), text.end());
    Measure(dc, wide, r, ToDrawTextFlags(flags));
    return r;
}

std::size_t SetGlyphCacheLimit(std::size_t) { return 0; }

}  // namespace talvaron

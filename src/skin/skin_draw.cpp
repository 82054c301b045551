// Painting controls into the composite: every look is cut out of a full-window state picture at
// the control's own position; only a slider's needle is drawn as a line. Zones are in the
// description's pixels; the composite and the pictures cut into it are at the skin's dpi.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/text_draw.h"
#include "skin/skin.h"

namespace talvaron {

namespace {

Point DevicePoint(Point p, int dpi) { return {ToDevice(p.x, dpi), ToDevice(p.y, dpi)}; }

// A straight line with round ends, `width` pixels wide.
void DrawThickLine(Bitmap& bmp, Point a, Point b, int width, Color color) {
    double radius = width / 2.0;
    double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
    int left = static_cast<int>(std::floor(std::min(a.x, b.x) - radius)) - 1;
    int right = static_cast<int>(std::ceil(std::max(a.x, b.x) + radius)) + 1;
    int top = static_cast<int>(std::floor(std::min(a.y, b.y) - radius)) - 1;
    int bottom = static_cast<int>(std::ceil(std::max(a.y, b.y) + radius)) + 1;
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, bmp.width - 1);
    bottom = std::min(bottom, bmp.height - 1);
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            double px = x + 0.5 - (a.x + 0.5), py = y + 0.5 - (a.y + 0.5);
            double t = length2 > 0 ? std::clamp((px * dx + py * dy) / length2, 0.0, 1.0) : 0.0;
            double ex = px - t * dx, ey = py - t * dy;
            if (ex * ex + ey * ey <= radius * radius) bmp.SetPixel(x, y, color);
        }
    }
}

}  // namespace

// A zone's area (logical) of a state picture into the composite.
void TSkin::CopyFrom(const std::optional<Bitmap>* picture, const PixelRect& rect) {
    const PixelRect at = ToDevice(rect, dpi_);
    if (const Bitmap* p = picture ? AtDpi(*picture, at) : nullptr) CopyPictureRect(Composite, *p, at);
}

// The picture that shows a zone of a control in its current state; null when the skin lacks it.
const std::optional<Bitmap>* TSkin::StatePictureOf(const TSkinButton& b, const TSkinZone& z) {
    if (b.Checked) return &pictures_.Get(SkinState::Down);
    if (b.Enabled) {
        if (z.Hover) return &pictures_.Get(z.Down ? SkinState::Down : SkinState::Over);
        return &pictures_.Normal();
    }
    const std::optional<Bitmap>& disabled = pictures_.Get(SkinState::Disable);
    return disabled ? &disabled : &pictures_.Normal();
}

void TSkin::DrawSliderFill(const TSkinButton& b) {
    const std::optional<Bitmap>& down = pictures_.Get(SkinState::Down);
    if (!down || b.Slider.Thumb.Rect.IsEmpty()) return;
    const PixelRect& t = b.Slider.Track.Rect;
    const PixelRect& thumb = b.Slider.Thumb.Rect;
    int px = thumb.left + (thumb.right - thumb.left) / 2;
    if (!b.Main.IsArc) {
        PixelRect fill = t;
        fill.right = px;
        CopyFrom(&down, fill);
        return;
    }
    int py = thumb.top + (thumb.bottom - thumb.top) / 2;
    Point c = b.Main.Center;
    double v = b.Main.StartAngle + b.Slider.Thumb.Sweep;
    double cursor = b.Main.StartAngle;
    // One quadrant at a time, clockwise from the start direction; the quadrant holding the end
    // direction is cut at the thumb's centre.
    for (int guard = 0; cursor < v && guard < 16; ++guard) {
        PixelRect r;
        if (cursor < 90) {
            r = {c.x, c.y, t.right, t.bottom};
            if (v < 45) r.bottom = py;
            else if (v < 90) r.left = px;
            cursor = 90;
        } else if (cursor < 180) {
            r = {t.left, c.y, c.x, t.bottom};
            if (v < 135) r.left = px;
            else if (v < 180) r.top = py;
            cursor = 180;
        } else if (cursor < 270) {
            r = {t.left, t.top, c.x, c.y};
            if (v < 225) r.top = py;
            else if (v < 270) r.right = px;
            cursor = 270;
        } else if (cursor >= 360) {
            r = {c.x, c.y, t.right, t.bottom};
            if (v < 405) r.bottom = py;
            else if (v < 450) r.left = px;
            cursor = v;
        } else {
            r = {c.x, t.top, t.right, c.y};
            if (v < 315) r.right = px;
            else if (v < 360) r.bottom = py;
            cursor = 360;
        }
        CopyFrom(&down, r);
    }
}

void TSkin::DrawNeedle(const TSkinButton& b) {
    const PixelRect& thumb = b.Slider.Thumb.Rect;
    Point c = b.Main.Center;
    Point p{thumb.left + (thumb.right - thumb.left) / 2, thumb.top + (thumb.bottom - thumb.top) / 2};
    Point end = c;
    double dx = p.x - c.x, dy = p.y - c.y, d = std::sqrt(dx * dx + dy * dy);
    if (d > 0) {
        double length = b.Main.InnerRadius - 2;
        end = {static_cast<int>(c.x + dx / d * length), static_cast<int>(c.y + dy / d * length)};
    }
    Color base = b.BaseColor & 0xFFFFFF;
    Color dark = MakeColor(RedOf(base) / 2, GreenOf(base) / 2, BlueOf(base) / 2);
    const int dpi = dpi_;
    DrawThickLine(Composite, DevicePoint(c, dpi), DevicePoint(end, dpi), ToDevice(4, dpi), dark);
    DrawThickLine(Composite, DevicePoint(c, dpi), DevicePoint(end, dpi), ToDevice(2, dpi), base);
}

void TSkin::DrawGaugeBar(const TSkinButton& b) {
    int percent = GaugeBarPercent(b);
    CopyFrom(&pictures_.Normal(), b.Main.Rect);
    // The bar is cut in device pixels, so that it moves in steps as fine as the screen's.
    PixelRect bar = ToDevice(b.Main.Rect, dpi_);
    bool vertical = bar.Height() > bar.Width();
    long long length = vertical ? bar.Height() : bar.Width();
    int cut = static_cast<int>((100 - percent) * length / 100);
    if (vertical) {
        if (b.Gauge.Reversed) bar.bottom -= cut;
        else bar.top += cut;
    } else {
        if (b.Gauge.Reversed) bar.left += cut;
        else bar.right -= cut;
    }
    if (const Bitmap* fill = AtDpi(pictures_.Get(b.Gauge.Threshold < percent ? SkinState::Over : SkinState::Down), bar))
        CopyPictureRect(Composite, *fill, bar);
}

static PixelRect Intersect(PixelRect r, const PixelRect& clip) {
    r.left = std::max(r.left, clip.left);
    r.top = std::max(r.top, clip.top);
    r.right = std::min(r.right, clip.right);
    r.bottom = std::min(r.bottom, clip.bottom);
    return r;
}

// The smallest rectangle that holds both; an empty rectangle adds nothing.
static PixelRect Union(const PixelRect& a, const PixelRect& b) {
    if (a.IsEmpty()) return b.IsEmpty() ? PixelRect{} : b;
    if (b.IsEmpty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Draws the control's caption at the skin's dpi; returns the area (device pixels) the text was
// clipped to.
namespace {

// The pixels of `area` (inside the picture) as a picture of their own.
Bitmap PixelsOf(const Bitmap& picture, const PixelRect& area) {
    Bitmap part(area.Width(), area.Height());
    CopyPictureArea(part, picture, {.fromX = area.left, .fromY = area.top, .width = area.Width(), .height = area.Height()});
    return part;
}

bool SamePixels(const Bitmap& picture, const Bitmap& part, const PixelRect& area) {
    if (part.width != area.Width() || part.height != area.Height()) return false;
    const std::size_t bytes = static_cast<std::size_t>(area.Width()) * 3;
    for (int y = 0; y < part.height; ++y)
        if (std::memcmp(picture.Row(area.top + y) + area.left * 3, part.Row(y), bytes) != 0) return false;
    return true;
}

bool Inside(const PixelRect& r, const PixelRect& bounds) {
    return r.IsEmpty() ||
           (r.left >= bounds.left && r.top >= bounds.top && r.right <= bounds.right && r.bottom <= bounds.bottom);
}

}  // namespace

// A caption is a function of what it is drawn over and of the control's text settings: when both
// are as they were the last time, the pixels it gave then are put back instead of typesetting it
// again (a full redraw draws every caption over the same background).
PixelRect TSkin::DrawCaption(const TSkinButton& b) {
    if (b.Caption.empty()) return {};
    CaptionKey key{b.Caption, b.Kind, b.FontSize, b.TextColor, b.TextAlign, b.WordWrap, b.TextRect,
                   b.Main.Rect, b.Spin.Zones[0].Rect, Charset, dpi_};
    // Where the typesetting may draw: the gauge's bar, the spin's text part, else the text area.
    const PixelRect bounds = ClipRect(
        ToDevice(b.Kind == skGauge ? b.Main.Rect : b.Kind == skSpin ? b.Spin.Zones[0].Rect : b.TextRect, dpi_),
        Composite.width, Composite.height);
    CaptionMemo& memo = captions_[&b];
    if (memo.valid && memo.key == key && memo.bounds == bounds && SamePixels(Composite, memo.before, bounds)) {
        CopyPictureArea(Composite, memo.after,
                        {.toX = bounds.left, .toY = bounds.top, .width = bounds.Width(), .height = bounds.Height()});
        return memo.drawn;
    }
    // The first drawing of a text only notes it: a caption drawn once (the window's first showing)
    // costs nothing more.
    const bool again = memo.key == key;
    memo.valid = false;
    memo.key = std::move(key);
    if (!again || bounds.IsEmpty()) return TypesetCaption(b);
    memo.before = PixelsOf(Composite, bounds);
    memo.drawn = TypesetCaption(b);
    // A word-wrapped text taller than its area reaches above it: typeset each time.
    if (!Inside(ClipRect(memo.drawn, Composite.width, Composite.height), bounds)) return memo.drawn;
    memo.after = PixelsOf(Composite, bounds);
    memo.bounds = bounds;
    memo.valid = true;
    return memo.drawn;
}

PixelRect TSkin::TypesetCaption(const TSkinButton& b) {
    if (b.Caption.empty()) return {};
    const int dpi = dpi_;
    TextFont font;
    font.dpi = dpi;
    font.pointSize = b.FontSize;
    font.charset = Charset;
    font.color = b.TextColor & 0xFFFFFF;
    const std::uint32_t centred = kTextSingleLine | kTextCenter | kTextVCenter | kTextEndEllipsis;
    switch (b.Kind) {
    case skGauge: {
        font.pointSize = 8;
        font.bold = true;
        const PixelRect m = ToDevice(b.Main.Rect, dpi);
        const int o1 = std::max(1, ToDevice(1, dpi));
        PixelRect measured = Intersect(MeasureText(b.Caption, m, kTextSingleLine | kTextEndEllipsis, font), m);
        int tw = std::max(0, measured.Width()), th = std::max(0, measured.Height());
        PixelRect at{m.left + (m.Width() - tw) / 2, m.top + (m.Height() - th) / 2, 0, 0};
        at.right = at.left + tw;
        at.bottom = at.top + th;
        TextFont halo = font;
        halo.color = (b.TextColor ^ 0xFFFFFF) & 0xFFFFFF;
        const int offsets[4][2] = {{-o1, -o1}, {-o1, o1}, {o1, o1}, {o1, -o1}};
        PixelRect area = at;
        for (const auto& o : offsets) {
            PixelRect r = Intersect({at.left + o[0], at.top + o[1], at.right + o[0], at.bottom + o[1]}, m);
            area = Union(area, r);
            DrawTextInto(Composite, b.Caption, r, kTextSingleLine, halo);
        }
        DrawTextInto(Composite, b.Caption, at, kTextSingleLine, font);
        return area;
    }
    case skSpin: {
        PixelRect r = ToDevice(b.Spin.Zones[0].Rect, dpi);
        DrawTextInto(Composite, b.Caption, r, centred, font);
        return r;
    }
    case skSlider: {
        PixelRect r = ToDevice(b.TextRect, dpi);
        DrawTextInto(Composite, b.Caption, r, centred, font);
        return r;
    }
    default: {
        PixelRect r = ToDevice(b.TextRect, dpi);
        std::uint32_t align = kTextCenter;
        if (b.TextAlign < 0) {
            align = kTextLeft;
            r.left += ToDevice(4, dpi);
        } else if (b.TextAlign > 0) {
            align = kTextRight;
            r.right -= ToDevice(4, dpi);
        }
        if (b.WordWrap) {
            PixelRect measured = MeasureText(b.Caption, r, kTextWordBreak | kTextEditControl | align, font);
            r.top += (r.Height() - measured.Height()) / 2;
            DrawTextInto(Composite, b.Caption, r, kTextWordBreak | kTextEditControl | kTextVCenter | align, font);
        } else {
            DrawTextInto(Composite, b.Caption, r,
                         kTextSingleLine | kTextVCenter | kTextEndEllipsis | kTextNoPrefix | align, font);
        }
        return r;
    }
    }
}

static void ColourSwatch(Bitmap& composite, const PixelRect& rect, Color color) {
    PixelRect r = ClipRect(rect, composite.width, composite.height);
    if (r.IsEmpty()) return;
    for (int y = r.top; y < r.bottom; ++y) {
        std::uint8_t* p = composite.Row(y) + r.left * 3;
        for (int x = r.left; x < r.right; ++x, p += 3) {
            if (p[0] > 224 && p[1] > 224 && p[2] > 224) {
                p[0] = BlueOf(color);
                p[1] = GreenOf(color);
                p[2] = RedOf(color);
            }
        }
    }
}

void TSkin::DrawExtraArea(TSkinButton& b) {
    if (b.ExtraRect.Width() < 1 || b.ExtraRect.Height() < 1) return;
    const PixelRect r = ToDevice(b.ExtraRect, dpi_);
    const std::shared_ptr<SkinCut>* ownPicture = nullptr;
    SkinState state = SkinState::Over;
    if (b.Checked) {
        ownPicture = &b.ExtraDown;
        state = SkinState::Down;
    } else if (!b.Enabled || !b.Main.Hover) {
        ownPicture = &b.ExtraNormal;
        state = SkinState::Normal;
    } else if (b.Main.Down) {
        ownPicture = &b.ExtraDown;
        state = SkinState::Down;
    } else {
        ownPicture = &b.ExtraOver;
    }
    // The control's own pictures are resampled to the area's size at the dpi, their mask pixel for
    // pixel.
    const std::shared_ptr<SkinCut> ownCut = *ownPicture, maskCut = b.ExtraMask;
    const Bitmap* own = Resampled(CutPicture(b, ownCut), r.Width(), r.Height());
    if (ownCut && !own) return;  // it did not decode: the area is gone
    // The window's own state picture only where the control has none of its own.
    const Bitmap* shared = own ? nullptr : AtDpi(pictures_.Get(state), r);
    const Bitmap* mask = Resampled(CutPicture(b, maskCut), r.Width(), r.Height(), true);
    if (mask) {
        const Bitmap* source = own ? own : shared;
        if (source) CopyColorKeyed(Composite, r, *source, mask, 0xFFFFFF);
    } else if (own) {
        CopyPictureArea(Composite, *own, {.toX = r.left, .toY = r.top, .width = r.Width(), .height = r.Height()});
    } else if (shared) {
        CopyPictureRect(Composite, *shared, r);
    }
}

void TSkin::DrawButton(TSkinButton& b) {
    // A released skin draws everything when it is restored.
    if (!b.Active || Released()) return;
    // What this drawing may change: the control's areas, its caption and its extra area. A slider
    // (its fill follows the ring's centre, its needle the thumb) counts as the whole window.
    // In device pixels, as the composite.
    PixelRect area = ToDevice(b.Main.Rect, dpi_);
    switch (b.Kind) {
    case skSpin:
        CopyFrom(&pictures_.Normal(), b.Spin.Zones[0].Rect);
        CopyFrom(StatePictureOf(b, b.Spin.Zones[1]), b.Spin.Zones[1].Rect);
        CopyFrom(StatePictureOf(b, b.Spin.Zones[2]), b.Spin.Zones[2].Rect);
        for (const TSkinZone& z : b.Spin.Zones) area = Union(area, ToDevice(z.Rect, dpi_));
        break;
    case skSlider:
        area = {0, 0, Composite.width, Composite.height};
        if (!b.ActiveZone) PlaceSliderThumb(b);
        CopyFrom(&pictures_.Normal(), b.Slider.Track.Rect);
        DrawSliderFill(b);
        if (ThumbPicture && !b.Slider.Thumb.Rect.IsEmpty()) {
            const PixelRect at = ToDevice(b.Slider.Thumb.Rect, dpi_);
            const Bitmap* thumb = Resampled(&*ThumbPicture, ToDevice(ThumbPicture->width, dpi_),
                                            ToDevice(ThumbPicture->height, dpi_), true);
            CopyColorKeyed(Composite, at, *thumb, nullptr, ThumbKeyColor);
        }
        if (b.Main.IsArc) DrawNeedle(b);
        break;
    case skGauge:
        DrawGaugeBar(b);
        break;
    default:
        CopyFrom(StatePictureOf(b, b.Main), b.Main.Rect);
        break;
    }
    area = Union(area, DrawCaption(b));
    if (b.Kind == skSwatch) ColourSwatch(Composite, ToDevice(b.Main.Rect, dpi_), b.SwatchColor);
    DrawExtraArea(b);
    area = Union(area, ToDevice(b.ExtraRect, dpi_));
    if (&b == focusMark_) area = Union(area, DrawFocusMark(b));
    DirtyArea = Union(DirtyArea, ClipRect(area, Composite.width, Composite.height));
    Dirty = true;
}

void TSkin::Present(bool force) {
    if (Released() || (!force && !Dirty)) return;
    // A small change (a battery report each second) copies and repaints only what was drawn.
    if (PictureControl) {
        if (force) PictureControl->SetPicture(Composite, dpi_);
        else PictureControl->UpdatePicture(Composite, {DirtyArea.left, DirtyArea.top, DirtyArea.right, DirtyArea.bottom});
    }
    Dirty = false;
    DirtyArea = {};
    TellOwner();
}

}  // namespace talvaron

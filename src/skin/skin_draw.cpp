// Painting controls into the composite: every look is cut out of a full-window state picture at
// the control's own position; only a slider's needle is drawn as a line.
#include <algorithm>
#include <cmath>

#include "platform/text_draw.h"
#include "skin/skin.h"

namespace talvaron {

namespace {

const Bitmap* Pick(const std::optional<Bitmap>& picture) { return picture ? &*picture : nullptr; }

void CopyFrom(Bitmap& composite, const Bitmap* picture, const PixelRect& rect) {
    if (picture) CopyPictureRect(composite, *picture, rect);
}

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

// The picture that shows a zone of a control in its current state; null when the skin lacks it.
static const Bitmap* StatePicture(const TSkin& skin, const TSkinButton& b, const TSkinZone& z) {
    if (b.Checked) return Pick(skin.Down);
    if (b.Enabled) {
        if (z.Hover) return z.Down ? Pick(skin.Down) : Pick(skin.Over);
        return Pick(skin.Normal);
    }
    return skin.Disable ? Pick(skin.Disable) : Pick(skin.Normal);
}

static void DrawSliderFill(TSkin& skin, const TSkinButton& b) {
    if (!skin.Down || b.Thumb.Rect.IsEmpty()) return;
    const PixelRect& t = b.Track.Rect;
    const PixelRect& thumb = b.Thumb.Rect;
    int px = thumb.left + (thumb.right - thumb.left) / 2;
    if (!b.Main.IsArc) {
        PixelRect fill = t;
        fill.right = px;
        CopyPictureRect(skin.Composite, *skin.Down, fill);
        return;
    }
    int py = thumb.top + (thumb.bottom - thumb.top) / 2;
    Point c = b.Main.Center;
    double v = b.Main.StartAngle + b.Thumb.Sweep;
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
        CopyPictureRect(skin.Composite, *skin.Down, r);
    }
}

static void DrawNeedle(TSkin& skin, const TSkinButton& b) {
    const PixelRect& thumb = b.Thumb.Rect;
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
    DrawThickLine(skin.Composite, c, end, 4, dark);
    DrawThickLine(skin.Composite, c, end, 2, base);
}

static void DrawGaugeBar(TSkin& skin, const TSkinButton& b) {
    int percent = GaugeBarPercent(b);
    CopyFrom(skin.Composite, Pick(skin.Normal), b.Main.Rect);
    PixelRect bar = b.Main.Rect;
    bool vertical = bar.Height() > bar.Width();
    long long length = vertical ? bar.Height() : bar.Width();
    int cut = static_cast<int>((100 - percent) * length / 100);
    if (vertical) {
        if (b.GaugeReversed) bar.bottom -= cut;
        else bar.top += cut;
    } else {
        if (b.GaugeReversed) bar.left += cut;
        else bar.right -= cut;
    }
    CopyFrom(skin.Composite, b.GaugeThreshold < percent ? Pick(skin.Over) : Pick(skin.Down), bar);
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

// Draws the control's caption; returns the area the text was clipped to.
static PixelRect DrawCaption(TSkin& skin, const TSkinButton& b) {
    if (b.Caption.empty()) return {};
    TextFont font;
    font.pointSize = b.FontSize;
    font.charset = skin.Charset;
    font.color = b.TextColor & 0xFFFFFF;
    const std::uint32_t centred = kTextSingleLine | kTextCenter | kTextVCenter | kTextEndEllipsis;
    switch (b.Kind) {
    case skGauge: {
        font.pointSize = 8;
        font.bold = true;
        const PixelRect& m = b.Main.Rect;
        PixelRect measured = Intersect(MeasureText(b.Caption, m, kTextSingleLine | kTextEndEllipsis, font), m);
        int tw = std::max(0, measured.Width()), th = std::max(0, measured.Height());
        PixelRect at{m.left + (m.Width() - tw) / 2, m.top + (m.Height() - th) / 2, 0, 0};
        at.right = at.left + tw;
        at.bottom = at.top + th;
        TextFont halo = font;
        halo.color = (b.TextColor ^ 0xFFFFFF) & 0xFFFFFF;
        const int offsets[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        PixelRect area = at;
        for (const auto& o : offsets) {
            PixelRect r = Intersect({at.left + o[0], at.top + o[1], at.right + o[0], at.bottom + o[1]}, m);
            area = Union(area, r);
            DrawTextInto(skin.Composite, b.Caption, r, kTextSingleLine, halo);
        }
        DrawTextInto(skin.Composite, b.Caption, at, kTextSingleLine, font);
        return area;
    }
    case skSpin: {
        PixelRect r = b.SpinZones[0].Rect;
        DrawTextInto(skin.Composite, b.Caption, r, centred, font);
        return r;
    }
    case skSlider: {
        PixelRect r = b.TextRect;
        DrawTextInto(skin.Composite, b.Caption, r, centred, font);
        return r;
    }
    default: {
        PixelRect r = b.TextRect;
        std::uint32_t align = kTextCenter;
        if (b.TextAlign < 0) {
            align = kTextLeft;
            r.left += 4;
        } else if (b.TextAlign > 0) {
            align = kTextRight;
            r.right -= 4;
        }
        if (b.WordWrap) {
            PixelRect measured = MeasureText(b.Caption, r, kTextWordBreak | kTextEditControl | align, font);
            r.top += (r.Height() - measured.Height()) / 2;
            DrawTextInto(skin.Composite, b.Caption, r, kTextWordBreak | kTextEditControl | kTextVCenter | align, font);
        } else {
            DrawTextInto(skin.Composite, b.Caption, r,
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

static void DrawExtraArea(TSkin& skin, const TSkinButton& b) {
    const PixelRect& r = b.ExtraRect;
    if (r.Width() < 1 || r.Height() < 1) return;
    const Bitmap* own = nullptr;
    const Bitmap* shared = nullptr;
    if (b.Checked) {
        own = Pick(b.ExtraDown);
        shared = Pick(skin.Down);
    } else if (!b.Enabled || !b.Main.Hover) {
        own = Pick(b.ExtraNormal);
        shared = Pick(skin.Normal);
    } else if (b.Main.Down) {
        own = Pick(b.ExtraDown);
        shared = Pick(skin.Down);
    } else {
        own = Pick(b.ExtraOver);
        shared = Pick(skin.Over);
    }
    if (b.ExtraMask) {
        const Bitmap* source = own ? own : shared;
        if (source) CopyColorKeyed(skin.Composite, r, *source, &*b.ExtraMask, 0xFFFFFF);
    } else if (own) {
        CopyPictureArea(skin.Composite, r.left, r.top, *own, 0, 0, r.Width(), r.Height());
    } else if (shared) {
        CopyPictureRect(skin.Composite, *shared, r);
    }
}

void TSkin::DrawButton(TSkinButton& b) {
    // A released skin draws everything when it is restored.
    if (!b.Active || Released()) return;
    // What this drawing may change: the control's areas, its caption and its extra area. A slider
    // (its fill follows the ring's centre, its needle the thumb) counts as the whole window.
    PixelRect area = b.Main.Rect;
    switch (b.Kind) {
    case skSpin:
        CopyFrom(Composite, Pick(Normal), b.SpinZones[0].Rect);
        CopyFrom(Composite, StatePicture(*this, b, b.SpinZones[1]), b.SpinZones[1].Rect);
        CopyFrom(Composite, StatePicture(*this, b, b.SpinZones[2]), b.SpinZones[2].Rect);
        for (const TSkinZone& z : b.SpinZones) area = Union(area, z.Rect);
        break;
    case skSlider:
        area = {0, 0, Composite.width, Composite.height};
        if (!b.ActiveZone) PlaceSliderThumb(b);
        CopyFrom(Composite, Pick(Normal), b.Track.Rect);
        DrawSliderFill(*this, b);
        if (ThumbPicture && !b.Thumb.Rect.IsEmpty())
            CopyColorKeyed(Composite, b.Thumb.Rect, *ThumbPicture, nullptr, ThumbKeyColor);
        if (b.Main.IsArc) DrawNeedle(*this, b);
        break;
    case skGauge:
        DrawGaugeBar(*this, b);
        break;
    default:
        CopyFrom(Composite, StatePicture(*this, b, b.Main), b.Main.Rect);
        break;
    }
    area = Union(area, DrawCaption(*this, b));
    if (b.Kind == skSwatch) ColourSwatch(Composite, b.Main.Rect, b.SwatchColor);
    DrawExtraArea(*this, b);
    area = Union(area, b.ExtraRect);
    DirtyArea = Union(DirtyArea, ClipRect(area, Composite.width, Composite.height));
    Dirty = true;
}

void TSkin::Present(bool force) {
    if (Released() || (!force && !Dirty)) return;
    // A small change (a battery report each second) copies and repaints only what was drawn.
    if (PictureControl) {
        if (force) PictureControl->SetPicture(Composite);
        else PictureControl->UpdatePicture(Composite, {DirtyArea.left, DirtyArea.top, DirtyArea.right, DirtyArea.bottom});
    }
    Dirty = false;
    DirtyArea = {};
}

}  // namespace talvaron

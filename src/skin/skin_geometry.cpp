/*
 * Turns skin entries into hit-testable zones, keeps slider, spin and gauge values in step with
 * what the control shows, and builds the rectangles of a window region from a mask picture. Values
 * and pointer positions meet in the slider code: a pointer position becomes a value, the value is
 * clamped and stored, and the thumb rectangle is derived from it and pushed back into the track.
 * Functions here change only the control passed to them and draw nothing; the painting code reads
 * the resulting rectangles, angles and percentages. The region scaler depends on the row-by-row,
 * left-to-right order in which the region builder emits its runs.
 */
#include "skin/skin_geometry.h"

#include <algorithm>
#include <cmath>

namespace talvaron {

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

// Unlike std::clamp, this is defined for lo > hi: 7 held to lo 10 and hi 0 gives 10.
int ClampInt(int v, int lo, int hi) {
    // The upper bound first: a range given upside down ends at its lower bound.
    if (v > hi) v = hi;
    if (v < lo) v = lo;
    return v;
}

// Widening char by char works because decimal digits and the minus sign are ASCII.
std::u16string DecimalText(long long v) {
    std::string s = std::to_string(v);
    return std::u16string(s.begin(), s.end());
}

// How far the span [lo, hi) moves to start inside [min, max), or else to end inside it.
int ShiftInside(int lo, int hi, int min, int max) {
    if (lo < min) return min - lo;
    if (hi > max) return -(hi - max);
    return 0;
}

}  // namespace

// Degrees from the positive x axis. Pixel y grows downwards, so angles rise clockwise on the
// screen: (0, 1), straight down, gives 90. The zero vector has no direction and counts as 0.
double DirectionOf(double dx, double dy) {
    if (dx == 0 && dy == 0) return 0;
    double a = std::atan2(dy, dx) * kDegreesPerRadian;
    return a < 0 ? a + 360 : a;
}

// Clockwise turn from p to q as seen from c. A negative difference wraps past 0: from 300 to 60
// degrees is -240, hence 120.
double AngleAround(Point p, Point q, Point c) {
    double a = DirectionOf(q.x - c.x, q.y - c.y) - DirectionOf(p.x - c.x, p.y - c.y);
    return a < 0 ? a + 360 : a;
}

// Works on a bounded copy, so x + w and y + h cannot overflow even if the caller's entry was never
// bounded.
TSkinZone ZoneFromItem(const SkinItem& entry) {
    SkinItem item = entry;
    BoundSkinItem(item);
    TSkinZone z;
    z.Rect = {item.x, item.y, item.x + item.w, item.y + item.h};
    z.OuterRadius = item.outerRadius;
    z.InnerRadius = item.innerRadius;
    z.Center = {item.cx, item.cy};
    z.ArcStart = {item.sx, item.sy};
    z.ArcEnd = {item.ex, item.ey};
    // Absent fields are -1, so a partly given ring falls back to a plain rectangle, and a ring
    // lacking arc points stays a full ring with a Sweep of 360.
    z.IsRing = item.cx >= 0 && item.cy >= 0 && item.outerRadius > 0 && item.innerRadius > 0 &&
               item.innerRadius < item.outerRadius;
    z.IsArc = z.IsRing && item.sx >= 0 && item.sy >= 0 && item.ex >= 0 && item.ey >= 0;
    if (z.IsArc) {
        z.Sweep = AngleAround(z.ArcStart, z.ArcEnd, z.Center);
        z.StartAngle = DirectionOf(z.ArcStart.x - z.Center.x, z.ArcStart.y - z.Center.y);
    }
    if (z.IsRing) z.MidRadius = (item.outerRadius + item.innerRadius) / 2;
    return z;
}

// Cheap tests come first: rectangle, then ring, then arc. The right and bottom edges count as
// inside here, unlike the half-open rectangles used for regions.
bool HitTestZone(const TSkinButton& button, const TSkinZone& zone, int x, int y) {
    const PixelRect& r = zone.Rect;
    if (x < r.left || x > r.right || y < r.top || y > r.bottom) return false;
    if (!zone.IsRing) return true;
    double dx = static_cast<double>(x) - zone.Center.x, dy = static_cast<double>(y) - zone.Center.y;
    // The distance is truncated, so a point 20.9 pixels from the centre still hits an outer radius
    // of 20.
    auto d = static_cast<long long>(std::sqrt(dx * dx + dy * dy));
    if (d > zone.OuterRadius || (zone.InnerRadius >= 1 && d < zone.InnerRadius)) return false;
    if (!zone.IsArc) return true;
    if (AngleAround(zone.ArcStart, {x, y}, zone.Center) <= zone.Sweep) return true;
    // The thumb can reach past the ends of the arc; there it still takes the mouse, though only
    // within the ring's radii tested above.
    const PixelRect& t = button.Slider.Thumb.Rect;
    return button.Kind == skSlider && x >= t.left && x <= t.right && y >= t.top && y <= t.bottom;
}

// ---- value rules

void KeepThumbInTrack(TSkinButton& b) {
    // Each axis shifts on its own and both edges move by the same amount, so the thumb keeps its
    // size.
    PixelRect& t = b.Slider.Thumb.Rect;
    const PixelRect& k = b.Slider.Track.Rect;
    const int dx = ShiftInside(t.left, t.right, k.left, k.right);
    t.left += dx;
    t.right += dx;
    const int dy = ShiftInside(t.top, t.bottom, k.top, k.bottom);
    t.top += dy;
    t.bottom += dy;
}

// The angle counts from the arc's start, not from the x axis. The thumb's centre lands on the
// circle midway between the two radii, and its size is kept.
void CentreThumbAtAngle(TSkinButton& b, double angle) {
    PixelRect& t = b.Slider.Thumb.Rect;
    int w = t.Width(), h = t.Height();
    double direction = (b.Main.StartAngle + angle) / kDegreesPerRadian;
    int x = static_cast<int>(std::cos(direction) * b.Main.MidRadius + b.Main.Center.x);
    int y = static_cast<int>(std::sin(direction) * b.Main.MidRadius + b.Main.Center.y);
    t.left = x - w / 2;
    t.right = t.left + w;
    t.top = y - h / 2;
    t.bottom = t.top + h;
}

// Derives the thumb rectangle from the value. The thumb's current size is an input, so once the
// rectangle is emptied here, later calls leave it empty until it is set again.
void PlaceSliderThumb(TSkinButton& b) {
    PixelRect& t = b.Slider.Thumb.Rect;
    if (t.IsEmpty() || b.Slider.Max <= b.Slider.Min) {
        t = {};
        return;
    }
    int w = t.Width();
    // Steps from the track's start; widening first keeps the subtraction from overflowing for
    // extreme ranges.
    long long p = b.Slider.Reversed ? static_cast<long long>(b.Slider.Max) - b.Slider.Value
                                   : static_cast<long long>(b.Slider.Value) - b.Slider.Min;
    long long range = static_cast<long long>(b.Slider.Max) - b.Slider.Min;
    if (!b.Main.IsRing) {
        // The thumb's left edge travels the track's width less its own. Track 10 to 120, thumb 10
        // wide, range 0 to 100: one pixel per step, so value 25 puts left at 35.
        float step = static_cast<float>(b.Slider.Track.Rect.Width() - w) / static_cast<float>(range);
        t.left = b.Slider.Track.Rect.left + static_cast<int>(static_cast<float>(p) * step + 0.5f);
        t.right = t.left + w;
    } else {
        double angle = b.Main.Sweep / static_cast<double>(range) * static_cast<double>(p) + 0.5;
        // Kept for the painting code, which ends the slider's fill at StartAngle plus this angle.
        b.Slider.Thumb.Sweep = angle;
        CentreThumbAtAngle(b, angle);
    }
    KeepThumbInTrack(b);
}

void ApplySliderValue(TSkinButton& b, int value) {
    if (b.Kind != skSlider) return;
    b.Slider.Value = ClampInt(value, b.Slider.Min, b.Slider.Max);
    // While the thumb is captured the value changes but the thumb stays where the drag put it.
    if (!b.Slider.Thumb.Captured) PlaceSliderThumb(b);
}

// Inverse of PlaceSliderThumb. On false, value is left untouched: the range is empty or the point
// lies beyond the arc's sweep.
bool SliderValueAt(const TSkinButton& b, int x, int y, int& value) {
    const PixelRect& track = b.Slider.Track.Rect;
    x = ClampInt(x, track.left, track.right);
    if (b.Slider.Max <= b.Slider.Min) return false;
    long long range = static_cast<long long>(b.Slider.Max) - b.Slider.Min;
    long long p = 0;
    if (b.Main.IsRing) {
        double a = AngleAround(b.Main.ArcStart, {x, y}, b.Main.Center);
        if (a > b.Main.Sweep) return false;
        if (b.Main.Sweep > 0) {
            float q = static_cast<float>(range) / static_cast<float>(b.Main.Sweep);
            p = static_cast<long long>(static_cast<float>(a) * q + 0.5f);
        }
    } else if (track.Width() > 0) {
        // The track is split into range + 1 equal bands, one per value. With 0 to 4 on 100 pixels,
        // offset 39 gives 1.95, hence 1; the right edge gives 5, which the clamp below brings to
        // 4.
        float q = static_cast<float>(range + 1) / static_cast<float>(track.Width());
        p = static_cast<long long>(static_cast<float>(x - track.left) * q);
    }
    long long v = b.Slider.Reversed ? b.Slider.Max - p : b.Slider.Min + p;
    value = static_cast<int>(v < b.Slider.Min ? b.Slider.Min : (v > b.Slider.Max ? b.Slider.Max : v));
    return true;
}

// True only when the value changed, so a move within one value's band reports nothing.
bool ApplySliderPointer(TSkinButton& b, int x, int y) {
    int value = 0;
    if (!SliderValueAt(b, x, y, value) || value == b.Slider.Value) return false;
    ApplySliderValue(b, value);
    return true;
}

void ApplySpinValue(TSkinButton& b, int value, const std::u16string& text) {
    if (b.Kind != skSpin) return;
    b.Spin.Value = ClampInt(value, b.Spin.Min, b.Spin.Max);
    b.Caption = b.Spin.ShowNumber ? DecimalText(b.Spin.Value) : text;
}

bool StepSpin(TSkinButton& b, bool up) {
    // Computed in 64 bits so that a step from INT_MAX cannot wrap before the limit check.
    long long next = static_cast<long long>(b.Spin.Value) + (up ? 1 : -1);
    if (up ? next > b.Spin.Max : next < b.Spin.Min) return false;
    // The present caption is passed back in, so a spin that does not show its number keeps its
    // text.
    std::u16string text = b.Caption;
    ApplySpinValue(b, static_cast<int>(next), text);
    return true;
}

void ApplyGaugeValue(TSkinButton& b, int value) {
    if (b.Kind != skGauge) return;
    // Stored unclamped, since a negative value means "none" and shows "?"; the percent functions
    // clamp it themselves.
    b.Gauge.Value = value;
    if (!b.Gauge.ShowText) {
        b.Caption.clear();
    } else if (value < 0) {
        b.Caption.assign(1, u'?');
    } else {
        b.Caption = DecimalText(GaugeTextPercent(value, b.Gauge.Min, b.Gauge.Max)) + u"%";
    }
}

// Rounds down: 1 of 0 to 3 is 33. An empty or upside-down range gives 0, as the clamp ends at min
// and the divisor becomes 1.
int GaugeTextPercent(int value, int min, int max) {
    long long range = static_cast<long long>(max) - min;
    if (range <= 0) range = 1;
    long long v = ClampInt(value, min, max);
    long long percent = (v - min) * 100 / range;
    return static_cast<int>(percent < 0 ? 0 : (percent > 100 ? 100 : percent));
}

int GaugeBarPercent(const TSkinButton& b) {
    long long range = static_cast<long long>(b.Gauge.Max) - b.Gauge.Min;
    if (range < 1) range = 1;
    long long v = ClampInt(b.Gauge.Value, b.Gauge.Min, b.Gauge.Max);
    // Rounds up, so any value above Min shows some bar: 1 of 0 to 200 gives 1 here but 0 in the
    // text.
    long long percent = ((v - b.Gauge.Min) * 100 + range - 1) / range;
    return static_cast<int>(percent < 0 ? 0 : (percent > 100 ? 100 : percent));
}

// One rectangle, a pixel high, for each run of pixels that differ from the key colour. Keyed
// columns 0, 1 and 5 in a row of 7 give [2, 5) and [6, 7).
std::vector<PixelRect> BuildRegionRects(const Bitmap& mask, Color keyColor) {
    std::vector<PixelRect> rects;
    rects.reserve(static_cast<std::size_t>(mask.height));
    for (int y = 0; y < mask.height; ++y) {
        const std::uint8_t* row = mask.Row(y);
        int x = 0;
        while (x < mask.width) {
            auto keyed = [&](int i) {
                const std::uint8_t* p = row + i * 3;
                // Rows store blue, green, red, so the bytes go in reversed.
                return MakeColor(p[2], p[1], p[0]) == keyColor;
            };
            while (x < mask.width && keyed(x)) ++x;
            if (x >= mask.width) break;
            int start = x;
            while (x < mask.width && !keyed(x)) ++x;
            rects.push_back({start, y, x, y + 1});
        }
    }
    return rects;
}

std::vector<PixelRect> ScaleRegionRects(const std::vector<PixelRect>& rects, int maskWidth, int maskHeight, int width,
                                        int height) {
    std::vector<PixelRect> out;
    if (maskWidth <= 0 || maskHeight <= 0 || width <= 0 || height <= 0) return out;
    // Each mask row's rectangles (they come row by row, left to right).
    std::vector<std::size_t> rowBegin(static_cast<std::size_t>(maskHeight) + 1, rects.size());
    // Walking backwards leaves each row's lowest index in place.
    for (std::size_t i = rects.size(); i-- > 0;) {
        const int y = rects[i].top;
        if (y >= 0 && y < maskHeight) rowBegin[static_cast<std::size_t>(y)] = i;
    }
    // A row without rectangles takes the next row's start, which makes its own range empty.
    for (int y = maskHeight; y-- > 0;)
        rowBegin[static_cast<std::size_t>(y)] = std::min(rowBegin[static_cast<std::size_t>(y)], rowBegin[static_cast<std::size_t>(y) + 1]);
    // The resized column x shows mask column (2x + 1) * maskWidth / (2 width), rising with x: the
    // mask columns [a, b) become the columns [first[a], first[b]) (none when the picture shrinks
    // past them).
    std::vector<int> first(static_cast<std::size_t>(maskWidth) + 1, width);
    // For mask width 4 and width 2, the samples are mask columns 1 and 3, so first becomes 0, 0,
    // 1, 1, 2: mask column 1 maps to [0, 1), while column 0 alone vanishes.
    for (int x = 0, next = 0; x < width && next <= maskWidth; ++x) {
        const auto column = static_cast<int>((2LL * x + 1) * maskWidth / (2LL * width));
        while (next <= column && next <= maskWidth) first[static_cast<std::size_t>(next++)] = x;
    }
    auto columnStart = [&](int a) { return first[static_cast<std::size_t>(std::clamp(a, 0, maskWidth))]; };
    out.reserve(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        // Samples at the row's middle, like the columns; the result stays below maskHeight, so row
        // + 1 is a valid index.
        const auto row = static_cast<std::size_t>((2LL * y + 1) * maskHeight / (2LL * height));
        const std::size_t rowStart = out.size();
        for (std::size_t i = rowBegin[row]; i < rowBegin[row + 1]; ++i) {
            const int left = columnStart(rects[i].left), right = columnStart(rects[i].right);
            if (left >= right) continue;
            // Runs whose gap vanished in the shrink are one run.
            if (out.size() > rowStart && out.back().right == left)
                out.back().right = right;
            else
                out.push_back({left, y, right, y + 1});
        }
    }
    return out;
}

}  // namespace talvaron

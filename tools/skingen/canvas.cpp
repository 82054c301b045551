/*
 * Draws smooth-edged shapes into a buffer of float colours on a 0 to 255 scale. A shape is a
 * function giving the signed distance from a point to its edge, negative inside, together with a
 * box that limits where it is evaluated; combining shapes wraps their functions and derives a new
 * box. Canvas walks the pixels of that box, turns the distance at each pixel's centre into an
 * opacity and mixes in the colour the paint gives there. A box that is too small cuts the drawing
 * off. Values are rounded and limited only when the bytes are produced.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>

namespace skingen {

namespace {

constexpr float kPi = 3.14159265358979f;

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
float Len(float x, float y) { return std::sqrt(x * x + y * y); }

// Projects p onto the segment and limits the foot to its ends. For a (0,0), b (10,0), p (13,4), t
// is 1.3, limited to 1, and the distance is 5. Equal ends give the distance to a instead of a
// division by zero.
float SegmentDistance(Pt p, Pt a, Pt b) {
    const float bax = b.x - a.x, bay = b.y - a.y;
    const float pax = p.x - a.x, pay = p.y - a.y;
    const float len2 = bax * bax + bay * bay;
    const float t = len2 > 0 ? Clamp01((pax * bax + pay * bay) / len2) : 0.0f;
    return Len(pax - bax * t, pay - bay * t);
}

Box Hull(const Box& a, const Box& b) {
    return Box{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

}  // namespace

// The share t is not limited here, so callers keep it within 0 to 1.
Rgb Mix(Rgb a, Rgb b, float t) {
    return Rgb{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb Scale(Rgb a, float k) { return Rgb{a.r * k, a.g * k, a.b * k}; }

Shape RoundRect(float x, float y, float w, float h, float r) {
    const float cx = x + w / 2, cy = y + h / 2, hx = w / 2, hy = h / 2;
    // A radius above half the shorter side would make the corners overlap; limited, it ends in a
    // capsule or a circle.
    r = std::min(r, std::min(hx, hy));
    return Shape{[=](float px, float py) {
                     // Folds the point into one corner by symmetry. For a 20 by 20 box at 0,0 with
                     // r = 4, the point (20,10) gives q = (4,-6) and distance 0, while the corner
                     // (20,20) gives 5.66 - 4 = 1.66, outside.
                     const float qx = std::fabs(px - cx) - hx + r;
                     const float qy = std::fabs(py - cy) - hy + r;
                     return Len(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
                 },
                 Box{x, y, x + w, y + h}};
}

Shape Circle(float cx, float cy, float r) {
    return Shape{[=](float px, float py) { return Len(px - cx, py - cy) - r; }, Box{cx - r, cy - r, cx + r, cy + r}};
}

Shape Ring(float cx, float cy, float inner, float outer) {
    return Shape{[=](float px, float py) {
                     const float d = Len(px - cx, py - cy);
                     // The larger of the two is negative only between the radii: for 8 and 10, d =
                     // 9 gives -1 and d = 5 gives 3.
                     return std::max(d - outer, inner - d);
                 },
                 Box{cx - outer, cy - outer, cx + outer, cy + outer}};
}

// Angles run from the x axis towards growing y, and the sweep must not be negative. The ends are
// round and reach half the width beyond the sweep.
Shape ArcBand(Pt centre, float radius, float width, float fromDeg, float sweepDeg) {
    const float cx = centre.x, cy = centre.y;
    const float half = width / 2;
    const float a0 = fromDeg * kPi / 180, a1 = (fromDeg + sweepDeg) * kPi / 180;
    const Pt p0{cx + std::cos(a0) * radius, cy + std::sin(a0) * radius};
    const Pt p1{cx + std::cos(a1) * radius, cy + std::sin(a1) * radius};
    const float r = radius + half;
    return Shape{[=](float px, float py) {
                     // Measured from the start angle and brought into 0 to 360, so arcs may cross
                     // zero: from 350 with a sweep of 40, a point at 10 degrees gives -340, then
                     // 20, and lies within.
                     float ang = std::atan2(py - cy, px - cx) * 180 / kPi - fromDeg;
                     while (ang < 0) ang += 360;
                     while (ang >= 360) ang -= 360;
                     if (ang <= sweepDeg) return std::fabs(Len(px - cx, py - cy) - radius) - half;
                     return std::min(Len(px - p0.x, py - p0.y), Len(px - p1.x, py - p1.y)) - half;
                 },
                 Box{cx - r, cy - r, cx + r, cy + r}};
}

Shape Capsule(Pt a, Pt b, float radius) {
    return Shape{[=](float px, float py) { return SegmentDistance(Pt{px, py}, a, b) - radius; },
                 Box{std::min(a.x, b.x) - radius, std::min(a.y, b.y) - radius, std::max(a.x, b.x) + radius,
                     std::max(a.y, b.y) + radius}};
}

Shape Polygon(std::vector<Pt> pts) {
    // Starts inside out so that the first point sets all four sides. Without points it stays so,
    // and nothing is drawn.
    Box b{1e9f, 1e9f, -1e9f, -1e9f};
    // Has to come before the lambda, which moves the points away.
    for (const Pt& p : pts) b = Hull(b, Box{p.x, p.y, p.x, p.y});
    return Shape{[pts = std::move(pts)](float px, float py) {
                     float best = 1e9f;
                     bool inside = false;
                     const std::size_t n = pts.size();
                     // j trails i by one and starts at the last point, which closes the outline.
                     for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
                         const Pt& a = pts[i];
                         const Pt& c = pts[j];
                         best = std::min(best, SegmentDistance(Pt{px, py}, a, c));
                         // Counts the edges crossed by a ray towards larger x; an odd number means
                         // inside. The first condition rules out level edges, so the division is
                         // never by zero, and counts a corner shared by two edges once.
                         if ((a.y > py) != (c.y > py) && px < (c.x - a.x) * (py - a.y) / (c.y - a.y) + a.x)
                             inside = !inside;
                     }
                     return inside ? -best : best;
                 },
                 b};
}

Shape Union(const Shape& a, const Shape& b) {
    return Shape{[a, b](float x, float y) { return std::min(a.At(x, y), b.At(x, y)); }, Hull(a.bounds, b.bounds)};
}
Shape Intersect(const Shape& a, const Shape& b) {
    // For shapes that lie apart this box turns inside out, which leaves ForBox few or no pixels.
    const Box bb{std::max(a.bounds.x0, b.bounds.x0), std::max(a.bounds.y0, b.bounds.y0),
                 std::min(a.bounds.x1, b.bounds.x1), std::min(a.bounds.y1, b.bounds.y1)};
    return Shape{[a, b](float x, float y) { return std::max(a.At(x, y), b.At(x, y)); }, bb};
}
Shape Subtract(const Shape& a, const Shape& b) {
    // Negating b swaps its inside and outside. Taking away cannot enlarge a, so its box still
    // fits.
    return Shape{[a, b](float x, float y) { return std::max(a.At(x, y), -b.At(x, y)); }, a.bounds};
}
Shape Offset(const Shape& s, float by) {
    // Growing by 3 turns a distance of 2 into -1, inside. A negative value shrinks the shape, and
    // its box is kept as it was.
    return Shape{[s, by](float x, float y) { return s.At(x, y) - by; }, s.bounds.Grow(std::max(by, 0.0f))};
}
Shape Outline(const Shape& s, float width) {
    return Shape{[s, width](float x, float y) {
                     const float d = s.At(x, y);
                     // The band lies inside the edge, so the box still fits. With width 2, d = -1
                     // gives -1, in the band, and d = -3 gives 1, in the hollow.
                     return std::max(d, -d - width);
                 },
                 s.bounds};
}
Shape Translate(const Shape& s, float dx, float dy) {
    return Shape{[s, dx, dy](float x, float y) { return s.At(x - dx, y - dy); }, s.bounds.Shift(dx, dy)};
}

// A Catmull-Rom curve through all control points, returning steps points for each. At t = 0 the
// formula gives the control point itself; t = 1 is left to the next segment, so no point comes
// twice.
std::vector<Pt> SmoothClosed(const std::vector<Pt>& c, int steps) {
    std::vector<Pt> out;
    const std::size_t n = c.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Adding n first keeps the unsigned index from going below zero at i = 0.
        const Pt& p0 = c[(i + n - 1) % n];
        const Pt& p1 = c[i];
        const Pt& p2 = c[(i + 1) % n];
        const Pt& p3 = c[(i + 2) % n];
        for (int s = 0; s < steps; ++s) {
            const float t = static_cast<float>(s) / steps, t2 = t * t, t3 = t2 * t;
            auto cr = [&](float a, float b, float cc, float d) {
                return 0.5f * ((2 * b) + (-a + cc) * t + (2 * a - 5 * b + 4 * cc - d) * t2 + (-a + 3 * b - 3 * cc + d) * t3);
            };
            out.push_back(Pt{cr(p0.x, p1.x, p2.x, p3.x), cr(p0.y, p1.y, p2.y, p3.y)});
        }
    }
    return out;
}

Paint Solid(Rgb c) {
    return [c](float, float) { return c; };
}
Paint VGradient(float y0, Rgb top, float y1, Rgb bottom) {
    // Beyond the ends the end colours continue. y0 and y1 must differ, as their distance is the
    // divisor.
    return [=](float, float y) { return Mix(top, bottom, Clamp01((y - y0) / (y1 - y0))); };
}
Paint HGradient(float x0, Rgb left, float x1, Rgb right) {
    return [=](float x, float) { return Mix(left, right, Clamp01((x - x0) / (x1 - x0))); };
}
Paint Radial(float cx, float cy, float r, Rgb inner, Rgb outer) {
    return [=](float x, float y) { return Mix(inner, outer, Clamp01(Len(x - cx, y - cy) / r)); };
}

Canvas::Canvas(int w, int h, Rgb fill)
    : w_(w), h_(h), px_(static_cast<std::size_t>(w) * h, fill), clip_{0, 0, float(w), float(h)} {}

void Canvas::BlendPixel(int x, int y, Rgb c, float a) {
    // Callers may pass pixels off the canvas or an opacity above 1, which counts as 1. The clip
    // includes its left and top sides but not its right and bottom ones.
    if (x < 0 || y < 0 || x >= w_ || y >= h_ || a <= 0) return;
    if (x < clip_.x0 || y < clip_.y0 || x >= clip_.x1 || y >= clip_.y1) return;
    Rgb& d = px_[static_cast<std::size_t>(y) * w_ + x];
    d = Mix(d, c, a > 1 ? 1 : a);
}

namespace {
template <typename F>
void ForBox(const Box& b, int w, int h, F&& f) {
    // One pixel more on each side, because the soft edge reaches half a pixel beyond the shape;
    // the result is then limited to the canvas.
    const int x0 = std::max(0, static_cast<int>(std::floor(b.x0)) - 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(b.y0)) - 1);
    const int x1 = std::min(w, static_cast<int>(std::ceil(b.x1)) + 1);
    const int y1 = std::min(h, static_cast<int>(std::ceil(b.y1)) + 1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) f(x, y, x + 0.5f, y + 0.5f);
}
}  // namespace

void Canvas::Fill(const Shape& s, const Paint& p, float opacity) {
    ForBox(s.bounds, w_, h_, [&](int x, int y, float fx, float fy) {
        // The edge fades over one pixel: a distance of -0.5 covers fully, 0 by half, 0.5 not at
        // all.
        const float cov = Clamp01(0.5f - s.At(fx, fy));
        if (cov > 0) BlendPixel(x, y, p(fx, fy), cov * opacity);
    });
}

void Canvas::Shadow(const Shape& s, Pt offset, float blur, Rgb c, float opacity) {
    const float dx = offset.x, dy = offset.y;
    ForBox(s.bounds.Shift(dx, dy).Grow(blur * 2), w_, h_, [&](int x, int y, float fx, float fy) {
        const float d = s.At(fx - dx, fy - dy);
        // The profile of a straight edge under a Gaussian blur with a deviation of half of blur:
        // 0.5 at the edge and about 0.00003 at 2 * blur, where the box ends. The small addend
        // avoids dividing by zero when blur is 0.
        const float a = 0.5f * std::erfc(d / (blur * 0.7071f + 1e-3f));
        BlendPixel(x, y, c, a * opacity);
    });
}

void Canvas::Glow(const Shape& s, float radius, Rgb c, float opacity) {
    ForBox(s.bounds.Grow(radius), w_, h_, [&](int x, int y, float fx, float fy) {
        const float d = s.At(fx, fy);
        // The shape itself stays untouched; outside it the light falls with the square, so halfway
        // out a quarter of the opacity is left.
        if (d <= 0) return;
        const float t = Clamp01(1 - d / radius);
        BlendPixel(x, y, c, t * t * opacity);
    });
}

void Canvas::FillRectExact(int x, int y, int w, int h, Rgb c) {
    for (int yy = std::max(0, y); yy < std::min(h_, y + h); ++yy)
        for (int xx = std::max(0, x); xx < std::min(w_, x + w); ++xx)
            if (xx >= clip_.x0 && yy >= clip_.y0 && xx < clip_.x1 && yy < clip_.y1) Set(xx, yy, c);
}

void Canvas::Grain(IntRect area, float amplitude, std::uint32_t seed) {
    const int x = area.x, y = area.y, w = area.w, h = area.h;
    for (int yy = std::max(0, y); yy < std::min(h_, y + h); ++yy)
        for (int xx = std::max(0, x); xx < std::min(w_, x + w); ++xx) {
            if (xx < clip_.x0 || yy < clip_.y0 || xx >= clip_.x1 || yy >= clip_.y1) continue;
            // The noise depends only on position and seed, so the same call gives the same grain
            // in every run.
            std::uint32_t v = static_cast<std::uint32_t>(xx) * 73856093u ^ static_cast<std::uint32_t>(yy) * 19349663u ^ seed;
            v ^= v >> 13;
            v *= 0x5bd1e995u;
            v ^= v >> 15;
            // A faint diagonal weave under the grain, like brushed carbon.
            const float weave = (((xx + yy) / 3 + (xx - yy + 4096) / 3) % 2 == 0) ? 0.6f : -0.6f;
            // Grain gives up to 0.5 and weave 0.18 of the amplitude, so a pixel moves by at most
            // 0.68 of it. All three channels get the same change, which adds no tint.
            const float n = ((v & 0xFF) / 255.0f - 0.5f) * amplitude + weave * amplitude * 0.3f;
            Rgb& d = px_[static_cast<std::size_t>(yy) * w_ + xx];
            d = Rgb{d.r + n, d.g + n, d.b + n};
        }
}

void Canvas::Blit(const Canvas& src, IntRect from, int dx, int dy) {
    const int sx = from.x, sy = from.y, w = from.w, h = from.h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int X = sx + x, Y = sy + y, DX = dx + x, DY = dy + y;
            // Tested for each pixel, so a rectangle reaching over the border of either canvas is
            // copied in part.
            if (X < 0 || Y < 0 || X >= src.w_ || Y >= src.h_ || DX < 0 || DY < 0 || DX >= w_ || DY >= h_) continue;
            Set(DX, DY, src.Get(X, Y));
        }
}

std::vector<std::uint8_t> Canvas::ToBgr() const {
    std::vector<std::uint8_t> out(px_.size() * 3);
    // Rounds halves up and limits to a byte: 127.5 becomes 128, -3 becomes 0 and 260 becomes 255.
    // Grain can push values out of range like this.
    auto q = [](float v) {
        const float r = std::floor(v + 0.5f);
        return static_cast<std::uint8_t>(r < 0 ? 0 : (r > 255 ? 255 : r));
    };
    for (std::size_t i = 0; i < px_.size(); ++i) {
        // Three bytes per pixel with blue first, rows in order of y and no padding between them.
        out[i * 3] = q(px_[i].b);
        out[i * 3 + 1] = q(px_[i].g);
        out[i * 3 + 2] = q(px_[i].r);
    }
    return out;
}

}  // namespace skingen

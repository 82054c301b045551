// A floating-point RGB drawing surface with anti-aliased shapes described by signed distance
// functions: rounded rectangles, circles, rings, arcs, capsules and polygons, filled with solid
// colours or gradients, with soft shadows and glows.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace skingen {

struct Rgb {
    float r = 0, g = 0, b = 0;
};
constexpr Rgb Hex(std::uint32_t rrggbb) {
    return Rgb{static_cast<float>((rrggbb >> 16) & 0xFF), static_cast<float>((rrggbb >> 8) & 0xFF),
               static_cast<float>(rrggbb & 0xFF)};
}
Rgb Mix(Rgb a, Rgb b, float t);
Rgb Scale(Rgb a, float k);

struct Box {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Box Grow(float d) const { return Box{x0 - d, y0 - d, x1 + d, y1 + d}; }
    Box Shift(float dx, float dy) const { return Box{x0 + dx, y0 + dy, x1 + dx, y1 + dy}; }
};

// Negative inside, positive outside, in pixels; `bounds` holds every point with a distance <= 0.
struct Shape {
    std::function<float(float, float)> sdf;
    Box bounds;
    float At(float x, float y) const { return sdf(x, y); }
};

struct Pt {
    float x = 0, y = 0;
};

// Rectangles by their corner and size: in pixels, and in the drawing's (fractional) coordinates.
struct IntRect {
    int x, y, w, h;
};
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    Rect() = default;
    Rect(float left, float top, float width, float height) : x(left), y(top), w(width), h(height) {}
};

Shape RoundRect(float x, float y, float w, float h, float r);
Shape Circle(float cx, float cy, float r);
Shape Ring(float cx, float cy, float inner, float outer);
// A band of the given width along the circle of radius `radius`, clockwise (screen angles, degrees)
// from `fromDeg` over `sweepDeg`, with round ends.
Shape ArcBand(Pt centre, float radius, float width, float fromDeg, float sweepDeg);
Shape Capsule(Pt a, Pt b, float radius);
Shape Polygon(std::vector<Pt> points);
Shape Union(const Shape& a, const Shape& b);
Shape Intersect(const Shape& a, const Shape& b);
Shape Subtract(const Shape& a, const Shape& b);
Shape Offset(const Shape& s, float by);  // grows (positive) or shrinks the shape
Shape Outline(const Shape& s, float width);  // a band of `width` just inside the outline
Shape Translate(const Shape& s, float dx, float dy);
// A smooth closed curve through the control points (Catmull-Rom), as a polygon.
std::vector<Pt> SmoothClosed(const std::vector<Pt>& control, int stepsPerSegment);

using Paint = std::function<Rgb(float, float)>;
Paint Solid(Rgb c);
Paint VGradient(float y0, Rgb top, float y1, Rgb bottom);
Paint HGradient(float x0, Rgb left, float x1, Rgb right);
Paint Radial(float cx, float cy, float r, Rgb inner, Rgb outer);

class Canvas {
public:
    Canvas(int w, int h, Rgb fill = Rgb{});
    int Width() const { return w_; }
    int Height() const { return h_; }
    Rgb Get(int x, int y) const { return px_[static_cast<std::size_t>(y) * w_ + x]; }
    void Set(int x, int y, Rgb c) { px_[static_cast<std::size_t>(y) * w_ + x] = c; }
    void BlendPixel(int x, int y, Rgb c, float alpha);
    // Drawing is limited to this rectangle (the whole canvas by default).
    void SetClip(int x, int y, int w, int h) { clip_ = Box{float(x), float(y), float(x + w), float(y + h)}; }
    void ResetClip() { clip_ = Box{0, 0, float(w_), float(h_)}; }

    void Fill(const Shape& s, const Paint& p, float opacity = 1.0f);
    void Fill(const Shape& s, Rgb c, float opacity = 1.0f) { Fill(s, Solid(c), opacity); }
    // A blurred copy of the shape's silhouette, moved by (dx, dy).
    void Shadow(const Shape& s, Pt offset, float blur, Rgb c, float opacity);
    // Light falling off outside the shape over `radius` pixels.
    void Glow(const Shape& s, float radius, Rgb c, float opacity);
    // Fills a pixel-aligned rectangle exactly (no anti-aliasing), clipped to the canvas.
    void FillRectExact(int x, int y, int w, int h, Rgb c);
    // Adds a fine deterministic grain inside the rectangle (amplitude in colour levels).
    void Grain(IntRect area, float amplitude, std::uint32_t seed);
    // Copies a rectangle of another canvas to (dx, dy).
    void Blit(const Canvas& src, IntRect from, int dx, int dy);

    // 8-bit BGR rows, top-down, rounded and clamped.
    std::vector<std::uint8_t> ToBgr() const;

private:
    int w_, h_;
    std::vector<Rgb> px_;
    Box clip_;
};

}  // namespace skingen

/*
 * Paints the parts of the skin pictures onto a Canvas: window frames, panels, control faces,
 * stroked letters and icons. Each painter builds Shapes from a box or a centre point and lays
 * fills, outlines and glows over one another, so the order of calls inside a painter decides what
 * stays visible. Faces that take a State draw the picture for that one state, and a caller wanting
 * the full set calls them once per state. Letters and the line parts of icons end up in Stroke,
 * which turns a list of points into one filled shape. Nothing is remembered between calls except
 * the constant glyph table, which is built on first use.
 */
#include "widgets.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace skingen {

namespace {

constexpr float kPi = 3.14159265358979f;

// Draws a polyline with round ends and joints. The list must hold at least one point: a single
// point becomes a dot of diameter width, and two or more become a chain of capsules.
void Stroke(Canvas& c, const std::vector<Pt>& pts, float width, Rgb col, float opacity = 1) {
    if (pts.size() == 1) {
        c.Fill(Circle(pts[0].x, pts[0].y, width / 2), col, opacity);
        return;
    }
    // The segments are merged into one shape and filled once. Filling them one by one would blend
    // the overlapping joints twice and leave darker spots whenever opacity is below 1.
    Shape s = Capsule(pts[0], pts[1], width / 2);
    for (std::size_t i = 2; i < pts.size(); ++i) s = Union(s, Capsule(pts[i - 1], pts[i], width / 2));
    c.Fill(s, col, opacity);
}

Pt P(float x, float y) { return Pt{x, y}; }

}  // namespace

Rgb InkFor(State s) {
    switch (s) {
        case State::Normal: return pal::kInk;
        case State::Over: return Hex(0xe8e8ec);
        case State::Down: return pal::kInkBright;
        case State::Disable: return pal::kInkDim;
    }
    // Reached only for a value outside the four enumerators, which then gets the normal ink.
    return pal::kInk;
}

// Paints from back to front: body, title band, red line, then the rim. The band's rectangle starts
// 20 pixels outside the canvas at the left, top and right, so only its lower edge at titleHeight
// cuts the outline; the other sides follow the window's own shape.
void WindowFrame(Canvas& c, const Shape& outline, float titleHeight) {
    const float W = static_cast<float>(c.Width()), H = static_cast<float>(c.Height());
    c.Fill(outline, VGradient(0, pal::kBack1, H, pal::kBack0));
    c.Grain(IntRect{0, 0, c.Width(), c.Height()}, 2.2f, 0x5eed);
    // Title band with a soft red glow along its lower edge.
    const Shape title = Intersect(outline, RoundRect(-20, -20, W + 40, titleHeight + 20, 0));
    c.Fill(title, VGradient(0, Hex(0x26282e), titleHeight, Hex(0x17181c)));
    c.Grain(IntRect{0, 0, c.Width(), static_cast<int>(titleHeight)}, 1.6f, 0x7177);
    c.Glow(RoundRect(W * 0.12f, titleHeight - 1, W * 0.76f, 1, 0.5f), 10, pal::kRed, 0.35f);
    // The two-pixel line is made of two halves because each gradient has only two colours. With a
    // width of 600 the first runs from dark red at 0 to red at 300 and the second back to dark red
    // at 600, so they meet in the same colour. Intersecting with the outline keeps the ends inside
    // a shaped window.
    c.Fill(Intersect(outline, RoundRect(0, titleHeight - 1, W, 2, 0)), HGradient(0, pal::kRedDark, W / 2, pal::kRed), 0.9f);
    c.Fill(Intersect(outline, RoundRect(W / 2, titleHeight - 1, W / 2, 2, 0)), HGradient(W / 2, pal::kRed, W, pal::kRedDark), 0.9f);
    // Edge: a thin red line inside the outline over a dark rim.
    c.Fill(Outline(outline, 3), Hex(0x08080a));
    // Must follow the dark rim, which covers the same edge and would hide this line if it were
    // drawn later.
    c.Fill(Outline(Offset(outline, -1), 1.2f), pal::kRedDark, 0.9f);
}

// The shadow goes first so that the body covers the part beneath it. The box needs to be wider
// than 2 * r, since the light line under the top edge is shortened by r at both ends to stay clear
// of the rounded corners.
void Panel(Canvas& c, Rect box, float r) {
    const float x = box.x, y = box.y, w = box.w, h = box.h;
    c.Shadow(RoundRect(x, y, w, h, r), Pt{0, 3}, 6, Hex(0x000000), 0.55f);
    c.Fill(RoundRect(x, y, w, h, r), VGradient(y, Hex(0x24262c), y + h, Hex(0x1b1c21)));
    // Grain works on whole pixels, so a fractional box is cut towards zero here while the shapes
    // keep their exact edges.
    c.Grain(IntRect{static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h)}, 1.4f, 0xa11);
    c.Fill(Outline(RoundRect(x, y, w, h, r), 1), pal::kPanelEdge, 0.8f);
    c.Fill(RoundRect(x + r, y + 1, w - 2 * r, 1, 0.5f), Hex(0xffffff), 0.05f);
}

// Reverses the light of Panel to look sunken: a dark strip under the top edge and a faint light
// line along the bottom. The strip is a plain rectangle, so it is intersected with the field to
// keep its square ends from showing outside the rounded corners.
void InsetField(Canvas& c, Rect box, float r) {
    const float x = box.x, y = box.y, w = box.w, h = box.h;
    c.Fill(RoundRect(x, y, w, h, r), pal::kField);
    c.Fill(Intersect(RoundRect(x, y, w, h, r), RoundRect(x, y, w, 3, 0)), Hex(0x000000), 0.5f);
    c.Fill(Outline(RoundRect(x, y, w, h, r), 1), Hex(0x2e3036));
    c.Fill(RoundRect(x + r, y + h - 1, w - 2 * r, 1, 0.5f), Hex(0xffffff), 0.06f);
}

// Takes up two pixel rows, y for the line and y + 1 for a faint highlight, so leave room for both.
void Divider(Canvas& c, float x, float y, float w) {
    c.Fill(RoundRect(x, y, w, 1, 0.5f), HGradient(x, pal::kBack0, x + w, pal::kPanelEdge));
    c.Fill(RoundRect(x, y + 1, w, 1, 0.5f), Hex(0xffffff), 0.04f);
}

// The corner point is where the arms meet; without flips they run right and down. For corner (100,
// 50), len 20 and flipX, the stroke goes (100, 70), (100, 50), (80, 50). The glow follows only the
// first 60 percent of the horizontal arm, here as far as x = 88.
void AccentCorner(Canvas& c, Pt corner, float len, bool flipX, bool flipY) {
    const float x = corner.x, y = corner.y;
    const float sx = flipX ? -1.f : 1.f, sy = flipY ? -1.f : 1.f;
    Stroke(c, {P(x, y + sy * len), P(x, y), P(x + sx * len, y)}, 2.2f, pal::kRed);
    c.Glow(Capsule(P(x, y), P(x + sx * len * 0.6f, y), 1), 6, pal::kRed, 0.25f);
}

// All states share one body, held half a pixel inside the box on each side, so a 100 x 24 box
// gives a 99 x 23 body. Normal and Over have a light line at the top; Down replaces it with a dark
// strip clipped to the body, which makes the button look pushed in.
void ButtonFace(Canvas& c, Rect box, State s, float r) {
    const float x = box.x, y = box.y, w = box.w, h = box.h;
    const Shape body = RoundRect(x + 0.5f, y + 0.5f, w - 1, h - 1, r);
    switch (s) {
        case State::Normal:
            c.Fill(body, VGradient(y, pal::kFace0, y + h, pal::kFace1));
            c.Fill(Outline(body, 1), Hex(0x464952));
            c.Fill(RoundRect(x + r, y + 1.5f, w - 2 * r, 1, 0.5f), Hex(0xffffff), 0.10f);
            break;
        case State::Over:
            c.Fill(body, VGradient(y, Hex(0x45474f), y + h, Hex(0x2c2e34)));
            c.Fill(Outline(Offset(body, -1), 3), pal::kRed, 0.18f);
            c.Fill(Outline(body, 1.2f), pal::kRedBright, 0.95f);
            c.Fill(RoundRect(x + r, y + 1.5f, w - 2 * r, 1, 0.5f), Hex(0xffffff), 0.14f);
            break;
        case State::Down:
            c.Fill(body, VGradient(y, Hex(0xc01824), y + h, Hex(0x7c0e16)));
            c.Fill(Intersect(body, RoundRect(x, y, w, 4, 0)), Hex(0x000000), 0.25f);
            c.Fill(Outline(body, 1.2f), pal::kRedBright);
            break;
        case State::Disable:
            c.Fill(body, Hex(0x1f2024));
            c.Fill(Outline(body, 1), Hex(0x2d2f34));
            break;
    }
}

void TabFace(Canvas& c, Rect box, State s) {
    const float x = box.x, y = box.y, w = box.w, h = box.h;
    // A parallelogram leaning right: the top edge starts 10 pixels in from the left and the bottom
    // edge stops 10 pixels short of the right. Corner pixels outside the slant are not painted, so
    // whatever is already on the canvas shows there.
    const Shape body = Polygon({P(x + 10, y + 0.5f), P(x + w - 0.5f, y + 0.5f), P(x + w - 10, y + h), P(x + 0.5f, y + h)});
    switch (s) {
        case State::Normal:
            c.Fill(body, VGradient(y, Hex(0x2a2c32), y + h, Hex(0x1d1e23)));
            c.Fill(Outline(body, 1), Hex(0x3e414a));
            break;
        case State::Over:
            c.Fill(body, VGradient(y, Hex(0x44464f), y + h, Hex(0x2a2c32)));
            c.Fill(Outline(body, 1.5f), pal::kRedBright);
            // The strip is cut by the body so that its ends follow the slanted sides.
            c.Fill(Intersect(body, RoundRect(x, y + h - 3, w, 3, 0)), pal::kRed);
            break;
        case State::Down:
            c.Fill(body, VGradient(y, Hex(0xd41c2a), y + h, Hex(0x6e0c13)));
            c.Fill(Outline(body, 1.2f), pal::kRedBright);
            c.Fill(RoundRect(x + 14, y + 2, w - 28, 1, 0.5f), Hex(0xffffff), 0.25f);
            break;
        case State::Disable:
            c.Fill(body, Hex(0x1c1d21));
            c.Fill(Outline(body, 1), Hex(0x2a2c31));
            break;
    }
}

// Normal and Disable draw only an outline and leave the title band visible inside it. The danger
// flag changes the colours of Over and Down alone.
void TitleButtonFace(Canvas& c, Rect box, State s, bool danger) {
    const float x = box.x, y = box.y, w = box.w, h = box.h;
    const Shape body = RoundRect(x + 1, y + 1, w - 2, h - 2, 5);
    switch (s) {
        case State::Normal: c.Fill(Outline(body, 1), Hex(0x3a3d45)); break;
        case State::Over:
            c.Fill(body, danger ? Hex(0xb3141f) : Hex(0x3a3c44));
            c.Fill(Outline(body, 1), danger ? pal::kRedBright : pal::kRed);
            break;
        case State::Down:
            c.Fill(body, danger ? Hex(0x7a0c14) : Hex(0x9e1520));
            c.Fill(Outline(body, 1), pal::kRedBright);
            break;
        case State::Disable: c.Fill(Outline(body, 1), Hex(0x2a2c31)); break;
    }
}

// The box is a square at the left end of the area, centred vertically, and the rest of the area
// stays untouched. An area at (10, 30) of 120 x 20 gives b = 16 and a box at (12, 32). The tick
// belongs to the Down picture only. Both sides of the area must be larger than 4.
void CheckFace(Canvas& c, Rect area, State s) {
    const float x = area.x, y = area.y, w = area.w, h = area.h;
    const float b = std::min(w, h) - 4;
    const float bx = x + 2, by = y + (h - b) / 2;
    const Shape box = RoundRect(bx, by, b, b, 3.5f);
    switch (s) {
        case State::Normal:
            c.Fill(box, pal::kField);
            c.Fill(Outline(box, 1.2f), Hex(0x5a5d66));
            break;
        case State::Over:
            c.Fill(box, Hex(0x1a1114));
            c.Fill(Outline(box, 1.4f), pal::kRedBright);
            c.Fill(Outline(Offset(box, -1.4f), 2), pal::kRed, 0.25f);
            break;
        case State::Down:
            c.Fill(box, VGradient(by, pal::kRedBright, by + b, pal::kRedDark));
            c.Fill(Outline(box, 1), Hex(0xff6a76));
            IconCheck(c, bx + b / 2, by + b / 2, b * 0.62f, pal::kInkBright);
            break;
        case State::Disable:
            c.Fill(box, Hex(0x18191c));
            c.Fill(Outline(box, 1), Hex(0x2e3035));
            break;
    }
}

// Unlike CheckFace, the ring is centred in both directions. An 18 x 18 box gives a ring of radius
// 7 and a dot of radius 3.85. The dot and its glow appear only in Down, where the ring keeps the
// same edge colour as in Normal.
void RadioDotFace(Canvas& c, Rect box, State s) {
    const float x = box.x, y = box.y, w = box.w, h = box.h;
    const float cx = x + w / 2, cy = y + h / 2, r = std::min(w, h) / 2 - 2;
    const Shape ring = Circle(cx, cy, r);
    c.Fill(ring, s == State::Disable ? Hex(0x18191c) : pal::kField);
    c.Fill(Outline(ring, 1.3f), s == State::Over ? pal::kRedBright : (s == State::Disable ? Hex(0x2e3035) : Hex(0x5a5d66)));
    if (s == State::Down) {
        c.Glow(Circle(cx, cy, r * 0.5f), r * 0.6f, pal::kRedBright, 0.6f);
        c.Fill(Circle(cx, cy, r * 0.55f), Radial(cx - 1, cy - 1, r * 0.6f, Hex(0xff7a84), pal::kRed));
    }
}

void SpinFace(Canvas& c, Rect box, State s) {
    const float x = box.x, y = box.y, w = box.w, h = box.h;
    // Text part (always drawn from the normal picture by the program) and a 15-pixel arrow column.
    InsetField(c, Rect(x + 0.5f, y + 0.5f, w - 17, h - 1), 4);
    // Taking the floor of half the height puts the split on a whole pixel when y and h are whole,
    // and gives an odd row to the upper button. With y = 0 and h = 21, mid is 11: the upper button
    // spans 0.5 to 11 and the lower one 12 to 20.5, leaving a one-pixel gap.
    const float ax = x + w - 15, mid = y + h - std::floor(h / 2);
    const Shape up = RoundRect(ax + 0.5f, y + 0.5f, 14, mid - y - 0.5f, 3);
    const Shape dn = RoundRect(ax + 0.5f, mid + 1, 14, y + h - mid - 1.5f, 3);
    // Both buttons get the same state. Their gradients run over the full box height, so the two
    // read as one column split in the middle instead of each repeating the whole gradient.
    for (const Shape* z : {&up, &dn}) {
        switch (s) {
            case State::Normal: c.Fill(*z, VGradient(y, pal::kFace0, y + h, pal::kFace1)); break;
            case State::Over: c.Fill(*z, Hex(0x4a4d56)); c.Fill(Outline(*z, 1), pal::kRed); break;
            case State::Down: c.Fill(*z, VGradient(y, Hex(0xc01824), y + h, Hex(0x7c0e16))); break;
            case State::Disable: c.Fill(*z, Hex(0x1f2024)); break;
        }
    }
    const Rgb ink = InkFor(s);
    // Centres of the two arrows, taken from each button's own part of the column because the
    // halves can differ in height. For y = 0 and h = 21 they are 6 and 16.5.
    const float ucy = y + (mid - y) / 2 + 0.5f, dcy = mid + 1 + (y + h - mid - 1) / 2;
    c.Fill(Polygon({P(ax + 7.5f, ucy - 2.5f), P(ax + 11.5f, ucy + 2), P(ax + 3.5f, ucy + 2)}), ink);
    c.Fill(Polygon({P(ax + 7.5f, dcy + 2.5f), P(ax + 11.5f, dcy - 2), P(ax + 3.5f, dcy - 2)}), ink);
}

// Draws only the groove, 6 pixels high and centred in the box; no thumb is included. Down is the
// groove lit along its full length, and Over looks the same as Normal.
void SliderFace(Canvas& c, Rect box, State s) {
    const float x = box.x, y = box.y, w = box.w, h = box.h;
    const float gy = y + h / 2 - 3;
    const Shape groove = RoundRect(x + 2, gy, w - 4, 6, 3);
    if (s == State::Down) {
        c.Glow(groove, 5, pal::kRed, 0.35f);
        c.Fill(groove, HGradient(x, pal::kRedDark, x + w, pal::kRedBright));
        c.Fill(RoundRect(x + 4, gy + 1, w - 8, 1, 0.5f), Hex(0xffffff), 0.3f);
    } else {
        c.Fill(groove, s == State::Disable ? Hex(0x141517) : pal::kField);
        c.Fill(Outline(groove, 1), s == State::Disable ? Hex(0x25272b) : Hex(0x3c3f47));
    }
}

// Angles are in degrees and grow clockwise, because y points down. The radii depend on each other:
// inner 30 and outer 50 put the groove at 40, the hub at 26 and its cap at 19. The cap's radius is
// inner - 11, so inner has to be larger than that.
void DialFace(Canvas& c, const Dial& dial, State s) {
    const float cx = dial.centre.x, cy = dial.centre.y;
    const float inner = dial.inner, outer = dial.outer, fromDeg = dial.fromDeg, sweepDeg = dial.sweepDeg;
    const float mid = (inner + outer) / 2;
    // Scale ticks inside the outer edge, the groove on the middle radius, the hub inside.
    for (int i = 0; i <= 12; ++i) {
        // Thirteen ticks divide the sweep into twelve steps, and every fourth one is longer. From
        // 135 degrees over a sweep of 270, the step is 22.5 and the long ticks fall at 135, 225,
        // 315 and 405.
        const float a = (fromDeg + sweepDeg * i / 12) * kPi / 180;
        const float r0 = outer - 3, r1 = outer - (i % 4 == 0 ? 8 : 5);
        Stroke(c, {P(cx + std::cos(a) * r0, cy + std::sin(a) * r0), P(cx + std::cos(a) * r1, cy + std::sin(a) * r1)},
               1.2f, s == State::Disable ? pal::kInkDim : Hex(0x6a6d76));
    }
    const Shape groove = ArcBand(Pt{cx, cy}, mid, 8, fromDeg, sweepDeg);
    if (s == State::Down) {
        c.Glow(groove, 7, pal::kRed, 0.45f);
        // The gradient is centred on the top of the dial, so the arc is brightest there and
        // darkens towards the bottom.
        c.Fill(groove, Radial(cx, cy - outer, outer * 2, pal::kRedBright, pal::kRedDark));
        c.Fill(ArcBand(Pt{cx, cy}, mid - 1.5f, 1.2f, fromDeg, sweepDeg), Hex(0xffffff), 0.25f);
    } else {
        c.Fill(groove, s == State::Disable ? Hex(0x141517) : pal::kField);
        c.Fill(Outline(groove, 1), s == State::Disable ? Hex(0x25272b) : Hex(0x3c3f47));
    }
    const float hub = inner - 4;
    c.Shadow(Circle(cx, cy, hub), Pt{0, 3}, 5, Hex(0x000000), 0.7f);
    c.Fill(Circle(cx, cy, hub), Radial(cx - hub * 0.4f, cy - hub * 0.5f, hub * 1.6f, Hex(0x4a4d55), Hex(0x15161a)));
    c.Fill(Outline(Circle(cx, cy, hub), 1.2f), Hex(0x5b5e67));
    c.Fill(Circle(cx, cy, hub - 7), Hex(0x1a1b1f));
    c.Fill(Outline(Circle(cx, cy, hub - 7), 1), Hex(0x000000), 0.6f);
    // The centre pixel sets the needle's colour: the accent red.
    c.Fill(Circle(cx + 0.5f, cy + 0.5f, 3.5f), s == State::Disable ? Hex(0x703038) : pal::kRed);
}

// Takes whole-pixel coordinates because the white area must fill complete pixels. It is painted
// last so that no edge or tint blends into it, and the state shows only in the 4-pixel border. A
// 40 x 20 swatch at (10, 10) has its white area at (14, 14), 32 x 12 in size; both sides must be
// larger than 8.
void SwatchFace(Canvas& c, IntRect r, State s) {
    const int x = r.x, y = r.y, w = r.w, h = r.h;
    const Shape frame = RoundRect(x + 0.5f, y + 0.5f, w - 1.f, h - 1.f, 5);
    Rgb edge = Hex(0x4a4d56), face = Hex(0x2a2c32);
    // The comma puts both assignments under the if; splitting them into two statements needs
    // braces.
    if (s == State::Over) edge = pal::kRedBright, face = Hex(0x3a2a2e);
    if (s == State::Down) edge = pal::kRedBright, face = pal::kRedDark;
    if (s == State::Disable) edge = Hex(0x2e3035), face = Hex(0x1d1e22);
    c.Fill(frame, face);
    c.Fill(Outline(frame, 1.3f), edge);
    // The program paints its colour into every near-white pixel: keep that area exact.
    c.FillRectExact(x + 4, y + 4, w - 8, h - 8, Hex(0xffffff));
}

// The states select a bar here: Over is a full green one, Down a full red one, and Normal and
// Disable share the empty trough.
void GaugeFace(Canvas& c, Rect box, State s) {
    const float x = box.x, y = box.y, w = box.w, h = box.h;
    const Shape bar = RoundRect(x + 0.5f, y + 0.5f, w - 1, h - 1, 3);
    switch (s) {
        case State::Over:
            c.Fill(bar, VGradient(y, Hex(0x4fdc85), y + h, Hex(0x1f8a47)));
            c.Fill(RoundRect(x + 3, y + 2, w - 6, 1, 0.5f), Hex(0xffffff), 0.35f);
            break;
        case State::Down:
            c.Fill(bar, VGradient(y, pal::kRedBright, y + h, pal::kRedDark));
            c.Fill(RoundRect(x + 3, y + 2, w - 6, 1, 0.5f), Hex(0xffffff), 0.3f);
            break;
        default:
            c.Fill(bar, pal::kField);
            c.Fill(Outline(bar, 1), Hex(0x3c3f47));
            break;
    }
}

void FieldFace(Canvas& c, Rect box, State s) {
    const float x = box.x, y = box.y, w = box.w, h = box.h;
    InsetField(c, Rect(x + 0.5f, y + 0.5f, w - 1, h - 1), 4);
    // Repeats the outline InsetField has just drawn, with the same inset and radius, so the red
    // lies exactly over the grey edge. Change both together. Disable looks the same as Normal.
    if (s == State::Over || s == State::Down) c.Fill(Outline(RoundRect(x + 0.5f, y + 0.5f, w - 1, h - 1, 4), 1), pal::kRed, 0.7f);
}

// ---- stroke font ---------------------------------------------------------------------------

namespace {

using Glyph = std::vector<std::vector<Pt>>;

// Each glyph is a list of separate polylines on a grid 4 units wide and 6 high, with the origin at
// the top left and y pointing down. The two lines of 'T', for example, are its bar and its stem.
// Every polyline needs at least one point, as Stroke requires. Only the characters listed can be
// drawn; lower case is not mapped to upper case.
const std::map<char, Glyph>& Glyphs() {
    static const std::map<char, Glyph> g = {
        {'0', {{P(0, 1), P(1, 0), P(3, 0), P(4, 1), P(4, 5), P(3, 6), P(1, 6), P(0, 5), P(0, 1)}}},
        {'1', {{P(0.8f, 1.2f), P(2.2f, 0), P(2.2f, 6)}}},
        {'2', {{P(0, 1), P(1, 0), P(3, 0), P(4, 1), P(4, 2), P(0, 6), P(4, 6)}}},
        {'3', {{P(0, 0), P(4, 0), P(2, 2.5f), P(3, 2.5f), P(4, 3.5f), P(4, 5), P(3, 6), P(1, 6), P(0, 5)}}},
        {'4', {{P(3, 6), P(3, 0), P(0, 4), P(4, 4)}}},
        {'5', {{P(4, 0), P(0.3f, 0), P(0, 2.6f), P(3, 2.5f), P(4, 3.5f), P(4, 5), P(3, 6), P(0, 6)}}},
        {'6', {{P(3.5f, 0), P(1.5f, 0), P(0, 1.5f), P(0, 5), P(1, 6), P(3, 6), P(4, 5), P(4, 3.5f), P(3, 2.5f), P(0, 2.5f)}}},
        {'7', {{P(0, 0), P(4, 0), P(1.5f, 6)}}},
        {'8', {{P(1, 0), P(3, 0), P(4, 1), P(4, 2), P(3, 3), P(1, 3), P(0, 2), P(0, 1), P(1, 0)},
               {P(1, 3), P(0, 4), P(0, 5), P(1, 6), P(3, 6), P(4, 5), P(4, 4), P(3, 3)}}},
        {'9', {{P(0.5f, 6), P(2.5f, 6), P(4, 4.5f), P(4, 1), P(3, 0), P(1, 0), P(0, 1), P(0, 2.5f), P(1, 3.5f), P(4, 3.5f)}}},
        {'A', {{P(0, 6), P(2, 0), P(4, 6)}, {P(0.7f, 4), P(3.3f, 4)}}},
        {'C', {{P(4, 1), P(3, 0), P(1, 0), P(0, 1), P(0, 5), P(1, 6), P(3, 6), P(4, 5)}}},
        {'E', {{P(4, 0), P(0, 0), P(0, 6), P(4, 6)}, {P(0, 3), P(3, 3)}}},
        {'F', {{P(4, 0), P(0, 0), P(0, 6)}, {P(0, 3), P(3, 3)}}},
        {'H', {{P(0, 0), P(0, 6)}, {P(4, 0), P(4, 6)}, {P(0, 3), P(4, 3)}}},
        {'I', {{P(1, 0), P(1, 6)}}},
        {'L', {{P(0, 0), P(0, 6), P(4, 6)}}},
        {'N', {{P(0, 6), P(0, 0), P(4, 6), P(4, 0)}}},
        {'O', {{P(0, 1), P(1, 0), P(3, 0), P(4, 1), P(4, 5), P(3, 6), P(1, 6), P(0, 5), P(0, 1)}}},
        {'R', {{P(0, 6), P(0, 0), P(3, 0), P(4, 1), P(4, 2), P(3, 3), P(0, 3)}, {P(2, 3), P(4, 6)}}},
        {'S', {{P(4, 1), P(3, 0), P(1, 0), P(0, 1), P(0, 2), P(1, 3), P(3, 3), P(4, 4), P(4, 5), P(3, 6), P(1, 6), P(0, 5)}}},
        {'T', {{P(0, 0), P(4, 0)}, {P(2, 0), P(2, 6)}}},
        {'W', {{P(0, 0), P(1, 6), P(2, 2), P(3, 6), P(4, 0)}}},
        {'z', {{P(0.5f, 2.5f), P(3.5f, 2.5f), P(0.5f, 6), P(3.5f, 6)}}},
        {'+', {{P(2, 1.5f), P(2, 4.5f)}, {P(0.5f, 3), P(3.5f, 3)}}},
    };
    return g;
}

// Widths in grid units, without the gap between characters. A character that has no glyph still
// counts as 4, so it leaves a blank of normal width.
float Advance(char ch) { return ch == 'I' ? 2.0f : (ch == ' ' ? 2.5f : 4.0f); }

}  // namespace

// Adds a gap of 1.6 units after every character but the last. "HI" at height 12 has u = 2 and
// measures 8 + 3.2 + 4 = 15.2. Empty text gives 0. The pen's thickness is not included, so the ink
// reaches half the weight further on each side.
float StrokeTextWidth(const std::string& text, float height) {
    const float u = height / 6;
    float w = 0;
    for (std::size_t i = 0; i < text.size(); ++i) w += Advance(text[i]) * u + (i + 1 < text.size() ? 1.6f * u : 0);
    return w;
}

// The point is the top left of the text. Only the shape scales with the height; the pen's weight
// stays in pixels, so small text needs a thinner pen.
void StrokeText(Canvas& c, const std::string& text, Pt at, const Pen& pen) {
    float x = at.x;
    const float y = at.y, height = pen.height, weight = pen.weight;
    const Rgb colour = pen.colour;
    const float u = height / 6;
    for (char ch : text) {
        auto it = Glyphs().find(ch);
        if (it != Glyphs().end()) {
            for (const auto& line : it->second) {
                std::vector<Pt> pts;
                for (const Pt& p : line) pts.push_back(P(x + p.x * u, y + p.y * u));
                Stroke(c, pts, weight, colour);
            }
        }
        // Moves on even when no glyph was found, which is how spaces work. The step has to match
        // StrokeTextWidth, or centred text drifts to one side; the extra gap after the last
        // character has no effect.
        x += (Advance(ch) + 1.6f) * u;
    }
}

// "HI" at height 12 centred on (100, 50) starts at (92.4, 44).
void StrokeTextCentered(Canvas& c, const std::string& text, Pt centre, const Pen& pen) {
    StrokeText(c, text, Pt{centre.x - StrokeTextWidth(text, pen.height) / 2, centre.y - pen.height / 2}, pen);
}

// ---- icons ---------------------------------------------------------------------------------

void IconClose(Canvas& c, float cx, float cy, float s, Rgb col) {
    // The size is the full side of the cross, so each arm reaches half of it from the centre; the
    // round stroke ends add another 0.9 pixels.
    const float d = s / 2;
    Stroke(c, {P(cx - d, cy - d), P(cx + d, cy + d)}, 1.8f, col);
    Stroke(c, {P(cx - d, cy + d), P(cx + d, cy - d)}, 1.8f, col);
}

void IconMinimize(Canvas& c, float cx, float cy, float s, Rgb col) {
    Stroke(c, {P(cx - s / 2, cy + s / 4), P(cx + s / 2, cy + s / 4)}, 1.8f, col);
}

void IconQuestion(Canvas& c, float cx, float cy, float s, Rgb col) {
    const float r = s * 0.28f;
    c.Fill(ArcBand(Pt{cx, cy - s * 0.18f}, r, 1.8f, 180, 230), col);
    // The hook starts at 180 degrees and sweeps 230, ending at 410, which is the same as 50. The
    // stem begins at that very point, so the two join without a gap; a change to the arc's angles
    // has to be repeated in the 50 here.
    Stroke(c, {P(cx + r * std::cos(50 * kPi / 180), cy - s * 0.18f + r * std::sin(50 * kPi / 180)), P(cx, cy + s * 0.12f),
               P(cx, cy + s * 0.2f)},
           1.8f, col);
    c.Fill(Circle(cx, cy + s * 0.42f, 1.3f), col);
}

void IconChevronDown(Canvas& c, float cx, float cy, float s, Rgb col) {
    Stroke(c, {P(cx - s / 2, cy - s / 4), P(cx, cy + s / 4), P(cx + s / 2, cy - s / 4)}, 1.6f, col);
}

void IconGlobe(Canvas& c, float cx, float cy, float s, Rgb col) {
    const float r = s / 2;
    c.Fill(Outline(Circle(cx, cy, r), 1.4f), col);
    Stroke(c, {P(cx - r, cy), P(cx + r, cy)}, 1.1f, col);
    // The meridian is a smooth closed curve through four points. Intersecting it with the circle
    // keeps any bulge of the curve from crossing the globe's edge.
    c.Fill(Outline(Intersect(Circle(cx, cy, r), Polygon(SmoothClosed({P(cx, cy - r), P(cx + r * 0.45f, cy), P(cx, cy + r), P(cx - r * 0.45f, cy)}, 8))), 1.1f), col);
}

void IconCheck(Canvas& c, float cx, float cy, float s, Rgb col) {
    // The line width has a floor of 1.6 so that small ticks stay readable: size 8 would give 1.28
    // and gets 1.6, while size 20 gets 3.2.
    Stroke(c, {P(cx - s * 0.45f, cy), P(cx - s * 0.12f, cy + s * 0.32f), P(cx + s * 0.48f, cy - s * 0.36f)}, std::max(1.6f, s * 0.16f), col);
}

void IconClock(Canvas& c, float cx, float cy, float s, Rgb col) {
    c.Fill(Outline(Circle(cx, cy, s / 2), 1.6f), col);
    Stroke(c, {P(cx, cy - s * 0.3f), P(cx, cy), P(cx + s * 0.22f, cy + s * 0.12f)}, 1.6f, col);
}

void IconLoop(Canvas& c, float cx, float cy, float s, Rgb col) {
    const float r = s * 0.42f;
    // The arc runs from 300 degrees through 290 to 230, leaving a gap of 70 degrees near the top.
    // The arrowhead sits at the start of the arc, on the upper right, and its offsets are in
    // pixels, so it does not grow with the icon.
    c.Fill(ArcBand(Pt{cx, cy}, r, 1.8f, 300, 290), col);
    const float a = 300 * kPi / 180;
    const Pt tip{cx + std::cos(a) * r, cy + std::sin(a) * r};
    c.Fill(Polygon({P(tip.x + 4, tip.y - 1), P(tip.x - 2.5f, tip.y - 4), P(tip.x - 1.5f, tip.y + 3.5f)}), col);
}

// The colour passed in applies to the ring alone; the dot and its glow stay red in every state.
void IconRecord(Canvas& c, float cx, float cy, float s, Rgb col) {
    c.Glow(Circle(cx, cy, s * 0.36f), s * 0.3f, pal::kRed, 0.35f);
    c.Fill(Circle(cx, cy, s * 0.36f), Radial(cx - 2, cy - 2, s * 0.5f, pal::kRedBright, pal::kRed));
    c.Fill(Outline(Circle(cx, cy, s / 2), 1.3f), col);
}

void IconStop(Canvas& c, float cx, float cy, float s, Rgb col) {
    c.Fill(RoundRect(cx - s * 0.3f, cy - s * 0.3f, s * 0.6f, s * 0.6f, 2), col);
    c.Fill(Outline(Circle(cx, cy, s / 2), 1.3f), col);
}

void IconBulb(Canvas& c, float cx, float cy, float s, Rgb col) {
    c.Fill(Circle(cx, cy, s * 0.22f), col);
    for (int i = 0; i < 8; ++i) {
        const float a = i * kPi / 4;
        Stroke(c, {P(cx + std::cos(a) * s * 0.34f, cy + std::sin(a) * s * 0.34f), P(cx + std::cos(a) * s * 0.48f, cy + std::sin(a) * s * 0.48f)}, 1.6f, col);
    }
}

void IconWave(Canvas& c, Pt centre, Wave wave, Rgb col) {
    const float cx = centre.x, cy = centre.y, w = wave.w, h = wave.h, periods = wave.periods;
    std::vector<Pt> pts;
    for (int i = 0; i <= 48; ++i) {
        // Samples 49 points over the whole width, however many periods there are, so more periods
        // mean coarser curves. The sine is subtracted because y points down, which makes the wave
        // rise first: with 2 periods the first crest is at i = 6, h / 2 above the centre.
        const float t = i / 48.0f;
        pts.push_back(P(cx - w / 2 + t * w, cy - std::sin(t * periods * 2 * kPi) * h / 2));
    }
    Stroke(c, pts, 1.8f, col);
}

// Bars stand on a common base line at cy + s / 2 and the first `lit` of them, from the left, get
// the bright ink. Zero or less leaves all dim, 4 or more lights all. For s = 30 the bars are 5
// wide with gaps of 3, 29 in total, and 9, 15.6, 22.2 and 28.8 high.
void IconBars(Canvas& c, Pt centre, float s, int lit, TwoInks inks) {
    const float cx = centre.x, cy = centre.y;
    const Rgb col = inks.lit, dim = inks.dim;
    const float bw = s / 6, gap = s / 10;
    const float x0 = cx - (4 * bw + 3 * gap) / 2;
    for (int i = 0; i < 4; ++i) {
        const float bh = s * (0.3f + 0.22f * i);
        c.Fill(RoundRect(x0 + i * (bw + gap), cy + s / 2 - bh, bw, bh, 1), i < lit ? col : dim);
    }
}

// The cut corner and the margins of the text lines are fixed at 4 and 3 pixels, so the icon does
// not scale evenly.
void IconPage(Canvas& c, float cx, float cy, float s, Rgb col) {
    const float w = s * 0.7f, h = s * 0.9f, x = cx - w / 2, y = cy - h / 2;
    c.Fill(Outline(Polygon({P(x, y), P(x + w - 4, y), P(x + w, y + 4), P(x + w, y + h), P(x, y + h)}), 1.4f), col);
    for (int i = 0; i < 3; ++i) Stroke(c, {P(x + 3, y + h * (0.35f + 0.2f * i)), P(x + w - 3, y + h * (0.35f + 0.2f * i))}, 1.2f, col);
}

void IconLines(Canvas& c, float cx, float cy, float s, Rgb col) {
    for (int i = 0; i < 3; ++i) Stroke(c, {P(cx - s * 0.45f, cy - s * 0.3f + i * s * 0.3f), P(cx + s * 0.15f, cy - s * 0.3f + i * s * 0.3f)}, 1.5f, col);
    // The shaft stops at 0.4 of the size, between the base of each arrowhead at 0.28 and its tip
    // at 0.5, so its round ends disappear under the heads.
    Stroke(c, {P(cx + s * 0.35f, cy - s * 0.4f), P(cx + s * 0.35f, cy + s * 0.4f)}, 1.4f, col);
    c.Fill(Polygon({P(cx + s * 0.35f, cy + s * 0.5f), P(cx + s * 0.22f, cy + s * 0.28f), P(cx + s * 0.48f, cy + s * 0.28f)}), col);
    c.Fill(Polygon({P(cx + s * 0.35f, cy - s * 0.5f), P(cx + s * 0.22f, cy - s * 0.28f), P(cx + s * 0.48f, cy - s * 0.28f)}), col);
}

void IconWarning(Canvas& c, float cx, float cy, float s) {
    // The triangle is grown by 2 pixels, so the sign is slightly larger than the size suggests,
    // and the glow reaches further still.
    const Shape tri = Offset(Polygon({P(cx, cy - s * 0.42f), P(cx + s * 0.48f, cy + s * 0.4f), P(cx - s * 0.48f, cy + s * 0.4f)}), 2);
    c.Glow(tri, 8, pal::kRed, 0.4f);
    c.Fill(tri, VGradient(cy - s / 2, pal::kRedBright, cy + s / 2, pal::kRedDark));
    Stroke(c, {P(cx, cy - s * 0.16f), P(cx, cy + s * 0.12f)}, 3.2f, pal::kInkBright);
    c.Fill(Circle(cx, cy + s * 0.27f, 2.1f), pal::kInkBright);
}

// Builds the question mark as IconQuestion does, with the stem starting where the arc ends at 50
// degrees, but in heavier strokes and fixed colours on a red disc.
void IconQuestionBadge(Canvas& c, float cx, float cy, float s) {
    const Shape disc = Circle(cx, cy, s / 2);
    c.Glow(disc, 8, pal::kRed, 0.4f);
    c.Fill(disc, VGradient(cy - s / 2, pal::kRedBright, cy + s / 2, pal::kRedDark));
    const float r = s * 0.16f;
    c.Fill(ArcBand(Pt{cx, cy - s * 0.1f}, r, 3, 180, 230), pal::kInkBright);
    Stroke(c, {P(cx + r * std::cos(50 * kPi / 180), cy - s * 0.1f + r * std::sin(50 * kPi / 180)), P(cx, cy + s * 0.1f), P(cx, cy + s * 0.13f)}, 3, pal::kInkBright);
    c.Fill(Circle(cx, cy + s * 0.27f, 2.1f), pal::kInkBright);
}

void IconNone(Canvas& c, float cx, float cy, float s, Rgb col) {
    c.Fill(Outline(Circle(cx, cy, s / 2), 1.8f), col);
    // Each end lies 0.36 * 1.414, or about 0.51 of the size, from the centre, so the slash just
    // meets the ring.
    Stroke(c, {P(cx - s * 0.36f, cy + s * 0.36f), P(cx + s * 0.36f, cy - s * 0.36f)}, 1.8f, col);
}

void IconToggle(Canvas& c, float cx, float cy, float s, Rgb col) {
    const Shape pill = RoundRect(cx - s / 2, cy - s / 4, s, s / 2, s / 4);
    c.Fill(Outline(pill, 1.5f), col);
    // The knob shares its centre with the pill's rounded right end and is 3 pixels smaller in
    // radius, which leaves an even gap. At size 24 its radius is 3; the size must be above 12 for
    // a knob to remain.
    c.Fill(Circle(cx + s / 4, cy, s / 4 - 3), col);
    Stroke(c, {P(cx - s * 0.32f, cy), P(cx - s * 0.08f, cy)}, 1.4f, col);
}

void IconHold(Canvas& c, float cx, float cy, float s, Rgb col) {
    c.Fill(Outline(RoundRect(cx - s * 0.45f, cy + s * 0.05f, s * 0.9f, s * 0.4f, 3), 1.5f), col);
    // The shaft ends inside the arrowhead, whose tip at cy stays 0.05 of the size above the box.
    Stroke(c, {P(cx, cy - s * 0.5f), P(cx, cy - s * 0.08f)}, 1.6f, col);
    c.Fill(Polygon({P(cx, cy), P(cx - 4, cy - s * 0.16f), P(cx + 4, cy - s * 0.16f)}), col);
}

void IconCounter(Canvas& c, float cx, float cy, float s, Rgb col) {
    // The loop is shrunk to 80 percent and moved left to make room for the digit at the lower
    // right. The digit is 0.28 of the size wide and starts at 0.22, so it ends at half the size
    // from the centre, level with the icon's right edge.
    IconLoop(c, cx - s * 0.12f, cy, s * 0.8f, col);
    StrokeText(c, "3", Pt{cx + s * 0.22f, cy + s * 0.05f}, Pen{s * 0.42f, 1.4f, col});
}

void IconEmblem(Canvas& c, float cx, float cy, float s, State st) {
    // A shield with three claw marks; the link to the maker's site.
    const float w = s * 0.9f, h = s;
    const Shape shield = Polygon(SmoothClosed({P(cx - w / 2, cy - h / 2), P(cx, cy - h * 0.4f), P(cx + w / 2, cy - h / 2),
                                               P(cx + w * 0.42f, cy + h * 0.1f), P(cx, cy + h / 2), P(cx - w * 0.42f, cy + h * 0.1f)},
                                              10));
    // Normal and Disable share the dark red body. A disabled emblem differs only in its paler edge
    // and dim claw marks.
    const Rgb body = st == State::Down ? pal::kRedBright : (st == State::Over ? pal::kRed : pal::kRedDark);
    if (st == State::Over || st == State::Down) c.Glow(shield, 8, pal::kRed, 0.5f);
    c.Fill(shield, VGradient(cy - h / 2, body, cy + h / 2, Scale(body, 0.45f)));
    c.Fill(Outline(shield, 1.2f), st == State::Normal ? Hex(0xff5a66) : Hex(0xffb0b6), 0.8f);
    // The marks stand 0.2 of the width apart and lean from upper right to lower left. At size 50
    // the width is 45, so they are 9 pixels apart, and the middle one runs from (cx + 3.6, cy -
    // 13) to (cx - 3.6, cy + 11).
    for (int i = -1; i <= 1; ++i)
        Stroke(c, {P(cx + i * w * 0.2f + w * 0.08f, cy - h * 0.26f), P(cx + i * w * 0.2f - w * 0.08f, cy + h * 0.22f)}, 2.2f,
               st == State::Disable ? pal::kInkDim : Hex(0x111114));
}

}  // namespace skingen

// The top view of the mouse on the button page, with its 13 programmable buttons.
#include <algorithm>
#include <string>
#include <vector>

#include "skinset.h"

namespace skingen {

namespace {

// The x of the line that wheel, centre buttons and light strip are centred on, in view
// coordinates.
constexpr float kCx = 139;

// The outline runs clockwise from the top middle. It is built once, on the first call, and later
// calls copy it.
Shape Body() {
    static const Shape body = Polygon(SmoothClosed(
        {Pt{139, 30}, Pt{172, 33}, Pt{196, 46}, Pt{208, 72}, Pt{213, 110}, Pt{215, 150}, Pt{213, 186}, Pt{219, 226},
         Pt{225, 268}, Pt{225, 310}, Pt{215, 352}, Pt{194, 384}, Pt{163, 401}, Pt{139, 404}, Pt{114, 401}, Pt{84, 386},
         Pt{64, 356}, Pt{52, 318}, Pt{46, 276}, Pt{50, 236}, Pt{60, 200}, Pt{64, 160}, Pt{65, 116}, Pt{70, 76}, Pt{84, 48},
         Pt{106, 34}},
        8));
    return body;
}

// The back edge of the two main buttons, as a polygon that covers everything in front of it.
Shape FrontZone(bool left) {
    std::vector<Pt> pts;
    if (left) {
        // The left zone ends at x = 127 and the right one starts at 151, leaving room for the
        // wheel slot, which spans 128 to 150. The outer corners lie far beyond the mouse, since
        // intersecting with the body trims them.
        pts = {Pt{0, 0}, Pt{kCx - 12, 0}, Pt{kCx - 12, 178}, Pt{112, 181}, Pt{86, 178}, Pt{60, 172}, Pt{0, 166}};
    } else {
        pts = {Pt{kCx + 12, 0}, Pt{300, 0}, Pt{300, 166}, Pt{218, 172}, Pt{192, 178}, Pt{166, 181}, Pt{kCx + 12, 178}};
    }
    return Polygon(pts);
}

// Shapes of the buttons in view coordinates, index 1..13.
const std::vector<Shape>& Buttons() {
    static const std::vector<Shape> b = [] {
        // Fourteen entries let a button's number serve as its index; entry 0 is a zero-size
        // placeholder.
        std::vector<Shape> v(14, Circle(0, 0, 0));
        // Two pixels inside the outline, so a rim of shell stays visible around the main buttons.
        const Shape inner = Offset(Body(), -2);
        v[1] = Intersect(inner, FrontZone(true));
        v[2] = Intersect(inner, FrontZone(false));
        v[3] = RoundRect(kCx - 7, 62, 14, 44, 7);
        // Button 5 sits above button 4: y 114 to 131 against 137 to 154.
        v[5] = RoundRect(kCx - 7, 114, 14, 17, 4);
        v[4] = RoundRect(kCx - 7, 137, 14, 17, 4);
        v[13] = Circle(kCx, 204, 9);
        v[10] = Capsule(Pt{79, 88}, Pt{77, 120}, 6);
        v[12] = Capsule(Pt{62, 176}, Pt{59, 210}, 6.5f);
        v[11] = Capsule(Pt{56, 220}, Pt{51, 256}, 6.5f);
        v[8] = Capsule(Pt{48, 270}, Pt{48, 296}, 6);
        v[9] = Capsule(Pt{50, 308}, Pt{54, 334}, 6);
        v[6] = Capsule(Pt{216, 198}, Pt{220, 232}, 6);
        v[7] = Capsule(Pt{222, 244}, Pt{225, 278}, 6);
        return v;
    }();
    return b;
}

struct LabelPos {
    float x, y;
};
// Indexed by button number, entry 0 unused. Side buttons have their number beside them: button 6
// lies around x = 218, its label at 242.
constexpr LabelPos kLabels[14] = {{0, 0},     {98, 112},  {180, 112}, {117, 84},  {117, 146}, {117, 122}, {242, 215}, {246, 261},
                                  {24, 283},  {30, 321},  {52, 104},  {30, 238},  {36, 193},  {161, 204}};

}  // namespace

// Gives view coordinates; a caller that draws the view at an offset must add it. Measured on the
// first call and then kept.
IntRect MouseButtonArea(int n) {
    // The smallest rectangle around the button's pixels, with a pixel to spare on each side.
    static const std::vector<IntRect> areas = [] {
        std::vector<IntRect> v(14, IntRect{0, 0, 0, 0});
        for (int k = 1; k <= 13; ++k) {
            const Shape& s = Buttons()[k];
            // The limits start reversed so that the first pixel found sets all four. The scan goes
            // slightly beyond the shape's bounds, clamped to the view, because a distance below
            // 0.5 also takes in edge pixels whose centre is just outside.
            int x0 = kMouseViewWidth, y0 = kMouseViewHeight, x1 = -1, y1 = -1;
            for (int y = std::max(0, static_cast<int>(s.bounds.y0) - 1); y < std::min(kMouseViewHeight, static_cast<int>(s.bounds.y1) + 2); ++y)
                for (int x = std::max(0, static_cast<int>(s.bounds.x0) - 1); x < std::min(kMouseViewWidth, static_cast<int>(s.bounds.x1) + 2); ++x)
                    if (s.At(x + 0.5f, y + 0.5f) < 0.5f) {
                        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                    }
            // The limits are inclusive, so the size needs + 1, and + 2 more for the margin. Button
            // 13, a circle of radius 9 around (139, 204), covers x 130 to 147 and y 195 to 212,
            // which gives {129, 194, 20, 20}.
            v[k] = IntRect{x0 - 1, y0 - 1, x1 - x0 + 3, y1 - y0 + 3};
        }
        return v;
    }();
    return (n >= 1 && n <= 13) ? areas[n] : IntRect{0, 0, 0, 0};
}

// Paints the view with its corner at (ox, oy), back to front, so the order of the steps decides
// what covers what. `highlight` is a button number, -1 for all of them or 0 for none; `pressed`
// just strengthens the highlight.
void DrawMouseView(Canvas& c, float ox, float oy, int highlight, bool pressed) {
    const float W = kMouseViewWidth, H = kMouseViewHeight;
    // Shapes are kept in view coordinates and moved here, but paints work in canvas coordinates,
    // so each gradient has to add ox or oy itself.
    auto at = [&](const Shape& s) { return Translate(s, ox, oy); };
    // Stage: dark floor with a red light pool under the mouse.
    c.Fill(RoundRect(ox, oy, W, H, 0), Radial(ox + W / 2, oy + H * 0.55f, H * 0.75f, Hex(0x24161a), Hex(0x0e0e11)));
    c.Grain(IntRect{static_cast<int>(ox), static_cast<int>(oy), static_cast<int>(W), static_cast<int>(H)}, 1.5f, 0x3a0);
    // Starts 30 pixels inside the outline, so a radius of 80 reaches about 50 pixels past the
    // mouse.
    c.Glow(at(Offset(Body(), -30)), 80, pal::kRed, 0.16f);
    c.Shadow(at(Body()), Pt{0, 8}, 10, Hex(0x000000), 0.85f);

    // Side buttons sit under the shell's edge.
    const std::vector<Shape>& b = Buttons();
    // Drawn before the shell, which then covers their inner part: at y = 276 button 8 spans x 42
    // to 54, but the shell begins at 46.
    const int sideButtons[] = {6, 7, 8, 9, 11, 12};
    for (int n : sideButtons) {
        c.Fill(at(b[n]), VGradient(oy + b[n].bounds.y0, Hex(0x3a3c43), oy + b[n].bounds.y1, Hex(0x1c1d21)));
        c.Fill(at(Outline(b[n], 1)), Hex(0x000000), 0.8f);
    }
    // Shell.
    const Shape body = at(Body());
    c.Fill(body, Radial(ox + 110, oy + 150, 300, Hex(0x34363d), Hex(0x111215)));
    c.Fill(at(Outline(Body(), 2)), Hex(0x000000), 0.7f);
    c.Fill(at(Intersect(Offset(Body(), -3), Circle(92, 120, 90))), Hex(0xffffff), 0.05f);
    // Main buttons: slightly raised panels with a groove between them and the palm.
    for (int n : {1, 2}) {
        c.Fill(at(b[n]), VGradient(oy + 30, Hex(0x3a3c44), oy + 180, Hex(0x23242a)));
        c.Fill(at(Outline(b[n], 1.5f)), Hex(0x060607), 0.9f);
    }
    // Wheel slot, wheel and DPI buttons.
    c.Fill(at(RoundRect(kCx - 11, 56, 22, 104, 9)), Hex(0x08080a));
    c.Fill(at(b[3]), HGradient(ox + kCx - 7, Hex(0x2c2d32), ox + kCx + 7, Hex(0x141518)));
    for (int r = 0; r < 9; ++r) c.Fill(at(RoundRect(kCx - 6, 65 + r * 4.5f, 12, 1.6f, 0.8f)), Hex(0x4a4c54), 0.8f);
    for (int n : {4, 5, 13}) {
        c.Fill(at(b[n]), VGradient(oy + b[n].bounds.y0, Hex(0x44464e), oy + b[n].bounds.y1, Hex(0x25262b)));
        c.Fill(at(Outline(b[n], 1)), Hex(0x000000), 0.8f);
    }
    // Button 10 lies on the left main panel, so it has to be painted after button 1.
    c.Fill(at(b[10]), VGradient(oy + 80, Hex(0x44464e), oy + 128, Hex(0x25262b)));
    c.Fill(at(Outline(b[10], 1)), Hex(0x000000), 0.8f);
    // Palm: a red light strip and the emblem's outline.
    c.Glow(at(Capsule(Pt{kCx, 250}, Pt{kCx, 300}, 1.5f)), 14, pal::kRed, 0.5f);
    c.Fill(at(Capsule(Pt{kCx, 250}, Pt{kCx, 300}, 1.5f)), pal::kRedBright);
    c.Fill(at(Offset(Polygon(SmoothClosed({Pt{120, 326}, Pt{kCx, 330}, Pt{158, 326}, Pt{154, 350}, Pt{kCx, 364}, Pt{124, 350}}, 6)), 0)),
           Hex(0x000000), 0.35f);
    c.Fill(at(Outline(Polygon(SmoothClosed({Pt{120, 326}, Pt{kCx, 330}, Pt{158, 326}, Pt{154, 350}, Pt{kCx, 364}, Pt{124, 350}}, 6)), 1.2f)),
           pal::kRedDark);

    // Highlighted buttons.
    for (int n = 1; n <= 13; ++n) {
        // Highlights go over the finished mouse, so a side button lights up across its full shape,
        // including the part under the shell.
        if (highlight != n && highlight != -1) continue;
        const Shape s = at(b[n]);
        c.Glow(s, pressed ? 12 : 9, pal::kRedBright, pressed ? 0.7f : 0.5f);
        const bool big = n == 1 || n == 2;
        // The two large panels get three quarters of the strength: 0.45 instead of 0.6, or about
        // 0.64 instead of 0.85 when pressed.
        c.Fill(s, VGradient(oy + b[n].bounds.y0, pressed ? pal::kRedBright : pal::kRed, oy + b[n].bounds.y1, pal::kRedDark),
               (pressed ? 0.85f : 0.6f) * (big ? 0.75f : 1.0f));
        c.Fill(at(Outline(b[n], 1.4f)), Hex(0xff8a94), 0.9f);
    }
    // Numbers that match the list of buttons beside the view.
    for (int n = 1; n <= 13; ++n) {
        // The numbers come last so that no highlight covers them.
        const bool lit = highlight == n || highlight == -1;
        StrokeTextCentered(c, std::to_string(n), Pt{ox + kLabels[n].x, oy + kLabels[n].y}, Pen{8, 1.3f, lit ? pal::kInkBright : Hex(0x7c7f88)});
    }
}

}  // namespace skingen

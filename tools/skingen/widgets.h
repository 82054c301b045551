// The look of the skin set: palette, control faces in their four states, icons and a small
// stroke font for the few legends that the pictures themselves carry (key caps, rates, numbers).
#pragma once

#include <string>

#include "canvas.h"

namespace skingen {

enum class State { Normal, Over, Down, Disable };

namespace pal {
inline constexpr Rgb kBack0 = Hex(0x121316);
inline constexpr Rgb kBack1 = Hex(0x1c1d22);
inline constexpr Rgb kPanel = Hex(0x22242a);
inline constexpr Rgb kPanelEdge = Hex(0x3a3d45);
inline constexpr Rgb kField = Hex(0x0d0e10);
inline constexpr Rgb kFace0 = Hex(0x34363d);
inline constexpr Rgb kFace1 = Hex(0x24262b);
inline constexpr Rgb kRed = Hex(0xe0202e);
inline constexpr Rgb kRedBright = Hex(0xff4150);
inline constexpr Rgb kRedDark = Hex(0x8a1119);
inline constexpr Rgb kInk = Hex(0x9a9ca6);
inline constexpr Rgb kInkBright = Hex(0xf2f2f4);
inline constexpr Rgb kInkDim = Hex(0x4e5058);
inline constexpr Rgb kGreen = Hex(0x35c46a);
}  // namespace pal

// Colour of an icon or legend drawn on a control in the given state.
Rgb InkFor(State s);

// Background pieces.
void WindowFrame(Canvas& c, const Shape& outline, float titleHeight);
void Panel(Canvas& c, Rect box, float r = 8);
void InsetField(Canvas& c, Rect box, float r = 4);
void Divider(Canvas& c, float x, float y, float w);
void AccentCorner(Canvas& c, Pt corner, float len, bool flipX, bool flipY);

// Control faces; each draws the whole rectangle of its item for one state.
void ButtonFace(Canvas& c, Rect box, State s, float r = 6);
void TabFace(Canvas& c, Rect box, State s);
void TitleButtonFace(Canvas& c, Rect box, State s, bool danger);
void CheckFace(Canvas& c, Rect box, State s);
void RadioDotFace(Canvas& c, Rect box, State s);
void SpinFace(Canvas& c, Rect box, State s);
void SliderFace(Canvas& c, Rect box, State s);
// A ring control: the band between the radii, clockwise from `fromDeg` over `sweepDeg` (screen
// angles, degrees).
struct Dial {
    Pt centre;
    float inner = 0, outer = 0, fromDeg = 0, sweepDeg = 0;
};
void DialFace(Canvas& c, const Dial& dial, State s);
void SwatchFace(Canvas& c, IntRect r, State s);
void GaugeFace(Canvas& c, Rect box, State s);
void FieldFace(Canvas& c, Rect box, State s);

// Stroke font: digits, a few capitals, 'z', '+'. `height` is the cap height in pixels.
float StrokeTextWidth(const std::string& text, float height);
struct Pen {
    float height = 0, weight = 0;
    Rgb colour;
};
void StrokeText(Canvas& c, const std::string& text, Pt at, const Pen& pen);
void StrokeTextCentered(Canvas& c, const std::string& text, Pt centre, const Pen& pen);

// Icons, centred on (cx, cy) and about `size` pixels across.
void IconClose(Canvas& c, float cx, float cy, float size, Rgb col);
void IconMinimize(Canvas& c, float cx, float cy, float size, Rgb col);
void IconQuestion(Canvas& c, float cx, float cy, float size, Rgb col);
void IconChevronDown(Canvas& c, float cx, float cy, float size, Rgb col);
void IconGlobe(Canvas& c, float cx, float cy, float size, Rgb col);
void IconCheck(Canvas& c, float cx, float cy, float size, Rgb col);
void IconClock(Canvas& c, float cx, float cy, float size, Rgb col);
void IconLoop(Canvas& c, float cx, float cy, float size, Rgb col);
void IconRecord(Canvas& c, float cx, float cy, float size, Rgb col);
void IconStop(Canvas& c, float cx, float cy, float size, Rgb col);
void IconBulb(Canvas& c, float cx, float cy, float size, Rgb col);
// A sine wave `w` wide and `h` high with `periods` periods.
struct Wave {
    float w = 0, h = 0, periods = 0;
};
void IconWave(Canvas& c, Pt centre, Wave wave, Rgb col);
// Four rising bars, the first `lit` of them in the lit colour.
struct TwoInks {
    Rgb lit, dim;
};
void IconBars(Canvas& c, Pt centre, float size, int lit, TwoInks inks);
void IconPage(Canvas& c, float cx, float cy, float size, Rgb col);
void IconLines(Canvas& c, float cx, float cy, float size, Rgb col);
void IconWarning(Canvas& c, float cx, float cy, float size);
void IconQuestionBadge(Canvas& c, float cx, float cy, float size);
void IconNone(Canvas& c, float cx, float cy, float size, Rgb col);
void IconToggle(Canvas& c, float cx, float cy, float size, Rgb col);
void IconHold(Canvas& c, float cx, float cy, float size, Rgb col);
void IconCounter(Canvas& c, float cx, float cy, float size, Rgb col);
void IconEmblem(Canvas& c, float cx, float cy, float size, State s);

}  // namespace skingen

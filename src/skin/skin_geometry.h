// The geometry and value rules of the skin's controls: angles around a ring, the zone of a
// description entry, hit tests, where a slider's thumb sits for a value and which value a pointer
// position means, spin steps, gauge percentages, and a mask's window shape. Shared by drawing,
// the mouse and the tests; none of them draws.
#pragma once

#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/form.h"
#include "skin/skin_button.h"
#include "skin/skin_file.h"

namespace talvaron {

// Direction of (dx, dy) in degrees, clockwise on screen from "right", in [0, 360).
double DirectionOf(double dx, double dy);
// Clockwise angle from p to q around c, in [0, 360).
double AngleAround(Point p, Point q, Point c);
// Zone geometry from a description entry, its numbers bounded as BoundSkinItem does.
TSkinZone ZoneFromItem(const SkinItem& item);
// Whether (x, y) hits the zone of the button (edges included, rings and arcs respected).
bool HitTestZone(const TSkinButton& button, const TSkinZone& zone, int x, int y);

// Places the slider's thumb for its value (thumbWidth/Height: the thumb's size before placing).
void PlaceSliderThumb(TSkinButton& button);
// Centres the thumb on the ring's middle circle at `angle` degrees clockwise from the arc's start.
void CentreThumbAtAngle(TSkinButton& button, double angle);
// Moves the thumb back inside the track.
void KeepThumbInTrack(TSkinButton& button);
// The value a pointer position maps to; false when it maps to nothing (outside an arc, no range).
bool SliderValueAt(const TSkinButton& button, int x, int y, int& value);
// Clamps and stores the value; places the thumb unless it is being dragged.
void ApplySliderValue(TSkinButton& button, int value);
// Applies the pointer position; true when the value changed.
bool ApplySliderPointer(TSkinButton& button, int x, int y);
void ApplySpinValue(TSkinButton& button, int value, const std::u16string& text);
bool StepSpin(TSkinButton& button, bool up);
void ApplyGaugeValue(TSkinButton& button, int value);
// Percentage of the bar (rounded up) and of the text (truncated).
int GaugeBarPercent(const TSkinButton& button);
// The percentage a gauge's text shows for a value (>= 0) in the range min..max: truncated, 0..100.
int GaugeTextPercent(int value, int min, int max);

// The window shape of a mask: every maximal run of pixels that are not keyColor, row by row.
std::vector<PixelRect> BuildRegionRects(const Bitmap& mask, Color keyColor);
// The same shape for the mask resized to width x height pixel for pixel (ScaleNearest), made from
// the rectangles of the mask at its own size (width x height of maskWidth x maskHeight): exactly
// what BuildRegionRects gives for the resized mask, without resizing it.
std::vector<PixelRect> ScaleRegionRects(const std::vector<PixelRect>& rects, int maskWidth, int maskHeight, int width,
                                        int height);

}  // namespace talvaron

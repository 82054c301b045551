// A control of a skinned window: its kind, its zones, its state and what it shows. TSkin owns the
// controls and hands them out read-only; the geometry rules (skin_geometry.h) work on them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/bitmap.h"
#include "platform/form.h"
#include "skin/picture_io.h"
#include "skin/skin_file.h"

namespace talvaron {

enum SkinKind : std::int8_t { skPush = 0, skCheck = 1, skSwatch = 2, skSpin = 3, skSlider = 4, skGauge = 5, skStatic = 6 };

// An interactive area of a control; secondary zones are copies of the control's own zone with
// another rectangle, so they carry the same ring geometry.
struct TSkinZone {
    PixelRect Rect;
    bool IsRing = false;
    bool IsArc = false;
    int OuterRadius = -1;
    int InnerRadius = -1;
    Point Center{-1, -1};
    Point ArcStart{-1, -1};
    Point ArcEnd{-1, -1};
    // Clockwise angle from the start direction to the end direction of an arc, [0, 360); 360 for
    // a zone that is not an arc. A slider's thumb zone keeps the thumb's current angle here.
    double Sweep = 360.0;
    double StartAngle = 0.0;  // direction of ArcStart seen from Center; 0 unless IsArc
    int MidRadius = 0;
    bool Down = false;
    bool Hover = false;
    bool Captured = false;
    bool Clicked = false;
};

// A control's own picture: cut from a skin file to the control's size, its file read when it is
// cut and decoded the first time it is drawn. The controls that cut the same file to the same size
// share one (a row of buttons showing one mouse picture).
struct SkinCut {
    std::filesystem::path path;
    int width = 0, height = 0;
    SkinPictureFile file;
    std::optional<Bitmap> picture;  // once decoded
    bool decoded = false;           // decoding was tried
    // The file was there when it was cut (its bytes are dropped once it is decoded).
    bool Readable() const { return !file.Empty() || picture.has_value(); }
};

// A spin field: its range, its value and its three zones.
struct SpinFields {
    int Min = -1, Max = -1, Value = -1;
    bool ShowNumber = true;
    TSkinZone Zones[3];  // 0 text part, 1 up arrow, 2 down arrow
};

// A slider: its range, its value, and the zones of its thumb and of the track the thumb runs on.
struct SliderFields {
    int Min = -1, Max = -1, Value = -1;
    bool Reversed = false;
    TSkinZone Thumb;
    TSkinZone Track;
};

// A level bar: its range, its value (below 0: none), and the threshold at and below which it
// shows the pressed look.
struct GaugeFields {
    int Min = 0;
    int Max = 100;
    int Threshold = 0;
    int Value = -1;
    bool ShowText = false;
    bool Reversed = false;
};

class TSkinButton {
public:
    explicit TSkinButton(const SkinItem& item);
    TSkinButton(const TSkinButton&) = delete;
    TSkinButton& operator=(const TSkinButton&) = delete;

    std::u16string Caption;
    SkinKind Kind = skPush;
    bool Enabled = true;
    bool Active = true;
    bool Checked = false;
    TSkinZone* ActiveZone = nullptr;  // the secondary zone that owns the mouse, if any
    int Group = -1;
    std::string Name;
    Color BaseColor = 0xFFFFFF;
    Color TextColor = 0;
    int TextAlign = -1;  // 0 centred, below 0 left, above 0 right
    int FontSize = 8;
    bool WordWrap = false;
    TSkinZone Main;
    bool Changed = false;
    Color SwatchColor = 0;
    SpinFields Spin;
    SliderFields Slider;
    GaugeFields Gauge;
    PixelRect TextRect;
    std::shared_ptr<SkinCut> ExtraNormal, ExtraOver, ExtraDown, ExtraMask;
    // The picture file a static item shows (ShowStaticPicture); empty until one was shown.
    std::filesystem::path StaticPicture;
    PixelRect ExtraRect;
};

}  // namespace talvaron

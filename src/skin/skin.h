// A skinned window surface: one skin description turned into pictures and controls.
//
// TSkin owns the window's four state pictures, the composite picture shown in the owner's picture
// control, and one TSkinButton per entry of the description. The owner decides by name what kind
// each control is, sets texts and values by name, and is called back through OnClick when the
// user clicks or changes a control. Nothing of the window is drawn or hit-tested by the owner.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/bitmap.h"
#include "platform/form.h"
#include "skin/picture_io.h"
#include "skin/picture_ops.h"
#include "skin/skin_file.h"

namespace talvaron {

class Timer;

// The caption font's character set when none is given: DEFAULT_CHARSET.
inline constexpr int kDefaultCharset = 1;

// When a skin decodes its state pictures: at once, or when its window is shown (Restore).
enum class SkinPictures { Now, OnShow };

// The four looks of a window, each a picture of the whole window.
enum class SkinState { Normal, Over, Down, Disable };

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
    int SpinMin = -1, SpinMax = -1, SpinValue = -1;
    bool SpinShowNumber = true;
    TSkinZone SpinZones[3];  // 0 text part, 1 up arrow, 2 down arrow
    int SliderMin = -1, SliderMax = -1, SliderValue = -1;
    bool SliderReversed = false;
    TSkinZone Thumb;
    TSkinZone Track;
    int GaugeMin = 0;
    int GaugeMax = 100;
    int GaugeThreshold = 0;
    int GaugeValue = -1;
    bool GaugeShowText = false;
    bool GaugeReversed = false;
    PixelRect TextRect;
    std::shared_ptr<SkinCut> ExtraNormal, ExtraOver, ExtraDown, ExtraMask;
    // The picture file a static item shows (ShowStaticPicture); empty until one was shown.
    std::filesystem::path StaticPicture;
    PixelRect ExtraRect;
};

class TSkin;
using SkinClickHandler = std::function<void(TSkin&, TSkinButton&)>;

// Where a skin shows and whom it tells: its picture control is moved to `at` in the owner form;
// either may be null (a skin that is only drawn, as the command-line tool does). Captions draw
// with `charset`, the character set of the current language.
struct SkinOptions {
    Point at{0, 0};
    Form* ownerForm = nullptr;
    Image* pictureControl = nullptr;
    SkinClickHandler onClick{};
    int charset = kDefaultCharset;
    SkinPictures pictures = SkinPictures::Now;
};

// A caption's text and look (SetTextStyle).
struct TextStyle {
    std::u16string text{};
    int align = -1;  // 0 centred, below 0 left, above 0 right
    int fontSize = 8;
    std::int64_t color = -1;  // below 0: the text colour stays
    bool disable = false;     // a caption label: it gives no clicks
    bool wordWrap = false;
    PixelRect textRect{};  // used when at least 1 x 1
};

// A spin field's range and value; the text replaces the number unless showNumber.
struct SpinSetup {
    int min = 0, max = 0, value = 0;
    bool showNumber = true;
    std::u16string text{};
};

// A level bar's range, value and the threshold at and below which it shows the pressed look.
struct GaugeSetup {
    int min = 0, max = 100, value = -1, threshold = 0;
    bool showText = false;
    bool reversed = false;
};

// A control's own pictures for its extra area: three state pictures and an optional mask, cut to
// `rect`, read from `folder`.
struct ButtonPictureFiles {
    std::filesystem::path folder{};
    std::string normal{}, over{}, down{};
    PixelRect rect{};
    std::string mask{};
};

class TSkin {
public:
    using ClickHandler = SkinClickHandler;

    // Reads folder + iniName. With a picture control, its mouse events drive the controls, it
    // shows the composite and it is moved to (left, top). Either pointer may be null (a skin that
    // is only drawn, as the command-line tool does). Captions draw with `charset`, the character
    // set of the current language, from the first drawing on (SetCharset changes it later).
    //
    // With SkinPictures::OnShow the skin starts released (see Release): the normal picture is
    // decoded once, to check it and to read the controls' colours, and then dropped, and the
    // other state pictures stay in their files' bytes until Restore.
    TSkin(const std::filesystem::path& folder, std::string_view iniName, SkinOptions options);
    TSkin(const std::filesystem::path& folder, std::string_view iniName, int left, int top, Form* ownerForm,
          Image* pictureControl, ClickHandler onClick, int charset = kDefaultCharset,
          SkinPictures pictures = SkinPictures::Now)
        : TSkin(folder, iniName, {{left, top}, ownerForm, pictureControl, std::move(onClick), charset, pictures}) {}
    ~TSkin();
    TSkin(const TSkin&) = delete;
    TSkin& operator=(const TSkin&) = delete;

    // --- window
    // Shapes the owner form from the mask picture; false (full rectangle) when it cannot be read.
    // A released skin shapes its window when it is restored (true until then).
    bool ApplyWindowRegion(Color keyColor);
    void SetCharset(int charset, bool redraw);
    void RedrawAll();
    void ReleaseHover();
    void ShowOnTop();
    // While the window is hidden: drops the decoded state pictures (their files' bytes stay),
    // the composite and the picture control's copy. Drawing then only keeps the controls' state.
    // Restore decodes the pictures again, cuts the controls' own pictures (SetButtonPictures),
    // puts back the static pictures shown meanwhile and draws every control; the owner calls it
    // before the window is shown.
    void Release();
    void Restore();
    bool Released() const { return released_; }

    // --- screen resolution
    // The dpi the skin draws for: its window's when it was made, kBaseDpi without one. SetDpi
    // draws it anew for another: the composite, the window's shape and every control are made
    // again at that dpi, from pictures resampled once per dpi (on first need). Positions, zones
    // and the mouse stay in the description's (logical) pixels.
    int Dpi() const { return dpi_; }
    void SetDpi(int dpi);
    // A picture of the skin resampled to width x height device pixels for the current dpi, kept
    // until the dpi or the picture changes: smoothed, or pixel for pixel when it is colour-keyed
    // (a mask, the slider's thumb), so that the key colour stays exact. The picture itself when
    // the size is its own; null without one.
    const Bitmap* Resampled(const Bitmap* picture, int width, int height, bool keyed = false) const;
    // A full-window state picture at the current dpi, resampled at least in `area` (device pixels;
    // the rest of it only when asked for): the states other than the normal one show in a few
    // controls' areas only.
    const Bitmap* AtDpi(const std::optional<Bitmap>& picture) const;
    const Bitmap* AtDpi(const std::optional<Bitmap>& picture, const PixelRect& area) const;

    // --- controls by name (exact, case-sensitive; an unknown name does nothing)
    const TSkinButton* FindButton(std::string_view name) const;
    // Whether the control takes the mouse and is drawn (a control covered by another window's
    // control is made inactive).
    void SetButtonActive(std::string_view name, bool active);
    void SetRadioGroup(std::string_view name, int group);
    void SetRadioGroups(const std::vector<std::string>& names, int group);
    void SetColorSwatch(std::string_view name);
    void SetSwatchColor(std::string_view name, Color color);
    void SetButtonColors(std::string_view name, Color textColor, Color baseColor, bool redraw);
    void SetButtonText(std::string_view name, const std::u16string& text);
    // No drawing: the next drawing of the control shows it.
    void SetTextStyle(std::string_view name, const TextStyle& style);
    void SetTextStyle(std::string_view name, const std::u16string& text, int align, int fontSize, std::int64_t color,
                      bool disable, bool wordWrap, const PixelRect& textRect = {}) {
        SetTextStyle(name, TextStyle{text, align, fontSize, color, disable, wordWrap, textRect});
    }
    void SetButtonEnabled(std::string_view name, bool enabled);
    void SetButtonsEnabled(const std::vector<std::string>& names, bool enabled);
    bool IsButtonChecked(std::string_view name) const;
    void SetButtonChecked(std::string_view name, bool checked);
    void SetButtonsChecked(const std::vector<std::string>& names, bool checked);
    // Unchecks each named control, radio buttons included (a group that shows none of its steps),
    // and presents what changed.
    void UncheckAll(const std::vector<std::string>& names);
    void SetupSpin(std::string_view name, const SpinSetup& setup);
    void SetupSpin(std::string_view name, int min, int max, int value, bool showNumber, const std::u16string& text) {
        SetupSpin(name, SpinSetup{min, max, value, showNumber, text});
    }
    void SetSpinValue(std::string_view name, int value, const std::u16string& text);
    void SetupSlider(std::string_view name, int min, int max, int value, bool reversed);
    void SetSliderValue(std::string_view name, int value);
    void SetupGauge(std::string_view name, const GaugeSetup& setup);
    void SetupGauge(std::string_view name, int min, int max, int value, int threshold, bool showText, bool reversed) {
        SetupGauge(name, GaugeSetup{min, max, value, threshold, showText, reversed});
    }
    void SetGaugeValue(std::string_view name, int value);
    void SetGaugeThreshold(std::string_view name, int threshold);
    void SetStatic(std::string_view name);
    void ShowStaticPicture(std::string_view name, const std::filesystem::path& folder, std::string_view file);
    void SetButtonPictures(std::string_view name, const ButtonPictureFiles& files);
    void SetButtonPictures(std::string_view name, const std::filesystem::path& folder, std::string_view normalFile,
                           std::string_view overFile, std::string_view downFile, const PixelRect& rect,
                           std::string_view maskFile) {
        SetButtonPictures(name, ButtonPictureFiles{folder, std::string(normalFile), std::string(overFile),
                                                   std::string(downFile), rect, std::string(maskFile)});
    }
    void LinkExtraArea(std::string_view name, std::string_view areaName);

    // --- drawing
    // Draws one control anew and presents what changed.
    void Redraw(std::string_view name);
    // Hands the composite to the picture control: the whole of it when forced, else the dirty
    // area when there is one.
    void Present(bool force);

    // --- mouse
    // One mouse event at (x, y) in picture coordinates; what the picture control's handler runs.
    // Whatever it draws, the looks released after a click included, is presented once at its end.
    void MouseEvent(int x, int y, bool foreground, bool buttonDown);
    // One tick of the leave-detection timer.
    void LeaveTimerTick();

    // --- what the skin holds, for its owners and the tools that show it
    // A full-window state picture as read from the skin (none while released or without a file;
    // while shown, the states other than the normal one once drawing needed them).
    const std::optional<Bitmap>& StatePicture(SkinState state) const;
    // The picture the window shows: every control drawn over the normal picture, at the skin's dpi.
    const Bitmap& CompositePicture() const { return Composite; }
    // The slider thumb picture and its key colour (the pixel at the middle of its left column).
    const std::optional<Bitmap>& SliderThumb() const { return ThumbPicture; }
    Color SliderThumbKey() const { return ThumbKeyColor; }
    // The window shape's mask file as the description names it.
    const std::filesystem::path& MaskFile() const { return MaskPath; }
    // Where the description places the window relative to its owner; (-1, -1) when it says nothing.
    Point StartPosition() const { return StartPos; }
    bool HasDescription() const { return DescriptionRead; }  // the description file existed and was read
    bool HasNormalPicture() const { return NormalRead; }     // it was read and decoded when the skin was built
    // The controls, in the description's order.
    class ControlList {
    public:
        using List = std::vector<std::unique_ptr<TSkinButton>>;
        class Iterator {
        public:
            explicit Iterator(List::const_iterator at) : at_(at) {}
            const TSkinButton& operator*() const { return **at_; }
            Iterator& operator++() {
                ++at_;
                return *this;
            }
            bool operator==(const Iterator&) const = default;

        private:
            List::const_iterator at_;
        };
        explicit ControlList(const List& list) : list_(list) {}
        Iterator begin() const { return Iterator(list_.begin()); }
        Iterator end() const { return Iterator(list_.end()); }
        std::size_t size() const { return list_.size(); }
        bool empty() const { return list_.empty(); }
        const TSkinButton& operator[](std::size_t i) const { return *list_[i]; }

    private:
        const List& list_;
    };
    ControlList Controls() const { return ControlList(Buttons); }
    // Whether something was drawn that the picture control has not been handed yet (Present).
    bool PresentPending() const { return Dirty; }
    // Whether the leave-detection timer runs (while the pointer is over a control).
    bool LeaveDetectionRunning() const { return TimerId != 0; }

private:
    // --- state
    std::optional<Bitmap> Normal, Over, Down, Disable;
    ClickHandler OnClick;
    std::optional<Bitmap> ThumbPicture;
    Color ThumbKeyColor = 0;
    unsigned TimerId = 0;  // 1 while the leave-detection timer runs
    Form* OwnerForm = nullptr;
    Image* PictureControl = nullptr;
    std::vector<std::unique_ptr<TSkinButton>> Buttons;
    TSkinButton* CapturedButton = nullptr;
    Point DragOrigin;
    bool Dragging = false;
    bool Dirty = false;
    PixelRect DirtyArea;  // what was drawn since the last hand-over
    std::filesystem::path MaskPath;
    Bitmap Composite;
    Point StartPos{-1, -1};
    int Charset = kDefaultCharset;
    bool DescriptionRead = false;  // the description file existed and was read
    bool NormalRead = false;       // the normal picture was read and decoded when the skin was built

    TSkinButton* Find(std::string_view name) const;
    // Paints one control into the composite and marks what it drew as dirty.
    void DrawButton(TSkinButton& button);
    // The drawing of DrawButton, piece by piece (skin_draw.cpp).
    // A state picture, as drawing needs it. While the window is shown, the normal picture is
    // decoded; the other three are decoded on their first need (a window often shows no control
    // disabled, and nothing hovered until the mouse comes). Empty when the skin lacks it.
    const std::optional<Bitmap>& Picture(SkinState state);
    const std::optional<Bitmap>* StatePictureOf(const TSkinButton& b, const TSkinZone& z);
    // A control's own picture, decoded on its first need. A picture of the three states that does
    // not decode takes the control's extra area away, as a missing file does when it is cut.
    const Bitmap* CutPicture(TSkinButton& button, const std::shared_ptr<SkinCut>& cut);
    void CopyFrom(const std::optional<Bitmap>* picture, const PixelRect& rect);
    void DrawSliderFill(const TSkinButton& b);
    void DrawNeedle(const TSkinButton& b);
    void DrawGaugeBar(const TSkinButton& b);
    PixelRect DrawCaption(const TSkinButton& b);
    PixelRect TypesetCaption(const TSkinButton& b);
    // A control's caption as it was last typeset: what decides it, the area it may draw in (device
    // pixels) and that area's pixels before and after.
    struct CaptionKey {
        std::u16string text;
        SkinKind kind = skPush;
        int fontSize = 0;
        Color color = 0;
        int align = 0;
        bool wrap = false;
        PixelRect textRect, mainRect, spinRect;
        int charset = 0, dpi = 0;
        bool operator==(const CaptionKey&) const = default;
    };
    struct CaptionMemo {
        bool valid = false;
        CaptionKey key;
        PixelRect bounds, drawn;
        Bitmap before, after;
    };
    std::unordered_map<const TSkinButton*, CaptionMemo> captions_;
    void DrawExtraArea(TSkinButton& b);
    // Checks or unchecks (radio groups respected) and draws what changed; true when it drew.
    bool CheckButton(TSkinButton& button, bool checked);
    // The mouse event without its presentation.
    void HandleMouse(int x, int y, bool foreground, bool buttonDown);
    void DrawAndPresent(TSkinButton& button);
    void StartLeaveTimer(bool wanted);
    // One mouse event as the controls see it.
    struct Pointer {
        int x = 0, y = 0;
        bool buttonDown = false, foreground = false;
    };
    bool UpdateZone(TSkinButton& button, TSkinZone& zone, const Pointer& pointer);
    bool UpdateButton(TSkinButton& button, const Pointer& pointer);
    void DispatchClicks(int x, int y, bool buttonDown, bool foreground);
    std::unique_ptr<Timer> leaveTimer_;
    std::vector<std::shared_ptr<SkinCut>> cuts_;  // every picture SetButtonPictures cut, until released
    bool DecodeStatePictures();
    void PutStaticPicture(const TSkinButton& button, const Bitmap& picture);
    void CutButtonPictures(TSkinButton& button, const ButtonPictureFiles& files);
    // SetButtonPictures while released: done when the window is shown.
    struct PictureRequest {
        TSkinButton* button;
        ButtonPictureFiles files;
    };
    std::vector<PictureRequest> pictureRequests_;
    std::vector<std::pair<TSkinButton*, PixelRect>> extraRectsBefore_;
    int dpi_ = kBaseDpi;
    bool regionApplied_ = false;
    bool regionPending_ = false;  // asked for while released: made by Restore
    Color regionKey_ = 0;
    static constexpr int kResampleTile = 64;
    struct ScaledPicture {
        Bitmap picture;
        std::vector<std::uint8_t> done;  // per tile of kResampleTile square, row by row
        int tilesX = 0, tilesY = 0;
    };
    struct ResampledPicture {
        const Bitmap* source;
        bool keyed;
        // Kept apart from the list, so that pictures handed out stay where they are. The normal
        // picture's is drawn into when a static picture is shown (PutStaticPicture).
        std::unique_ptr<ScaledPicture> scaled;
    };
    mutable std::vector<ResampledPicture> resampled_;
    // The memory of the pictures resampled for the dpi before, taken again by the pictures of the
    // next one (see SetDpi). Dropped with the other pictures when the window is hidden.
    mutable std::vector<std::unique_ptr<ScaledPicture>> spare_;
    void KeepResampledForReuse();
    ResampledPicture& ResampledEntry(const Bitmap& source, int width, int height, bool keyed) const;
    void ResampleArea(const Bitmap& source, ScaledPicture& scaled, const PixelRect& area) const;
    bool keepFiles_ = false;  // SkinPictures::OnShow
    bool overPending_ = false, downPending_ = false, disablePending_ = false;  // decoded on first need
    bool released_ = false;
    SkinPictureFile normalFile_, overFile_, downFile_, disableFile_;
    // The down and disabled pictures being decoded on threads of their own while the normal one is
    // (see DecodeStatePictures); taken by Picture, waited for by Release. Declared after the
    // files they read, so that they end first.
    std::future<std::optional<Bitmap>> downSoon_, disableSoon_;
    void FinishPrefetch();
    // The static pictures shown, each control's last, in the order they were shown: Restore puts
    // them into the decoded normal picture again.
    std::vector<std::pair<const TSkinButton*, Bitmap>> staticShown_;
};

// --- geometry and value rules, shared by drawing, the mouse and tests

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

}  // namespace talvaron

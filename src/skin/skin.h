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
#include <initializer_list>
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
#include "skin/skin_button.h"
#include "skin/skin_file.h"
#include "skin/skin_geometry.h"
#include "skin/skin_pictures.h"
#include "skin/resample_cache.h"

namespace talvaron {

class Timer;

// The caption font's character set when none is given: DEFAULT_CHARSET.
inline constexpr int kDefaultCharset = 1;

// When a skin decodes its state pictures: at once, or when its window is shown (Restore).
enum class SkinPictures { Now, OnShow };

// The colour of the skins' frames (the menus' outer frame and separators), which also marks the
// control with the keyboard focus.
inline constexpr Color kSkinFrameColor = MakeColor(255, 0, 0);

// How a key moves a slider or a spin field.
enum class SkinStep { Up, Down, PageUp, PageDown, First, Last };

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
    // shows the composite and it is moved to options.at. Either pointer may be null (a skin that
    // is only drawn, as the command-line tool does). Captions draw with `charset`, the character
    // set of the current language, from the first drawing on (SetCharset changes it later).
    //
    // With SkinPictures::OnShow the skin starts released (see Release): the normal picture is
    // decoded once, to check it and to read the controls' colours, and then dropped, and the
    // other state pictures stay in their files' bytes until Restore.
    TSkin(const std::filesystem::path& folder, std::string_view iniName, SkinOptions options);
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
    void SetButtonEnabled(std::string_view name, bool enabled);
    void SetButtonsEnabled(const std::vector<std::string>& names, bool enabled);
    bool IsButtonChecked(std::string_view name) const;
    void SetButtonChecked(std::string_view name, bool checked);
    void SetButtonsChecked(const std::vector<std::string>& names, bool checked);
    // Unchecks each named control, radio buttons included (a group that shows none of its steps),
    // and presents what changed.
    void UncheckAll(const std::vector<std::string>& names);
    void SetupSpin(std::string_view name, const SpinSetup& setup);
    void SetSpinValue(std::string_view name, int value, const std::u16string& text);
    void SetupSlider(std::string_view name, int min, int max, int value, bool reversed);
    void SetSliderValue(std::string_view name, int value);
    void SetupGauge(std::string_view name, const GaugeSetup& setup);
    void SetGaugeValue(std::string_view name, int value);
    void SetGaugeThreshold(std::string_view name, int threshold);
    void SetStatic(std::string_view name);
    void ShowStaticPicture(std::string_view name, const std::filesystem::path& folder, std::string_view file);
    void SetButtonPictures(std::string_view name, const ButtonPictureFiles& files);
    void LinkExtraArea(std::string_view name, std::string_view areaName);

    // --- drawing
    // Draws one control anew and presents what changed.
    void Redraw(std::string_view name);
    // Hands the composite to the picture control: the whole of it when forced, else the dirty
    // area when there is one.
    void Present(bool force);

    // --- keyboard (skin_keyboard.cpp)
    // Whether a control takes the keyboard focus: drawn, enabled and something a key can do to it
    // (no gauge, no caption label, no passive picture area).
    static bool TakesFocus(const TSkinButton& button);
    // The control drawn with the focus mark, or none; a frame in kSkinFrameColor inside the
    // control's area, thick enough to see at every dpi.
    void SetFocusMark(std::string_view name);
    void ClearFocusMark();
    const TSkinButton* FocusMarked() const { return focusMark_; }
    // The picture control the skin shows in (null for a skin that is only drawn).
    const Image* Picture() const { return PictureControl; }
    // What a click on the control does, done from the keyboard: a check box toggles, a radio
    // button is checked, a push button or swatch fires. False when nothing happened.
    bool PressButton(std::string_view name);
    // Presses the first of the named controls that the window shows and that takes a press (a
    // window's default or cancelling button, which skins name differently); false when none does.
    bool PressFirstOf(std::initializer_list<std::string_view> names);
    // Moves a slider or a spin field by a key: one step, a page (a tenth of its range, at least a
    // step) or to an end. Fires like a click when the value changed.
    bool StepButton(std::string_view name, SkinStep step);
    // The control that takes the focus and was last pressed with the mouse since this was asked,
    // or null; asking forgets it. The owner form's OnOwnControlsChanged runs at such a press.
    const TSkinButton* TakeMousePress();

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
    SkinPictureSet pictures_;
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
    const TSkinButton* focusMark_ = nullptr;
    const TSkinButton* mousePressed_ = nullptr;
    // Tells the owner form that controls were drawn anew or pressed (OnOwnControlsChanged).
    void TellOwner();
    // Draws the focus mark over the control, which was just drawn.
    PixelRect DrawFocusMark(const TSkinButton& b);
    // Draws the control and calls the click handler, as a click that changed it does.
    void Fire(TSkinButton& b);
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
    // The window's shape at the mask's own size, from the mask file read once for every dpi to come
    // (ApplyWindowRegion reads it again).
    struct MaskShape {
        Color key;
        int width, height;
        std::vector<PixelRect> rects;
    };
    std::optional<MaskShape> maskShape_;
    bool ShapeWindow();
    mutable ResampleCache resampled_;
    bool released_ = false;
    // The static pictures shown, each control's last, in the order they were shown: Restore puts
    // them into the decoded normal picture again.
    std::vector<std::pair<const TSkinButton*, Bitmap>> staticShown_;
};

}  // namespace talvaron

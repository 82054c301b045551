/*
 * Keeps the state of a skin's controls and turns changes to it into drawing. The constructor
 * builds the controls from the description; after that, owners reach them by name, and the setters
 * whose change must show call DrawButton and then Present. Rectangles and pictures stay in
 * base-dpi pixels and pass through AtDpi or ToDevice on the way to the screen. When the picture
 * files are kept, the skin alternates between released and shown: Release drops the pixels, and
 * Restore rebuilds them from the files and from requests recorded in the meantime. Control
 * pointers held in those records rely on the controls living as long as the skin.
 */
#include "skin/skin.h"

#include <algorithm>
#include <cmath>

#include "platform/application.h"
#include "skin/picture_io.h"

namespace talvaron {

namespace {

// An owner's rectangle held to the range of edges a skin entry can form, so that nothing built
// from it (caption margins, centring, cut pictures) can overflow.
PixelRect BoundRect(const PixelRect& r) {
    // A far edge is a position plus a size, so the upper limit is the sum of both maxima. Clamping
    // keeps the order of the edges, but a rectangle wholly beyond a limit collapses to an empty
    // one.
    constexpr int lo = kMinSkinCoordinate, hi = kMaxSkinCoordinate + kMaxSkinSize;
    return {std::clamp(r.left, lo, hi), std::clamp(r.top, lo, hi), std::clamp(r.right, lo, hi),
            std::clamp(r.bottom, lo, hi)};
}

}  // namespace

// ---- TSkinButton

TSkinButton::TSkinButton(const SkinItem& item) : Name(item.name), Main(ZoneFromItem(item)) {
    // Every part starts as a copy of the main zone, so spin and slider zones hold a valid
    // rectangle before SetupSpin or SetupSlider lays them out.
    Spin.Zones[0] = Spin.Zones[1] = Spin.Zones[2] = Main;
    Slider.Thumb = Slider.Track = Main;
    TextRect = Main.Rect;
}

// ---- TSkin

TSkin::TSkin(const std::filesystem::path& folder, std::string_view iniName, SkinOptions options)
    : OnClick(std::move(options.onClick)), OwnerForm(options.ownerForm), PictureControl(options.pictureControl),
      Charset(options.charset) {
    // An owner form is optional. Without one there is no leave timer, the mouse handler below
    // reports the window as not in front, and ApplyWindowRegion refuses.
    if (OwnerForm) {
        dpi_ = OwnerForm->Dpi();
        leaveTimer_ = std::make_unique<Timer>(OwnerForm->GetDesktop().App(), 100, false);
        leaveTimer_->OnTimer = [this](Timer&) { LeaveTimerTick(); };
        OwnerForm->SetDoubleBuffered(true);
    }
    if (PictureControl) {
        // The button as it was at the event: by the time a press is handled, a quick click's
        // release may already have happened.
        auto handler = [this](Image& image, MouseButton, int x, int y, bool primaryDown) {
            // One handler serves press, move and release, and the button argument is ignored:
            // MouseEvent gets only the position, the foreground state and whether the primary
            // button is down, so it has to tell the events apart by what changed.
            Desktop& desktop = image.Parent().GetDesktop();
            bool foreground = OwnerForm && desktop.IsForeground(*OwnerForm);
            MouseEvent(x, y, foreground, primaryDown);
        };
        PictureControl->OnMouseDown = handler;
        PictureControl->OnMouseMove = handler;
        PictureControl->OnMouseUp = handler;
        PictureControl->OnDpiChanged = [this] { SetDpi(PictureControl->Parent().Dpi()); };
    }

    SkinDescription desc;
    // A failed read does not stop construction; the result is only recorded, and the steps below
    // go on with whatever desc holds.
    DescriptionRead = ReadSkinDescription(SkinFilePath(folder, iniName), desc);
    MaskPath = SkinFilePath(folder, desc.mask);
    // With SkinPictures::OnShow the files are kept until the window is shown; the normal
    // picture is decoded now for the check and the controls' colours.
    pictures_.Read(folder, desc, options.pictures == SkinPictures::OnShow);
    const std::optional<Bitmap>& normal = pictures_.Normal();
    // Remembered apart from the picture, because a released skin has dropped the picture and
    // ShowStaticPicture still has to know whether there was one.
    NormalRead = normal.has_value();
    StartPos = {desc.startX, desc.startY};
    ThumbPicture = LoadNamedPicture(folder, kThumbPictureName);
    // The key colour is the leftmost pixel at half height: for a thumb 20 pixels high, the pixel
    // at (0, 10).
    if (ThumbPicture) ThumbKeyColor = ThumbPicture->Pixel(0, ThumbPicture->height / 2);
    for (const SkinItem& item : desc.items) {
        // Each control is allocated on its own, so the raw pointers kept for static pictures and
        // picture requests stay valid while Buttons grows.
        auto button = std::make_unique<TSkinButton>(item);
        // The colour under the control's centre; a centre outside the picture counts as no picture.
        const PixelRect& r = button->Main.Rect;
        // Halves round down: left 10 and width 21 give column 20.
        int sx = r.left + r.Width() / 2, sy = r.top + r.Height() / 2;
        if (normal && normal->Contains(sx, sy)) {
            button->BaseColor = normal->Pixel(sx, sy);
            // The default text colour is the inverse of each channel, so a base of 0x102030 gives
            // 0xEFDFCF. SetButtonColors and SetTextStyle can replace it.
            button->TextColor = button->BaseColor ^ 0xFFFFFF;
        }
        Buttons.push_back(std::move(button));
    }
    if (PictureControl) PictureControl->SetPosition(options.at.x, options.at.y);
    if (pictures_.KeepsFiles()) {
        // The control takes the picture's size now, as it would with the picture itself.
        if (PictureControl) PictureControl->SetSize(normal ? normal->width : 0, normal ? normal->height : 0);
        // The skin starts out released, and the first Restore makes the composite. The normal
        // picture may go only now, since the control's size and the colours above were read from
        // it.
        released_ = true;
        pictures_.DropNormal();
        return;
    }
    // This is a copy, so drawing on the composite leaves the normal picture intact as the
    // background to draw from again.
    if (normal) Composite = *AtDpi(normal);
    if (PictureControl) PictureControl->SetPicture(Composite, dpi_);
}

// A missing picture passes through as null, so callers need not test for it first. When the size
// already matches, the result is the source picture itself and not a copy.
const Bitmap* TSkin::Resampled(const Bitmap* picture, int width, int height, bool keyed) const {
    return picture ? resampled_.Whole(*picture, width, height, keyed) : nullptr;
}

// Away from base dpi only the tiles that touch `area` are sure to be filled; the rest of the
// returned picture may hold old memory. An area from column 70 to 130 touches tiles 1 and 2, so
// columns 64 to 191 are made. Read nothing outside the area asked for.
const Bitmap* TSkin::AtDpi(const std::optional<Bitmap>& picture, const PixelRect& area) const {
    if (!picture) return nullptr;
    const Bitmap& source = *picture;
    if (dpi_ == kBaseDpi) return &source;
    return &resampled_.Area(source, ToDevice(source.width, dpi_), ToDevice(source.height, dpi_), area);
}

// Asks for the full device size, so that every tile is filled. Copying the result into the
// composite needs that.
const Bitmap* TSkin::AtDpi(const std::optional<Bitmap>& picture) const {
    if (!picture) return nullptr;
    return AtDpi(picture, {0, 0, ToDevice(picture->width, dpi_), ToDevice(picture->height, dpi_)});
}

void TSkin::SetDpi(int dpi) {
    if (dpi <= 0 || dpi == dpi_) return;
    // Must be set before the steps below, because ShapeWindow and AtDpi read it.
    dpi_ = dpi;
    // Hidden: nothing is kept for the pictures of the next showing.
    if (released_) resampled_.Clear();
    else resampled_.KeepForReuse();
    // The region is in device pixels and has to be made again for the new dpi. While released,
    // only the wish is noted and Restore carries it out.
    if (regionApplied_) {
        regionPending_ = released_;
        if (!regionPending_) ShapeWindow();
    }
    if (released_) return;
    // The old composite has the size of the old dpi, so it is replaced as a whole, and the
    // controls are then drawn onto the new one.
    if (pictures_.Normal()) Composite = *AtDpi(pictures_.Normal());
    RedrawAll();
}

// Does nothing unless the files are kept, since without them Restore would have nothing to decode
// the pictures from. A second call is harmless.
void TSkin::Release() {
    if (released_ || !pictures_.KeepsFiles()) return;
    released_ = true;
    resampled_.Release();
    captions_.clear();
    pictures_.Release();
    Composite = Bitmap();
    cuts_.clear();
    // The controls share ownership of their cuts, so clearing cuts_ alone would not free the
    // pixels. Each control that has a picture request is also in this list.
    for (const auto& [button, rect] : extraRectsBefore_) {
        button->ExtraNormal.reset();
        button->ExtraOver.reset();
        button->ExtraDown.reset();
        button->ExtraMask.reset();
    }
    Dirty = false;
    DirtyArea = {};
    if (PictureControl) PictureControl->DropPicture();
}

// Rebuilds what Release dropped, in an order that matters: the window shape and the cuts first,
// then the decoded pictures, the static pictures put into them, the composite copied from the
// result, and last the controls drawn on top.
void TSkin::Restore() {
    if (!released_) return;
    released_ = false;
    // Cached copies are found by the address of their source, so an old copy could be taken for
    // one of a newly decoded picture that lies at the same address.
    resampled_.Clear();
    if (regionPending_) {
        regionPending_ = false;
        ShapeWindow();
    }
    for (const auto& [button, rect] : extraRectsBefore_) button->ExtraRect = rect;
    for (const PictureRequest& r : pictureRequests_) CutButtonPictures(*r.button, r.files);
    // The first drawing shows checked controls in the down picture and disabled ones in the
    // disabled picture: those decode meanwhile on threads of their own.
    bool downSoon = false, disableSoon = false;
    for (const auto& b : Buttons) {
        downSoon = downSoon || b->Checked;
        disableSoon = disableSoon || !b->Enabled;
    }
    if (pictures_.Decode(downSoon, disableSoon)) {
        // The static pictures go into the normal picture before the composite is copied from it,
        // so the copy already contains them. The composite is still empty here, and
        // PutStaticPicture therefore leaves it alone.
        for (const auto& [button, picture] : staticShown_) PutStaticPicture(*button, picture);
        Composite = *AtDpi(pictures_.Normal());
    }
    RedrawAll();
}

// The normal picture must be present, as it is used without a test. The picture's top-left corner
// lands on that of the zone; a larger picture is cut at the zone, and a smaller one leaves the
// rest of the zone as it was.
void TSkin::PutStaticPicture(const TSkinButton& b, const Bitmap& picture) {
    const PixelRect& r = b.Main.Rect;
    CopyPictureArea(*pictures_.Normal(), picture, {.toX = r.left, .toY = r.top, .width = r.Width(), .height = r.Height()});
    // The normal picture at the dpi, when it was made already, and the composite take the same
    // area, resampled from the picture alone (nothing of its surroundings bleeds in).
    const PixelRect shown{0, 0, std::min(r.Width(), picture.width), std::min(r.Height(), picture.height)};
    // Only the overlap is stretched: a 30 x 50 picture in a 40 x 20 zone shows 30 x 20.
    if (shown.IsEmpty()) return;
    const PixelRect at = ToDevice(PixelRect{r.left, r.top, r.left + shown.right, r.top + shown.bottom}, dpi_);
    // One device rectangle fits all the copies because SetDpi empties the cache at each change. A
    // tile not resampled yet may be overwritten later, but it is then made from the normal
    // picture, which already holds this one.
    resampled_.ForEachCopyOf(*pictures_.Normal(), [&](Bitmap& copy) { StretchCopy(copy, at, picture, shown); });
    if (Composite.Empty()) return;
    if (dpi_ == kBaseDpi) CopyPictureArea(Composite, picture, {.toX = r.left, .toY = r.top, .width = r.Width(), .height = r.Height()});
    else StretchCopy(Composite, at, picture, shown);
}

TSkin::~TSkin() {
    // The timer and the control's handlers capture this object. All are cut off here, as the
    // control is not owned by the skin and can outlive it.
    leaveTimer_.reset();
    TimerId = 0;
    if (PictureControl) {
        PictureControl->OnMouseDown = nullptr;
        PictureControl->OnMouseMove = nullptr;
        PictureControl->OnMouseUp = nullptr;
        PictureControl->OnDpiChanged = nullptr;
    }
}

// Forgets the stored shape, so the mask file is read again even for the same key colour. While
// released, true means only that the request was noted, not that the mask could be read.
bool TSkin::ApplyWindowRegion(Color keyColor) {
    if (!OwnerForm) return false;
    regionApplied_ = true;
    regionKey_ = keyColor;
    maskShape_.reset();
    // A window hidden in the tray needs no shape yet: it is made when the window is shown.
    regionPending_ = released_;
    if (regionPending_) return true;
    return ShapeWindow();
}

// Reads the mask once per key colour and keeps its rectangles in mask pixels, so a dpi change only
// scales them. After a failure nothing is kept, and the next call tries the file again. It needs
// OwnerForm, which ApplyWindowRegion has checked before setting the flags that lead here.
bool TSkin::ShapeWindow() {
    if (!maskShape_ || maskShape_->key != regionKey_) {
        maskShape_.reset();
        Bitmap mask;
        int bits = 0;
        // A region is built from masks of 8, 16, 24 or 32 bits per pixel only; any other depth
        // leaves the window rectangular.
        if (!LoadBmpFile(MaskPath, mask, bits) || mask.Empty() || (bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
            OwnerForm->ClearRegion();
            return false;
        }
        maskShape_ = MaskShape{regionKey_, mask.width, mask.height, BuildRegionRects(mask, regionKey_)};
    }
    const MaskShape& m = *maskShape_;
    // The scaled size comes from the same ToDevice as the pictures, so a mask as large as the
    // normal picture keeps matching it at every dpi.
    if (dpi_ == kBaseDpi)
        OwnerForm->SetRegion(m.rects, dpi_);
    else
        OwnerForm->SetRegion(ScaleRegionRects(m.rects, m.width, m.height, ToDevice(m.width, dpi_), ToDevice(m.height, dpi_)),
                             dpi_);
    return true;
}

void TSkin::SetCharset(int charset, bool redraw) {
    if (charset == Charset) return;
    Charset = charset;
    if (redraw) RedrawAll();
}

void TSkin::DrawAndPresent(TSkinButton& button) {
    DrawButton(button);
    Present(false);
}

// Changes to several controls draw each one and present once at the end, instead of calling
// DrawAndPresent for each.
void TSkin::RedrawAll() {
    for (auto& b : Buttons) DrawButton(*b);
    Present(true);
}

// Ends hovering through the usual mouse path, with a made-up event: window not in front, button
// up.
void TSkin::ReleaseHover() { MouseEvent(0, 0, false, false); }

void TSkin::ShowOnTop() {
    if (PictureControl) PictureControl->BringToFront();
}

// The match is exact, including case, and the first of several equal names wins. An unknown name
// gives null, which the setters treat as nothing to do.
TSkinButton* TSkin::Find(std::string_view name) const {
    for (const auto& b : Buttons)
        if (b->Name == name) return b.get();
    return nullptr;
}

const TSkinButton* TSkin::FindButton(std::string_view name) const { return Find(name); }

const std::optional<Bitmap>& TSkin::StatePicture(SkinState state) const { return pictures_.Peek(state); }

void TSkin::Redraw(std::string_view name) {
    if (TSkinButton* b = Find(name)) DrawAndPresent(*b);
}

void TSkin::SetButtonActive(std::string_view name, bool active) {
    if (TSkinButton* b = Find(name)) b->Active = active;
}

// A group of 0 or above makes the control a radio button; a negative one leaves it an independent
// check box (see CheckButton). Nothing is checked or drawn here.
void TSkin::SetRadioGroup(std::string_view name, int group) {
    if (TSkinButton* b = Find(name)) {
        b->Kind = skCheck;
        b->Group = group;
    }
}

void TSkin::SetRadioGroups(const std::vector<std::string>& names, int group) {
    for (const auto& n : names) SetRadioGroup(n, group);
}

void TSkin::SetColorSwatch(std::string_view name) {
    if (TSkinButton* b = Find(name)) b->Kind = skSwatch;
}

void TSkin::SetSwatchColor(std::string_view name, Color color) {
    if (TSkinButton* b = Find(name)) {
        b->SwatchColor = color;
        DrawAndPresent(*b);
    }
}

void TSkin::SetButtonColors(std::string_view name, Color textColor, Color baseColor, bool redraw) {
    if (TSkinButton* b = Find(name)) {
        b->TextColor = textColor;
        b->BaseColor = baseColor;
        if (redraw) {
            DrawAndPresent(*b);
        }
    }
}

void TSkin::SetButtonText(std::string_view name, const std::u16string& text) {
    TSkinButton* b = Find(name);
    if (!b || b->Caption == text) return;
    b->Caption = text;
    DrawAndPresent(*b);
}

// Parts of the style can be left out: a text rectangle under one pixel in either direction and a
// negative colour keep the present values. `disable` can only switch the control off, never on.
// Nothing is drawn, so the caller has to redraw.
void TSkin::SetTextStyle(std::string_view name, const TextStyle& style) {
    TSkinButton* b = Find(name);
    if (!b) return;
    b->Caption = style.text;
    if (style.textRect.Width() >= 1 && style.textRect.Height() >= 1) b->TextRect = BoundRect(style.textRect);
    b->WordWrap = style.wordWrap;
    b->TextAlign = style.align;
    b->FontSize = style.fontSize;
    if (style.color >= 0) b->TextColor = static_cast<Color>(style.color);
    if (style.disable) b->Enabled = false;
}

void TSkin::SetButtonEnabled(std::string_view name, bool enabled) {
    TSkinButton* b = Find(name);
    if (!b || b->Enabled == enabled) return;
    b->Enabled = enabled;
    DrawAndPresent(*b);
}

void TSkin::SetButtonsEnabled(const std::vector<std::string>& names, bool enabled) {
    for (const auto& n : names) SetButtonEnabled(n, enabled);
}

bool TSkin::IsButtonChecked(std::string_view name) const {
    const TSkinButton* b = Find(name);
    return b && b->Checked;
}

void TSkin::SetButtonChecked(std::string_view name, bool checked) {
    TSkinButton* b = Find(name);
    if (b && CheckButton(*b, checked)) Present(false);
}

// Draws what changed without presenting it, and returns whether anything did, so the caller can
// present once. With A checked in group 3, checking B draws B, then clears and draws A, and
// returns true; unchecking B afterwards returns false and changes nothing.
bool TSkin::CheckButton(TSkinButton& button, bool checked) {
    TSkinButton* b = &button;
    if (b->Checked == checked) return false;
    if (b->Group < 0) {
        b->Checked = b->Main.Down = checked;
        DrawButton(*b);
        return true;
    }
    if (!checked) return false;  // a radio button is unchecked only by checking another of its group
    b->Checked = b->Main.Down = true;
    DrawButton(*b);
    for (auto& other : Buttons) {
        if (other.get() == b || other->Group != b->Group || !other->Checked) continue;
        other->Checked = other->Main.Down = false;
        DrawButton(*other);
    }
    return true;
}

void TSkin::SetButtonsChecked(const std::vector<std::string>& names, bool checked) {
    for (const auto& n : names) SetButtonChecked(n, checked);
}

// Clears the controls directly and not through CheckButton, which refuses to uncheck a radio
// button. This is how a whole group can end up with none checked.
void TSkin::UncheckAll(const std::vector<std::string>& names) {
    for (const auto& n : names) {
        TSkinButton* b = Find(n);
        if (!b || !b->Checked) continue;
        b->Checked = b->Main.Down = false;
        DrawButton(*b);
    }
    Present(false);
}

void TSkin::SetupSpin(std::string_view name, const SpinSetup& setup) {
    TSkinButton* b = Find(name);
    if (!b) return;
    b->Kind = skSpin;
    b->Spin.Min = setup.min;
    b->Spin.Max = setup.max;
    b->Spin.ShowNumber = setup.showNumber;
    for (TSkinZone& z : b->Spin.Zones) z = b->Main;
    // Zone 0 is the number's part, zones 1 and 2 the upper and lower halves of a strip at the
    // right edge. A main rectangle of 100..200 by 10..30 gives zone 0 columns 100..184 and the
    // strip 185..200, with zone 1 in rows 10..20 and zone 2 in rows 21..30. With an odd height the
    // spare row goes to zone 1.
    b->Spin.Zones[0].Rect.right = b->Main.Rect.right - 16;
    b->Spin.Zones[1].Rect.left = b->Spin.Zones[2].Rect.left = b->Main.Rect.right - 15;
    int top = b->Spin.Zones[1].Rect.top, bottom = b->Spin.Zones[1].Rect.bottom;
    b->Spin.Zones[1].Rect.bottom = bottom - (bottom - top) / 2;
    b->Spin.Zones[2].Rect.top = b->Spin.Zones[1].Rect.bottom + 1;
    ApplySpinValue(*b, setup.value, setup.text);
}

void TSkin::SetSpinValue(std::string_view name, int value, const std::u16string& text) {
    TSkinButton* b = Find(name);
    if (!b || b->Kind != skSpin) return;
    ApplySpinValue(*b, value, text);
    DrawAndPresent(*b);
}

void TSkin::SetupSlider(std::string_view name, int min, int max, int value, bool reversed) {
    TSkinButton* b = Find(name);
    if (!b) return;
    b->Kind = skSlider;
    b->Slider.Min = min;
    b->Slider.Max = max;
    b->Slider.Reversed = reversed;
    b->Slider.Track = b->Main;
    b->Slider.Thumb = b->Slider.Track;
    int tw = ThumbPicture ? ThumbPicture->width : 0, th = ThumbPicture ? ThumbPicture->height : 0;
    const PixelRect& track = b->Slider.Track.Rect;
    // The thumb is used only if the track is wider than half of it and at least as high: a 20 x 12
    // thumb needs a track over 10 wide and 12 or more high. Otherwise, or without a thumb picture,
    // its rectangle stays empty.
    if (tw > 0 && th > 0 && tw / 2 < track.Width() && track.Height() >= th)
        b->Slider.Thumb.Rect = {0, track.top, tw, track.top + th};
    else
        b->Slider.Thumb.Rect = {};
    ApplySliderValue(*b, value);
}

void TSkin::SetSliderValue(std::string_view name, int value) {
    TSkinButton* b = Find(name);
    if (!b || b->Kind != skSlider) return;
    ApplySliderValue(*b, value);
    DrawAndPresent(*b);
}

void TSkin::SetupGauge(std::string_view name, const GaugeSetup& setup) {
    TSkinButton* b = Find(name);
    if (!b) return;
    b->Kind = skGauge;
    b->Gauge.Min = setup.min;
    b->Gauge.Max = setup.max;
    b->Gauge.ShowText = setup.showText;
    b->Gauge.Reversed = setup.reversed;
    b->Gauge.Threshold = setup.threshold;
    ApplyGaugeValue(*b, setup.value);
}

void TSkin::SetGaugeValue(std::string_view name, int value) {
    TSkinButton* b = Find(name);
    if (!b || b->Kind != skGauge) return;
    // The stored value and caption are compared, not the argument, so what ApplyGaugeValue makes
    // of the value decides whether to redraw.
    const int before = b->Gauge.Value;
    const std::u16string caption = b->Caption;
    ApplyGaugeValue(*b, value);
    // Battery reports come every second and mostly repeat the level: redraw only a change.
    if (b->Gauge.Value == before && b->Caption == caption) return;
    DrawAndPresent(*b);
}

// Works on a control of any kind, but a later SetupGauge replaces the threshold with its own.
void TSkin::SetGaugeThreshold(std::string_view name, int threshold) {
    if (TSkinButton* b = Find(name); b && b->Gauge.Threshold != threshold) {
        b->Gauge.Threshold = threshold;
        DrawAndPresent(*b);
    }
}

void TSkin::SetStatic(std::string_view name) {
    if (TSkinButton* b = Find(name)) {
        b->Kind = skStatic;
        b->Active = false;
    }
}

void TSkin::ShowStaticPicture(std::string_view name, const std::filesystem::path& folder, std::string_view file) {
    TSkinButton* b = Find(name);
    if (!b || b->Kind != skStatic) return;
    // A released skin has no pictures to copy into: it keeps the picture for Restore.
    if (released_ ? !NormalRead : (!pictures_.Normal() || Composite.Empty())) return;
    // The picture is copied into the skin's own pictures, so showing it again changes nothing:
    // the battery display asks for the same picture with every report.
    const std::filesystem::path path = SkinFilePath(folder, file);
    if (!b->StaticPicture.empty() && b->StaticPicture == path) return;
    std::optional<Bitmap> picture = LoadNamedPicture(folder, file);
    if (!picture) return;
    // Noted only after the picture has loaded, so a failed load is tried again at the next call.
    b->StaticPicture = path;
    if (pictures_.KeepsFiles()) {
        // The normal picture is decoded afresh for each showing, so the static picture is kept
        // here to be put back. Each control has one entry, and the newest goes last, so where
        // zones overlap Restore ends with the picture shown last.
        std::erase_if(staticShown_, [b](const auto& shown) { return shown.first == b; });
        staticShown_.emplace_back(b, *picture);
    }
    if (released_) return;
    PutStaticPicture(*b, *picture);
    Present(true);
}

void TSkin::SetButtonPictures(std::string_view name, const ButtonPictureFiles& files) {
    TSkinButton* b = Find(name);
    if (!b) return;
    if (pictures_.KeepsFiles()) {
        // Cut when the window is shown: until then only the request is kept, with the extra area
        // the control had before its first request, from which every showing starts again.
        if (std::none_of(extraRectsBefore_.begin(), extraRectsBefore_.end(), [b](const auto& e) { return e.first == b; }))
            extraRectsBefore_.emplace_back(b, b->ExtraRect);
        // The last request decides alone what the control shows.
        std::erase_if(pictureRequests_, [b](const PictureRequest& r) { return r.button == b; });
        pictureRequests_.push_back({b, files});
        if (released_) return;
    }
    CutButtonPictures(*b, files);
}

// The normal, over and down pictures count only together: if one is missing, all are dropped and
// the extra area becomes empty. The mask is optional, and its absence leaves the other three in
// use.
void TSkin::CutButtonPictures(TSkinButton& button, const ButtonPictureFiles& files) {
    TSkinButton* b = &button;
    const std::filesystem::path& folder = files.folder;
    const PixelRect& rect = files.rect;
    const PixelRect area = BoundRect(rect);
    const int w = area.Width(), h = area.Height();
    // The file is read here, so a missing one is known at once; its pixels are decoded when drawn.
    auto cut = [&](std::string_view file) -> std::shared_ptr<SkinCut> {
        if (file.empty() || !PictureSizeAllowed(w, h)) return nullptr;
        const std::filesystem::path path = SkinFilePath(folder, file);
        // Controls that use the same file at the same size share one cut, so it is decoded once.
        // An unreadable file is remembered too and not read again until Release clears the list.
        for (const auto& c : cuts_)
            if (c->path == path && c->width == w && c->height == h) return c->Readable() ? c : nullptr;
        auto c = std::make_shared<SkinCut>();
        c->path = path;
        c->width = w;
        c->height = h;
        if (!path.empty()) ReadSkinPicture(path, c->file);
        cuts_.push_back(c);
        return c->Readable() ? c : nullptr;
    };
    b->ExtraNormal = cut(files.normal);
    b->ExtraOver = cut(files.over);
    b->ExtraDown = cut(files.down);
    b->ExtraMask.reset();
    if (b->ExtraNormal && b->ExtraOver && b->ExtraDown) {
        b->ExtraMask = cut(files.mask);
        b->ExtraRect = area;
    } else {
        b->ExtraNormal.reset();
        b->ExtraOver.reset();
        b->ExtraDown.reset();
        b->ExtraRect = {};
    }
}

// Decodes a cut the first time it is drawn. A state picture that cannot be decoded takes the
// control's whole extra area with it, while a broken mask only gives null.
const Bitmap* TSkin::CutPicture(TSkinButton& b, const std::shared_ptr<SkinCut>& cut) {
    if (!cut) return nullptr;
    if (!cut->decoded) {
        // Set before the attempt, so a file that fails to decode is not tried again at every
        // drawing.
        cut->decoded = true;
        Bitmap picture;
        if (DecodePictureCut(cut->file, cut->width, cut->height, picture)) cut->picture = std::move(picture);
        // The file's bytes are not needed once the pixels exist.
        if (cut->picture) cut->file = SkinPictureFile();
    }
    if (cut->picture) return &*cut->picture;
    // `cut` may refer to one of the members reset here and become null with it, so it must not be
    // used after this block.
    if (cut != b.ExtraMask) {
        b.ExtraNormal.reset();
        b.ExtraOver.reset();
        b.ExtraDown.reset();
        b.ExtraMask.reset();
        b.ExtraRect = {};
    }
    return nullptr;
}

// Both names must exist, or nothing changes. The rectangle is copied, so a later change to the
// area's own control is not followed.
void TSkin::LinkExtraArea(std::string_view name, std::string_view areaName) {
    TSkinButton* b = Find(name);
    TSkinButton* area = Find(areaName);
    if (!b || !area) return;
    b->ExtraRect = area->Main.Rect;
    area->Active = false;
}

}  // namespace talvaron

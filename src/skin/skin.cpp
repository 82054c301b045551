#include "skin/skin.h"

#include <algorithm>
#include <cmath>

#include "platform/application.h"
#include "skin/picture_io.h"

namespace talvaron {

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

int ClampInt(int v, int lo, int hi) {
    // The upper bound first: a range given upside down ends at its lower bound.
    if (v > hi) v = hi;
    if (v < lo) v = lo;
    return v;
}

std::u16string DecimalText(long long v) {
    std::string s = std::to_string(v);
    return std::u16string(s.begin(), s.end());
}

// An owner's rectangle held to the range of edges a skin entry can form, so that nothing built
// from it (caption margins, centring, cut pictures) can overflow.
PixelRect BoundRect(const PixelRect& r) {
    constexpr int lo = kMinSkinCoordinate, hi = kMaxSkinCoordinate + kMaxSkinSize;
    return {std::clamp(r.left, lo, hi), std::clamp(r.top, lo, hi), std::clamp(r.right, lo, hi),
            std::clamp(r.bottom, lo, hi)};
}

std::optional<Bitmap> LoadPicture(const std::filesystem::path& folder, std::string_view name) {
    Bitmap bmp;
    if (name.empty() || !LoadSkinPicture(SkinFilePath(folder, name), bmp) || bmp.Empty()) return std::nullopt;
    return bmp;
}

void DecodeInto(const SkinPictureFile& file, std::optional<Bitmap>& picture) {
    Bitmap bmp;
    if (!file.Empty() && DecodeSkinPicture(file, bmp))
        picture = std::move(bmp);
    else
        picture.reset();
}

// How far the span [lo, hi) moves to start inside [min, max), or else to end inside it.
int ShiftInside(int lo, int hi, int min, int max) {
    if (lo < min) return min - lo;
    if (hi > max) return -(hi - max);
    return 0;
}

}  // namespace

// ---- geometry

double DirectionOf(double dx, double dy) {
    if (dx == 0 && dy == 0) return 0;
    double a = std::atan2(dy, dx) * kDegreesPerRadian;
    return a < 0 ? a + 360 : a;
}

double AngleAround(Point p, Point q, Point c) {
    double a = DirectionOf(q.x - c.x, q.y - c.y) - DirectionOf(p.x - c.x, p.y - c.y);
    return a < 0 ? a + 360 : a;
}

TSkinZone ZoneFromItem(const SkinItem& entry) {
    SkinItem item = entry;
    BoundSkinItem(item);
    TSkinZone z;
    z.Rect = {item.x, item.y, item.x + item.w, item.y + item.h};
    z.OuterRadius = item.outerRadius;
    z.InnerRadius = item.innerRadius;
    z.Center = {item.cx, item.cy};
    z.ArcStart = {item.sx, item.sy};
    z.ArcEnd = {item.ex, item.ey};
    z.IsRing = item.cx >= 0 && item.cy >= 0 && item.outerRadius > 0 && item.innerRadius > 0 &&
               item.innerRadius < item.outerRadius;
    z.IsArc = z.IsRing && item.sx >= 0 && item.sy >= 0 && item.ex >= 0 && item.ey >= 0;
    if (z.IsArc) {
        z.Sweep = AngleAround(z.ArcStart, z.ArcEnd, z.Center);
        z.StartAngle = DirectionOf(z.ArcStart.x - z.Center.x, z.ArcStart.y - z.Center.y);
    }
    if (z.IsRing) z.MidRadius = (item.outerRadius + item.innerRadius) / 2;
    return z;
}

bool HitTestZone(const TSkinButton& button, const TSkinZone& zone, int x, int y) {
    const PixelRect& r = zone.Rect;
    if (x < r.left || x > r.right || y < r.top || y > r.bottom) return false;
    if (!zone.IsRing) return true;
    double dx = static_cast<double>(x) - zone.Center.x, dy = static_cast<double>(y) - zone.Center.y;
    auto d = static_cast<long long>(std::sqrt(dx * dx + dy * dy));
    if (d > zone.OuterRadius || (zone.InnerRadius >= 1 && d < zone.InnerRadius)) return false;
    if (!zone.IsArc) return true;
    if (AngleAround(zone.ArcStart, {x, y}, zone.Center) <= zone.Sweep) return true;
    const PixelRect& t = button.Thumb.Rect;
    return button.Kind == skSlider && x >= t.left && x <= t.right && y >= t.top && y <= t.bottom;
}

// ---- value rules

void KeepThumbInTrack(TSkinButton& b) {
    PixelRect& t = b.Thumb.Rect;
    const PixelRect& k = b.Track.Rect;
    const int dx = ShiftInside(t.left, t.right, k.left, k.right);
    t.left += dx;
    t.right += dx;
    const int dy = ShiftInside(t.top, t.bottom, k.top, k.bottom);
    t.top += dy;
    t.bottom += dy;
}

void CentreThumbAtAngle(TSkinButton& b, double angle) {
    PixelRect& t = b.Thumb.Rect;
    int w = t.Width(), h = t.Height();
    double direction = (b.Main.StartAngle + angle) / kDegreesPerRadian;
    int x = static_cast<int>(std::cos(direction) * b.Main.MidRadius + b.Main.Center.x);
    int y = static_cast<int>(std::sin(direction) * b.Main.MidRadius + b.Main.Center.y);
    t.left = x - w / 2;
    t.right = t.left + w;
    t.top = y - h / 2;
    t.bottom = t.top + h;
}

void PlaceSliderThumb(TSkinButton& b) {
    PixelRect& t = b.Thumb.Rect;
    if (t.IsEmpty() || b.SliderMax <= b.SliderMin) {
        t = {};
        return;
    }
    int w = t.Width();
    long long p = b.SliderReversed ? static_cast<long long>(b.SliderMax) - b.SliderValue
                                   : static_cast<long long>(b.SliderValue) - b.SliderMin;
    long long range = static_cast<long long>(b.SliderMax) - b.SliderMin;
    if (!b.Main.IsRing) {
        float step = static_cast<float>(b.Track.Rect.Width() - w) / static_cast<float>(range);
        t.left = b.Track.Rect.left + static_cast<int>(static_cast<float>(p) * step + 0.5f);
        t.right = t.left + w;
    } else {
        double angle = b.Main.Sweep / static_cast<double>(range) * static_cast<double>(p) + 0.5;
        b.Thumb.Sweep = angle;
        CentreThumbAtAngle(b, angle);
    }
    KeepThumbInTrack(b);
}

void ApplySliderValue(TSkinButton& b, int value) {
    if (b.Kind != skSlider) return;
    b.SliderValue = ClampInt(value, b.SliderMin, b.SliderMax);
    if (!b.Thumb.Captured) PlaceSliderThumb(b);
}

bool SliderValueAt(const TSkinButton& b, int x, int y, int& value) {
    const PixelRect& track = b.Track.Rect;
    x = ClampInt(x, track.left, track.right);
    if (b.SliderMax <= b.SliderMin) return false;
    long long range = static_cast<long long>(b.SliderMax) - b.SliderMin;
    long long p = 0;
    if (b.Main.IsRing) {
        double a = AngleAround(b.Main.ArcStart, {x, y}, b.Main.Center);
        if (a > b.Main.Sweep) return false;
        if (b.Main.Sweep > 0) {
            float q = static_cast<float>(range) / static_cast<float>(b.Main.Sweep);
            p = static_cast<long long>(static_cast<float>(a) * q + 0.5f);
        }
    } else if (track.Width() > 0) {
        float q = static_cast<float>(range + 1) / static_cast<float>(track.Width());
        p = static_cast<long long>(static_cast<float>(x - track.left) * q);
    }
    long long v = b.SliderReversed ? b.SliderMax - p : b.SliderMin + p;
    value = static_cast<int>(v < b.SliderMin ? b.SliderMin : (v > b.SliderMax ? b.SliderMax : v));
    return true;
}

bool ApplySliderPointer(TSkinButton& b, int x, int y) {
    int value = 0;
    if (!SliderValueAt(b, x, y, value) || value == b.SliderValue) return false;
    ApplySliderValue(b, value);
    return true;
}

void ApplySpinValue(TSkinButton& b, int value, const std::u16string& text) {
    if (b.Kind != skSpin) return;
    b.SpinValue = ClampInt(value, b.SpinMin, b.SpinMax);
    b.Caption = b.SpinShowNumber ? DecimalText(b.SpinValue) : text;
}

bool StepSpin(TSkinButton& b, bool up) {
    long long next = static_cast<long long>(b.SpinValue) + (up ? 1 : -1);
    if (up ? next > b.SpinMax : next < b.SpinMin) return false;
    std::u16string text = b.Caption;
    ApplySpinValue(b, static_cast<int>(next), text);
    return true;
}

void ApplyGaugeValue(TSkinButton& b, int value) {
    if (b.Kind != skGauge) return;
    b.GaugeValue = value;
    if (!b.GaugeShowText) {
        b.Caption.clear();
    } else if (value < 0) {
        b.Caption.assign(1, u'?');
    } else {
        b.Caption = DecimalText(GaugeTextPercent(value, b.GaugeMin, b.GaugeMax)) + u"%";
    }
}

int GaugeTextPercent(int value, int min, int max) {
    long long range = static_cast<long long>(max) - min;
    if (range <= 0) range = 1;
    long long v = ClampInt(value, min, max);
    long long percent = (v - min) * 100 / range;
    return static_cast<int>(percent < 0 ? 0 : (percent > 100 ? 100 : percent));
}

int GaugeBarPercent(const TSkinButton& b) {
    long long range = static_cast<long long>(b.GaugeMax) - b.GaugeMin;
    if (range < 1) range = 1;
    long long v = ClampInt(b.GaugeValue, b.GaugeMin, b.GaugeMax);
    long long percent = ((v - b.GaugeMin) * 100 + range - 1) / range;
    return static_cast<int>(percent < 0 ? 0 : (percent > 100 ? 100 : percent));
}

std::vector<PixelRect> BuildRegionRects(const Bitmap& mask, Color keyColor) {
    std::vector<PixelRect> rects;
    rects.reserve(static_cast<std::size_t>(mask.height));
    for (int y = 0; y < mask.height; ++y) {
        const std::uint8_t* row = mask.Row(y);
        int x = 0;
        while (x < mask.width) {
            auto keyed = [&](int i) {
                const std::uint8_t* p = row + i * 3;
                return MakeColor(p[2], p[1], p[0]) == keyColor;
            };
            while (x < mask.width && keyed(x)) ++x;
            if (x >= mask.width) break;
            int start = x;
            while (x < mask.width && !keyed(x)) ++x;
            rects.push_back({start, y, x, y + 1});
        }
    }
    return rects;
}

// ---- TSkinButton

TSkinButton::TSkinButton(const SkinItem& item) : Name(item.name), Main(ZoneFromItem(item)) {
    SpinZones[0] = SpinZones[1] = SpinZones[2] = Main;
    Thumb = Track = Main;
    TextRect = Main.Rect;
}

// ---- TSkin

TSkin::TSkin(const std::filesystem::path& folder, std::string_view iniName, SkinOptions options)
    : OnClick(std::move(options.onClick)), OwnerForm(options.ownerForm), PictureControl(options.pictureControl),
      Charset(options.charset), keepFiles_(options.pictures == SkinPictures::OnShow) {
    if (OwnerForm) {
        dpi_ = OwnerForm->Dpi();
        leaveTimer_ = std::make_unique<Timer>(OwnerForm->GetDesktop().App(), 100, false);
        leaveTimer_->Tag = 1;
        leaveTimer_->OnTimer = [this](Timer&) { LeaveTimerTick(); };
        OwnerForm->SetDoubleBuffered(true);
    }
    if (PictureControl) {
        // The button as it was at the event: by the time a press is handled, a quick click's
        // release may already have happened.
        auto handler = [this](Image& image, MouseButton, int x, int y, bool primaryDown) {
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
    DescriptionRead = ReadSkinDescription(SkinFilePath(folder, iniName), desc);
    MaskPath = SkinFilePath(folder, desc.mask);
    if (keepFiles_) {
        // The files are kept until the window is shown; the normal picture is decoded now for the
        // check and the controls' colours.
        auto read = [&](std::string_view name, SkinPictureFile& file) {
            if (!name.empty()) ReadSkinPicture(SkinFilePath(folder, name), file);
        };
        read(desc.normal, normalFile_);
        read(desc.over, overFile_);
        read(desc.down, downFile_);
        read(desc.disable, disableFile_);
        DecodeInto(normalFile_, Normal);
    } else {
        Normal = LoadPicture(folder, desc.normal);
        Over = LoadPicture(folder, desc.over);
        Down = LoadPicture(folder, desc.down);
        Disable = LoadPicture(folder, desc.disable);
    }
    NormalRead = Normal.has_value();
    StartPos = {desc.startX, desc.startY};
    ThumbPicture = LoadPicture(folder, kThumbPictureName);
    if (ThumbPicture) ThumbKeyColor = ThumbPicture->Pixel(0, ThumbPicture->height / 2);
    for (const SkinItem& item : desc.items) {
        auto button = std::make_unique<TSkinButton>(item);
        // The colour under the control's centre; a centre outside the picture counts as no picture.
        const PixelRect& r = button->Main.Rect;
        int sx = r.left + r.Width() / 2, sy = r.top + r.Height() / 2;
        if (Normal && Normal->Contains(sx, sy)) {
            button->BaseColor = Normal->Pixel(sx, sy);
            button->TextColor = button->BaseColor ^ 0xFFFFFF;
        }
        Buttons.push_back(std::move(button));
    }
    if (PictureControl) PictureControl->SetPosition(options.at.x, options.at.y);
    if (keepFiles_) {
        // The control takes the picture's size now, as it would with the picture itself.
        if (PictureControl) PictureControl->SetSize(Normal ? Normal->width : 0, Normal ? Normal->height : 0);
        released_ = true;
        Normal.reset();
        return;
    }
    if (Normal) Composite = *AtDpi(Normal);
    if (PictureControl) PictureControl->SetPicture(Composite, dpi_);
}

TSkin::ResampledPicture& TSkin::ResampledEntry(const Bitmap& source, int width, int height, bool keyed) const {
    for (ResampledPicture& r : resampled_)
        if (r.source == &source && r.keyed == keyed && r.scaled->picture.width == width &&
            r.scaled->picture.height == height)
            return r;
    // The smallest spare buffer that holds the picture, else a new one.
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 3;
    auto best = spare_.end();
    for (auto it = spare_.begin(); it != spare_.end(); ++it)
        if ((*it)->picture.pixels.capacity() >= bytes &&
            (best == spare_.end() || (*it)->picture.pixels.capacity() < (*best)->picture.pixels.capacity()))
            best = it;
    std::unique_ptr<ScaledPicture> scaled;
    if (best != spare_.end()) {
        scaled = std::move(*best);
        spare_.erase(best);
        // Every tile is resampled before it is read, so what the memory held does not matter.
        scaled->picture.Reshape(width, height);
    } else {
        scaled = std::make_unique<ScaledPicture>();
        scaled->picture.Resize(width, height);
    }
    scaled->tilesX = (width + kResampleTile - 1) / kResampleTile;
    scaled->tilesY = (height + kResampleTile - 1) / kResampleTile;
    scaled->done.assign(static_cast<std::size_t>(scaled->tilesX) * scaled->tilesY, 0);
    // A keyed picture (a mask, the thumb) is small: pixel for pixel, whole, at once.
    if (keyed) {
        ScaleNearest(scaled->picture, source);
        std::fill(scaled->done.begin(), scaled->done.end(), 1);
    }
    resampled_.push_back({&source, keyed, std::move(scaled)});
    return resampled_.back();
}

// Resamples the tiles of `area` (device pixels) not resampled yet, a run of neighbours at a time.
void TSkin::ResampleArea(const Bitmap& source, ScaledPicture& scaled, const PixelRect& area) const {
    const PixelRect a = ClipRect(area, scaled.picture.width, scaled.picture.height);
    if (a.IsEmpty()) return;
    const PixelRect whole{0, 0, scaled.picture.width, scaled.picture.height};
    const PixelRect from{0, 0, source.width, source.height};
    for (int ty = a.top / kResampleTile; ty <= (a.bottom - 1) / kResampleTile; ++ty) {
        std::uint8_t* row = scaled.done.data() + static_cast<std::size_t>(ty) * scaled.tilesX;
        for (int tx = a.left / kResampleTile; tx <= (a.right - 1) / kResampleTile;) {
            if (row[tx]) {
                ++tx;
                continue;
            }
            int end = tx;
            while (end <= (a.right - 1) / kResampleTile && !row[end]) row[end++] = 1;
            StretchCopy(scaled.picture, whole, source, from,
                        {tx * kResampleTile, ty * kResampleTile, end * kResampleTile, (ty + 1) * kResampleTile});
            tx = end;
        }
    }
}

const Bitmap* TSkin::Resampled(const Bitmap* picture, int width, int height, bool keyed) const {
    if (!picture) return nullptr;
    const Bitmap& source = *picture;
    if ((source.width == width && source.height == height) || width <= 0 || height <= 0) return &source;
    ResampledPicture& r = ResampledEntry(source, width, height, keyed);
    ResampleArea(source, *r.scaled, {0, 0, width, height});
    return &r.scaled->picture;
}

const Bitmap* TSkin::AtDpi(const std::optional<Bitmap>& picture, const PixelRect& area) const {
    if (!picture) return nullptr;
    const Bitmap& source = *picture;
    if (dpi_ == kBaseDpi) return &source;
    ResampledPicture& r = ResampledEntry(source, ToDevice(source.width, dpi_), ToDevice(source.height, dpi_), false);
    ResampleArea(source, *r.scaled, area);
    return &r.scaled->picture;
}

const Bitmap* TSkin::AtDpi(const std::optional<Bitmap>& picture) const {
    if (!picture) return nullptr;
    return AtDpi(picture, {0, 0, ToDevice(picture->width, dpi_), ToDevice(picture->height, dpi_)});
}

// A screen's dpi changes when the window moves between screens, often back and forth. The
// resampled pictures' memory is kept for the next dpi's pictures: new memory would come fresh from
// the system, page by page, which costs more than the resampling itself on some machines. At base
// dpi nothing is resampled, so the buffers of the dpi before wait there for the next change; each
// change keeps the buffers of one dpi at most.
void TSkin::KeepResampledForReuse() {
    if (resampled_.empty()) return;
    spare_.clear();
    for (ResampledPicture& r : resampled_) spare_.push_back(std::move(r.scaled));
    resampled_.clear();
}

void TSkin::SetDpi(int dpi) {
    if (dpi <= 0 || dpi == dpi_) return;
    dpi_ = dpi;
    // Hidden: nothing is kept for the pictures of the next showing.
    if (released_) resampled_.clear();
    else KeepResampledForReuse();
    if (regionApplied_) ApplyWindowRegion(regionKey_);
    if (released_) return;
    if (Normal) Composite = *AtDpi(Normal);
    RedrawAll();
}

bool TSkin::DecodeStatePictures() {
    DecodeInto(normalFile_, Normal);
    overPending_ = downPending_ = disablePending_ = true;
    return Normal.has_value();
}

const std::optional<Bitmap>& TSkin::Picture(SkinState state) {
    auto decoded = [&](bool& pending, const SkinPictureFile& file, std::optional<Bitmap>& picture) -> auto& {
        if (pending) {
            pending = false;
            DecodeInto(file, picture);
        }
        return picture;
    };
    switch (state) {
    case SkinState::Over: return decoded(overPending_, overFile_, Over);
    case SkinState::Down: return decoded(downPending_, downFile_, Down);
    case SkinState::Disable: return decoded(disablePending_, disableFile_, Disable);
    default: return Normal;
    }
}

void TSkin::Release() {
    if (released_ || !keepFiles_) return;
    released_ = true;
    resampled_.clear();
    spare_.clear();
    captions_.clear();
    overPending_ = downPending_ = disablePending_ = false;
    Normal.reset();
    Over.reset();
    Down.reset();
    Disable.reset();
    Composite = Bitmap();
    cuts_.clear();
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

void TSkin::Restore() {
    if (!released_) return;
    released_ = false;
    resampled_.clear();
    if (regionPending_) ApplyWindowRegion(regionKey_);
    for (const auto& [button, rect] : extraRectsBefore_) button->ExtraRect = rect;
    for (const PictureRequest& r : pictureRequests_) CutButtonPictures(*r.button, r.files);
    if (DecodeStatePictures()) {
        for (const auto& [button, picture] : staticShown_) PutStaticPicture(*button, picture);
        Composite = *AtDpi(Normal);
    }
    RedrawAll();
}

void TSkin::PutStaticPicture(const TSkinButton& b, const Bitmap& picture) {
    const PixelRect& r = b.Main.Rect;
    CopyPictureArea(*Normal, picture, {.toX = r.left, .toY = r.top, .width = r.Width(), .height = r.Height()});
    // The normal picture at the dpi, when it was made already, and the composite take the same
    // area, resampled from the picture alone (nothing of its surroundings bleeds in).
    const PixelRect shown{0, 0, std::min(r.Width(), picture.width), std::min(r.Height(), picture.height)};
    if (shown.IsEmpty()) return;
    const PixelRect at = ToDevice(PixelRect{r.left, r.top, r.left + shown.right, r.top + shown.bottom}, dpi_);
    for (ResampledPicture& scaled : resampled_) {
        if (scaled.source != &*Normal) continue;
        StretchCopy(scaled.scaled->picture, at, picture, shown);
    }
    if (Composite.Empty()) return;
    if (dpi_ == kBaseDpi) CopyPictureArea(Composite, picture, {.toX = r.left, .toY = r.top, .width = r.Width(), .height = r.Height()});
    else StretchCopy(Composite, at, picture, shown);
}

TSkin::~TSkin() {
    leaveTimer_.reset();
    TimerId = 0;
    if (PictureControl) {
        PictureControl->OnMouseDown = nullptr;
        PictureControl->OnMouseMove = nullptr;
        PictureControl->OnMouseUp = nullptr;
        PictureControl->OnDpiChanged = nullptr;
    }
}

bool TSkin::ApplyWindowRegion(Color keyColor) {
    if (!OwnerForm) return false;
    Bitmap mask;
    int bits = 0;
    // A region is built from masks of 8, 16, 24 or 32 bits per pixel only; any other depth
    // leaves the window rectangular.
    regionApplied_ = true;
    regionKey_ = keyColor;
    // A window hidden in the tray needs no shape yet: it is made when the window is shown.
    regionPending_ = released_;
    if (regionPending_) return true;
    if (!LoadBmpFile(MaskPath, mask, bits) || mask.Empty() || (bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
        OwnerForm->ClearRegion();
        return false;
    }
    if (dpi_ != kBaseDpi) {
        Bitmap scaled(ToDevice(mask.width, dpi_), ToDevice(mask.height, dpi_));
        ScaleNearest(scaled, mask);
        mask = std::move(scaled);
    }
    OwnerForm->SetRegion(BuildRegionRects(mask, keyColor), dpi_);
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

void TSkin::RedrawAll() {
    for (auto& b : Buttons) DrawButton(*b);
    Present(true);
}

void TSkin::ReleaseHover() { MouseEvent(0, 0, false, false); }

void TSkin::ShowOnTop() {
    if (PictureControl) PictureControl->BringToFront();
}

TSkinButton* TSkin::Find(std::string_view name) const {
    for (const auto& b : Buttons)
        if (b->Name == name) return b.get();
    return nullptr;
}

const TSkinButton* TSkin::FindButton(std::string_view name) const { return Find(name); }

const std::optional<Bitmap>& TSkin::StatePicture(SkinState state) const {
    switch (state) {
    case SkinState::Over: return Over;
    case SkinState::Down: return Down;
    case SkinState::Disable: return Disable;
    default: return Normal;
    }
}

void TSkin::Redraw(std::string_view name) {
    if (TSkinButton* b = Find(name)) DrawAndPresent(*b);
}

void TSkin::SetButtonActive(std::string_view name, bool active) {
    if (TSkinButton* b = Find(name)) b->Active = active;
}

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
    b->SpinMin = setup.min;
    b->SpinMax = setup.max;
    b->SpinShowNumber = setup.showNumber;
    for (TSkinZone& z : b->SpinZones) z = b->Main;
    b->SpinZones[0].Rect.right = b->Main.Rect.right - 16;
    b->SpinZones[1].Rect.left = b->SpinZones[2].Rect.left = b->Main.Rect.right - 15;
    int top = b->SpinZones[1].Rect.top, bottom = b->SpinZones[1].Rect.bottom;
    b->SpinZones[1].Rect.bottom = bottom - (bottom - top) / 2;
    b->SpinZones[2].Rect.top = b->SpinZones[1].Rect.bottom + 1;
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
    b->SliderMin = min;
    b->SliderMax = max;
    b->SliderReversed = reversed;
    b->Track = b->Main;
    b->Thumb = b->Track;
    int tw = ThumbPicture ? ThumbPicture->width : 0, th = ThumbPicture ? ThumbPicture->height : 0;
    const PixelRect& track = b->Track.Rect;
    if (tw > 0 && th > 0 && tw / 2 < track.Width() && track.Height() >= th)
        b->Thumb.Rect = {0, track.top, tw, track.top + th};
    else
        b->Thumb.Rect = {};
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
    b->GaugeMin = setup.min;
    b->GaugeMax = setup.max;
    b->GaugeShowText = setup.showText;
    b->GaugeReversed = setup.reversed;
    b->GaugeThreshold = setup.threshold;
    ApplyGaugeValue(*b, setup.value);
}

void TSkin::SetGaugeValue(std::string_view name, int value) {
    TSkinButton* b = Find(name);
    if (!b || b->Kind != skGauge) return;
    const int before = b->GaugeValue;
    const std::u16string caption = b->Caption;
    ApplyGaugeValue(*b, value);
    // Battery reports come every second and mostly repeat the level: redraw only a change.
    if (b->GaugeValue == before && b->Caption == caption) return;
    DrawAndPresent(*b);
}

void TSkin::SetGaugeThreshold(std::string_view name, int threshold) {
    if (TSkinButton* b = Find(name); b && b->GaugeThreshold != threshold) {
        b->GaugeThreshold = threshold;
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
    if (released_ ? !NormalRead : (!Normal || Composite.Empty())) return;
    // The picture is copied into the skin's own pictures, so showing it again changes nothing:
    // the battery display asks for the same picture with every report.
    const std::filesystem::path path = SkinFilePath(folder, file);
    if (!b->StaticPicture.empty() && b->StaticPicture == path) return;
    std::optional<Bitmap> picture = LoadPicture(folder, file);
    if (!picture) return;
    b->StaticPicture = path;
    if (keepFiles_) {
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
    if (keepFiles_) {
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

const Bitmap* TSkin::CutPicture(TSkinButton& b, const std::shared_ptr<SkinCut>& cut) {
    if (!cut) return nullptr;
    if (!cut->decoded) {
        cut->decoded = true;
        Bitmap picture;
        if (DecodePictureCut(cut->file, cut->width, cut->height, picture)) cut->picture = std::move(picture);
        if (cut->picture) cut->file = SkinPictureFile();
    }
    if (cut->picture) return &*cut->picture;
    if (cut != b.ExtraMask) {
        b.ExtraNormal.reset();
        b.ExtraOver.reset();
        b.ExtraDown.reset();
        b.ExtraMask.reset();
        b.ExtraRect = {};
    }
    return nullptr;
}

void TSkin::LinkExtraArea(std::string_view name, std::string_view areaName) {
    TSkinButton* b = Find(name);
    TSkinButton* area = Find(areaName);
    if (!b || !area) return;
    b->ExtraRect = area->Main.Rect;
    area->Active = false;
}

}  // namespace talvaron

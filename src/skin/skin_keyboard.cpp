// What the keyboard does to a skin's controls: the focus mark, and the press and steps that keys
// give where the mouse would click.
#include <algorithm>
#include <utility>

#include "skin/skin.h"

namespace talvaron {

bool TSkin::TakesFocus(const TSkinButton& b) {
    if (!b.Active || !b.Enabled || b.Main.Rect.IsEmpty()) return false;
    switch (b.Kind) {
    case skGauge:
    case skStatic:
        return false;
    case skSpin:
        return b.Spin.Max > b.Spin.Min;
    case skSlider:
        return b.Slider.Max > b.Slider.Min;
    default:
        return true;
    }
}

void TSkin::SetFocusMark(std::string_view name) {
    TSkinButton* b = Find(name);
    if (b == focusMark_) return;
    TSkinButton* before = const_cast<TSkinButton*>(focusMark_);
    focusMark_ = b;
    if (before) DrawButton(*before);
    if (b) DrawButton(*b);
    Present(false);
}

void TSkin::ClearFocusMark() { SetFocusMark({}); }

// A frame inside the control's area, drawn over whatever the control shows: an outer band in the
// frame colour and, inside it, a thin line in black or white (whichever differs more from the
// frame colour), so that it shows on light and dark pictures alike. Both grow with the dpi.
PixelRect TSkin::DrawFocusMark(const TSkinButton& b) {
    const PixelRect r = ClipRect(ToDevice(b.Main.Rect, dpi_), Composite.width, Composite.height);
    if (r.IsEmpty()) return {};
    const int band = std::max(1, ToDevice(2, dpi_));
    const int line = std::max(1, ToDevice(1, dpi_));
    const int luma = RedOf(kSkinFrameColor) * 3 + GreenOf(kSkinFrameColor) * 6 + BlueOf(kSkinFrameColor);
    const Color contrast = luma > 1275 ? MakeColor(0, 0, 0) : MakeColor(255, 255, 255);
    auto frame = [&](int inset, int width, Color color) {
        const PixelRect f{r.left + inset, r.top + inset, r.right - inset, r.bottom - inset};
        if (f.Width() <= 0 || f.Height() <= 0) return;
        for (int y = f.top; y < f.bottom; ++y)
            for (int x = f.left; x < f.right; ++x) {
                const bool edge = x < f.left + width || x >= f.right - width || y < f.top + width || y >= f.bottom - width;
                if (edge) Composite.SetPixel(x, y, color);
            }
    };
    frame(0, band, kSkinFrameColor);
    frame(band, line, contrast);
    return r;
}

const TSkinButton* TSkin::TakeMousePress() { return std::exchange(mousePressed_, nullptr); }

void TSkin::TellOwner() {
    if (OwnerForm && OwnerForm->OnOwnControlsChanged) OwnerForm->OnOwnControlsChanged();
}

void TSkin::Fire(TSkinButton& b) {
    DrawButton(b);
    if (OnClick) OnClick(*this, b);
    Present(false);
}

bool TSkin::PressButton(std::string_view name) {
    TSkinButton* b = Find(name);
    if (!b || !TakesFocus(*b)) return false;
    switch (b->Kind) {
    case skCheck:
        if (b->Group >= 0 && b->Checked) return false;  // a checked radio button stays as it is
        CheckButton(*b, b->Group < 0 ? !b->Checked : true);
        break;
    case skSpin:
    case skSlider:
        return false;  // they move by steps
    default:
        break;
    }
    Fire(*b);
    return true;
}

bool TSkin::PressFirstOf(std::initializer_list<std::string_view> names) {
    for (std::string_view name : names)
        if (const TSkinButton* b = Find(name); b && TakesFocus(*b)) {
            PressButton(name);
            return true;
        }
    return false;
}

bool TSkin::StepButton(std::string_view name, SkinStep step) {
    TSkinButton* b = Find(name);
    if (!b || !TakesFocus(*b) || (b->Kind != skSpin && b->Kind != skSlider)) return false;
    const bool spin = b->Kind == skSpin;
    const int min = spin ? b->Spin.Min : b->Slider.Min, max = spin ? b->Spin.Max : b->Slider.Max;
    const int now = spin ? b->Spin.Value : b->Slider.Value;
    const int page = std::max(1, (max - min) / 10);
    long long next = now;
    switch (step) {
    case SkinStep::Up: next = now + 1LL; break;
    case SkinStep::Down: next = now - 1LL; break;
    case SkinStep::PageUp: next = now + static_cast<long long>(page); break;
    case SkinStep::PageDown: next = now - static_cast<long long>(page); break;
    case SkinStep::First: next = min; break;
    case SkinStep::Last: next = max; break;
    }
    next = std::clamp<long long>(next, min, max);
    if (next == now) return false;
    if (spin) {
        const std::u16string text = b->Caption;
        ApplySpinValue(*b, static_cast<int>(next), text);
    } else {
        ApplySliderValue(*b, static_cast<int>(next));
    }
    Fire(*b);
    return true;
}

}  // namespace talvaron

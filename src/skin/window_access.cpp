// What a skinned window tells screen readers: every control it shows, with its role, name,
// states, value and default action, in the reading order of the layout.
#include <algorithm>
#include <utility>

#include "platform/controls.h"
#include "skin/skin.h"
#include "skin/window_keyboard.h"

namespace talvaron {

namespace {

// A slider's or a spin's value and range, as a reader announces them.
template <class Range>
void TakeRange(AccessibleItem& item, const Range& r) {
    item.hasValue = true;
    item.value = r.Value;
    item.minimum = r.Min;
    item.maximum = r.Max;
}

// Whether a skin control is something to tell: shown, and either something to work, a level
// bar, or a label with a text. A check, radio, slider or spin is told while it is disabled too (a
// reader says so: the DPI level in use cannot be switched off); a disabled push button without a
// caption is a picture of the skin's, not a control.
bool Told(const TSkinButton& b) {
    if (!b.Active || b.Main.Rect.IsEmpty()) return false;
    if (TSkin::TakesFocus(b) || b.Kind == skGauge || !b.Caption.empty()) return true;
    switch (b.Kind) {
    case skStatic: return false;
    case skCheck:
    case skSlider:
    case skSpin: return true;
    default: return b.Enabled;
    }
}

}  // namespace

std::vector<FocusStop> WindowKeyboard::AccessibleStops() const {
    std::vector<FocusStop> stops;
    if (Skins)
        for (TSkin* skin : Skins()) {
            const Image* picture = skin ? skin->Picture() : nullptr;
            if (!picture || !picture->Visible()) continue;
            for (const TSkinButton& b : skin->Controls())
                if (Told(b))
                    stops.push_back({skin, b.Name, nullptr,
                                     {b.Main.Rect.left + picture->Left(), b.Main.Rect.top + picture->Top(),
                                      b.Main.Rect.right + picture->Left(), b.Main.Rect.bottom + picture->Top()}});
        }
    if (Controls)
        for (Control* c : Controls())
            if (c && c->Visible() && c->Width() > 0 && c->Height() > 0)
                stops.push_back({nullptr, {}, c, {c->Left(), c->Top(), c->Left() + c->Width(), c->Top() + c->Height()}});
    SortStopsByLayout(stops);
    return stops;
}

std::vector<AccessibleItem> WindowKeyboard::AccessibleItems() const { return ItemsOf(AccessibleStops()); }

std::vector<AccessibleItem> WindowKeyboard::ItemsOf(const std::vector<FocusStop>& stops) const {
    std::vector<AccessibleItem> items;
    for (const FocusStop& s : stops) {
        AccessibleItem item;
        item.rect = s.rect;
        item.focused = s == focused_;
        if (s.control) {
            item.role = dynamic_cast<const Edit*>(s.control) ? AccessRole::Edit : AccessRole::List;
            item.disabled = !s.control->Enabled();
            item.focused = s.control->Focused();
            if (ControlName) item.name = ControlName(*s.control);
            if (const auto* edit = dynamic_cast<const Edit*>(s.control)) item.valueText = edit->Text();
            items.push_back(std::move(item));
            continue;
        }
        const TSkinButton& b = *s.skin->FindButton(s.name);
        item.disabled = !b.Enabled;
        item.checked = b.Checked;
        item.pressed = b.Main.Down && !b.Checked;
        switch (b.Kind) {
        case skCheck:
            if (std::find(PageTabs.begin(), PageTabs.end(), b.Name) != PageTabs.end())
                item.role = AccessRole::PageTab;
            else
                item.role = b.Group >= 0 ? AccessRole::RadioButton : AccessRole::CheckBox;
            break;
        case skSlider:
            item.role = AccessRole::Slider;
            TakeRange(item, b.Slider);
            break;
        case skSpin:
            item.role = AccessRole::SpinBox;
            TakeRange(item, b.Spin);
            item.valueText = b.Caption;
            break;
        case skGauge:
            item.role = AccessRole::ProgressBar;
            item.hasValue = b.Gauge.Value >= 0;
            item.value = item.hasValue ? GaugeTextPercent(b.Gauge.Value, b.Gauge.Min, b.Gauge.Max) : 0;
            item.maximum = 100;
            if (item.hasValue) item.valueText = b.Caption.empty() ? std::u16string() : b.Caption;
            break;
        default:
            // A label: a caption that takes no press.
            item.role = !b.Enabled && !b.Caption.empty() && b.Kind == skPush ? AccessRole::StaticText : AccessRole::PushButton;
            break;
        }
        if (item.role == AccessRole::StaticText) item.disabled = false;
        item.hasDefaultAction = TSkin::TakesFocus(b) && b.Kind != skSlider && b.Kind != skSpin;
        item.name = AccessibleName ? AccessibleName(*s.skin, b) : std::u16string();
        if (item.name.empty() && b.Kind != skSpin) item.name = b.Caption;
        items.push_back(std::move(item));
    }
    return items;
}

void WindowKeyboard::Tell(AccessibleWindow::Change change, const FocusStop& stop) {
    if (!form_.Accessible.Notify) return;
    const std::vector<FocusStop> stops = AccessibleStops();
    for (std::size_t i = 0; i < stops.size(); ++i)
        if (stops[i] == stop) form_.Accessible.Notify(change, i);
}

// Compares what the window shows now with what the reader was last told and tells the
// differences: the first look after the window is shown only notes what it shows.
void WindowKeyboard::TellChanges() {
    // Nobody listening: the first look after a reader came only notes again.
    const AccessibleWindow& reader = form_.Accessible;
    if (!form_.Visible() || (reader.Listening && !reader.Listening())) {
        told_.clear();
        return;
    }
    const std::vector<FocusStop> stops = AccessibleStops();
    const std::vector<AccessibleItem> items = ItemsOf(stops);
    std::vector<ToldItem> now;
    now.reserve(stops.size());
    for (std::size_t i = 0; i < stops.size(); ++i) now.push_back({stops[i], items[i]});
    std::vector<ToldItem> before = std::exchange(told_, std::move(now));
    if (before.empty() || !reader.Notify) return;
    using Change = AccessibleWindow::Change;
    bool sameList = before.size() == told_.size();
    for (std::size_t i = 0; sameList && i < told_.size(); ++i) sameList = before[i].stop == told_[i].stop;
    if (!sameList) form_.Accessible.Notify(Change::Items, 0);
    for (std::size_t i = 0; i < told_.size(); ++i) {
        // The same control, most often at the same place.
        const ToldItem* was = i < before.size() && before[i].stop == told_[i].stop ? &before[i] : nullptr;
        for (std::size_t j = 0; !was && j < before.size(); ++j)
            if (before[j].stop == told_[i].stop) was = &before[j];
        if (!was) continue;
        const AccessibleItem &a = was->item, &b = told_[i].item;
        if (a.name != b.name) form_.Accessible.Notify(Change::Name, i);
        if (a.checked != b.checked) form_.Accessible.Notify(Change::Checked, i);
        if (a.disabled != b.disabled) form_.Accessible.Notify(Change::Disabled, i);
        if (a.pressed != b.pressed) form_.Accessible.Notify(Change::Pressed, i);
        if (a.hasValue != b.hasValue || a.value != b.value || a.valueText != b.valueText)
            form_.Accessible.Notify(Change::Value, i);
    }
}

void WindowKeyboard::NamesChanged() {
    if (form_.Accessible.Notify) form_.Accessible.Notify(AccessibleWindow::Change::Names, 0);
}

}  // namespace talvaron

// The focus order of a skinned window and what keys do to the control with the focus.
#include "skin/window_keyboard.h"

#include <algorithm>

#include "platform/controls.h"
#include "skin/skin.h"

namespace talvaron {

namespace {

// Rows from the top, each row from the left: a stop belongs to the row of the stop that opened
// it when its middle lies within that stop's height, so that a row of controls whose tops differ
// by a few pixels stays one row.
void SortByRows(std::vector<FocusStop>& stops) {
    std::stable_sort(stops.begin(), stops.end(), [](const FocusStop& a, const FocusStop& b) {
        return a.rect.top != b.rect.top ? a.rect.top < b.rect.top : a.rect.left < b.rect.left;
    });
    std::size_t i = 0;
    while (i < stops.size()) {
        const PixelRect head = stops[i].rect;
        std::size_t end = i + 1;
        while (end < stops.size()) {
            const int middle = (stops[end].rect.top + stops[end].rect.bottom) / 2;
            if (middle < head.top || middle >= head.bottom) break;
            ++end;
        }
        std::stable_sort(stops.begin() + static_cast<std::ptrdiff_t>(i), stops.begin() + static_cast<std::ptrdiff_t>(end),
                         [](const FocusStop& a, const FocusStop& b) { return a.rect.left < b.rect.left; });
        i = end;
    }
}

// Splits the stops in two at the widest straight gap that runs across all of them: above and
// below it (vertical) or left and right of it; one part when there is no such gap.
std::vector<std::vector<FocusStop>> SplitAtGaps(std::vector<FocusStop> stops, bool vertical, int& widestGap) {
    auto lo = [vertical](const FocusStop& s) { return vertical ? s.rect.top : s.rect.left; };
    auto hi = [vertical](const FocusStop& s) { return vertical ? s.rect.bottom : s.rect.right; };
    std::stable_sort(stops.begin(), stops.end(), [&](const FocusStop& a, const FocusStop& b) { return lo(a) < lo(b); });
    widestGap = -1;
    std::size_t cut = 0;
    int reach = stops.empty() ? 0 : hi(stops.front());
    for (std::size_t i = 1; i < stops.size(); ++i) {
        if (lo(stops[i]) >= reach && lo(stops[i]) - reach > widestGap) {
            widestGap = lo(stops[i]) - reach;
            cut = i;
        }
        reach = std::max(reach, hi(stops[i]));
    }
    if (cut == 0) return {stops};
    return {std::vector<FocusStop>(stops.begin(), stops.begin() + static_cast<std::ptrdiff_t>(cut)),
            std::vector<FocusStop>(stops.begin() + static_cast<std::ptrdiff_t>(cut), stops.end())};
}

// The order the eye reads a window in: where gaps run across the whole area, the block is cut at
// the widest of them, into the band above and the one below or, when the bands are only a seam
// apart and the columns clearly stand apart, the column left and the one right; each part is read
// the same way; a block without such gaps is read by rows. So a page with a column
// of buttons beside a panel of settings is read column by column, and a row of buttons from the
// left.
void SortByLayout(std::vector<FocusStop>& stops) {
    if (stops.size() < 2) return;
    int rowGap = -1, columnGap = -1;
    std::vector<std::vector<FocusStop>> bands = SplitAtGaps(stops, true, rowGap);
    std::vector<std::vector<FocusStop>> columns = SplitAtGaps(stops, false, columnGap);
    // Bands win unless they are only a seam apart and the columns clearly stand apart (a column
    // of buttons beside a panel).
    constexpr int kBandGap = 10, kColumnGap = 40;
    const bool byBands = rowGap >= kBandGap || (rowGap >= 0 && columnGap < kColumnGap);
    std::vector<std::vector<FocusStop>>& parts = byBands ? bands : columns;
    if (parts.size() < 2) {
        SortByRows(stops);
        return;
    }
    stops.clear();
    for (std::vector<FocusStop>& part : parts) {
        SortByLayout(part);
        stops.insert(stops.end(), part.begin(), part.end());
    }
}

PixelRect Offset(const PixelRect& r, int dx, int dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// The stops of one skin, radio groups still whole.
std::vector<FocusStop> SkinStops(TSkin& skin) {
    std::vector<FocusStop> stops;
    const Image* picture = skin.Picture();
    if (!picture || !picture->Visible()) return stops;
    for (const TSkinButton& b : skin.Controls())
        if (TSkin::TakesFocus(b))
            stops.push_back({&skin, b.Name, nullptr, Offset(b.Main.Rect, picture->Left(), picture->Top())});
    return stops;
}

}  // namespace

void SortStopsByLayout(std::vector<FocusStop>& stops) { SortByLayout(stops); }

WindowKeyboard::WindowKeyboard(Form& form) : form_(form) {
    form_.OnKey = [this](const KeyInput& key) { return Key(key); };
    form_.OnOwnControlsChanged = [this] { ControlsChanged(); };
    form_.Accessible.Items = [this] { return AccessibleItems(); };
    form_.Accessible.DoDefaultAction = [this](std::size_t index) {
        const std::vector<FocusStop> stops = AccessibleStops();
        if (index >= stops.size() || !stops[index].skin) return false;
        return stops[index].skin->PressButton(stops[index].name);
    };
}

WindowKeyboard::~WindowKeyboard() {
    form_.OnKey = nullptr;
    form_.OnOwnControlsChanged = nullptr;
    form_.Accessible.Items = nullptr;
    form_.Accessible.DoDefaultAction = nullptr;
}

std::vector<FocusStop> WindowKeyboard::Order() const {
    std::vector<FocusStop> stops;
    if (Skins)
        for (TSkin* skin : Skins()) {
            if (!skin) continue;
            std::vector<FocusStop> own = SkinStops(*skin);
            // A radio group is one stop: its checked button, or its first in the layout when none is.
            SortByLayout(own);
            std::vector<int> groupsSeen;
            for (const FocusStop& s : own) {
                const TSkinButton* b = skin->FindButton(s.name);
                if (b->Kind == skCheck && b->Group >= 0) {
                    if (std::find(groupsSeen.begin(), groupsSeen.end(), b->Group) != groupsSeen.end()) continue;
                    const FocusStop* pick = &s;
                    for (const FocusStop& o : own) {
                        const TSkinButton* ob = skin->FindButton(o.name);
                        if (ob->Kind == skCheck && ob->Group == b->Group && ob->Checked) {
                            pick = &o;
                            break;
                        }
                    }
                    groupsSeen.push_back(b->Group);
                    // Placed where the group begins, so that the group keeps its place in the order.
                    stops.push_back({pick->skin, pick->name, nullptr, s.rect});
                    continue;
                }
                stops.push_back(s);
            }
        }
    if (Controls)
        for (Control* c : Controls())
            if (c && c->CanFocus() && c->Width() > 0 && c->Height() > 0)
                stops.push_back({nullptr, {}, c, {c->Left(), c->Top(), c->Left() + c->Width(), c->Top() + c->Height()}});
    SortByLayout(stops);
    return stops;
}

bool WindowKeyboard::FocusedIsStop(const std::vector<FocusStop>& order, std::size_t& at) const {
    for (std::size_t i = 0; i < order.size(); ++i)
        if (order[i] == focused_) {
            at = i;
            return true;
        }
    return false;
}

// Forgets a focus whose skin is gone (made anew for another language or skin set).
void WindowKeyboard::ForgetGone() {
    if (!focused_.skin) return;
    const std::vector<TSkin*> skins = Skins ? Skins() : std::vector<TSkin*>{};
    if (std::find(skins.begin(), skins.end(), focused_.skin) == skins.end()) focused_ = {};
}

bool WindowKeyboard::Focus(const FocusStop& stop) {
    ForgetGone();
    const std::vector<FocusStop> order = Order();
    // A radio button of a group is a stop of its own once the focus is on it (arrows move there).
    const bool listed = std::find(order.begin(), order.end(), stop) != order.end();
    const TSkinButton* b = stop.skin ? stop.skin->FindButton(stop.name) : nullptr;
    if (!listed && !(b && TSkin::TakesFocus(*b))) return false;
    if (focused_.skin && !(focused_.skin == stop.skin)) focused_.skin->ClearFocusMark();
    focused_ = stop;
    if (b && b->Main.Rect.IsEmpty() == false && stop.skin->Picture())
        focused_.rect = Offset(b->Main.Rect, stop.skin->Picture()->Left(), stop.skin->Picture()->Top());
    if (stop.skin) {
        Control::DropFocus(form_);
        if (keyboardUsed_) stop.skin->SetFocusMark(stop.name);
        else stop.skin->ClearFocusMark();
    } else if (stop.control) {
        stop.control->SetFocus();
    }
    Tell(AccessibleWindow::Change::Focus, focused_);
    return true;
}

bool WindowKeyboard::Focus(TSkin& skin, const std::string& name) { return Focus(FocusStop{&skin, name, nullptr, {}}); }

void WindowKeyboard::Reset() {
    ForgetGone();
    if (focused_.skin) focused_.skin->ClearFocusMark();
    focused_ = {};
    keyboardUsed_ = false;
    told_.clear();
}

void WindowKeyboard::ControlsChanged() {
    if (looking_) return;
    looking_ = true;
    if (Skins)
        for (TSkin* skin : Skins())
            if (const TSkinButton* pressed = skin ? skin->TakeMousePress() : nullptr) {
                const std::string name = pressed->Name;
                Focus(*skin, name);
            }
    TellChanges();
    looking_ = false;
}

void WindowKeyboard::Move(bool forward) {
    ForgetGone();
    const std::vector<FocusStop> order = Order();
    if (order.empty()) return;
    std::size_t at = 0;
    std::size_t next = forward ? 0 : order.size() - 1;
    if (FocusedIsStop(order, at)) {
        next = forward ? (at + 1) % order.size() : (at + order.size() - 1) % order.size();
    } else if (focused_.skin || focused_.control) {
        // The focus is on something that is no stop now (a radio button beside its group's stop,
        // an edit the program hid): on from where it stands in the layout.
        std::vector<FocusStop> with = order;
        with.push_back(focused_);
        SortByLayout(with);
        const std::size_t mine = static_cast<std::size_t>(std::find(with.begin(), with.end(), focused_) - with.begin());
        const FocusStop& neighbour = forward ? with[(mine + 1) % with.size()] : with[(mine + with.size() - 1) % with.size()];
        // A radio group's stop stands where the group begins: from one of its buttons, Tab goes
        // past the group.
        const TSkinButton* b = focused_.skin ? focused_.skin->FindButton(focused_.name) : nullptr;
        for (std::size_t i = 0; i < order.size(); ++i) {
            if (!(order[i] == neighbour)) continue;
            next = i;
            const TSkinButton* o = order[i].skin && order[i].skin == focused_.skin ? focused_.skin->FindButton(order[i].name) : nullptr;
            if (forward && b && o && b->Kind == skCheck && b->Group >= 0 && o->Kind == skCheck && o->Group == b->Group)
                next = (i + 1) % order.size();
        }
    }
    Focus(order[next]);
}

// Keys on a skin control with the focus.
bool WindowKeyboard::SkinKey(const KeyInput& key) {
    TSkin& skin = *focused_.skin;
    const TSkinButton* b = skin.FindButton(focused_.name);
    if (!b || !TSkin::TakesFocus(*b)) return false;
    const std::uint32_t vk = key.virtualKey;
    const bool forward = vk == kVkRight || vk == kVkDown, back = vk == kVkLeft || vk == kVkUp;
    switch (b->Kind) {
    case skSpin:
    case skSlider: {
        SkinStep step;
        // Right and up raise the value, left and down lower it, as the arrows of a spin field do.
        if (vk == kVkRight || vk == kVkUp) step = SkinStep::Up;
        else if (vk == kVkLeft || vk == kVkDown) step = SkinStep::Down;
        else if (vk == kVkPageUp) step = SkinStep::PageUp;
        else if (vk == kVkPageDown) step = SkinStep::PageDown;
        else if (vk == kVkHome) step = SkinStep::First;
        else if (vk == kVkEnd) step = SkinStep::Last;
        else return false;
        // The value event comes with the drawing (ControlsChanged).
        skin.StepButton(b->Name, step);
        return true;  // at an end the key still belongs to the control
    }
    case skCheck:
        if (b->Group >= 0 && (forward || back)) {
            // The arrows walk the group in the layout's order, checking where they go.
            std::vector<FocusStop> members;
            for (const FocusStop& s : SkinStops(skin)) {
                const TSkinButton* o = skin.FindButton(s.name);
                if (o->Kind == skCheck && o->Group == b->Group) members.push_back(s);
            }
            SortByLayout(members);
            std::size_t at = 0;
            for (std::size_t i = 0; i < members.size(); ++i)
                if (members[i].name == b->Name) at = i;
            if (members.size() < 2) return true;
            const std::size_t to = forward ? (at + 1) % members.size() : (at + members.size() - 1) % members.size();
            const std::string name = members[to].name;
            Focus(members[to]);
            skin.PressButton(name);
            return true;
        }
        if (vk == kVkSpace || (vk == kVkReturn && EnterPressesChecks)) {
            skin.PressButton(b->Name);
            return true;
        }
        return false;
    default:
        if (vk == kVkSpace || vk == kVkReturn) {
            skin.PressButton(b->Name);
            return true;
        }
        return false;
    }
}

bool WindowKeyboard::Key(const KeyInput& key) {
    ForgetGone();
    // The program (or a click) may have given a platform control the focus meanwhile: it has it.
    if (Control* c = Control::FocusedIn(form_); c && focused_.control != c) {
        if (focused_.skin) focused_.skin->ClearFocusMark();
        focused_ = {nullptr, {}, c, {c->Left(), c->Top(), c->Left() + c->Width(), c->Top() + c->Height()}};
    }
    // From the first key on, the focus shows its mark (a click before moved the focus without one).
    if (!key.up && !keyboardUsed_) {
        keyboardUsed_ = true;
        if (focused_.skin) focused_.skin->SetFocusMark(focused_.name);
    }
    if (!key.up && key.virtualKey == kVkTab && !key.control && !key.alt) {
        Move(!key.shift);
        return true;
    }
    if (!key.up && !key.control && !key.alt && focused_.skin) {
        // The focus may have gone with its control (a page that is not shown any more).
        std::size_t at = 0;
        const std::vector<FocusStop> order = Order();
        const TSkinButton* b = focused_.skin->FindButton(focused_.name);
        if (!FocusedIsStop(order, at) && !(b && TSkin::TakesFocus(*b) && focused_.skin->Picture() &&
                                           focused_.skin->Picture()->Visible()))
            Reset();
        else if (SkinKey(key))
            return true;
    }
    return OnWindowKey && OnWindowKey(key);
}

}  // namespace talvaron

// How mouse activity over a skin's picture control becomes hover and pressed looks, clicks,
// checked states, spin steps, slider drags and window drags, and how the engine notices that the
// pointer has left the window.
#include <algorithm>

#include "platform/application.h"
#include "skin/skin.h"

namespace talvaron {

namespace {

bool IsThumbDrag(const TSkinButton& b) {
    return b.Kind == skSlider && b.ActiveZone == &b.Slider.Thumb && b.Active;
}

// Moves a dragged thumb to follow the pointer.
void DragThumb(TSkinButton& b, int x, int y) {
    PixelRect& t = b.Slider.Thumb.Rect;
    int w = t.Width();
    if (!b.Main.IsRing) {
        t.left = x - w / 2;
        t.right = t.left + w;
    } else if (b.Main.IsArc) {
        double a = AngleAround(b.Main.ArcStart, {x, y}, b.Main.Center);
        if (a <= b.Main.Sweep) {
            b.Slider.Thumb.Sweep = a;
            CentreThumbAtAngle(b, a);
        }
    }
    KeepThumbInTrack(b);
}

}  // namespace

bool TSkin::UpdateZone(TSkinButton& b, TSkinZone& zone, const Pointer& pointer) {
    const int x = pointer.x, y = pointer.y;
    const bool buttonDown = pointer.buttonDown, foreground = pointer.foreground;
    bool pressing = foreground && buttonDown;
    if (IsThumbDrag(b) && &zone == &b.Slider.Thumb && b.Slider.Thumb.Captured) {
        DragThumb(b, x, y);
        int value = 0;
        if (SliderValueAt(b, x, y, value) && value != b.Slider.Value) b.Slider.Thumb.Clicked = true;
        if (pressing) {
            b.Main.Captured = true;
            b.Main.Clicked = b.Slider.Thumb.Clicked;
            return true;
        }
    }
    if (b.ActiveZone && &zone != &b.Main && &zone != b.ActiveZone) return false;
    bool forced = false;
    if (IsThumbDrag(b)) {
        if (pressing) {
            b.Main.Captured = true;
            b.Main.Clicked = true;
            return true;
        }
        forced = true;
    }
    bool changed = false;
    if (foreground && b.Active && (forced || HitTestZone(b, zone, x, y))) {
        if (!zone.Hover) {
            zone.Hover = true;
            changed = true;
        }
        if (zone.Down) {
            if (!buttonDown && zone.Captured) {
                zone.Captured = zone.Down = false;
                zone.Clicked = true;
                changed = true;
            }
        } else if (buttonDown) {
            zone.Down = zone.Captured = true;
            changed = true;
        }
    } else {
        if (zone.Down || zone.Hover) {
            zone.Down = zone.Hover = false;
            changed = true;
        }
        if (!buttonDown || !foreground) zone.Captured = false;
    }
    if (&zone != &b.Main) {
        if (!b.ActiveZone && zone.Captured) b.ActiveZone = &zone;
        else if (b.ActiveZone == &zone && !zone.Captured) b.ActiveZone = nullptr;
    }
    return changed;
}

bool TSkin::UpdateButton(TSkinButton& b, const Pointer& pointer) {
    bool changed = UpdateZone(b, b.Main, pointer);
    if (b.Kind == skSpin) {
        for (TSkinZone& z : b.Spin.Zones) changed |= UpdateZone(b, z, pointer);
    } else if (b.Kind == skSlider) {
        if (UpdateZone(b, b.Slider.Thumb, pointer)) {
            changed = true;
            UpdateZone(b, b.Slider.Track, {pointer.x, pointer.y, false, false});  // the thumb took the event: clear the track
        } else {
            changed |= UpdateZone(b, b.Slider.Track, pointer);
        }
    }
    b.Changed = changed;
    return changed;
}

void TSkin::MouseEvent(int x, int y, bool foreground, bool buttonDown) {
    // Far beyond every edge a skin can form, so hit tests are unchanged and nothing computed from
    // the position (a dragged thumb's edges) can overflow.
    constexpr int kReach = 1 << 20;
    HandleMouse(std::clamp(x, -kReach, kReach), std::clamp(y, -kReach, kReach), foreground, buttonDown);
    // One presentation per event: what the controls, the click dispatch and the release of the
    // looks after a click drew shows at once. A click handler that opens a dialog releases the
    // looks itself first (ReleaseHover), which shows them before the dialog.
    Present(false);
}

void TSkin::HandleMouse(int x, int y, bool foreground, bool buttonDown) {
    if (!buttonDown || !foreground) Dragging = false;
    bool timerWanted = false;
    if (Dragging) {
        if (OwnerForm) {
            Point cursor = OwnerForm->GetDesktop().CursorPos();
            if (!(cursor == DragOrigin)) {
                OwnerForm->SetBounds(OwnerForm->Left() + cursor.x - DragOrigin.x,
                                     OwnerForm->Top() + cursor.y - DragOrigin.y, OwnerForm->Width(),
                                     OwnerForm->Height());
                DragOrigin = cursor;
            }
        }
        StartLeaveTimer(false);
        return;
    }
    if (CapturedButton) {
        TSkinButton& b = *CapturedButton;
        if (UpdateButton(b, {x, y, buttonDown, foreground})) {
            b.Changed = false;
            DrawButton(b);
        }
        if (!b.Main.Captured) CapturedButton = nullptr;
    } else {
        const bool pressing = foreground && buttonDown;
        for (auto& bp : Buttons) {
            TSkinButton& b = *bp;
            // Controls that lost the pointer are drawn first, those that gained it afterwards,
            // so that overlapping extra areas end up showing the new state.
            if (UpdateButton(b, {x, y, buttonDown, foreground}) && !b.Main.Hover) {
                b.Changed = false;
                DrawButton(b);
            }
            if (b.Active && b.Main.Hover && !b.Main.Clicked && !b.Main.Captured) timerWanted = true;
            if (!CapturedButton && b.Main.Captured) CapturedButton = &b;
        }
        // A press on a control that takes the focus gives it the focus, as on every desktop; the
        // owner hears of it before the click's handler runs (which may open a menu).
        if (pressing && CapturedButton && TakesFocus(*CapturedButton)) {
            mousePressed_ = CapturedButton;
            TellOwner();
        }
        for (auto& bp : Buttons) {
            if (!bp->Changed) continue;
            bp->Changed = false;
            DrawButton(*bp);
        }
        if (foreground && buttonDown && !CapturedButton) {
            // A press on the bare window surface drags the window.
            if (OwnerForm) DragOrigin = OwnerForm->GetDesktop().CursorPos();
            Dragging = true;
            timerWanted = true;
        }
    }
    DispatchClicks(x, y, buttonDown, foreground);
    StartLeaveTimer(timerWanted);
}

void TSkin::DispatchClicks(int x, int y, bool buttonDown, bool foreground) {
    bool release = false;
    // The handler may change any control; walk by index so that the list is read afresh.
    for (std::size_t i = 0; i < Buttons.size(); ++i) {
        TSkinButton& b = *Buttons[i];
        if (!b.Main.Clicked) continue;
        b.Main.Clicked = false;
        if (!b.Enabled) continue;
        bool fire = false;
        switch (b.Kind) {
        case skCheck:
            if (b.Group < 0) {
                CheckButton(b, !b.Checked);
                fire = true;
            } else if (!b.Checked) {
                CheckButton(b, true);
                fire = true;
            }
            break;
        case skSpin: {
            bool up = b.Spin.Zones[1].Clicked, down = b.Spin.Zones[2].Clicked;
            b.Spin.Zones[0].Clicked = b.Spin.Zones[1].Clicked = b.Spin.Zones[2].Clicked = false;
            if (up) fire = StepSpin(b, true);
            else if (down) fire = StepSpin(b, false);
            break;
        }
        case skSlider: {
            bool thumb = b.Slider.Thumb.Clicked, track = b.Slider.Track.Clicked;
            b.Slider.Thumb.Clicked = b.Slider.Track.Clicked = false;
            if (thumb || track) fire = ApplySliderPointer(b, x, y);
            if (thumb && (!buttonDown || !foreground)) PlaceSliderThumb(b);
            break;
        }
        case skGauge:
            break;
        default:
            fire = true;
            break;
        }
        if (!fire) continue;
        DrawButton(b);
        if (OnClick) {
            OnClick(*this, b);
            if (!buttonDown || !foreground) release = true;
        }
    }
    // Every hover and pressed look is cleared after a completed click; shown with this event's
    // presentation.
    if (release) HandleMouse(0, 0, false, false);
}

void TSkin::StartLeaveTimer(bool wanted) {
    TimerId = 0;
    if (!leaveTimer_) return;
    leaveTimer_->SetEnabled(false);
    if (wanted) {
        leaveTimer_->SetEnabled(true);
        TimerId = 1;
    }
}

void TSkin::LeaveTimerTick() {
    if (!PictureControl || !OwnerForm) {
        StartLeaveTimer(false);
        return;
    }
    Desktop& desktop = OwnerForm->GetDesktop();
    if (desktop.PrimaryButtonDown()) return;
    Point cursor = desktop.CursorPos();
    bool left = OwnerForm->ControlAtPos(OwnerForm->ScreenToClient(cursor)) != PictureControl ||
                !desktop.IsForeground(*OwnerForm) || desktop.WindowFromPoint(cursor) != OwnerForm;
    if (left) {
        ReleaseHover();
        StartLeaveTimer(false);
    }
}

}  // namespace talvaron

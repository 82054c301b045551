// The keyboard of one skinned window: a focus order over the controls of the skins it shows and
// the platform controls (edits, lists) placed on it, laid out as the window shows them (top to
// bottom, left to right); Tab and Shift+Tab move through it, and the keys of each kind of control
// work the control with the focus. Keys that no control uses go to the window's owner (Esc,
// Enter). The owner says which skins and controls the window shows now (a page comes and goes).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/form.h"

namespace talvaron {

class Control;
class TSkin;
class TSkinButton;

// One place the focus can be: a skin's control (by name) or a platform control.
struct FocusStop {
    TSkin* skin = nullptr;
    std::string name;
    Control* control = nullptr;
    PixelRect rect;  // in the window's client coordinates
    bool operator==(const FocusStop& o) const { return skin == o.skin && name == o.name && control == o.control; }
};

// Sorts stops as the eye reads a window (see window_keyboard.cpp).
void SortStopsByLayout(std::vector<FocusStop>& stops);

class WindowKeyboard {
public:
    // Takes the form's keys (Form::OnKey) while it exists.
    explicit WindowKeyboard(Form& form);
    ~WindowKeyboard();
    WindowKeyboard(const WindowKeyboard&) = delete;
    WindowKeyboard& operator=(const WindowKeyboard&) = delete;

    // What the window shows now, asked each time a key needs it.
    std::function<std::vector<TSkin*>()> Skins;
    std::function<std::vector<Control*>()> Controls;
    // A key down (or up) that the focused control did not use: the window's own keys. True when
    // the owner used it. Runs before a focused platform control gets the key.
    std::function<bool(const KeyInput&)> OnWindowKey;
    // Whether Enter presses a focused check box or radio button as Space does (a window without a
    // default button), or goes to the window (a dialog, where Enter is OK).
    bool EnterPressesChecks = true;
    // The name a screen reader gives a skin control: by default its caption; the owner names the
    // controls that are only pictures (close, minimise, colour swatches, the battery gauge).
    std::function<std::u16string(const TSkin&, const TSkinButton&)> AccessibleName;
    // The name of a platform control (a list, an edit) of the window.
    std::function<std::u16string(const Control&)> ControlName;
    // The skin controls that a screen reader calls page tabs (radio buttons that switch a page).
    std::vector<std::string> PageTabs;
    // Every control the window shows, for screen readers (Form::Accessible reads this), in the
    // reading order of the layout: focus stops and the labels and gauges between them.
    std::vector<AccessibleItem> AccessibleItems() const;
    // Tells the window's screen reader that the names changed (another language).
    void NamesChanged();
    // What the form's OnOwnControlsChanged runs: a control pressed with the mouse takes the focus,
    // and what changed since the last look (values, states, names, the list) is told to screen
    // readers, whatever changed it (the mouse, the keyboard, the program, a report).
    void ControlsChanged();

    // The focus order: each skin control that takes the focus, each visible enabled platform
    // control; a group of radio buttons is one stop, at its checked button.
    std::vector<FocusStop> Order() const;
    // Where the focus is (empty name and no control: nowhere yet).
    const FocusStop& Focused() const { return focused_; }
    // Moves the focus (and the mark) to a stop; false when it is not one now.
    bool Focus(const FocusStop& stop);
    bool Focus(TSkin& skin, const std::string& name);
    // Takes the focus and its mark away (the window was hidden); the mark shows again once the
    // keyboard is used.
    void Reset();
    // Whether the focus mark is drawn: once the keyboard was used in the window since it was
    // shown. Before that a click moves the focus without a mark, as desktops do.
    bool MarkShown() const { return keyboardUsed_; }
    // What the window does with a key; what Form::OnKey runs.
    bool Key(const KeyInput& key);

private:
    Form& form_;
    FocusStop focused_;
    bool keyboardUsed_ = false;
    bool looking_ = false;  // in ControlsChanged (which draws, and drawing calls it)
    // What screen readers were last told of, item by item.
    struct ToldItem {
        FocusStop stop;
        AccessibleItem item;
    };
    std::vector<ToldItem> told_;
    std::vector<AccessibleItem> ItemsOf(const std::vector<FocusStop>& stops) const;
    void TellChanges();
    // The stop the focus is on, when it still is one.
    bool FocusedIsStop(const std::vector<FocusStop>& order, std::size_t& at) const;
    bool SkinKey(const KeyInput& key);
    void Move(bool forward);
    void ForgetGone();
    // The controls behind AccessibleItems, in the same order.
    std::vector<FocusStop> AccessibleStops() const;
    void Tell(AccessibleWindow::Change change, const FocusStop& stop);
};

}  // namespace talvaron

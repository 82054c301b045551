// What a window tells assistive technology (screen readers) about the controls it draws itself:
// one entry per control with its role, name, states, value and default action. The window's
// owner fills Form::Accessible; each backend hands it to its desktop's accessibility interface
// (and the in-memory desktop prints it).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/bitmap.h"

namespace talvaron {

enum class AccessRole { PushButton, CheckBox, RadioButton, PageTab, Slider, SpinBox, ProgressBar, StaticText, List, Edit };

// The role's name as the in-memory desktop prints it ("push button", "page tab", ...).
const char* AccessRoleName(AccessRole role);

struct AccessibleItem {
    AccessRole role = AccessRole::PushButton;
    std::u16string name;  // in the current language
    bool checked = false, disabled = false, focused = false, pressed = false;
    bool hasValue = false;
    int value = 0, minimum = 0, maximum = 0;
    std::u16string valueText;       // how the value reads ("55 %"); empty: the number
    bool hasDefaultAction = false;  // "press"
    PixelRect rect;                 // in the window's client coordinates (logical pixels)
};

// Filled by the window's owner; empty functions: the window has nothing to tell.
struct AccessibleWindow {
    // The window's controls as they are now, in reading order.
    std::function<std::vector<AccessibleItem>()> Items;
    // Runs an item's default action (a press); false when it has none now.
    std::function<bool(std::size_t index)> DoDefaultAction;
    // The backend's part: called by the owner when the focus moved to an item, an item's value,
    // checked, disabled or pressed state or name changed, every name changed (another language;
    // index 0) or the list of items changed (a page came or went; index 0), so that the backend
    // raises the events.
    enum class Change { Focus, Value, Checked, Disabled, Pressed, Name, Names, Items };
    std::function<void(Change change, std::size_t index)> Notify;
    // The backend's part, where it can tell: whether anything listens for those events now (a
    // reader started). Null: always. While nothing listens the owner does not compare the
    // controls after each drawing.
    std::function<bool()> Listening;
};

}  // namespace talvaron

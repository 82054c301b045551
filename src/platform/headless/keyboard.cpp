// The in-memory desktop's keyboard: hooks, activation listeners and the delivery of keys.
#include <algorithm>

#include "platform/controls.h"
#include "platform/headless/desktop_model.h"
#include "platform/keyboard.h"

namespace talvaron {

KeyboardHook::KeyboardHook(Desktop& desktop, Handler decide, KeyHandler after)
    : desktop_(desktop), handler_(std::move(decide)), after_(std::move(after)) {
    auto& hooks = ModelOf(desktop_).KeyboardHooks;
    // New hooks go to the front, so PressKey asks the most recently installed one first.
    hooks.insert(hooks.begin(), this);
}

KeyboardHook::~KeyboardHook() {
    auto& hooks = ModelOf(desktop_).KeyboardHooks;
    hooks.erase(std::remove(hooks.begin(), hooks.end(), this), hooks.end());
}

ApplicationEvents::ApplicationEvents(Desktop& desktop) : desktop_(desktop) {
    ModelOf(desktop_).ActivationListeners.push_back(this);
}

ApplicationEvents::~ApplicationEvents() {
    auto& list = ModelOf(desktop_).ActivationListeners;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

namespace {

// Null when there is no foreground form or it is hidden, so keys then reach no control.
Control* FocusedControl(Desktop& desktop) {
    Form* form = desktop.Foreground();
    return form && form->Visible() ? Control::FocusedIn(*form) : nullptr;
}

}  // namespace

// Returns false when a hook withholds the key; older hooks and the focused control then never see
// it.
bool PressKey(Desktop& desktop, std::uint32_t virtualKey, std::uint32_t flags) {
    // A hook may remove itself (or another) while it runs: walk a copy, skipping removed ones.
    const std::vector<KeyboardHook*> hooks = ModelOf(desktop).KeyboardHooks;
    for (KeyboardHook* hook : hooks) {
        auto& now = ModelOf(desktop).KeyboardHooks;
        // Compares addresses only, so a hook destroyed earlier in the walk is skipped without
        // being touched.
        if (std::find(now.begin(), now.end(), hook) == now.end()) continue;
        const bool withheld = hook->Deliver(virtualKey, flags);
        // Deliver may have destroyed this hook, hence the second look. AfterKey runs for a
        // withheld key too.
        if (std::find(now.begin(), now.end(), hook) != now.end()) hook->AfterKey(virtualKey, flags);
        if (withheld) return false;
    }
    // Focus is read after the hooks because they may move it. A key release passes through the
    // hooks but goes to no control.
    if (Control* control = FocusedControl(desktop); control && (flags & kKeyFlagUp) == 0) {
        control->KeyDown(virtualKey);
        // Enter, Escape and Backspace have virtual key codes equal to their character codes, so
        // the cast yields the right character.
        if (virtualKey == 0x0D || virtualKey == 0x1B || virtualKey == 0x08)
            control->KeyPress(static_cast<char16_t>(virtualKey));
    }
    return true;
}

// Bypasses hooks and KeyDown. The control is looked up once, so the whole text goes to it even if
// focus moves midway.
bool TypeText(Desktop& desktop, const std::u16string& text) {
    Control* control = FocusedControl(desktop);
    if (!control) return false;
    for (char16_t ch : text) control->KeyPress(ch);
    return true;
}

}  // namespace talvaron

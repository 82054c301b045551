// The in-memory desktop's keyboard: hooks, activation listeners and the delivery of keys.
#include <algorithm>

#include "platform/controls.h"
#include "platform/headless/desktop_model.h"
#include "platform/keyboard.h"
#include "platform/menu.h"

namespace talvaron {

// Routes each key through a fixed chain: held-key state, hooks, open menu, the foreground form's
// OnKey, then the focused control. Hooks are put at the front of the list, so the newest is asked
// first, and one that withholds the key ends the chain. Hooks and activation listeners are listed
// by raw pointer from construction until their destructors take them out.
KeyboardHook::KeyboardHook(Desktop& desktop, Handler decide, KeyHandler after)
    : desktop_(desktop), handler_(std::move(decide)), after_(std::move(after)) {
    auto& hooks = ModelOf(desktop_).KeyboardHooks;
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

Control* FocusedControl(Desktop& desktop) {
    Form* form = desktop.Foreground();
    return form && form->Visible() ? Control::FocusedIn(*form) : nullptr;
}

}  // namespace

namespace {

// Left, right and either-side codes of Shift, Ctrl and Alt.
bool IsKeyOf(std::uint32_t vk, std::uint32_t either, std::uint32_t left) {
    // The right-hand code follows the left one: for Shift, 0x10, 0xA0 and 0xA1 all match.
    return vk == either || vk == left || vk == left + 1;
}

// Modifiers come from the keys held after the current change. Pressing Shift therefore reports
// shift as true, and releasing 0xA1 while 0xA0 is still held leaves it true.
KeyInput InputOf(const DesktopModel& model, std::uint32_t vk, std::uint32_t flags, bool repeat) {
    KeyInput in;
    in.virtualKey = vk;
    in.up = (flags & kKeyFlagUp) != 0;
    in.repeat = repeat;
    for (std::uint32_t held : model.KeysDown) {
        in.shift |= IsKeyOf(held, 0x10, 0xA0);
        in.control |= IsKeyOf(held, 0x11, 0xA2);
        in.alt |= IsKeyOf(held, 0x12, 0xA4);
    }
    return in;
}

}  // namespace

// Returns false only when a hook withheld the key; a key that nothing handles still returns true.
bool PressKey(Desktop& desktop, std::uint32_t virtualKey, std::uint32_t flags) {
    // The keyboard's own state changes first, whoever sees the key.
    auto& held = ModelOf(desktop).KeysDown;
    // Read before the list changes: a second press without a release counts as a repeat and is not
    // listed twice.
    const bool wasDown = std::find(held.begin(), held.end(), virtualKey) != held.end();
    if ((flags & kKeyFlagUp) != 0)
        held.erase(std::remove(held.begin(), held.end(), virtualKey), held.end());
    else if (!wasDown)
        held.push_back(virtualKey);
    const KeyInput input = InputOf(ModelOf(desktop), virtualKey, flags, wasDown && (flags & kKeyFlagUp) == 0);
    // A hook may remove itself (or another) while it runs: walk a copy, skipping removed ones.
    const std::vector<KeyboardHook*> hooks = ModelOf(desktop).KeyboardHooks;
    for (KeyboardHook* hook : hooks) {
        auto& now = ModelOf(desktop).KeyboardHooks;
        if (std::find(now.begin(), now.end(), hook) == now.end()) continue;
        const bool withheld = hook->Deliver(virtualKey, flags);
        // Checked again because Deliver may have removed this hook; now is a reference, so it
        // shows the current list.
        if (std::find(now.begin(), now.end(), hook) != now.end()) hook->AfterKey(virtualKey, flags);
        if (withheld) return false;
    }
    // An open menu has the keyboard to itself.
    if (auto& menus = ModelOf(desktop).OpenMenus; !menus.empty()) {
        // The most recently opened menu gets the key. Releases are swallowed too, so the form
        // never sees them.
        if ((flags & kKeyFlagUp) == 0) menus.back()->Key(virtualKey);
        return true;
    }
    if (Form* form = desktop.Foreground(); form && form->Visible() && form->OnKey) {
        const auto onKey = form->OnKey;  // the handler may close (and end) its window
        if (onKey(input)) return true;
    }
    // Focus is looked up only after the form's handler has run, since that may have closed the
    // window or moved the focus.
    if (Control* control = FocusedControl(desktop); control && (flags & kKeyFlagUp) == 0) {
        control->KeyDown(virtualKey);
        // Enter, Escape and Backspace also arrive as characters, their key codes being equal to
        // their character codes.
        if (virtualKey == 0x0D || virtualKey == 0x1B || virtualKey == 0x08)
            control->KeyPress(static_cast<char16_t>(virtualKey));
    }
    return true;
}

// Goes straight to the focused control, past hooks, menus and OnKey, and leaves the held keys
// unchanged.
bool TypeText(Desktop& desktop, const std::u16string& text) {
    Control* control = FocusedControl(desktop);
    if (!control) return false;
    for (char16_t ch : text) control->KeyPress(ch);
    return true;
}

}  // namespace talvaron

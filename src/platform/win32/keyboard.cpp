// The low-level keyboard hook and the program's activation events on Windows. One system hook
// serves every KeyboardHook object of the process; it is installed while at least one exists.
// Like every low-level hook it is called on the installing (user-interface) thread, from its
// message loop.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/keyboard.h"
#include "platform/win32/win32_window.h"

namespace talvaron {

namespace {

struct Hooks {
    std::vector<KeyboardHook*> list;  // most recent first
    HHOOK system = nullptr;
};

Hooks& TheHooks() {
    static Hooks hooks;
    return hooks;
}

std::vector<ApplicationEvents*>& Listeners() {
    static std::vector<ApplicationEvents*> listeners;
    return listeners;
}

LRESULT CALLBACK LowLevelKeyboard(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) {
        const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
        std::uint32_t flags = 0;
        if (key->flags & LLKHF_EXTENDED) flags |= kKeyFlagExtended;
        if (key->flags & LLKHF_UP) flags |= kKeyFlagUp;
        // A handler may remove its own hook (or another): walk a copy, skipping removed ones.
        const std::vector<KeyboardHook*> hooks = TheHooks().list;
        for (KeyboardHook* hook : hooks) {
            const auto& now = TheHooks().list;
            if (std::find(now.begin(), now.end(), hook) == now.end()) continue;
            if (hook->Deliver(key->vkCode, flags)) return 1;  // withheld
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

KeyboardHook::KeyboardHook(Desktop& desktop, Handler handler) : desktop_(desktop), handler_(std::move(handler)) {
    Hooks& hooks = TheHooks();
    hooks.list.insert(hooks.list.begin(), this);
    if (!hooks.system) hooks.system = SetWindowsHookExW(WH_KEYBOARD_LL, LowLevelKeyboard, GetModuleHandleW(nullptr), 0);
}

KeyboardHook::~KeyboardHook() {
    Hooks& hooks = TheHooks();
    hooks.list.erase(std::remove(hooks.list.begin(), hooks.list.end(), this), hooks.list.end());
    if (hooks.list.empty() && hooks.system) {
        UnhookWindowsHookEx(hooks.system);
        hooks.system = nullptr;
    }
}

ApplicationEvents::ApplicationEvents(Desktop& desktop) : desktop_(desktop) { Listeners().push_back(this); }

ApplicationEvents::~ApplicationEvents() {
    auto& list = Listeners();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// Every top-level window of the program hears WM_ACTIVATEAPP; the listeners hear of each change once.
void NotifyApplicationActive(bool active) {
    static int state = -1;  // unknown, inactive, active
    if (state == (active ? 1 : 0)) return;
    state = active ? 1 : 0;
    const std::vector<ApplicationEvents*> listeners = Listeners();
    for (ApplicationEvents* l : listeners) {
        const auto& now = Listeners();
        if (std::find(now.begin(), now.end(), l) == now.end()) continue;
        if (active && l->OnActivate) l->OnActivate();
        if (!active && l->OnDeactivate) l->OnDeactivate();
    }
}

}  // namespace talvaron

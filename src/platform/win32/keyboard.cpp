// The low-level keyboard hook and the program's activation events on Windows. One system hook
// serves every KeyboardHook object of the process; it is installed while at least one exists, and
// checked every second. Like every low-level hook it is called on the installing (user-interface)
// thread, whenever that thread takes messages: from its message loop, and from the waits of the
// device link and the arrival handling, which answer sent messages (see sent_message_wait.h).
#include <windows.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/keyboard.h"
#include "platform/win32/win32_window.h"

namespace talvaron {

namespace {

// How often the hook is checked while one is wanted: installed again when it could not be
// installed, or when the system saw input that the hook was not called for (the system removes a
// hook without a word when its calls take too long).
constexpr Millis kHookCheckInterval = 1000;
constexpr DWORD kHookLostAfterMs = 500;

struct Hooks {
    std::vector<KeyboardHook*> list;  // most recent first
    std::map<std::uint64_t, KeyboardHook*> bySerial;
    std::uint64_t nextSerial = 1;
    HHOOK system = nullptr;
    Application* app = nullptr;
    std::uint64_t check = 0;  // the scheduled check
    DWORD lastCall = 0;       // tick count of the last hook call
    LONGLONG longestCall = 0; // performance-counter ticks
};

Hooks& TheHooks() {
    static Hooks hooks;
    return hooks;
}

std::vector<ApplicationEvents*>& Listeners() {
    static std::vector<ApplicationEvents*> listeners;
    return listeners;
}

std::uint64_t SerialOf(const KeyboardHook* hook) {
    for (const auto& [serial, h] : TheHooks().bySerial)
        if (h == hook) return serial;
    return 0;
}

// The work after a key, for the hooks that were there when it was typed and still are.
void RunAfterKey(const std::vector<std::uint64_t>& serials, std::uint32_t vk, std::uint32_t flags) {
    for (std::uint64_t serial : serials) {
        auto it = TheHooks().bySerial.find(serial);  // it may have gone meanwhile
        if (it != TheHooks().bySerial.end()) it->second->AfterKey(vk, flags);
    }
}

// Decides for each hook whether the key is withheld, and leaves the rest of the work to the
// message loop: nothing here waits or draws.
LRESULT CALLBACK LowLevelKeyboard(int code, WPARAM wParam, LPARAM lParam) {
    LARGE_INTEGER began;
    QueryPerformanceCounter(&began);
    Hooks& hooks = TheHooks();
    hooks.lastCall = GetTickCount();
    bool withheld = false;
    if (code == HC_ACTION) {
        const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
        std::uint32_t flags = 0;
        if (key->flags & LLKHF_EXTENDED) flags |= kKeyFlagExtended;
        if (key->flags & LLKHF_UP) flags |= kKeyFlagUp;
        const std::uint32_t vk = key->vkCode;
        std::vector<std::uint64_t> after;
        const std::vector<KeyboardHook*> list = hooks.list;  // a copy, whatever a handler does
        for (KeyboardHook* hook : list) {
            if (hook->HasAfter()) after.push_back(SerialOf(hook));
            if (hook->Deliver(vk, flags)) {
                withheld = true;
                break;
            }
        }
        if (!after.empty() && hooks.app) {
            // Queued on this thread without a call into the system: a posted message or a timer
            // goes through the system's server, which may keep the hook waiting for milliseconds.
            QueueOnThisThread(*hooks.app, [after = std::move(after), vk, flags] { RunAfterKey(after, vk, flags); });
        }
    }
    LARGE_INTEGER ended;
    QueryPerformanceCounter(&ended);
    hooks.longestCall = std::max(hooks.longestCall, ended.QuadPart - began.QuadPart);
    return withheld ? 1 : CallNextHookEx(nullptr, code, wParam, lParam);
}

void Install(Hooks& hooks) {
    hooks.system = SetWindowsHookExW(WH_KEYBOARD_LL, LowLevelKeyboard, GetModuleHandleW(nullptr), 0);
    if (!hooks.system)
        OutputDebugStringW((L"Talvaron: the keyboard hook could not be installed (error " +
                            std::to_wstring(GetLastError()) + L"); trying again")
                               .c_str());
    hooks.lastCall = GetTickCount();
}

void CheckHook() {
    Hooks& hooks = TheHooks();
    hooks.check = 0;
    if (hooks.list.empty()) return;
    LASTINPUTINFO input{sizeof(LASTINPUTINFO), 0};
    const bool missed = GetLastInputInfo(&input) && static_cast<LONG>(input.dwTime - hooks.lastCall) > static_cast<LONG>(kHookLostAfterMs);
    if (!hooks.system || missed) {
        // Input came that the hook did not hear of (keys, or only the mouse): installed afresh,
        // which costs nothing when it was still there.
        if (hooks.system) UnhookWindowsHookEx(hooks.system);
        Install(hooks);
    }
    if (hooks.app) hooks.check = hooks.app->Schedule(kHookCheckInterval, CheckHook);
}

}  // namespace

double LongestKeyboardHookCallMicros() {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(TheHooks().longestCall) * 1e6 / static_cast<double>(frequency.QuadPart);
}

void ResetLongestKeyboardHookCall() { TheHooks().longestCall = 0; }

KeyboardHook::KeyboardHook(Desktop& desktop, Handler decide, KeyHandler after)
    : desktop_(desktop), handler_(std::move(decide)), after_(std::move(after)) {
    Hooks& hooks = TheHooks();
    hooks.list.insert(hooks.list.begin(), this);
    hooks.bySerial[hooks.nextSerial++] = this;
    hooks.app = &desktop.App();
    if (!hooks.system) Install(hooks);
    if (!hooks.check) hooks.check = hooks.app->Schedule(kHookCheckInterval, CheckHook);
}

KeyboardHook::~KeyboardHook() {
    Hooks& hooks = TheHooks();
    hooks.list.erase(std::remove(hooks.list.begin(), hooks.list.end(), this), hooks.list.end());
    hooks.bySerial.erase(SerialOf(this));
    if (!hooks.list.empty()) return;
    if (hooks.system) UnhookWindowsHookEx(hooks.system);
    hooks.system = nullptr;
    if (hooks.check && hooks.app) hooks.app->CancelScheduled(hooks.check);
    hooks.check = 0;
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

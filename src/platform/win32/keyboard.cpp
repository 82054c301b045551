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
// installed, or when a key was typed that the hook was not called for (the system removes a hook
// without a word when its calls take too long). Only keys count: the mouse moving says nothing
// about a keyboard hook, and taking it for a lost hook would remove and install the hook every
// second while the user only moves the mouse.
constexpr Millis kHookCheckInterval = 1000;
constexpr DWORD kHookLostAfterMs = 500;
constexpr wchar_t kKeyWatchClass[] = L"TalvaronKeyWatch";

struct Hooks {
    std::vector<KeyboardHook*> list;  // most recent first
    std::map<std::uint64_t, KeyboardHook*> bySerial;
    std::uint64_t nextSerial = 1;
    HHOOK system = nullptr;
    Application* app = nullptr;
    std::uint64_t check = 0;  // the scheduled check
    DWORD lastCall = 0;       // tick count of the last hook call
    LONGLONG longestCall = 0; // performance-counter ticks
    // A message-only window that hears of every key typed anywhere (raw keyboard input, also in
    // the background). Since the hook was installed (at installedAt), it heard of keysSeen key
    // events and the hook was called for keysHooked: a key the system gives the programs reaches
    // the hook first, so more keys seen than hooked means the hook is gone. Null when raw input
    // cannot be had; then input of any kind counts.
    HWND keyWatch = nullptr;
    DWORD installedAt = 0;
    std::uint64_t keysSeen = 0;
    std::uint64_t keysHooked = 0;
    std::uint64_t installs = 0;  // how often the system hook was installed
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
        ++hooks.keysHooked;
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

LRESULT CALLBACK KeyWatchProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INPUT) {
        // Typed before the hook was there: not the hook's to hear.
        Hooks& hooks = TheHooks();
        if (static_cast<LONG>(static_cast<DWORD>(GetMessageTime()) - hooks.installedAt) >= 0) ++hooks.keysSeen;
    }
    return DefWindowProcW(window, msg, wParam, lParam);
}

// The window that hears of typed keys, made once the first hook is wanted.
void StartKeyWatch(Hooks& hooks) {
    if (hooks.keyWatch) return;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    if (!GetClassInfoExW(instance, kKeyWatchClass, &wc)) {
        wc = WNDCLASSEXW{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = KeyWatchProc;
        wc.hInstance = instance;
        wc.lpszClassName = kKeyWatchClass;
        RegisterClassExW(&wc);
    }
    HWND window = CreateWindowExW(0, kKeyWatchClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    if (!window) return;
    RAWINPUTDEVICE keyboard{};
    keyboard.usUsagePage = 0x01;  // generic desktop
    keyboard.usUsage = 0x06;      // keyboard
    keyboard.dwFlags = RIDEV_INPUTSINK;
    keyboard.hwndTarget = window;
    if (!RegisterRawInputDevices(&keyboard, 1, sizeof(keyboard))) {
        DestroyWindow(window);
        return;
    }
    hooks.keyWatch = window;
}

void StopKeyWatch(Hooks& hooks) {
    if (!hooks.keyWatch) return;
    RAWINPUTDEVICE keyboard{};
    keyboard.usUsagePage = 0x01;
    keyboard.usUsage = 0x06;
    keyboard.dwFlags = RIDEV_REMOVE;
    keyboard.hwndTarget = nullptr;
    RegisterRawInputDevices(&keyboard, 1, sizeof(keyboard));
    DestroyWindow(hooks.keyWatch);
    hooks.keyWatch = nullptr;
}

// Whether input came that the hook was not called for: more keys than the hook heard of (any input
// at all more than kHookLostAfterMs after the hook's last call when keys cannot be told apart).
bool HookMissedInput(const Hooks& hooks) {
    if (hooks.keyWatch) return hooks.keysSeen > hooks.keysHooked;
    LASTINPUTINFO input{sizeof(LASTINPUTINFO), 0};
    return GetLastInputInfo(&input) && static_cast<LONG>(input.dwTime - hooks.lastCall) > static_cast<LONG>(kHookLostAfterMs);
}

void Install(Hooks& hooks) {
    hooks.system = SetWindowsHookExW(WH_KEYBOARD_LL, LowLevelKeyboard, GetModuleHandleW(nullptr), 0);
    if (hooks.system) ++hooks.installs;
    if (!hooks.system)
        OutputDebugStringW((L"Talvaron: the keyboard hook could not be installed (error " +
                            std::to_wstring(GetLastError()) + L"); trying again")
                               .c_str());
    hooks.lastCall = hooks.installedAt = GetTickCount();
    hooks.keysSeen = hooks.keysHooked = 0;
}

void CheckHook() {
    Hooks& hooks = TheHooks();
    hooks.check = 0;
    if (hooks.list.empty()) return;
    if (!hooks.system || HookMissedInput(hooks)) {
        // Keys came that the hook did not hear of: installed afresh, which costs nothing when it
        // was still there.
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

std::uint64_t KeyboardHookInstalls() { return TheHooks().installs; }

void LoseKeyboardHookSilently() {
    Hooks& hooks = TheHooks();
    if (hooks.system) UnhookWindowsHookEx(hooks.system);
    // Still taken for installed, as when the system drops a hook without a word.
}

KeyboardHook::KeyboardHook(Desktop& desktop, Handler decide, KeyHandler after)
    : desktop_(desktop), handler_(std::move(decide)), after_(std::move(after)) {
    Hooks& hooks = TheHooks();
    hooks.list.insert(hooks.list.begin(), this);
    hooks.bySerial[hooks.nextSerial++] = this;
    hooks.app = &desktop.App();
    StartKeyWatch(hooks);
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
    StopKeyWatch(hooks);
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

// Helpers of the tray, menu, instance-link and dialog code: UTF-16 strings as wide strings, the
// hidden windows each of those components owns, and the modal state of the system dialogs.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

// <windows.h> maps this name onto SendNotifyMessageW; the instance link has a function of its own
// by that name.
#undef SendNotifyMessage

#include <string>
#include <vector>

namespace talvaron {
HWND DialogOwnerWindow();  // win32_window.h
}

namespace talvaron::shellwin {

// The tray icon's hidden window: its class and the message the shell sends it for the icon's
// mouse events (wParam the icon id 1, lParam the mouse message).
inline constexpr wchar_t kTrayClass[] = L"TalvaronTrayIcon";
inline constexpr UINT kTrayCallback = WM_APP + 0x51;
inline constexpr UINT kTrayId = 1;

inline const wchar_t* Wide(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }
inline std::u16string FromWide(const wchar_t* s) {
    return s ? std::u16string(reinterpret_cast<const char16_t*>(s)) : std::u16string();
}

inline HINSTANCE ModuleInstance() { return GetModuleHandleW(nullptr); }

// Registers a window class of this module once; true when the class exists afterwards with the
// given procedure. A class of that name registered earlier with another procedure makes this
// false (the caller subclasses its window instead).
inline bool RegisterOwnClass(const wchar_t* name, WNDPROC proc) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExW(ModuleInstance(), name, &existing)) return existing.lpfnWndProc == proc;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.hInstance = ModuleInstance();
    wc.lpszClassName = name;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    if (RegisterClassExW(&wc)) return true;
    // Registered meanwhile by someone else: ask again which procedure it has.
    return GetClassInfoExW(ModuleInstance(), name, &existing) && existing.lpfnWndProc == proc;
}

// A hidden top-level window (not a message-only one: it must receive broadcasts such as
// "TaskbarCreated", own popup menus and be able to come to the foreground). `self` arrives in
// GWLP_USERDATA before the first message after WM_NCCREATE.
inline HWND CreateHiddenWindow(const wchar_t* className, const wchar_t* title, void* self) {
    return CreateWindowExW(WS_EX_TOOLWINDOW, className, title, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                           ModuleInstance(), self);
}

// The object a window was created for (see CreateHiddenWindow); procedures call this first.
template <class T>
T* AttachedObject(HWND wnd, UINT msg, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    return reinterpret_cast<T*>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
}

// While a system dialog is up, the program's other windows take no input, as a modal dialog
// of the program's own would: every enabled, visible top-level window of this thread is
// disabled and enabled again afterwards.
class ThreadWindowsDisabled {
public:
    ThreadWindowsDisabled() { EnumThreadWindows(GetCurrentThreadId(), &Disable, reinterpret_cast<LPARAM>(this)); }
    ~ThreadWindowsDisabled() {
        for (HWND w : disabled_)
            if (IsWindow(w)) EnableWindow(w, TRUE);
    }
    ThreadWindowsDisabled(const ThreadWindowsDisabled&) = delete;
    ThreadWindowsDisabled& operator=(const ThreadWindowsDisabled&) = delete;

private:
    static BOOL CALLBACK Disable(HWND w, LPARAM self) {
        if (IsWindowVisible(w) && IsWindowEnabled(w)) {
            EnableWindow(w, FALSE);
            reinterpret_cast<ThreadWindowsDisabled*>(self)->disabled_.push_back(w);
        }
        return TRUE;
    }
    std::vector<HWND> disabled_;
};

// The owner for a system dialog (see DialogOwnerWindow).
inline HWND DialogOwner() { return DialogOwnerWindow(); }

}  // namespace talvaron::shellwin

// Screen resolution on Windows. The program declares itself aware of each monitor's dpi, so the
// system gives it device pixels everywhere; forms keep logical pixels and convert with their
// window's dpi. Only files of src/platform/win32 include this.
#pragma once

#include <windows.h>

#include "platform/form.h"

namespace talvaron {

// A function of user32 that older systems (and older Wine) lack, or null.
template <typename Function>
Function User32Function(const char* name) {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name))) : nullptr;
}

// SystemDpi: what a new window opens at (the primary monitor's); WindowDpi: the monitor's of a
// window. Both fall back to the screen's LOGPIXELSY where the functions are missing (before
// Windows 10).
int SystemDpi();
int WindowDpi(HWND window);
// A screen point of the program's logical coordinates (at the system dpi) and back.
POINT ScreenToDevice(int x, int y);
Point ScreenFromDevice(POINT p);

}  // namespace talvaron

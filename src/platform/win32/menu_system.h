// What a menu look needs of Windows beyond the menu windows themselves: whether this Windows can
// carry a look, the menu font and measurements at a window's DPI, what the screen shows behind a
// menu window, and pictures put onto device contexts. Only files of src/platform/win32 include
// this.
#pragma once

#include <windows.h>

#include "platform/menu.h"
#include "platform/win32/dpi.h"

namespace talvaron {

// Whether a look can be attached to the menus of this Windows version: NT family from 5.1 on.
bool MenuLookVersionSupported(bool ntFamily, unsigned major, unsigned minor);
// The same for the Windows the program runs on.
bool RunningWindowsTakesMenuLook();

// The system's menu font at that DPI. False when the system names none.
bool SystemMenuFont(UINT dpi, LOGFONTW& font);
// The menu font and measurements for the menus of that window.
MenuSystemLook SystemMenuLook(HWND window);

// What lies behind a menu window about to show over `area` (screen coordinates): the screen
// there, unless the system cannot give it (or gives nothing but black, as an unreadable screen
// does), or the menu already shows there (`menuShows`); then the program's own windows drawn
// afresh over `fill`; else `fill` alone.
Bitmap BehindMenu(const PixelRect& area, bool menuShows, Color fill);

// Puts the part `part` of the picture onto the device context with its top-left corner at (x, y).
void PutBitmap(HDC dc, int x, int y, const Bitmap& picture, const PixelRect& part);

}  // namespace talvaron

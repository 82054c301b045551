// The system's own menu windows: where the program runs on a real Windows desktop, the skinned
// look is attached to the menu windows Windows creates (see win32/); elsewhere there are none and
// attaching fails.
#pragma once

#include "skin/menu_skin.h"

namespace talvaron {

bool AttachSystemMenuSkin(const MenuSkinLook& look);
void DetachSystemMenuSkin();
bool SystemMenuSkinAttached();
void SetSystemMenuMinWidth(int width);

}  // namespace talvaron

// Systems without Windows menu windows: the look attaches only through a desktop's menu painter.
#include "skin/menu_skin_system.h"

namespace talvaron {

bool AttachSystemMenuSkin(const MenuSkinLook&) { return false; }
void DetachSystemMenuSkin() {}
bool SystemMenuSkinAttached() { return false; }
void SetSystemMenuMinWidth(int) {}

}  // namespace talvaron

// Windows draws its own menu windows: a look is attached to them by subclassing (see the skin's
// Windows menu code), so a desktop here takes no menu painter.
#include "platform/menu.h"

namespace talvaron {

bool SetMenuPainter(Desktop&, std::shared_ptr<MenuPainter> painter) { return painter == nullptr; }

MenuPainter* GetMenuPainter(const Desktop&) { return nullptr; }

}  // namespace talvaron

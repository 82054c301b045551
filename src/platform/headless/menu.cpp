// Popup menus on the in-memory desktop: an open menu is listed in the desktop model, where the
// user (a test or the scenario player) chooses an entry by name or dismisses it.
#include "platform/menu.h"

#include <algorithm>

#include "platform/application.h"
#include "platform/headless/desktop_model.h"

namespace talvaron {

struct PopupMenu::Impl {};

PopupMenu::PopupMenu(Desktop& desktop) : desktop_(desktop) {}

PopupMenu::~PopupMenu() {
    auto& open = ModelOf(desktop_).OpenMenus;
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
}

void PopupMenu::Popup(int x, int y) {
    if (!StartRun(x, y)) return;
    DesktopModel& model = ModelOf(desktop_);
    // The painter stays alive for the whole run even if it is replaced meanwhile.
    std::shared_ptr<MenuPainter> painter = model.MenuLook;
    if (painter) painter->BeginRun(nullptr);
    model.OpenMenus.push_back(this);
    WaitWhileOpen();
    model.OpenMenus.erase(std::remove(model.OpenMenus.begin(), model.OpenMenus.end(), this), model.OpenMenus.end());
    EndRun(painter.get());
}

bool PopupMenu::Choose(std::string_view name) {
    if (!open_) return false;
    MenuItem* item = Items.Find(name);
    if (!item || !IsChoosable(Items, *item)) return false;
    open_ = false;
    // The command arrives after the menu has closed, as a posted message does.
    desktop_.App().Post([item] {
        if (item->OnClick) item->OnClick(*item);
    });
    return true;
}

void PopupMenu::Dismiss() { open_ = false; }

bool SetMenuPainter(Desktop& desktop, std::shared_ptr<MenuPainter> painter) {
    DesktopModel& model = ModelOf(desktop);
    if (painter && !model.TakesMenuPainter) return false;
    model.MenuLook = std::move(painter);
    return true;
}

MenuPainter* GetMenuPainter(const Desktop& desktop) { return ModelOf(desktop).MenuLook.get(); }

}  // namespace talvaron

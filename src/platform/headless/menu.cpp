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
    if (open_) return;
    position_ = {x, y};
    open_ = true;
    DesktopModel& model = ModelOf(desktop_);
    model.OpenMenus.push_back(this);
    Application& app = desktop_.App();
    while (open_ && !app.Terminated()) {
        if (!app.HandleMessage()) break;
    }
    open_ = false;
    model.OpenMenus.erase(std::remove(model.OpenMenus.begin(), model.OpenMenus.end(), this), model.OpenMenus.end());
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

}  // namespace talvaron

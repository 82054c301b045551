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
    highlighted_ = nullptr;
    submenus_.clear();
    DesktopModel& model = ModelOf(desktop_);
    // The painter stays alive for the whole run even if it is replaced meanwhile.
    std::shared_ptr<MenuPainter> painter = model.MenuLook;
    if (painter) painter->BeginRun(*this);
    model.OpenMenus.push_back(this);
    Application& app = desktop_.App();
    while (open_ && !app.Terminated()) {
        if (!app.HandleMessage()) break;
    }
    open_ = false;
    model.OpenMenus.erase(std::remove(model.OpenMenus.begin(), model.OpenMenus.end(), this), model.OpenMenus.end());
    if (painter) {
        for (int level = static_cast<int>(submenus_.size()); level >= 0; --level) painter->LevelClosed(level);
        painter->EndRun(*this);
    }
    highlighted_ = nullptr;
    submenus_.clear();
}

bool PopupMenu::Highlight(std::string_view name) {
    if (!open_) return false;
    MenuItem* item = Items.Find(name);
    if (!item || item == &Items || !item->Visible || item->IsSeparator()) return false;
    // The entry's parent is the root (level 0) or one of the open submenus.
    std::size_t level = 0;
    if (item->Parent() != &Items) {
        auto at = std::find(submenus_.begin(), submenus_.end(), item->Parent());
        if (at == submenus_.end()) return false;
        level = static_cast<std::size_t>(at - submenus_.begin()) + 1;
    }
    MenuPainter* painter = GetMenuPainter(desktop_);
    while (submenus_.size() > level) {
        if (painter) painter->LevelClosed(static_cast<int>(submenus_.size()));
        submenus_.pop_back();
    }
    highlighted_ = item;
    if (item->Count() != 0 && item->Enabled) submenus_.push_back(item);
    return true;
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

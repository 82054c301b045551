// Popup menus on the in-memory desktop: an open menu is listed in the desktop model, where the
// user (a test or the scenario player) chooses an entry by name or dismisses it.
#include "platform/menu.h"

#include <algorithm>

#include "platform/application.h"
#include "platform/headless/desktop_model.h"
#include "platform/text_draw.h"

namespace talvaron {

MenuItem& MenuItem::Add(std::string name, std::u16string caption) {
    auto item = std::make_unique<MenuItem>(std::move(name), std::move(caption));
    item->parent_ = this;
    items_.push_back(std::move(item));
    return *items_.back();
}

MenuItem* MenuItem::Find(std::string_view name) {
    if (Name == name) return this;
    for (auto& child : items_)
        if (MenuItem* found = child->Find(name)) return found;
    return nullptr;
}

void MenuItem::ForEach(const std::function<void(MenuItem&)>& fn) {
    for (auto& child : items_) {
        fn(*child);
        child->ForEach(fn);
    }
}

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
    if (!item || item == &Items || item->IsSeparator() || item->Count() != 0) return false;
    // The entry and every submenu on the way to it must be visible and enabled.
    for (MenuItem* p = item; p && p != &Items; p = p->Parent())
        if (!p->Visible || !p->Enabled) return false;
    open_ = false;
    // The command arrives after the menu has closed, as a posted message does.
    desktop_.App().Post([item] {
        if (item->OnClick) item->OnClick(*item);
    });
    return true;
}

void PopupMenu::Dismiss() { open_ = false; }

void PopupMenu::MeasureItem(MenuItem& item, int& width, int& height) const {
    if (MenuPainter* painter = GetMenuPainter(desktop_)) {
        int level = 0;
        for (const MenuItem* p = item.Parent(); p && p != &Items; p = p->Parent()) ++level;
        painter->MeasureItem(*this, item, level, width, height);
        return;
    }
    if (item.IsSeparator()) {
        width = 20;
        height = 9;
    } else {
        TextFont font;
        font.pointSize = 9;
        TextRect r = MeasureText(item.Caption, {0, 0, 1000, 100}, kTextSingleLine | kTextNoPrefix, font);
        width = r.Width() + 24;
        height = 22;
    }
    if (OwnerDraw && item.OnMeasure) item.OnMeasure(item, width, height);
}

bool SetMenuPainter(Desktop& desktop, std::shared_ptr<MenuPainter> painter) {
    DesktopModel& model = ModelOf(desktop);
    if (painter && !model.TakesMenuPainter) return false;
    model.MenuLook = std::move(painter);
    return true;
}

MenuPainter* GetMenuPainter(const Desktop& desktop) { return ModelOf(desktop).MenuLook.get(); }

}  // namespace talvaron

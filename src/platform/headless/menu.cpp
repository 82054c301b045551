// Popup menus on the in-memory desktop: an open menu is listed in the desktop model, where the
// user (a test or the scenario player) chooses an entry by name or dismisses it.
#include "platform/menu.h"

#include <algorithm>

#include "platform/application.h"
#include "platform/headless/desktop_model.h"
#include "platform/text_draw.h"

namespace talvaron {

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

}  // namespace talvaron

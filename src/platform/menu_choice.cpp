// What every backend's menus share beyond the item tree: which entries the user can choose, the
// plain menu's item size, and the highlight moving through the open levels.
#include "platform/menu.h"

#include <algorithm>

#include "platform/application.h"
#include "platform/text_draw.h"

namespace talvaron {

bool IsChoosable(const MenuItem& root, const MenuItem& item) {
    if (&item == &root || item.IsSeparator() || item.Count() != 0) return false;
    // The entry and every submenu on the way to it must be visible and enabled, and the way must
    // end at this root.
    const MenuItem* p = &item;
    for (; p && p != &root; p = p->Parent())
        if (!p->Visible || !p->Enabled) return false;
    return p == &root;
}

void PopupMenu::MeasureItem(const MenuItem& item, int& width, int& height) const {
    if (MenuPainter* painter = GetMenuPainter(desktop_)) {
        int level = 0;
        for (const MenuItem* p = item.Parent(); p && p != &Items; p = p->Parent()) ++level;
        painter->MeasureEntry(LookOf(item, false), level, width, height);
        return;
    }
    if (item.IsSeparator()) {
        width = 20;
        height = 9;
    } else {
        TextFont font;
        font.pointSize = 9;
        PixelRect r = MeasureText(item.Caption, {0, 0, 1000, 100}, kTextSingleLine | kTextNoPrefix, font);
        width = r.Width() + 24;
        height = 22;
    }
    if (OwnerDraw && item.OnMeasure) item.OnMeasure(item, width, height);
}

bool PopupMenu::StartRun(int x, int y) {
    if (open_) return false;
    position_ = {x, y};
    open_ = true;
    highlighted_ = nullptr;
    submenus_.clear();
    return true;
}

void PopupMenu::WaitWhileOpen() {
    Application& app = desktop_.App();
    while (open_ && !app.Terminated()) {
        if (!app.HandleMessage()) break;
    }
    open_ = false;
}

void PopupMenu::EndRun(MenuPainter* painter) {
    if (painter) {
        for (int level = static_cast<int>(submenus_.size()); level >= 0; --level) painter->LevelClosed(level);
        painter->EndRun();
    }
    highlighted_ = nullptr;
    submenus_.clear();
}

bool PopupMenu::Highlight(std::string_view name) { return HighlightEntry(Items.Find(name)); }

bool PopupMenu::HighlightEntry(MenuItem* item) {
    if (!open_) return false;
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

}  // namespace talvaron

// What every backend's menus share beyond the item tree: which entries the user can choose, and
// the plain menu's item size.
#include "platform/menu.h"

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
        PixelRect r = MeasureText(item.Caption, {0, 0, 1000, 100}, kTextSingleLine | kTextNoPrefix, font);
        width = r.Width() + 24;
        height = 22;
    }
    if (OwnerDraw && item.OnMeasure) item.OnMeasure(item, width, height);
}

}  // namespace talvaron

// The keys of an open popup menu, where the program runs the menu itself (the in-memory desktop):
// Up and Down walk the entries of the highlighted entry's level, Right (or Enter) enters a
// submenu, Left and Esc go back out of one, Enter chooses, Esc on the top level closes the menu.
#include <algorithm>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/menu.h"

namespace talvaron {

namespace {

// The entries of a level that the keys can land on: shown and not separators.
std::vector<MenuItem*> Landable(const MenuItem& level) {
    std::vector<MenuItem*> out;
    for (const auto& item : level.Items())
        if (item->Visible && !item->IsSeparator()) out.push_back(item.get());
    return out;
}

}  // namespace

bool PopupMenu::Key(std::uint32_t virtualKey) {
    if (!open_) return false;
    MenuItem* at = highlighted_;
    const MenuItem& level = at ? *at->Parent() : Items;
    const std::vector<MenuItem*> entries = Landable(level);
    switch (virtualKey) {
    case kVkDown:
    case kVkUp: {
        if (entries.empty()) return true;
        auto it = std::find(entries.begin(), entries.end(), at);
        std::size_t i = 0;
        if (it == entries.end())
            i = virtualKey == kVkDown ? 0 : entries.size() - 1;
        else if (virtualKey == kVkDown)
            i = (static_cast<std::size_t>(it - entries.begin()) + 1) % entries.size();
        else
            i = (static_cast<std::size_t>(it - entries.begin()) + entries.size() - 1) % entries.size();
        HighlightEntry(entries[i]);
        return true;
    }
    case kVkRight:
        if (at && at->Enabled && at->Count() != 0) {
            const std::vector<MenuItem*> inner = Landable(*at);
            if (!inner.empty()) HighlightEntry(inner.front());
        }
        return true;
    case kVkReturn:
        if (!at) return true;
        if (at->Count() != 0) return Key(kVkRight);
        if (IsChoosable(Items, *at)) {
            open_ = false;
            MenuItem* item = at;
            // As a choice with the mouse: the command comes after the menu has closed.
            desktop_.App().Post([item] {
                if (item->OnClick) item->OnClick(*item);
            });
        }
        return true;
    case kVkLeft:
    case kVkEscape:
        if (at && at->Parent() != &Items) {
            HighlightEntry(at->Parent());
            // Back on the entry, its submenu closed.
            if (!submenus_.empty() && submenus_.back() == at->Parent()) submenus_.pop_back();
        } else if (virtualKey == kVkEscape) {
            Dismiss();
        }
        return true;
    default:
        return false;
    }
}

}  // namespace talvaron

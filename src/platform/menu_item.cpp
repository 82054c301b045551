// The tree of menu items, the same on every backend.
#include "platform/menu.h"

namespace talvaron {

// The list holds pointers, so the returned reference stays good while further items are added.
MenuItem& MenuItem::Add(std::string name, std::u16string caption) {
    auto item = std::make_unique<MenuItem>(std::move(name), std::move(caption));
    item->parent_ = this;
    items_.push_back(std::move(item));
    return *items_.back();
}

MenuItem* MenuItem::Find(std::string_view name) {
    return const_cast<MenuItem*>(static_cast<const MenuItem&>(*this).Find(name));
}

// Depth first, this item included: of duplicate names the first in tree order wins.
const MenuItem* MenuItem::Find(std::string_view name) const {
    if (Name == name) return this;
    for (auto& child : items_)
        if (const MenuItem* found = child->Find(name)) return found;
    return nullptr;
}

// Skips this item itself. fn may add children to the item it gets, but not to the list being
// walked.
void MenuItem::ForEach(const std::function<void(MenuItem&)>& fn) {
    for (auto& child : items_) {
        fn(*child);
        child->ForEach(fn);
    }
}

}  // namespace talvaron

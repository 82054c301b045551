#include "pages/button_page.h"

#include <array>

#include "pages/hint_form.h"
#include "skin/menu_skin.h"

namespace talvaron {

namespace {

// The three submenus and the kind of function each gathers; every other entry is on the top
// level. A submenu takes its place in the menu where its first entry comes in the template table.
struct Submenu {
    const char* name;
    TextId caption;
    std::uint8_t category;
};
constexpr std::array<Submenu, 3> kSubmenus = {{
    {"Editor", kTextEditorMenu, kCategoryShortcut},
    {"MultiMedia", kTextMultimedia, kCategoryMedia},
    {"Window", kTextWindowsMenu, kCategoryWindow},
}};

// Entries that restore a button's own built-in function: each is offered only on that button.
struct OwnButtonEntry {
    const char* name;
    int button;
};
constexpr std::array<OwnButtonEntry, 4> kOwnButtonEntries = {{
    {"DpiInc", 4},
    {"DpiDec", 3},
    {"FireKey", 9},
    {"DpiCycle", 12},
}};

// Entries that hand the button over to a dialog.
struct DialogEntry {
    const char* name;
    const char* skinFile;
    int mode;
};
constexpr std::array<DialogEntry, 2> kDialogEntries = {{
    {"HotKey", kComboDialogSkinFile, kAssignCombination},
    {"MacroManagement", kMacroManagerSkinFile, kAssignMacroManager},
}};

constexpr int kButtonItems = static_cast<int>(kButtonCount);

// "Btn1".."Btn13" -> 0..12; -1 for any other name.
int ButtonIndexOf(const std::string& name) {
    for (int i = 0; i < kButtonItems; ++i)
        if (name == "Btn" + std::to_string(i + 1)) return i;
    return -1;
}

const FunctionTemplate* TemplateOf(const MenuItem& entry) {
    return reinterpret_cast<const FunctionTemplate*>(entry.Tag);
}

}  // namespace

void MeasureSkinMenuItem(int ownerItemWidth, const MenuItem& item, int& width, int& height) {
    width = (ownerItemWidth - 1) - 18;
    if (!item.IsSeparator()) height = 19;
}

ButtonPage::ButtonPage(Environment env) : env_(std::move(env)) { FillMenu(); }

void ButtonPage::FillMenu() {
    MenuItem& root = env_.Menu.Items;
    root.Clear();
    for (const FunctionTemplate& t : FunctionTemplates) {
        MenuItem* parent = &root;
        for (const Submenu& s : kSubmenus) {
            if (t.function.Kind() != s.category) continue;
            parent = root.Find(s.name);
            if (!parent) parent = &root.Add(s.name, env_.Text(s.caption));
            break;
        }
        MenuItem& entry = parent->Add(std::string(t.menuItem), env_.Text(t.caption));
        // The entry's tag refers to its constant function record.
        entry.Tag = reinterpret_cast<std::intptr_t>(&t);
        entry.OnClick = [this](MenuItem& it) { MenuEntryClick(it); };
    }
    auto measure = [this](const MenuItem& item, int& width, int& height) {
        MeasureSkinMenuItem(menuItemWidth_, item, width, height);
    };
    root.ForEach([&](MenuItem& item) { item.OnMeasure = measure; });
    // The skinned look measures and draws the items itself; without it the page does.
    env_.Menu.OwnerDraw = !MenuSkinInstalled(env_.Menu.GetDesktop());
}

bool ButtonPage::Click(const TSkinButton& button) {
    const int index = ButtonIndexOf(button.Name);
    if (index < 0) return false;
    if (HoldsLastClick(index)) {
        RefuseLastClick();
        return true;
    }
    OpenMenu(index, button);
    return true;
}

void ButtonPage::OpenMenu(int index, const TSkinButton& button) {
    for (const OwnButtonEntry& e : kOwnButtonEntries)
        if (MenuItem* item = env_.Menu.Items.Find(e.name)) item->Visible = e.button == index;
    menuButton_ = index;
    const PixelRect& r = button.Main.Rect;
    menuItemWidth_ = r.Width();
    SetMenuMinWidth(env_.Menu.GetDesktop(), menuItemWidth_);
    const Form& window = env_.Picture.Parent();
    // Beside the item: one pixel right of its right edge, one pixel below its top.
    env_.Menu.Popup(window.Left() + env_.Picture.Left() + r.right + 1, window.Top() + env_.Picture.Top() + r.top + 1);
    if (env_.ResetSkinStates) env_.ResetSkinStates();
}

void ButtonPage::MenuEntryClick(MenuItem& entry) {
    const FunctionTemplate* tmpl = TemplateOf(entry);
    const int index = menuButton_;
    if (!tmpl || index < 0 || index >= kButtonItems) return;
    if (tmpl->function.NameIndex != kNameIndexClick && HoldsLastClick(index)) {
        RefuseLastClick();
        return;
    }
    if (AssignFunction(entry, index, *tmpl)) ShowButtonTexts(index);
}

void ButtonPage::RefuseLastClick() {
    if (env_.ShowMessage) env_.ShowMessage(kNoticeSkinFile, env_.Text(kTextLastClickNotice), u"", u"");
}

bool ButtonPage::HasOtherClickButton(int index) const {
    const DeviceProfile& p = env_.Profiles.Displayed();
    for (int j = 0; j < kButtonItems; ++j)
        if (j != index && p.Buttons[j].Function.NameIndex == kNameIndexClick) return true;
    return false;
}

bool ButtonPage::HoldsLastClick(int index) const {
    return env_.Profiles.Displayed().Buttons[index].Function.NameIndex == kNameIndexClick && !HasOtherClickButton(index);
}

bool ButtonPage::AssignFunction(const MenuItem& entry, int index, const FunctionTemplate& tmpl) {
    if (index < 0 || index >= kButtonItems) return false;
    ButtonSlot& slot = env_.Profiles.Displayed().Buttons[index];
    for (const DialogEntry& d : kDialogEntries) {
        if (entry.Name != d.name) continue;
        // The dialog works on a copy of the whole slot. Opened on a button of another kind it starts
        // empty: the entry's empty record, and none of the description bytes another kind left
        // there (a macro's name would read as modifier switches).
        ButtonSlot working = slot;
        if (working.Function.NameIndex != tmpl.function.NameIndex) {
            working = ButtonSlot{};
            working.Function = tmpl.function;
        }
        if (!AssignDialog || AssignDialog(d.skinFile, d.mode, working) != kModalOk) return false;
        slot = working;
        return true;
    }
    // A fixed function replaces only the function record; the slot's description bytes stay.
    slot.Function = tmpl.function;
    return true;
}

std::u16string ButtonPage::ButtonText(const ButtonSlot& slot) const {
    if (AssignmentText) {
        switch (slot.Function.Kind()) {
            case kCategoryCombination: return AssignmentText(kAssignCombination, slot);
            case kCategoryKey: return AssignmentText(kAssignSingleKey, slot);
            case kCategoryMacro: return AssignmentText(kAssignMacro, slot);
            default: break;
        }
    }
    return env_.Text(slot.Function.NameIndex);
}

void ButtonPage::ShowButtonTexts(int index) {
    if (index < -1 || index >= kButtonItems) return;
    const DeviceProfile& p = env_.Profiles.Displayed();
    const int first = index < 0 ? 0 : index, last = index < 0 ? kButtonItems - 1 : index;
    // Each changed text is drawn and shown as it is set.
    for (int i = first; i <= last; ++i) env_.Skin.SetButtonText("Btn" + std::to_string(i + 1), ButtonText(p.Buttons[i]));
}

}  // namespace talvaron

// The button page: the items "Btn1".."Btn13" show what each of the mouse's 13 buttons does, and a
// click on one opens the button function menu (TntPopupMenuButtonConfig) beside it. Choosing an
// entry stores the entry's fixed function record, or what the key-combination or macro dialog
// returns, in the button's slot of the displayed profile. Nothing is sent here: the slots reach
// the mouse and the profile files with the next OK or Apply.
//
// The page's other items belong to the general settings and to the DPI page (which owns the
// "Mode1".."Mode6" radios and the "BreathLightColor" swatch this page repeats).
#pragma once

#include <functional>
#include <string>

#include "device/function_templates.h"
#include "device/profile_table.h"
#include "macros/setup_form.h"
#include "platform/form.h"
#include "platform/menu.h"
#include "records/text_ids.h"
#include "skin/skin.h"
#include "skin/message_box.h"

namespace talvaron {

inline constexpr char kComboDialogSkinFile[] = "skin_combo.ini";
inline constexpr char kMacroManagerSkinFile[] = "skin_macro_manager.ini";

// Modes of the key and macro assignment dialog, and of the slot texts it gives.
inline constexpr int kAssignCombination = kSetupCombination;
inline constexpr int kAssignSingleKey = kSetupSingleKey;
inline constexpr int kAssignMacroManager = kSetupMacroManager;
inline constexpr int kAssignMacro = kSetupMacro;


// Size of one entry of a menu opened from a skin item ownerItemWidth pixels wide: the entries
// are (ownerItemWidth - 1) - 18 pixels wide and, apart from separators, 19 high. Used for every
// menu that opens from a skin item (the button menu, the language menu).
void MeasureSkinMenuItem(int ownerItemWidth, const MenuItem& item, int& width, int& height);

class ButtonPage {
public:
    struct Environment {
        TSkin& Skin;        // the button page's skin
        Image& Picture;     // its picture control (for screen positions)
        PopupMenu& Menu;    // the button function menu; the page fills it
        ProfileTable& Profiles;
        TextSource Text;  // the active language's texts
        SkinMessageBox ShowMessage;  // the skinned message box
        std::function<void()> ResetSkinStates;
    };

    explicit ButtonPage(Environment env);
    ButtonPage(const ButtonPage&) = delete;
    ButtonPage& operator=(const ButtonPage&) = delete;

    // The dialog an assignment entry ("HotKey", "MacroManagement") opens (the setup window's
    // RunAssignDialog): shown modally over the working slot, which holds the button's slot (or the
    // entry's empty template) when it opens and the result when it returns 1 (OK); anything else
    // leaves the button as it was. Without one those entries change nothing.
    std::function<int(const std::string& skinFile, int mode, ButtonSlot& working)> AssignDialog;
    // The text of a combination (mode 0), single-key (1) or macro (3) slot, as the assignment
    // dialog words it; empty, those buttons show their function's name like the others.
    std::function<std::u16string(int mode, const ButtonSlot& slot)> AssignmentText = talvaron::AssignmentText;

    // The page's click handler for "Btn1".."Btn13"; false for any other item.
    bool Click(const TSkinButton& button);
    // Refreshes the text of button index (0..12), or of all 13 for -1, from the displayed profile.
    void ShowButtonTexts(int index);
    // Whether a button other than index holds the primary click ("Click", name index 13).
    bool HasOtherClickButton(int index) const;
    // Whether button index holds the only primary click: it may not be given anything else. (A
    // profile without any "Click", loaded from a file, refuses nothing, so that one can be set.)
    bool HoldsLastClick(int index) const;
    // Stores the entry's function in button index's slot (through the dialog for the entries that
    // open one); true when the slot changed.
    bool AssignFunction(const MenuItem& entry, int index, const FunctionTemplate& tmpl);

    // The button the menu was last opened for (the menu's tag), -1 before the first opening.
    int MenuButton() const { return menuButton_; }

private:
    void FillMenu();
    void OpenMenu(int index, const TSkinButton& button);
    void MenuEntryClick(MenuItem& entry);
    void RefuseLastClick();
    std::u16string ButtonText(const ButtonSlot& slot) const;

    Environment env_;
    int menuButton_ = -1;
    int menuItemWidth_ = 0;  // width of the item the menu opens from
};

}  // namespace talvaron

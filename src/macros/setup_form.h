// The setup window: the borderless skinned window in which a mouse button gets an assignment that
// needs input. Mode 0 captures a key combination (modifier switches and one key typed into the
// key field); mode 2 is the macro manager (the stored macros, creating, naming, deleting and
// recording them from the keyboard). Keys reach the window through a low-level keyboard hook,
// which withholds them from other programs while the window is active and capturing or recording.
//
// The window gets what it needs from the main window through its Environment (this module sits
// below the pages and the application).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "macros/macro_store.h"
#include "platform/controls.h"
#include "platform/form.h"
#include "platform/keyboard.h"
#include "records/records.h"
#include "platform/application.h"
#include "skin/skin.h"
#include "skin/window_keyboard.h"
#include "records/text_ids.h"
#include "skin/message_box.h"

namespace talvaron {

// Modes of the dialog, and of the slot texts AssignmentText gives.
inline constexpr int kSetupCombination = 0;
inline constexpr int kSetupSingleKey = 1;
inline constexpr int kSetupMacroManager = 2;
inline constexpr int kSetupMacro = 3;

inline constexpr int kMacroEventLimit = 40;
inline constexpr int kMacroNameLimit = 15;

// The text of a combination (mode 0: modifier words and key name joined by "+"), single-key
// (mode 1) or macro (mode 3: its name) slot.
std::u16string AssignmentText(int mode, const ButtonSlot& slot);

// The two state images of the key-sequence rows (16 x 16, magenta transparent): a downward
// arrow onto a bar for a press, an upward arrow off a bar for a release.
Bitmap KeyPressStateImage();
Bitmap KeyReleaseStateImage();

class TFormSetup {
public:
    struct Environment {
        std::filesystem::path SkinsFolder;
        std::filesystem::path MacroFile;                // config\macro.ruv
        const Form* MainWindow = nullptr;               // the dialog is placed relative to it
        TextSource Text;        // the active language's texts
        std::function<int()> Charset;                   // the active language's character set
        SkinMessageBox ShowMessage;  // the skinned message box
    };

    TFormSetup(Desktop& desktop, Environment env);
    ~TFormSetup();
    TFormSetup(const TFormSetup&) = delete;
    TFormSetup& operator=(const TFormSetup&) = delete;

    // Opens the window modally over the slot: 1 when the user confirmed (the slot holds the
    // result), 2 otherwise (the slot is unchanged).
    int RunAssignDialog(const std::string& skinFile, int mode, ButtonSlot& slot);
    bool IsOpen() const { return open_; }
    // Closes the window as Cancel does (the main window is going away) and removes the keyboard
    // hook; does nothing else when the window is not open.
    void CloseWindow();

    bool HookInstalled() const { return hook_ != nullptr; }
    const WindowKeyboard& Keyboard() const { return Keys; }
    // How long Esc is held to stop recording keys (or leave the key field) from the keyboard: a
    // shorter press of Esc is recorded as any key is.
    static constexpr Millis kEscHoldToStop = 1000;
    bool HookWished() const { return HookWish; }
    bool IsRecording() const { return Recording; }
    const Form& SetupWindow() const { return Window; }
    const Image& SetupPicture() const { return ImageMain; }
    const TSkin* SetupSkin() const { return Skin.get(); }  // only while open
    const Edit& RepeatField() const { return JvEditRepeat; }
    const Edit& KeyField() const { return JvEditKeyboard; }
    const Edit& NameField() const { return TntEditMacroName; }
    const ListView& KeySequence() const { return TntListViewMacroData; }
    const ListBox& MacroList() const { return TntListBoxMacro; }
    // The macro list as the user clicks its rows.
    ListBox& MacroList() { return TntListBoxMacro; }

private:
    Form Window;
    Image ImageMain;
    Edit JvEditRepeat;
    Edit JvEditKeyboard;
    ListView TntListViewMacroData;
    ListBox TntListBoxMacro;
    Edit TntEditMacroName;
    ApplicationEvents ApplicationEvents1;
    std::unique_ptr<TSkin> Skin;  // only while open

    MacroStore Store;
    ButtonSlot WorkingSlot{};
    int Mode = kSetupCombination;
    bool Recording = false;
    bool HookWish = false;

    // --- the window's operations
    void SetKeyHook(bool on, bool remember);
    void OnHookKey(std::uint32_t vk, std::uint32_t flags);
    bool CapturesKeys() const;
    bool AddEventRow(const std::u16string& name, std::uint32_t data, int image, bool scroll);
    void ShowWorkingSlot(bool withSettings);
    // Turns the controls into the working slot (and, for a macro, into the selected macro of the
    // store); false when there is nothing to commit.
    bool CommitWorkingSlot();
    // Writes the store to the macro file; a failure is reported with the file and the reason.
    bool SaveMacros();
    void SelectMacro(int index);
    void SetRecording(bool on, bool apply);
    void SetEditingEnabled(bool on, bool includeList);
    bool PlaceControlOnItem(const std::string& item, Control& control);
    // RunAssignDialog step by step: the dialog's skin (false when it cannot be shown), its place
    // over the main window, the controls of either mode, the macro file, the captions.
    bool BuildDialogSkin(const std::string& skinFile, int charset);
    void PlaceDialogWindow();
    void PrepareCombinationControls();
    void PrepareMacroControls();
    void OpenMacroStore();
    void CaptionDialog();

    void SkinClick(TSkin& skin, const TSkinButton& button);
    void MacroClick(const TSkinButton& button);
    void CloseWith(int result);
    void CaptionSwitches();
    void NameKeyPress(char16_t& ch);
    void RepeatChange();
    void ShowMacroList();
    int RecordLimit() const { return WorkingSlot.DelaySwitch != 0 ? kMacroEventLimit - 1 : kMacroEventLimit; }
    std::u16string Text(int i) const { return env_.Text ? env_.Text(i) : std::u16string(); }

    Environment env_;
    std::unique_ptr<KeyboardHook> hook_;
    std::uint32_t lastVk_ = 0, lastFlags_ = 0;
    // The keyboard (setup_keys.cpp): Tab through the window, Esc is Cancel and Enter is OK unless
    // keys are being recorded; held for kEscHoldToStop, Esc stops the recording.
    WindowKeyboard Keys;
    Timer EscHold;
    std::vector<std::uint32_t> recordedDown_;  // keys that went down while recording
    bool escHeld_ = false;     // Esc went down while keys were being recorded, and is still down
    bool escSwallow_ = false;  // a held Esc stopped the recording: the rest of it does nothing
    std::size_t escRowsBefore_ = 0;
    std::u16string escKeyBefore_;
    std::intptr_t escTagBefore_ = 0;
    void SetupKeyboard();
    bool SetupKey(const KeyInput& key);
    // Sees each key the hook passes on to OnHookKey first: Esc starts or ends the hold.
    void WatchEscHold(std::uint32_t vk, bool press);
    void EscHeldLong();
    // The window's hint while keys are recorded names the way to stop.
    void ShowRecorderHint();
    bool open_ = false;
    bool showing_ = false;  // ShowWorkingSlot is filling the controls
};

}  // namespace talvaron

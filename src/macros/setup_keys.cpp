// The key-combination and macro manager window from the keyboard: Tab through its controls, Esc
// is Cancel and Enter is OK. While keys are being recorded (a macro, or the key field of the
// key-combination window) every key is recorded, Tab, Enter and Esc included; Esc held down for
// kEscHoldToStop stops the recording instead, and leaves out the Esc it began with.
#include "macros/setup_form.h"

namespace talvaron {

void TFormSetup::SetupKeyboard() {
    Keys.Skins = [this] { return std::vector<TSkin*>{Skin.get()}; };
    Keys.Controls = [this] {
        return std::vector<Control*>{&JvEditKeyboard, &JvEditRepeat, &TntListBoxMacro, &TntListViewMacroData,
                                     &TntEditMacroName};
    };
    Keys.OnWindowKey = [this](const KeyInput& key) { return SetupKey(key); };
    Keys.EnterPressesChecks = false;
    // Pictures and drawn controls to a screen reader: the close control, the key field, the lists.
    Keys.AccessibleName = [this](const TSkin&, const TSkinButton& b) {
        return b.Name == "BUTTON_EXIT" || b.Name == "Exit" ? Text(kTextCloseControl) : std::u16string();
    };
    Keys.ControlName = [this](const Control& c) {
        if (&c == &JvEditKeyboard) return Text(kTextSingleKey);
        if (&c == &TntListBoxMacro) return Text(kTextMacroDefinitions);
        if (&c == &TntListViewMacroData) return Text(kTextKeySequence);
        return std::u16string();
    };
    EscHold.OnTimer = [this](Timer& t) {
        t.SetEnabled(false);
        EscHeldLong();
    };
    // Closed by the system (Alt+F4, the window list): as the window's own close control.
    Window.OnClose = [this](bool&) {
        if (open_ && Window.ModalResult == 0) CloseWith(kModalCancel);
    };
}

bool TFormSetup::SetupKey(const KeyInput& key) {
    if (key.virtualKey == kVkEscape && escSwallow_) {
        // What is left of the Esc that stopped a recording: its repeats and its release.
        if (key.up) escSwallow_ = false;
        return true;
    }
    if (key.up || key.control || key.alt || !Skin || !open_) return false;
    // The name being typed takes Enter and Esc itself (keep or drop the name).
    if (TntEditMacroName.Visible() && TntEditMacroName.Focused()) return false;
    if (key.virtualKey == kVkReturn) {
        Skin->PressFirstOf({"OK", "BUTTON_OK"});
        return true;
    }
    if (key.virtualKey == kVkEscape) {
        if (!Skin->PressFirstOf({"Cancel", "BUTTON_CANCEL", "Exit", "BUTTON_EXIT"})) CloseWith(kModalCancel);
        return true;
    }
    return false;
}

void TFormSetup::WatchEscHold(std::uint32_t vk, bool press) {
    if (vk != kVkEscape) return;
    if (!press) {
        escHeld_ = false;
        EscHold.SetEnabled(false);
        return;
    }
    if (escHeld_ || !CapturesKeys()) return;
    escHeld_ = true;
    escRowsBefore_ = TntListViewMacroData.Items().size();
    escKeyBefore_ = JvEditKeyboard.Text();
    escTagBefore_ = JvEditKeyboard.Tag;
    EscHold.SetEnabled(false);
    EscHold.SetEnabled(true);
}

void TFormSetup::EscHeldLong() {
    if (!escHeld_ || !open_) return;
    escHeld_ = false;
    escSwallow_ = true;
    // The keys after the hold are not the recording's: the hook lets them through from now on.
    lastVk_ = 0;
    lastFlags_ = 0;
    if (Recording) {
        // The Esc the hold began with goes; what was recorded before it stays.
        const std::vector<ListView::Item> rows = TntListViewMacroData.Items();
        if (rows.size() > escRowsBefore_) {
            TntListViewMacroData.BeginUpdate();
            TntListViewMacroData.Clear();
            for (std::size_t i = 0; i < escRowsBefore_; ++i) TntListViewMacroData.Add(rows[i]);
            TntListViewMacroData.EndUpdate();
        }
        SetRecording(false, true);
        ShowRecorderHint();
    } else if (JvEditKeyboard.Visible() && JvEditKeyboard.Focused()) {
        // The key field shows the key it had, and the focus moves on.
        JvEditKeyboard.SetText(escKeyBefore_);
        JvEditKeyboard.Tag = escTagBefore_;
        Keys.Key(KeyInput{.virtualKey = kVkTab});
    }
}

void TFormSetup::ShowRecorderHint() {
    if (!Skin) return;
    if (Mode == kSetupCombination) {
        Skin->SetTextStyle("Caption Single Key", {.text = Text(kTextSingleKey) + u"   " + Text(kTextRecorderStop),
                                                  .align = -1, .fontSize = 8, .color = 0x808080, .disable = true});
        Skin->Redraw("Caption Single Key");
    } else {
        Skin->SetTextStyle("Caption Key Sequence", {.text = Text(Recording ? kTextRecorderStop : kTextKeySequence),
                                                    .align = 0, .fontSize = 8, .color = -1, .disable = true});
        Skin->Redraw("Caption Key Sequence");
    }
}

}  // namespace talvaron

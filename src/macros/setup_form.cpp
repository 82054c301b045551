/*
 * Runs the modal dialog that edits one button slot, either as a key combination or as a macro that
 * is picked, recorded and managed in the macro store. RunAssignDialog copies the caller's slot
 * into WorkingSlot, builds the skin, lays the edit and list controls over skin items, and copies
 * the slot back only after OK. Skin clicks, list clicks and hooked keys change the controls,
 * WorkingSlot or the store in memory. CommitWorkingSlot turns the shown key or event rows into
 * slot events, and for macros the file must then be written before OK closes the window. Skin is
 * dropped when the dialog ends.
 */
#include "macros/setup_form.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "macros/key_names.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "records/key_numbers.h"
#include "records/text_ids.h"

namespace talvaron {

namespace {

constexpr Color kWhite = 0xFFFFFF;
constexpr Color kBlack = 0x000000;
constexpr Color kGrey = 0x808080;
// The count is stored in one byte of the slot, hence the upper bound of 255. A stored 0 is shown
// as 1.
constexpr int kRepeatMin = 1;
constexpr int kRepeatMax = 255;

// The order matters: item j goes with ModifierKeys[j] and with the switch byte Name[1 + j] of a
// combination slot, while Name[0] holds the "None" switch. Reordering one of them alone would
// assign the wrong modifier.
const std::vector<std::string> kModifierItems = {"Ctrl", "Shift", "Alt", "Win+"};

std::u16string Digits(int n) {
    std::u16string out;
    // std::to_string yields only ASCII digits and perhaps a minus sign, so widening each char
    // gives the same UTF-16 character.
    for (char c : std::to_string(n)) out += static_cast<char16_t>(c);
    return out;
}

// The key of a combination slot that the key field shows: event 0 with the "None" switch on,
// otherwise the event after the modifier presses; 0 for modifiers only or a key without a name.
std::uint8_t CombinationKey(const ButtonSlot& slot) {
    // Relies on the event order that CommitWorkingSlot writes: modifier presses, key press, key
    // release, modifier releases. Ctrl+Shift+A has m = 2 and six events, so the key is event 2.
    const ButtonFunction& f = slot.Function;
    const int n = static_cast<int>(f.Count());
    if (n <= 0) return kNoKey;
    int index = 0;
    if (!slot.NoModifier()) {
        int m = 0;
        for (std::size_t j = 0; j < ModifierKeys.size(); ++j) m += slot.Modifier(j) ? 1 : 0;
        // Modifiers alone give one press and one release each. Ctrl+Shift without a key has m = 2
        // and n = 4, and event 2 would be the release of Shift, not a key.
        if (n == 2 * m) return kNoKey;
        index = m;
    }
    // A slot may have more modifier switches on than it has events, so the index is checked before
    // Events is read.
    if (index >= n) return kNoKey;
    const std::uint8_t key = f.Events[index];
    return VirtualKeyOf(key).found ? key : kNoKey;
}

// A 16 x 16 arrow on a bar: pointing down onto the bar (press) or up away from it (release).
Bitmap StateArrow(bool press) {
    constexpr Color kKey = 0xFF00FF;
    const Color arrow = press ? MakeColor(0x2E, 0xB8, 0x4A) : MakeColor(0xE0, 0x5A, 0x2A);
    Bitmap b(16, 16, kKey);
    // The shape is drawn once, for a press. A release mirrors it vertically, so row 1 lands on row
    // 14 and the bar's rows 14 and 15 land on rows 1 and 0.
    auto put = [&](int x, int y) { b.SetPixel(x, press ? y : 15 - y, arrow); };
    for (int y = 1; y <= 8; ++y)
        for (int x = 6; x <= 9; ++x) put(x, y);                  // shaft
    // Each row of the head is one pixel narrower on both sides: columns 3 to 12 in row 8, down to
    // columns 7 and 8 in row 12.
    for (int row = 0; row < 5; ++row)
        for (int x = 3 + row; x <= 12 - row; ++x) put(x, 8 + row);  // head
    for (int x = 2; x <= 13; ++x) {                               // the key's top
        put(x, 14);
        put(x, 15);
    }
    return b;
}

}  // namespace

Bitmap KeyPressStateImage() { return StateArrow(true); }
Bitmap KeyReleaseStateImage() { return StateArrow(false); }

std::u16string AssignmentText(int mode, const ButtonSlot& slot) {
    if (mode == kSetupMacro) {
        // Works on a copy because the terminator written below would otherwise change the caller's
        // slot. The name field is 32 bytes, which is 16 code units, so bytes 30 and 31 are the
        // last unit.
        ButtonSlot copy = slot;
        copy.Name[30] = copy.Name[31] = 0;  // code unit 15 ends the name
        return copy.MacroName();
    }
    if (mode == kSetupSingleKey) return talvaron::KeyNameOf(slot.Function.SingleKey);
    std::u16string text;
    if (mode != kSetupCombination) return text;
    if (!slot.NoModifier())
        for (std::size_t j = 0; j < ModifierKeys.size(); ++j)
            if (slot.Modifier(j)) {
                if (!text.empty()) text += u"+";
                text += ModifierKeys[j].word;
            }
    const std::u16string key = talvaron::KeyNameOf(CombinationKey(slot));
    // With modifiers only, CombinationKey gives 0 and the key name is empty, so the text ends
    // after the last modifier, as in "Ctrl+Shift" without a trailing plus sign.
    if (!key.empty()) {
        if (!text.empty()) text += u"+";
        text += key;
    }
    return text;
}

// ---- the window

TFormSetup::TFormSetup(Desktop& desktop, Environment env)
    : Window(desktop),
      ImageMain(Window),
      JvEditRepeat(Window),
      JvEditKeyboard(Window),
      TntListViewMacroData(Window),
      TntListBoxMacro(Window),
      TntEditMacroName(Window),
      ApplicationEvents1(desktop),
      env_(std::move(env)),
      Keys(Window),
      EscHold(desktop.App(), kEscHoldToStop, false) {
    // The controls are set up once here and stay hidden. Each run of the dialog places and shows
    // the ones its mode needs.
    SetupKeyboard();
    Window.Owner = env_.MainWindow;
    Window.Hide();
    Window.SetDoubleBuffered(true);
    for (Edit* e : {&JvEditRepeat, &JvEditKeyboard}) {
        e->Centered = true;
        e->MaxLength = 3;
        e->ReadOnly = true;
        e->ClipboardCommands = false;
        e->SetVisible(false);
    }
    // The limit of three characters set in the loop suits the repeat count only. The key field
    // shows key names, which can be longer.
    JvEditKeyboard.MaxLength = 0;
    JvEditRepeat.OnKeyPress = [](Edit&, char16_t& ch) {
        if (ch < u'0' || ch > u'9') ch = 0;  // digits only, Backspace included
    };
    JvEditRepeat.OnChange = [this](Edit&) { RepeatChange(); };
    // The order fixes the image numbers that AddEventRow is given: 0 for a press, 1 for a release.
    TntListViewMacroData.StateImages = {KeyPressStateImage(), KeyReleaseStateImage()};
    TntListViewMacroData.SetVisible(false);
    TntListBoxMacro.ItemHeight = 16;
    TntListBoxMacro.SetVisible(false);
    TntListBoxMacro.OnClick = [this](ListBox& list) { SelectMacro(list.Selected()); };
    TntEditMacroName.MaxLength = kMacroNameLimit;
    TntEditMacroName.SetVisible(false);
    TntEditMacroName.OnKeyPress = [this](Edit&, char16_t& ch) { NameKeyPress(ch); };
    // Losing the focus removes the hook but leaves HookWish alone, so coming back restores the
    // hook exactly when the dialog still wants it.
    ApplicationEvents1.OnDeactivate = [this] { SetKeyHook(false, false); };
    ApplicationEvents1.OnActivate = [this] { SetKeyHook(HookWish, false); };
    // Every change of the name list refreshes the list box through this observer, so code that
    // adds, deletes, renames or selects a macro works on Store.Names and does not touch the box
    // itself.
    Store.Names.Observe([this](const MacroNameList&, const MacroNameList::Change&) { ShowMacroList(); });
}

TFormSetup::~TFormSetup() {
    // The hook's callbacks use this form, and the skin was given pointers to Window and ImageMain.
    // Both are released here, while all members still exist.
    hook_.reset();
    Skin.reset();
}

void TFormSetup::ShowMacroList() {
    TntListBoxMacro.Items = Store.Names.Rows();
    TntListBoxMacro.ItemsChanged();
    TntListBoxMacro.Select(Store.Names.Selected());
}

bool TFormSetup::PlaceControlOnItem(const std::string& item, Control& control) {
    // Without a skin, or when the skin has no such item, the control is hidden and false is
    // returned, so a skin can leave a control out.
    const TSkinButton* b = Skin ? Skin->FindButton(item) : nullptr;
    if (!b) {
        control.SetVisible(false);
        return false;
    }
    // The skin item only marks the place. It is made inactive because the control laid over it
    // takes over its job.
    Skin->SetButtonActive(item, false);
    const PixelRect r = b->Main.Rect;
    // Skin rectangles are relative to the picture, so the picture's own position is added to get
    // window coordinates.
    control.SetBounds(ImageMain.Left() + r.left, ImageMain.Top() + r.top, r.Width(), r.Height());
    control.SetVisible(true);
    control.BringToFront();
    return true;
}

int TFormSetup::RunAssignDialog(const std::string& skinFile, int mode, ButtonSlot& slot) {
    Mode = mode;
    // All editing happens on this copy. The caller's slot is written only at the end, so Cancel or
    // a skin that fails to load leaves it as it was.
    WorkingSlot = slot;
    Recording = false;
    const int charset = env_.Charset ? env_.Charset() : kDefaultCharset;
    if (!BuildDialogSkin(skinFile, charset)) return kModalCancel;
    PlaceDialogWindow();
    for (Control* c : std::initializer_list<Control*>{&JvEditRepeat, &JvEditKeyboard, &TntListViewMacroData,
                                                       &TntListBoxMacro, &TntEditMacroName}) {
        c->SetVisible(false);
        c->SetCharset(charset);
    }
    if (mode == kSetupCombination)
        PrepareCombinationControls();
    else
        PrepareMacroControls();
    // Also clears HookWish, so a wish left from an earlier run cannot bring the hook back when the
    // program is activated.
    SetKeyHook(false, true);
    // Must come after the controls are prepared and before the slot is shown, because it may
    // replace WorkingSlot with the stored macro of the same name.
    if (mode == kSetupMacroManager) OpenMacroStore();
    ShowWorkingSlot(true);
    if (mode == kSetupCombination) SetKeyHook(true, true);
    CaptionDialog();
    Skin->RedrawAll();

    // From here until ShowModal returns, CloseWindow ends the modal loop. Before and after that it
    // only removes the hook.
    open_ = true;
    ShowRecorderHint();
    const int result = Window.ShowModal();
    open_ = false;
    Keys.Reset();
    EscHold.SetEnabled(false);
    escHeld_ = escSwallow_ = false;
    // A close from outside (the program ending) still leaves the hook removed and editing on.
    SetKeyHook(false, true);
    Recording = false;
    TntEditMacroName.SetVisible(false);
    Skin.reset();
    // Any result other than OK, including a close from outside, counts as Cancel.
    if (result != kModalOk) return kModalCancel;
    slot = WorkingSlot;
    return kModalOk;
}

bool TFormSetup::BuildDialogSkin(const std::string& skinFile, int charset) {
    // The old skin goes first, as the new one is attached to the same window and picture control.
    Skin.reset();
    Skin = std::make_unique<TSkin>(env_.SkinsFolder, skinFile,
                                   SkinOptions{.ownerForm = &Window,
                                               .pictureControl = &ImageMain,
                                               .onClick = [this](TSkin& s, const TSkinButton& b) { SkinClick(s, b); },
                                               .charset = charset});
    if (!Skin->HasDescription() || !Skin->HasNormalPicture()) {
        Skin.reset();
        return false;
    }
    return true;
}

void TFormSetup::PlaceDialogWindow() {
    // Centred over the main window, or at its corner plus the skin's start position.
    const int width = ImageMain.Width(), height = ImageMain.Height();
    // Each axis is decided on its own: a negative start coordinate centres, any other is an offset
    // from the main window's corner. With the main window at left 100 and 800 wide, a dialog 400
    // wide is centred at 100 + (800 - 400) / 2 = 300. Without a main window the dialog goes to 0,
    // 0.
    int left = 0, top = 0;
    if (env_.MainWindow) {
        const Form& main = *env_.MainWindow;
        const Point start = Skin->StartPosition();
        left = start.x < 0 ? main.Left() + (main.Width() - width) / 2 : main.Left() + start.x;
        top = start.y < 0 ? main.Top() + (main.Height() - height) / 2 : main.Top() + start.y;
    }
    Window.SetBounds(left, top, width, height);
    Skin->ApplyWindowRegion(kWhite);
}

void TFormSetup::PrepareCombinationControls() {
    // "None" and the modifiers are not grouped with each other, since several modifiers may be on
    // together. SkinClick handles the way "None" rules out the rest.
    Skin->SetRadioGroup("None", -1);
    for (const auto& name : kModifierItems) Skin->SetRadioGroup(name, -1);
    JvEditKeyboard.SetBackColor(kWhite);
    JvEditKeyboard.SetFontColor(kBlack);
    PlaceControlOnItem("Single Key", JvEditKeyboard);
}

void TFormSetup::PrepareMacroControls() {
    Skin->SetRadioGroups({"BUTTON_Delay_ON_OFF", "BUTTON_LoopTimes_ON_OFF", "BUTTON_Start_Record"}, -1);
    // The three repeat modes share one group, unlike the independent switches above, because they
    // are alternatives.
    Skin->SetRadioGroups({"repeat1", "repeat2", "repeat3"}, 7);
    Skin->SetButtonChecked("BUTTON_LoopTimes_ON_OFF", true);
    PlaceControlOnItem("BUTTON_List_MacroName", TntListBoxMacro);
    PlaceControlOnItem("BUTTON_List_key_sequence", TntListViewMacroData);
    // The count can be edited only when the skin has a place for it; otherwise the field stays
    // hidden and read-only.
    JvEditRepeat.ReadOnly = !PlaceControlOnItem("Edit_Times", JvEditRepeat);
    JvEditRepeat.SetBackColor(kWhite);
    JvEditRepeat.SetFontColor(kBlack);
    // The two lists take the colours the skin gives their items (after white on black as the default).
    const std::pair<const char*, Control*> lists[] = {{"BUTTON_List_MacroName", &TntListBoxMacro},
                                                      {"BUTTON_List_key_sequence", &TntListViewMacroData}};
    for (const auto& [item, list] : lists) {
        Skin->SetButtonColors(item, kWhite, kBlack, false);
        if (const TSkinButton* b = Skin->FindButton(item)) {
            list->SetBackColor(b->BaseColor);
            list->SetFontColor(b->TextColor);
        }
    }
    TntEditMacroName.SetBackColor(kWhite);
    TntEditMacroName.SetFontColor(kBlack);
    TntListBoxMacro.SetEnabled(true);
    // Resets the flag, the button and its caption only. With apply false nothing is committed and
    // the store is not touched, which matters because it has not been loaded yet for this run.
    SetRecording(false, false);
}

void TFormSetup::OpenMacroStore() {
    LoadMacroFile(Store, env_.MacroFile, true);
    // The button's slot holds a copy of a macro, so its name is the only link to the store. When a
    // macro with that name exists, SelectMacro replaces the copy with the stored record. When none
    // does, i is -1, nothing is selected and the working slot is reset.
    const int i = FindMacroByName(Store, WorkingSlot.MacroName());
    Skin->SetButtonText("Macro", i >= 0 ? Store.Names.Row(static_cast<std::size_t>(i)) : std::u16string());
    Skin->Present(false);
    SelectMacro(i);
    Skin->SetButtonEnabled("BUTTON_New", Store.Names.Count() < kMacroCapacity);
}

void TFormSetup::CaptionDialog() {
    const TextId title = Mode == kSetupCombination ? kTextComboKey : kTextMacroManager;
    Skin->SetTextStyle("Caption Title", {.text = Text(title), .align = 0, .fontSize = 14, .color = kWhite, .disable = true});
    Skin->SetTextStyle("Caption Single Key", {.text = Text(kTextSingleKey), .align = -1, .fontSize = 8, .color = kGrey, .disable = true});
    Skin->SetTextStyle("Caption Macro Select", {.text = Text(kTextMacroDefinitions), .align = 0, .fontSize = 8, .color = -1, .disable = true});
    Skin->SetTextStyle("Caption Key Sequence", {.text = Text(kTextKeySequence), .align = 0, .fontSize = 8, .color = -1, .disable = true});
    // OK and Cancel each go by two item names, and SkinClick accepts the same pairs. A new skin
    // item name has to be added in both places.
    for (const char* name : {"OK", "BUTTON_OK"}) Skin->SetTextStyle(name, {.text = Text(kTextOk), .align = 0, .fontSize = 10, .color = kWhite});
    for (const char* name : {"Cancel", "BUTTON_CANCEL"}) Skin->SetTextStyle(name, {.text = Text(kTextCancel), .align = 0, .fontSize = 10, .color = kWhite});
    Skin->SetTextStyle("BUTTON_New", {.text = Text(kTextNewMacro), .align = 0, .fontSize = 10, .color = kWhite});
    Skin->SetTextStyle("BUTTON_Delete", {.text = Text(kTextDeleteMacro), .align = 0, .fontSize = 10, .color = kWhite});
    Skin->SetTextStyle("BUTTON_Start_Record", {.text = Text(Recording ? kTextStopRecording : kTextStartRecording), .align = 0, .fontSize = 10, .color = kWhite});
    if (Mode == kSetupMacroManager) CaptionSwitches();
}

// The macro manager's switches show an icon and a lamp; between them each says what it does, in
// the current language, wrapped when it needs two lines.
void TFormSetup::CaptionSwitches() {
    struct SwitchCaption {
        const char* item;
        int text;
    };
    constexpr SwitchCaption kCaptions[] = {
        {"BUTTON_Delay_ON_OFF", 71}, {"BUTTON_LoopTimes_ON_OFF", 65}, {"repeat1", 66}, {"repeat2", 67}, {"repeat3", 68},
    };
    constexpr int kIconWidth = 34, kLampWidth = 26;
    for (const SwitchCaption& c : kCaptions) {
        const TSkinButton* b = Skin->FindButton(c.item);
        if (!b) continue;
        PixelRect r = b->Main.Rect;
        // The text gets what remains between icon and lamp. An item from 10 to 160 leaves 44 to
        // 134; one that is 60 pixels wide or less leaves nothing and is skipped.
        r.left += kIconWidth;
        r.right -= kLampWidth;
        if (r.Width() <= 0) continue;
        Skin->SetTextStyle(c.item, {.text = Text(c.text), .align = -1, .fontSize = 8, .color = kWhite, .wordWrap = true, .textRect = r});
    }
}

void TFormSetup::CloseWindow() {
    if (open_)
        CloseWith(kModalCancel);
    else
        SetKeyHook(false, true);
}

void TFormSetup::CloseWith(int result) {
    // Clearing the wish too keeps an activation during closing from installing the hook again.
    SetKeyHook(false, true);
    if (Mode == kSetupMacroManager) SetEditingEnabled(true, false);
    // ShowModal ends on this value. RunAssignDialog then does the remaining clean-up and decides
    // whether the caller's slot is written.
    Window.ModalResult = result;
}

void TFormSetup::SkinClick(TSkin&, const TSkinButton& button) {
    const std::string& name = button.Name;
    if (name == "OK" || name == "BUTTON_OK") {
        // Nothing to commit means a combination with neither key nor modifier, or a macro dialog
        // without a selected macro. OK then acts as Cancel and the button keeps its old
        // assignment.
        if (!CommitWorkingSlot()) {
            CloseWith(kModalCancel);
            return;
        }
        // The button may only name a macro the file holds. When the file cannot be written the
        // window stays open with the edits, so that OK can be tried again or the edits cancelled.
        if (Mode == kSetupMacroManager && !SaveMacros()) return;
        CloseWith(kModalOk);
        return;
    }
    if (name == "Cancel" || name == "BUTTON_CANCEL" || name == "Exit" || name == "BUTTON_EXIT") {
        // Macro changes made so far stay in memory only. The next opening of the macro manager
        // loads the file again, which discards them.
        CloseWith(kModalCancel);
        return;
    }
    if (Mode == kSetupMacroManager) {
        MacroClick(button);
        return;
    }
    if (Mode != kSetupCombination) return;
    for (std::size_t j = 0; j < kModifierItems.size(); ++j)
        if (name == kModifierItems[j]) {
            WorkingSlot.Name[1 + j] = button.Checked ? 1 : 0;
            return;
        }
    if (name == "None") {
        WorkingSlot.Name[0] = button.Checked ? 1 : 0;
        // Turning "None" on clears the modifier buttons but not their bytes in Name, so turning it
        // off again brings the earlier choice back. With Ctrl and Alt chosen, both return checked.
        if (button.Checked) {
            Skin->SetButtonsEnabled(kModifierItems, false);
            Skin->SetButtonsChecked(kModifierItems, false);
        } else {
            Skin->SetButtonsEnabled(kModifierItems, true);
            for (std::size_t j = 0; j < kModifierItems.size(); ++j)
                Skin->SetButtonChecked(kModifierItems[j], WorkingSlot.Name[1 + j] != 0);
        }
    }
}

// ---- keyboard

void TFormSetup::SetKeyHook(bool on, bool remember) {
    // Forgets the last key even when the hook stays as it is, so the first key after a switch is
    // not mistaken for a repeat of one seen earlier.
    lastVk_ = 0;
    lastFlags_ = 0;
    // HookWish is what the dialog wants; hook_ is what is installed now. The two differ only while
    // another program is in front, so the activation handlers pass false here.
    if (remember) HookWish = on;
    if (on && !hook_)
        hook_ = std::make_unique<KeyboardHook>(
            Window.GetDesktop(), [this](std::uint32_t, std::uint32_t) { return CapturesKeys(); },
            [this](std::uint32_t vk, std::uint32_t flags) { OnHookKey(vk, flags); });
    else if (!on && hook_)
        hook_.reset();
}

// Whether a key goes to this window rather than on to the other programs: while the window is in
// front and the key field has the focus or a macro is being recorded.
bool TFormSetup::CapturesKeys() const {
    const bool active = Window.Visible() && Window.GetDesktop().IsForeground(Window);
    return active && ((JvEditKeyboard.Visible() && JvEditKeyboard.Focused()) || Recording);
}

// What a key does once the hook has let it pass or withheld it: the key field shows it, or the
// recording takes it (a key held down, repeating, counts once).
void TFormSetup::OnHookKey(std::uint32_t vk, std::uint32_t flags) {
    const bool keyField = JvEditKeyboard.Visible() && JvEditKeyboard.Focused();
    // Only these two bits tell one transition from another. Other flag bits are masked out so that
    // they cannot make a repeat look like a new event.
    const std::uint32_t f = flags & (kKeyFlagUp | kKeyFlagExtended);
    // Holding A sends down, down, down, up. The second and third down equal the last event and are
    // dropped, leaving one press and one release.
    if (vk == lastVk_ && f == lastFlags_) return;
    lastVk_ = vk;
    lastFlags_ = f;
    const bool press = (f & kKeyFlagUp) == 0;
    // Comes before the key is looked up, so the watch sees each press and release that is not a
    // repeat, whether or not the program knows the key.
    WatchEscHold(vk, press);
    const KeyName key = KeyNameOf(vk, (f & kKeyFlagExtended) != 0);
    if (key.keyNumber == kNoKey) return;
    if (keyField) {
        // A release would only repeat what the field shows. Tag carries the key number that
        // CommitWorkingSlot reads; the text is for display.
        if (press) {
            JvEditKeyboard.SetText(key.name);
            JvEditKeyboard.Tag = key.keyNumber;
        }
    } else if (Recording) {
        // A key that went down before the recording began (the Space or Enter that started it)
        // gives no release to the macro.
        auto down = std::find(recordedDown_.begin(), recordedDown_.end(), vk);
        if (press && down == recordedDown_.end()) recordedDown_.push_back(vk);
        if (!press) {
            if (down == recordedDown_.end()) return;
            recordedDown_.erase(down);
        }
        // A row packs its event into one number: the key number in the low byte and 0x100 for a
        // press. Key number 0x04 gives 0x104 when pressed and 0x004 when released.
        // CommitWorkingSlot unpacks it again.
        const bool added = AddEventRow(key.name, key.keyNumber | (press ? 0x100u : 0u), press ? 0 : 1, true);
        // The limit is compared with rows, and a press and its release are two rows.
        if (added && static_cast<int>(TntListViewMacroData.Items().size()) >= RecordLimit()) SetRecording(false, true);
    }
}

bool TFormSetup::AddEventRow(const std::u16string& name, std::uint32_t data, int image, bool scroll) {
    TntListViewMacroData.Add({name, image, data});
    // Callers that add many rows pass false and fit the column once at the end.
    if (scroll) {
        TntListViewMacroData.FitColumn();
        TntListViewMacroData.ScrollToEnd();
    }
    return true;
}

// ---- the working slot

void TFormSetup::ShowWorkingSlot(bool withSettings) {
    if (!Skin) return;
    // Setting the repeat field raises its change handler. While this flag is on, RepeatChange does
    // not write the shown number back into WorkingSlot.
    showing_ = true;
    const std::uint8_t kind = WorkingSlot.Function.Kind();
    if (kind == kCategoryCombination) {
        const std::uint8_t key = CombinationKey(WorkingSlot);
        JvEditKeyboard.SetText(talvaron::KeyNameOf(key));
        JvEditKeyboard.Tag = key;
        const bool none = WorkingSlot.NoModifier();
        Skin->SetButtonChecked("None", none);
        Skin->SetButtonsEnabled(kModifierItems, !none);
        for (std::size_t j = 0; j < kModifierItems.size(); ++j)
            Skin->SetButtonChecked(kModifierItems[j], !none && WorkingSlot.Modifier(j));
    } else if (kind == kCategoryMacro) {
        TntListViewMacroData.BeginUpdate();
        TntListViewMacroData.Clear();
        const ButtonFunction& f = WorkingSlot.Function;
        for (std::size_t i = 0; i < f.Count(); ++i) {
            const VirtualKey vk = VirtualKeyOf(f.Events[i]);
            // Events whose key has no name get no row. Since a commit rebuilds the events from the
            // rows, such an event is not stored again.
            if (!vk.found) continue;
            const KeyName key = KeyNameOf(vk.virtualKey, vk.extended);
            const bool press = f.IsPress(i);
            AddEventRow(key.name, f.Events[i] | (press ? 0x100u : 0u), press ? 0 : 1, false);
        }
        TntListViewMacroData.EndUpdate();
        TntListViewMacroData.FitColumn();
        // A stored macro is read from its first event (the wheel scrolls on); recording follows
        // the last one.
        TntListViewMacroData.ScrollToStart();
        // SetRecording passes false when it starts, because it replaces only the function record
        // and the repeat settings on screen still hold.
        if (withSettings) {
            const int count = WorkingSlot.RepeatCount == 0 ? 1 : WorkingSlot.RepeatCount;
            JvEditRepeat.SetText(Digits(count));
            Skin->SetButtonChecked("BUTTON_Delay_ON_OFF", WorkingSlot.DelaySwitch != 0);
            Skin->SetButtonChecked("repeat1", WorkingSlot.RepeatMode1 != 0);
            Skin->SetButtonChecked("repeat2", WorkingSlot.RepeatMode2 != 0);
            Skin->SetButtonChecked("repeat3", WorkingSlot.RepeatMode3 != 0);
        }
    }
    showing_ = false;
    Skin->Present(false);
}

bool TFormSetup::CommitWorkingSlot() {
    const std::uint8_t kind = WorkingSlot.Function.Kind();
    if (kind == kCategoryCombination) {
        const auto k = static_cast<std::uint8_t>(JvEditKeyboard.Tag);
        std::vector<std::uint8_t> used;
        if (!Skin->IsButtonChecked("None")) {
            for (std::size_t j = 0; j < kModifierItems.size(); ++j) {
                const bool on = Skin->IsButtonChecked(kModifierItems[j]);
                WorkingSlot.Name[1 + j] = on ? 1 : 0;
                if (on) used.push_back(ModifierKeys[j].keyNumber);
            }
        }
        // Checked before ClearEvents, so a refused combination leaves the slot's events as they
        // were.
        if (k == kNoKey && used.empty()) return false;
        ClearEvents(WorkingSlot);
        for (std::uint8_t m : used) AppendEvent(WorkingSlot, m, true);
        if (k != kNoKey) {
            AppendEvent(WorkingSlot, k, true);
            AppendEvent(WorkingSlot, k, false);
        }
        // Modifiers are released in reverse order, so they enclose the key. Ctrl+Shift+A becomes
        // Ctrl down, Shift down, A down, A up, Shift up, Ctrl up. CombinationKey depends on this
        // layout.
        for (auto it = used.rbegin(); it != used.rend(); ++it) AppendEvent(WorkingSlot, *it, false);
        return true;
    }
    if (kind != kCategoryMacro) return false;
    const auto& rows = TntListViewMacroData.Items();
    // AppendEvent ignores events beyond what a slot can hold, so a list that is too long is
    // refused here rather than cut short. A valid selection is needed because the slot is also
    // stored as that macro.
    if (static_cast<int>(rows.size()) > kMacroEventLimit || !Store.Names.HasValidSelection()) return false;
    ClearEvents(WorkingSlot);
    for (const auto& row : rows)
        AppendEvent(WorkingSlot, static_cast<std::uint8_t>(row.Data & 0xFF), (row.Data & 0x100) != 0);
    const int selected = Store.Names.Selected();
    StoreMacro(Store, selected, WorkingSlot);
    // The list row shows the stored name; keep the selection where it was.
    Store.Names.Select(selected);
    return true;
}

bool TFormSetup::SaveMacros() {
    std::error_code why;
    if (SaveMacroFile(Store, env_.MacroFile, &why)) return true;
    ShowPlainMessage(Window.GetDesktop(), Utf8ToUtf16("Unable to write to " + PathToUtf8(env_.MacroFile) + ": " + why.message()));
    return false;
}

// ---- the macro manager

void TFormSetup::SelectMacro(int index) {
    Store.Names.Select(index);
    const bool valid = Store.Names.HasValidSelection();
    if (valid) {
        // The repeat mode belongs to the button, not to the macro. The record about to be loaded
        // overwrites the whole slot, so the button's three mode bytes are kept aside and put back.
        const std::uint8_t modes[3] = {WorkingSlot.RepeatMode1, WorkingSlot.RepeatMode2, WorkingSlot.RepeatMode3};
        WorkingSlot = Store.Image.Records[Store.Names.Selected()];
        WorkingSlot.RepeatMode1 = modes[0];
        WorkingSlot.RepeatMode2 = modes[1];
        WorkingSlot.RepeatMode3 = modes[2];
    } else {
        ResetWorkingSlot(WorkingSlot);
    }
    ShowWorkingSlot(true);
    if (!Skin) return;
    Skin->SetButtonEnabled("BUTTON_Delete", valid);
    JvEditRepeat.SetEnabled(valid);
    Skin->SetButtonEnabled("BUTTON_Delay_ON_OFF", valid);
}

void TFormSetup::SetRecording(bool on, bool apply) {
    Recording = on;
    // Cleared at start and stop alike, so a key held across either moment counts as not pressed in
    // this recording.
    recordedDown_.clear();
    if (Skin) {
        Skin->SetButtonText("BUTTON_Start_Record", Text(on ? kTextStopRecording : kTextStartRecording));
        Skin->SetButtonChecked("BUTTON_Start_Record", on);
        if (open_) ShowRecorderHint();
    }
    if (!apply) return;
    if (on) {
        // Name, repeat count and delay stay; only the events start afresh. The stored macro is
        // untouched until the recording is committed.
        WorkingSlot.Function = kMacroTemplate;
        ShowWorkingSlot(false);
        SetEditingEnabled(false, false);
        SetKeyHook(true, true);
        return;
    }
    SetKeyHook(false, true);
    SetEditingEnabled(true, false);
    // An empty recording is not committed, and SelectMacro then loads the stored record again, so
    // starting and stopping without a key keeps the old macro.
    if (!TntListViewMacroData.Items().empty()) CommitWorkingSlot();
    SelectMacro(Store.Names.Selected());
}

void TFormSetup::SetEditingEnabled(bool on, bool includeList) {
    TntListBoxMacro.SetEnabled(on);
    // While a new macro is being named the key sequence stays enabled, though the macro list is
    // locked. During a recording both are disabled.
    TntListViewMacroData.SetEnabled(on || includeList);
    if (!Skin) return;
    Skin->SetButtonEnabled("BUTTON_Delete", on && Store.Names.HasValidSelection());
    Skin->SetButtonEnabled("BUTTON_New", on && Store.Names.Count() < kMacroCapacity);
    JvEditRepeat.SetEnabled(on);
    // OK is locked together with the editing controls, so an unfinished recording or a macro
    // without a name cannot be committed. Cancel stays available.
    for (const char* name : {"BUTTON_Delay_ON_OFF", "repeat2", "OK", "BUTTON_OK"}) Skin->SetButtonEnabled(name, on);
}

void TFormSetup::MacroClick(const TSkinButton& button) {
    const std::string& name = button.Name;
    if (name == "BUTTON_New") {
        const int i = NewMacro(Store, WorkingSlot);
        if (i < 0) return;
        SelectMacro(i);
        SetEditingEnabled(false, true);
        // The name field is laid exactly over the new row. ItemRect is relative to the list box,
        // so the box's position is added. The row exists with an empty name until NameKeyPress
        // names or removes it.
        const PixelRect row = TntListBoxMacro.ItemRect(i);
        TntEditMacroName.SetText(u"");
        TntEditMacroName.SetBounds(TntListBoxMacro.Left() + row.left, TntListBoxMacro.Top() + row.top,
                                   row.right - row.left, row.bottom - row.top);
        TntEditMacroName.SetVisible(true);
        TntEditMacroName.BringToFront();
        TntEditMacroName.SetFocus();
    } else if (name == "BUTTON_Delete") {
        // Without a message callback the answer is Cancel, so nothing is deleted unconfirmed.
        const int answer = env_.ShowMessage ? env_.ShowMessage("skin_message.ini", Text(kTextDeleteSelectedMacroQuestion), u"", u"") : kModalCancel;
        if (answer != kModalOk) return;
        DeleteMacro(Store, Store.Names.Selected());
        // DeleteMacro has already moved the selection to a neighbouring row or to none. Selecting
        // it again loads that macro into WorkingSlot and updates the buttons.
        SelectMacro(Store.Names.Selected());
        if (Skin) Skin->SetButtonEnabled("BUTTON_New", Store.Names.Count() < kMacroCapacity);
    } else if (name == "BUTTON_Start_Record") {
        // A recording is stored in the selected macro, so one must be selected and its name
        // settled first. A click during a recording passes this test and stops it.
        if (!Recording && (!Store.Names.HasValidSelection() || TntEditMacroName.Visible())) {
            Skin->SetButtonChecked("BUTTON_Start_Record", false);
            if (env_.ShowMessage) env_.ShowMessage("skin_message_hint.ini", Text(kTextSelectMacroFirst), u"", u"");
            return;
        }
        SetRecording(!Recording, true);
    } else if (name == "BUTTON_Delay_ON_OFF") {
        WorkingSlot.DelaySwitch = button.Checked ? 1 : 0;
    } else if (name == "repeat1" || name == "repeat2" || name == "repeat3") {
        // The repeat mode belongs to the button: it goes back to it with OK and into its profile.
        WorkingSlot.RepeatMode1 = Skin->IsButtonChecked("repeat1") ? 1 : 0;
        WorkingSlot.RepeatMode2 = Skin->IsButtonChecked("repeat2") ? 1 : 0;
        WorkingSlot.RepeatMode3 = Skin->IsButtonChecked("repeat3") ? 1 : 0;
    }
}

void TFormSetup::NameKeyPress(char16_t& ch) {
    if (ch != 13 && ch != 27) return;
    const bool enter = ch == 13;
    // Zeroing the character keeps Enter and Esc out of the edit field once they are handled here.
    ch = 0;
    const int s = Store.Names.Selected();
    // From here t says whether the new row s must go. It stays s for Esc or an empty name, turns
    // into the index of an existing macro when the name is taken, and is -1 only when the row was
    // renamed. With s = 5 and a name already at row 2, row 5 is deleted and row 2 stays selected.
    int t = s;
    const std::u16string text = TntEditMacroName.Text();
    if (enter && !text.empty()) {
        t = FindMacroByName(Store, text);
        if (t < 0)
            RenameMacro(Store, WorkingSlot, s, text);
        else
            SelectMacro(t);
    }
    if (t >= 0) {
        DeleteMacro(Store, s);
        SelectMacro(Store.Names.Selected());
    }
    TntEditMacroName.SetVisible(false);
    SetEditingEnabled(true, true);
}

void TFormSetup::RepeatChange() {
    const std::u16string& text = JvEditRepeat.Text();
    int value = kRepeatMin;
    // At most six digits are converted, so the value cannot exceed 999999 and overflow an int.
    bool number = !text.empty() && text.size() <= 6;
    for (char16_t c : text) number = number && c >= u'0' && c <= u'9';
    if (number) {
        value = 0;
        for (char16_t c : text) value = value * 10 + (c - u'0');
    }
    // An empty field or "0" becomes "1", and "300" becomes "255" below. Both branches return
    // without storing, as setting the text raises this handler again with a valid number.
    if (value < kRepeatMin || !number) {
        JvEditRepeat.SetText(Digits(kRepeatMin));
        return;
    }
    if (value > kRepeatMax) {
        JvEditRepeat.SetText(Digits(kRepeatMax));
        return;
    }
    // The count belongs to the macro: it is stored with it (and with the button's slot).
    if (!showing_) WorkingSlot.RepeatCount = static_cast<std::uint8_t>(value);
}

}  // namespace talvaron

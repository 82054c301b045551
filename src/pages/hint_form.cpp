/*
 * Builds a fresh skin for each message, runs the window modally on it and tears the skin down
 * before returning the answer. Clicks and keys don't return a value themselves: they set the
 * window's ModalResult, which ends the modal wait inside ShowSkinMessage. The open_ flag spans
 * just that wait, and the key handler and CloseBox do nothing outside it.
 */
#include "pages/hint_form.h"
#include "records/text_ids.h"

namespace talvaron {

namespace {

constexpr Color kWhite = 0xFFFFFF;

}  // namespace

TFormHint::TFormHint(Desktop& desktop, Environment env)
    : Window(desktop), ImageHint(Window), Keys(Window), env_(std::move(env)) {
    // Looked up at each call because every showing replaces the skin; between showings the single
    // entry is null.
    Keys.Skins = [this] { return std::vector<TSkin*>{Skin.get()}; };
    Keys.OnWindowKey = [this](const KeyInput& key) { return BoxKey(key); };
    Keys.EnterPressesChecks = false;
    // The close control is only a picture: a screen reader calls it "Close".
    Keys.AccessibleName = [this](const TSkin&, const TSkinButton& b) {
        return b.Name == "BUTTON_EXIT" && env_.Text ? env_.Text(kTextCloseControl) : std::u16string();
    };
    Window.Owner = env_.MainWindow;
    Window.Hide();
    Window.SetDoubleBuffered(true);
    Window.SetAutoSize(true);
}

// Members die in reverse order of declaration, so without this reset Keys would be gone before the
// skin.
TFormHint::~TFormHint() { Skin.reset(); }

int TFormHint::ShowSkinMessage(const std::string& skinFile, const std::u16string& message, const std::u16string& title,
                               const std::u16string& secondLine) {
    // Released first, since the assignment below would otherwise build the new skin on the same
    // window and picture while the old one still existed.
    Skin.reset();
    Skin = std::make_unique<TSkin>(env_.SkinsFolder, skinFile,
                                   SkinOptions{.ownerForm = &Window,
                                               .pictureControl = &ImageHint,
                                               .onClick = [this](TSkin& s, const TSkinButton& b) { HintClick(s, b); },
                                               .charset = env_.Charset ? env_.Charset() : kDefaultCharset});
    // An unusable skin answers cancel without showing anything, so a question is never taken as
    // confirmed.
    if (!Skin->HasDescription() || !Skin->HasNormalPicture()) {
        Skin.reset();
        return kModalCancel;
    }
    // The picture's size is known only once the skin is built. With the main window at left 100
    // and 800 wide, a 300 wide box goes to 100 + 250 = 350.
    const int width = ImageHint.Width(), height = ImageHint.Height();
    int left = 0, top = 0;
    if (env_.MainWindow) {
        left = env_.MainWindow->Left() + (env_.MainWindow->Width() - width) / 2;
        top = env_.MainWindow->Top() + (env_.MainWindow->Height() - height) / 2;
    }
    Window.SetBounds(left, top, width, height);
    Skin->ApplyWindowRegion(kWhite);

    auto text = [this](int i) { return env_.Text ? env_.Text(i) : std::u16string(); };
    Skin->SetTextStyle("Caption Title", {.text = title.empty() ? text(kTextWarningTitle) : title, .align = 0, .fontSize = 14, .color = kWhite, .disable = true});
    // The system's and the screen reader's name of the box: its title.
    Window.Caption = title.empty() ? text(kTextWarningTitle) : title;
    Skin->SetTextStyle("Caption Message", {.text = message, .align = -1, .fontSize = 12, .color = kWhite, .disable = true, .wordWrap = true});
    Skin->SetTextStyle("Caption Message1", {.text = secondLine, .align = 0, .fontSize = 10, .color = kWhite, .disable = true});
    Skin->SetTextStyle("BUTTON_OK1", {.text = text(kTextOk), .align = 0, .fontSize = 10, .color = kWhite});
    Skin->SetTextStyle("BUTTON_OK", {.text = text(kTextOk), .align = 0, .fontSize = 10, .color = kWhite});
    Skin->SetTextStyle("BUTTON_CANCEL", {.text = text(kTextCancel), .align = 0, .fontSize = 10, .color = kWhite});
    Skin->RedrawAll();

    open_ = true;
    int result = Window.ShowModal();
    open_ = false;
    // Keys is reset while the skin it works on still exists.
    Keys.Reset();
    Skin.reset();
    return result == kModalOk ? kModalOk : kModalCancel;
}

bool TFormHint::BoxKey(const KeyInput& key) {
    if (key.up || key.control || key.alt || !Skin || !open_) return false;
    if (key.virtualKey == kVkReturn) {
        // When neither OK button takes the press, the result is set directly, so Enter still
        // closes the box.
        if (!Skin->PressFirstOf({"BUTTON_OK1", "BUTTON_OK"})) Window.ModalResult = kModalOk;
        return true;
    }
    if (key.virtualKey == kVkEscape) {
        if (!Skin->PressFirstOf({"BUTTON_CANCEL", "BUTTON_EXIT"})) Window.ModalResult = kModalCancel;
        return true;
    }
    return false;
}

void TFormHint::CloseBox() {
    if (open_) Window.Close();
}

void TFormHint::HintClick(TSkin&, const TSkinButton& button) {
    const std::string& name = button.Name;
    // Other items leave ModalResult alone and the box stays open.
    if (name == "BUTTON_OK1" || name == "BUTTON_OK")
        Window.ModalResult = kModalOk;
    else if (name == "BUTTON_CANCEL" || name == "BUTTON_EXIT")
        Window.ModalResult = kModalCancel;
}

}  // namespace talvaron

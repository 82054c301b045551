// The program's one message box: a borderless skinned window whose skin is built from a skin file
// at each showing ("skin_message.ini" for questions with OK and Cancel, "skin_message_hint.ini" for
// notices), centred over the main window, and shown modally.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/form.h"
#include "skin/skin.h"
#include "skin/window_keyboard.h"
#include "records/text_ids.h"

namespace talvaron {

inline constexpr char kMessageSkinFile[] = "skin_message.ini";
inline constexpr char kNoticeSkinFile[] = "skin_message_hint.ini";

class TFormHint {
public:
    struct Environment {
        std::filesystem::path SkinsFolder;
        const Form* MainWindow = nullptr;              // the box is centred over it
        TextSource Text;       // the active language's texts
        std::function<int()> Charset;                  // the active language's character set
    };

    TFormHint(Desktop& desktop, Environment env);
    ~TFormHint();
    TFormHint(const TFormHint&) = delete;
    TFormHint& operator=(const TFormHint&) = delete;

    // Shows the box modally: 1 when the user chose OK, 2 otherwise (cancel, exit, the box closed
    // from outside, or no skin could be built from the file).
    int ShowSkinMessage(const std::string& skinFile, const std::u16string& message, const std::u16string& title,
                        const std::u16string& secondLine);
    // Closes an open box, which then answers cancel.
    void CloseBox();
    bool IsOpen() const { return open_; }
    const Form& HintWindow() const { return Window; }
    const Image& HintPicture() const { return ImageHint; }
    const TSkin* HintSkin() const { return Skin.get(); }  // only while the box is shown
    const WindowKeyboard& Keyboard() const { return Keys; }

private:
    Form Window;
    Image ImageHint;
    std::unique_ptr<TSkin> Skin;
    void HintClick(TSkin& skin, const TSkinButton& button);
    // Tab moves between the buttons; Enter chooses the default one (OK) unless another button has
    // the focus, Esc the cancelling one.
    WindowKeyboard Keys;
    bool BoxKey(const KeyInput& key);
    Environment env_;
    bool open_ = false;
};

}  // namespace talvaron

// The system's colour dialog (ChooseColorW), opened fully with the current colour and the kept
// custom colours, owned by the program's active window.
#include "platform/color_dialog.h"

#include "platform/application.h"
#include "platform/form.h"
#include "platform/win32/hidden_window.h"

// After <windows.h>, which they need.
#include <commdlg.h>

namespace talvaron {

using namespace shellwin;

struct ColorDialog::Impl {
    HWND dialog = nullptr;  // while open

    // Learns the dialog's window, so that Choose and Cancel can answer it.
    static UINT_PTR CALLBACK Hook(HWND wnd, UINT msg, WPARAM, LPARAM lParam) {
        if (msg == WM_INITDIALOG) {
            auto* cc = reinterpret_cast<CHOOSECOLORW*>(lParam);
            reinterpret_cast<Impl*>(cc->lCustData)->dialog = wnd;
            return TRUE;  // the dialog sets the focus as usual
        }
        return 0;
    }
};

ColorDialog::ColorDialog(Desktop& desktop) : desktop_(desktop), impl_(std::make_unique<Impl>()) {
    CustomColors.fill(0xFFFFFF);
}

ColorDialog::~ColorDialog() = default;

bool ColorDialog::Execute() {
    if (open_) return false;
    Application& app = desktop_.App();
    if (app.Terminated()) return false;
    COLORREF custom[kCustomColorCount];
    for (std::size_t i = 0; i < kCustomColorCount; ++i) custom[i] = CustomColors[i] & 0xFFFFFF;
    CHOOSECOLORW cc{};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = DialogOwner();
    cc.rgbResult = Color & 0xFFFFFF;
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT | CC_FULLOPEN | CC_ENABLEHOOK;
    cc.lpfnHook = &Impl::Hook;
    cc.lCustData = reinterpret_cast<LPARAM>(impl_.get());
    open_ = true;
    chosen_ = false;
    BOOL ok = FALSE;
    {
        ThreadWindowsDisabled modal;
        ok = ChooseColorW(&cc);
    }
    open_ = false;
    impl_->dialog = nullptr;
    // The custom colours are the user's even when the dialog was cancelled.
    for (std::size_t i = 0; i < kCustomColorCount; ++i) CustomColors[i] = custom[i] & 0xFFFFFF;
    if (!ok || app.Terminated()) return false;
    // A colour chosen through Choose wins over what the dialog showed.
    Color = chosen_ ? choice_ : (cc.rgbResult & 0xFFFFFF);
    return true;
}

bool ColorDialog::Choose(talvaron::Color color) {
    if (!open_ || !impl_->dialog) return false;
    choice_ = color & 0xFFFFFF;
    chosen_ = true;
    PostMessageW(impl_->dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(impl_->dialog, IDOK)));
    return true;
}

void ColorDialog::Cancel() {
    if (!open_ || !impl_->dialog) return;
    chosen_ = false;
    PostMessageW(impl_->dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(impl_->dialog, IDCANCEL)));
}

}  // namespace talvaron

// The colour dialog on the in-memory desktop: an open dialog is listed in the desktop model, where
// the user (a test or the scenario player) chooses a colour or cancels. While it is open the
// program's windows take no mouse input, as with the system's modal dialog.
#include "platform/color_dialog.h"

#include <algorithm>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/headless/desktop_model.h"

namespace talvaron {

namespace {

void Unlist(DesktopModel& model, const ColorDialog* dialog) {
    auto& open = model.OpenColorDialogs;
    open.erase(std::remove(open.begin(), open.end(), dialog), open.end());
}

}  // namespace

struct ColorDialog::Impl {};

ColorDialog::ColorDialog(Desktop& desktop) : desktop_(desktop) { CustomColors.fill(0xFFFFFF); }

ColorDialog::~ColorDialog() { Unlist(ModelOf(desktop_), this); }

bool ColorDialog::Execute() {
    if (open_) return false;
    Application& app = desktop_.App();
    if (app.Terminated()) return false;
    open_ = true;
    chosen_ = false;
    DesktopModel& model = ModelOf(desktop_);
    model.OpenColorDialogs.push_back(this);
    while (open_ && !app.Terminated()) {
        if (!app.HandleMessage()) break;
    }
    open_ = false;
    Unlist(model, this);
    if (!chosen_) return false;
    Color = choice_;
    return true;
}

bool ColorDialog::Choose(talvaron::Color color) {
    if (!open_) return false;
    choice_ = color & 0xFFFFFF;
    chosen_ = true;
    open_ = false;
    return true;
}

void ColorDialog::Cancel() {
    chosen_ = false;
    open_ = false;
}

}  // namespace talvaron

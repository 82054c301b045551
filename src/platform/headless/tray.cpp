// The notification-area icon on the in-memory desktop: kept in the desktop model, where the
// user (a test or the scenario player) double-clicks it or opens its menu.
#include "platform/tray.h"

#include <algorithm>

#include "platform/form.h"
#include "platform/headless/desktop_model.h"
#include "platform/menu.h"
#include "platform/text.h"

namespace talvaron {

struct TrayIcon::Impl {};

TrayIcon::TrayIcon(Desktop& desktop) : desktop_(desktop) { ModelOf(desktop_).Trays.push_back(this); }

TrayIcon::~TrayIcon() {
    auto& trays = ModelOf(desktop_).Trays;
    trays.erase(std::remove(trays.begin(), trays.end(), this), trays.end());
}

void TrayIcon::SetIcon(const Icon& icon) { icon_ = icon; }
void TrayIcon::SetHint(const std::u16string& hint) { hint_ = hint; }
void TrayIcon::SetVisible(bool visible) { visible_ = visible; }
void TrayIcon::Refresh() {}

bool TrayIcon::ShowBalloon(const std::u16string& title, const std::u16string& text) {
    if (!visible_ || !ModelOf(desktop_).TrayHost) return false;
    ModelOf(desktop_).Report("balloon: " + Utf16ToUtf8(title) + " | " + Utf16ToUtf8(text));
    return true;
}

void TrayIcon::Notify(const std::u16string& title, const std::u16string& text, std::function<void(bool)> done) {
    bool shown = ModelOf(desktop_).NotificationService;
    if (shown)
        ModelOf(desktop_).Report("notification: " + Utf16ToUtf8(title) + " | " + Utf16ToUtf8(text));
    else
        shown = ShowBalloon(title, text);
    if (done) done(shown);
}

bool TrayIcon::HostPresent() const { return ModelOf(desktop_).TrayHost; }

void TrayIcon::MenuChanged() {}

void TrayIcon::UserRightClick() {
    if (!visible_ || !Enabled || !Menu) return;
    // The icon sits in the notification area at the bottom right of the screen.
    desktop_.WarpCursor(desktop_.ScreenWidth() - 60, desktop_.ScreenHeight() - 16);
    Point cursor = desktop_.CursorPos();
    Menu->Popup(cursor.x, cursor.y);
}

void TrayIcon::UserDoubleClick() {
    if (!visible_ || !Enabled || !OnDblClick) return;
    OnDblClick();
}

}  // namespace talvaron

// The notification-area icon on Qt: a QSystemTrayIcon, which speaks StatusNotifierItem to
// current desktops and falls back to an XEmbed icon. A click on it (StatusNotifierItem's
// Activate) opens the program as a double click does on Windows: the desktop's convention. The
// context menu is the program's own popup menu, shown at the cursor.
#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/menu.h"
#include "platform/qt/qt_backend.h"
#include "platform/tray.h"

namespace talvaron {

struct TrayIcon::Impl {
    QSystemTrayIcon icon;
};

namespace {

// The icon file as Qt reads it (every size it holds, with transparency); our own picture of it
// where Qt cannot read the file.
QIcon QtIconOf(const Icon& icon) {
    QIcon out(QString::fromStdString(icon.Source().string()));
    if (out.availableSizes().isEmpty() && !icon.Empty()) out = QIcon(QPixmap::fromImage(ToQImage(icon.Picture())));
    return out;
}

}  // namespace

TrayIcon::TrayIcon(Desktop& desktop) : desktop_(desktop), impl_(std::make_unique<Impl>()) {
    QObject::connect(&impl_->icon, &QSystemTrayIcon::activated, &impl_->icon, [this](QSystemTrayIcon::ActivationReason why) {
        // Queued: the menu's nested loop must not run inside the system's call.
        desktop_.App().Post([this, why] {
            if (why == QSystemTrayIcon::Context) {
                if (!visible_ || !Enabled || !Menu) return;
                const QPoint at = QCursor::pos();
                Menu->Popup(at.x(), at.y());
            } else if (why == QSystemTrayIcon::Trigger || why == QSystemTrayIcon::DoubleClick) {
                UserDoubleClick();
            }
        });
    });
}

TrayIcon::~TrayIcon() = default;

void TrayIcon::SetIcon(const Icon& icon) {
    icon_ = icon;
    impl_->icon.setIcon(QtIconOf(icon));
}

void TrayIcon::SetHint(const std::u16string& hint) {
    hint_ = hint;
    impl_->icon.setToolTip(ToQString(hint));
}

void TrayIcon::SetVisible(bool visible) {
    visible_ = visible;
    impl_->icon.setVisible(visible);
}

void TrayIcon::Refresh() {
    if (!visible_) return;
    impl_->icon.setIcon(QtIconOf(icon_));
    impl_->icon.show();
}

bool TrayIcon::ShowBalloon(const std::u16string& title, const std::u16string& text) {
    if (!visible_ || !QSystemTrayIcon::supportsMessages()) return false;
    impl_->icon.showMessage(ToQString(title), ToQString(text), QtIconOf(icon_));
    return true;
}

void TrayIcon::UserRightClick() {
    if (!visible_ || !Enabled || !Menu) return;
    const Point cursor = desktop_.CursorPos();
    Menu->Popup(cursor.x, cursor.y);
}

void TrayIcon::UserDoubleClick() {
    if (!visible_ || !Enabled || !OnDblClick) return;
    OnDblClick();
}

}  // namespace talvaron

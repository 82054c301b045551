// The notification-area icon on Qt: a QSystemTrayIcon. Where the panel hosts StatusNotifierItems
// (a StatusNotifierWatcher with a host is on the session bus when the icon is made) it speaks that
// protocol, and the tray menu is exported over D-Bus as com.canonical.dbusmenu from a copy of the
// program's own menu items kept in step with them: the panel draws it (GNOME's AppIndicator
// extension and xfce4-panel never ask the program to show a menu), also on Wayland. Elsewhere the
// icon is an XEmbed icon in a tray that leaves the menu to the program, which shows its skinned
// menu at the cursor, like the window's other menus. A click on the icon (StatusNotifierItem's
// Activate) opens the program as a double click does on Windows: the desktop's convention.
//
// Notifications go to the desktop's notification service (org.freedesktop.Notifications) directly,
// whatever shows the icon; only when no service answers does an XEmbed icon show Qt's balloon.
#include <QAction>
#include <QCursor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QStandardPaths>
#include <QSystemTrayIcon>

#include <memory>
#include <utility>
#include <vector>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/menu.h"
#include "platform/qt/qt_backend.h"
#include "platform/tray.h"

namespace {

// The picture of a notification as the protocol carries it (the "image-data" hint, iiibiiay).
struct NotificationImage {
    int width = 0, height = 0, rowStride = 0;
    bool alpha = true;
    int bitsPerSample = 8, channels = 4;
    QByteArray data;
};

}  // namespace

Q_DECLARE_METATYPE(NotificationImage)

namespace {

QDBusArgument& operator<<(QDBusArgument& out, const NotificationImage& image) {
    out.beginStructure();
    out << image.width << image.height << image.rowStride << image.alpha << image.bitsPerSample << image.channels
        << image.data;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, NotificationImage& image) {
    in.beginStructure();
    in >> image.width >> image.height >> image.rowStride >> image.alpha >> image.bitsPerSample >> image.channels >>
        image.data;
    in.endStructure();
    return in;
}

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kNotifyService = QStringLiteral("org.freedesktop.Notifications");
// The names the program is installed under: its desktop entry and its hicolor icon.
const QString kDesktopEntry = QStringLiteral("talvaron");
const QString kIconName = QStringLiteral("talvaron");
const QString kAppName = QStringLiteral("Talvaron");
// How long the notification service may take to answer (it may be started for the call).
constexpr int kNotifyTimeoutMs = 10000;

// The same test Qt makes when it chooses between StatusNotifierItem and XEmbed.
bool StatusNotifierHostRegistered() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kWatcherService)) return false;
    QDBusMessage get = QDBusMessage::createMethodCall(kWatcherService, QStringLiteral("/StatusNotifierWatcher"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << kWatcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    const QDBusMessage reply = bus.call(get, QDBus::Block, 2000);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().first().value<QDBusVariant>().variant().toBool();
}

// An installed copy's icon is named (the desktop finds it in its theme); a build tree's is sent
// as a picture.
bool IconInstalled() {
    for (const char* size : {"48x48", "64x64", "128x128", "256x256", "scalable"}) {
        const QString path = QStringLiteral("icons/hicolor/%1/apps/%2.png").arg(QLatin1String(size), kIconName);
        if (!QStandardPaths::locate(QStandardPaths::GenericDataLocation, path).isEmpty()) return true;
    }
    return false;
}

NotificationImage ImageOf(const QIcon& icon) {
    NotificationImage out;
    if (icon.isNull()) return out;
    const QImage image = icon.pixmap(QSize(64, 64)).toImage().convertToFormat(QImage::Format_RGBA8888);
    out.width = image.width();
    out.height = image.height();
    out.rowStride = static_cast<int>(image.bytesPerLine());
    out.data = QByteArray(reinterpret_cast<const char*>(image.constBits()), static_cast<qsizetype>(image.sizeInBytes()));
    return out;
}

}  // namespace

namespace talvaron {

namespace {

// The icon file as Qt reads it (every size it holds, with transparency); our own picture of it
// where Qt cannot read the file.
QIcon QtIconOf(const Icon& icon) {
    QIcon out(QString::fromStdString(icon.Source().string()));
    if (out.availableSizes().isEmpty() && !icon.Empty()) out = QIcon(QPixmap::fromImage(ToQImage(icon.Picture())));
    return out;
}

QString MenuCaption(const MenuItem& item) {
    QString caption = ToQString(item.Caption);
    caption.replace(QLatin1Char('&'), QLatin1String("&&"));
    return caption;
}

}  // namespace

struct TrayIcon::Impl : QObject {
    // Decided once, before the icon is made, as Qt decides how it shows the icon.
    const bool exportsMenu = StatusNotifierHostRegistered();
    QSystemTrayIcon icon;
    // The exported copy of the menu: each entry's action, in the order of the tree.
    std::unique_ptr<QMenu> menu;
    std::vector<std::pair<MenuItem*, QAction*>> mirror;
    // Lets go of what arrives for an icon that is gone.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    ~Impl() override { *alive = false; }
};

namespace {

void CollectItems(MenuItem& parent, std::vector<MenuItem*>& out) {
    for (auto& it : parent.Items()) {
        out.push_back(it.get());
        CollectItems(*it, out);
    }
}

}  // namespace

TrayIcon::TrayIcon(Desktop& desktop) : desktop_(desktop), impl_(std::make_unique<Impl>()) {
    static const int registered = (qDBusRegisterMetaType<NotificationImage>(), 0);
    (void)registered;
    QObject::connect(&impl_->icon, &QSystemTrayIcon::activated, &impl_->icon, [this](QSystemTrayIcon::ActivationReason why) {
        // Queued: the menu's nested loop must not run inside the system's call.
        desktop_.App().Post([this, why, alive = std::weak_ptr<bool>(impl_->alive)] {
            if (alive.expired()) return;  // the icon was removed while the work waited
            if (why == QSystemTrayIcon::Context) {
                if (!visible_ || !Enabled || !Menu) return;
                const QPoint at = QCursor::pos();
                Menu->Popup(at.x(), at.y());
            } else if (why == QSystemTrayIcon::Trigger || why == QSystemTrayIcon::DoubleClick) {
                UserDoubleClick();
            }
        });
    });
    if (impl_->exportsMenu) {
        impl_->menu = std::make_unique<QMenu>();
        // The panel asks before it shows the menu: the copy is brought up to date first.
        QObject::connect(impl_->menu.get(), &QMenu::aboutToShow, impl_.get(), [this] { MenuChanged(); });
        // Set before the icon first shows: the item then names its menu when it registers.
        impl_->icon.setContextMenu(impl_->menu.get());
    }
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
    if (visible) MenuChanged();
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

bool TrayIcon::HostPresent() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

void TrayIcon::MenuChanged() {
    if (!impl_->menu) return;
    std::vector<MenuItem*> items;
    if (Menu) CollectItems(Menu->Items, items);
    bool same = items.size() == impl_->mirror.size();
    for (std::size_t i = 0; same && i < items.size(); ++i) same = impl_->mirror[i].first == items[i];
    if (!same) {
        // Built anew when entries came or went; otherwise only their states change.
        impl_->menu->clear();
        impl_->mirror.clear();
        std::vector<std::pair<const MenuItem*, QMenu*>> menus = {{Menu ? &Menu->Items : nullptr, impl_->menu.get()}};
        for (MenuItem* item : items) {
            QMenu* into = impl_->menu.get();
            for (auto& m : menus)
                if (m.first == item->Parent()) into = m.second;
            QAction* action = nullptr;
            if (item->IsSeparator()) {
                action = into->addSeparator();
            } else if (item->Count() != 0) {
                QMenu* sub = into->addMenu(MenuCaption(*item));
                menus.emplace_back(item, sub);
                action = sub->menuAction();
            } else {
                action = into->addAction(MenuCaption(*item));
                // The choice runs the item's own handler from the message loop, as the skinned
                // menu's does, once it is sure the entry is still there and may be chosen.
                QObject::connect(action, &QAction::triggered, impl_.get(), [this, item] {
                    desktop_.App().Post([this, item, alive = std::weak_ptr<bool>(impl_->alive)] {
                        if (alive.expired() || !visible_ || !Enabled || !Menu) return;
                        for (const auto& [entry, _] : impl_->mirror)
                            if (entry == item && IsChoosable(Menu->Items, *item) && item->OnClick) {
                                item->OnClick(*item);
                                break;
                            }
                        MenuChanged();
                    });
                });
            }
            impl_->mirror.emplace_back(item, action);
        }
    }
    for (auto& [item, action] : impl_->mirror) {
        if (!item->IsSeparator()) {
            const QString caption = MenuCaption(*item);
            if (action->text() != caption) action->setText(caption);
            const bool checkable = item->Toggle || item->Checked;
            if (action->isCheckable() != checkable) action->setCheckable(checkable);
            if (action->isChecked() != item->Checked) action->setChecked(item->Checked);
        }
        const bool enabled = item->Enabled && Enabled;
        if (action->isEnabled() != enabled) action->setEnabled(enabled);
        if (action->isVisible() != item->Visible) action->setVisible(item->Visible);
    }
}

void TrayIcon::Notify(const std::u16string& title, const std::u16string& text, std::function<void(bool)> done) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    auto fallBack = [this, title, text, done] {
        // Qt's balloon, only for an XEmbed icon: a StatusNotifierItem's messages would go to the
        // same service that did not answer.
        const bool shown = !impl_->exportsMenu && HostPresent() && ShowBalloon(title, text);
        if (done) done(shown);
    };
    if (!bus.isConnected()) {
        fallBack();
        return;
    }
    QDBusMessage notify = QDBusMessage::createMethodCall(kNotifyService, QStringLiteral("/org/freedesktop/Notifications"),
                                                         kNotifyService, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), kDesktopEntry);
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(1));
    QString iconName;
    if (IconInstalled())
        iconName = kIconName;
    else if (NotificationImage image = ImageOf(QtIconOf(icon_)); image.width > 0)
        hints.insert(QStringLiteral("image-data"), QVariant::fromValue(image));
    notify << kAppName << 0u << iconName << ToQString(title) << ToQString(text) << QStringList() << hints << -1;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(notify, kNotifyTimeoutMs), impl_.get());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, impl_.get(),
                     [this, watcher, fallBack, done, alive = std::weak_ptr<bool>(impl_->alive)] {
                         watcher->deleteLater();
                         const bool answered = !watcher->isError();
                         // The program's work runs from the message loop, not inside Qt's dispatch.
                         desktop_.App().Post([answered, fallBack, done, alive] {
                             if (alive.expired()) return;
                             if (!answered)
                                 fallBack();
                             else if (done)
                                 done(true);
                         });
                     });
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

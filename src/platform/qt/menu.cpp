// Popup menus on Qt. With the program's own menu look installed (SetMenuPainter) a menu is one
// popup window holding every open level, each painted by that look over a picture of what lies
// behind it: the program's own windows and the lower levels, never a grab of the screen. The levels
// are laid out in logical pixels and painted in the device pixels of the screen the menu opens on. The mouse
// and the keys move the highlight, open submenus beside their entries and choose. Without a look,
// the menu is Qt's own QMenu. Either way Popup returns once the menu has closed and the chosen
// entry's OnClick runs afterwards from the message loop, as a menu command does.
//
// Screen readers read the drawn menu as a popup menu whose children are its entries (menu items
// with their captions, check marks, disabled state and submenus); the highlight moving is the
// focus moving, and an entry's action chooses it (or opens its submenu).
//
// The menu window is a popup of the window it opens from (its transient parent): on Wayland an
// xdg_popup placed in that window's surface coordinates, which takes the pointer until a click
// outside closes it. What lies behind it there is that window alone (a client sees nothing else
// of the screen), and the compositor keeps it on the screen.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <map>

#include "platform/application.h"
#include "platform/menu.h"
#include "platform/qt/qt_backend.h"

namespace talvaron {

namespace {

std::map<const Desktop*, std::shared_ptr<MenuPainter>>& Painters() {
    static std::map<const Desktop*, std::shared_ptr<MenuPainter>> painters;
    return painters;
}

// One open level as laid out on the screen.
struct LevelBox {
    const MenuItem* parent = nullptr;
    QRect rect;  // screen coordinates
    QSize device;  // the level's picture in device pixels
    int frame = 0;
    struct Row {
        MenuItem* item;
        int top, height;  // within the level window
    };
    std::vector<Row> rows;
};

class MenuWindow;

}  // namespace

struct PopupMenu::Impl {
    MenuWindow* window = nullptr;
    QMenu* plain = nullptr;
    std::map<QAction*, MenuItem*> actions;
    MenuItem* chosen = nullptr;
    std::shared_ptr<MenuPainter> painter;
    std::vector<LevelBox> levels;
    QPointer<QWidget> owner;  // the window the menu opened from, if any
};

namespace {

// Tells screen readers that the highlight moved to `item` (the focus of an open menu).
void TellHighlight(QWidget* window, MenuItem* item);
void TellMenuShown(QWidget* window, bool shown);
void InstallMenuAccessibility();

class MenuWindow : public QWidget {
public:
    MenuWindow(PopupMenu& menu, PopupMenu::Impl& impl)
        : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint), menu_(menu), impl_(impl), wayland_(OnWayland()) {
        InstallMenuAccessibility();
        setMouseTracking(true);
        // Only the levels show: the rest of the window's rectangle is transparent on Wayland.
        if (wayland_) setAttribute(Qt::WA_TranslucentBackground);
    }

    // Lays out and paints every open level, then fits the window around them.
    void Rebuild() {
        QWindow* owner = impl_.owner ? impl_.owner->windowHandle() : nullptr;
        dpi_ = owner ? std::max(1, qRound(owner->devicePixelRatio() * kBaseDpi)) : ScreenDpiAt(menu_.Position());
        LayOut();
        QRect bounds;
        for (const LevelBox& l : impl_.levels) bounds = bounds.united(l.rect);
        // Behind the menu: the screen it opens on as the program's windows make it; on Wayland the
        // window it opens from, in the menu's own rectangle.
        const Desktop& desktop = menu_.GetDesktop();
        const Form* ownerForm = wayland_ ? FormOfWidget(impl_.owner.data()) : nullptr;
        const QRect canvas = ownerForm ? bounds : ScreenOfMenu();
        Bitmap screen = ComposeOwnWindows(desktop, dpi_, canvas, ownerForm);
        const auto& submenus = menu_.OpenSubmenus();
        for (std::size_t i = 0; i < impl_.levels.size(); ++i) {
            const LevelBox& l = impl_.levels[i];
            MenuLevelView view;
            view.menu = &menu_;
            view.parent = l.parent;
            view.level = static_cast<int>(i);
            view.position = {ToDevice(l.rect.x() - canvas.x(), dpi_), ToDevice(l.rect.y() - canvas.y(), dpi_)};
            view.dpi = dpi_;
            const MenuItem* h = i < submenus.size() ? submenus[i] : menu_.Highlighted();
            view.highlighted = h && h->Parent() == l.parent ? h : nullptr;
            Bitmap window(l.device.width(), l.device.height());
            impl_.painter->PaintLevel(view, screen, window);
            PasteBitmap(screen, window, view.position.x, view.position.y);
        }
        const QRect at = bounds.translated(-canvas.topLeft());
        const int left = ToDevice(at.x(), dpi_), top = ToDevice(at.y(), dpi_);
        const QRect device(left, top, ToDevice(at.x() + at.width(), dpi_) - left, ToDevice(at.y() + at.height(), dpi_) - top);
        picture_ = QImage(screen.pixels.data(), screen.width, screen.height, screen.width * 3, QImage::Format_BGR888)
                       .copy(device);
        picture_.setDevicePixelRatio(static_cast<qreal>(dpi_) / kBaseDpi);
        origin_ = bounds.topLeft();
        QRegion mask;
        for (const LevelBox& l : impl_.levels) mask += l.rect.translated(-origin_);
        setGeometry(bounds);
        setMask(mask);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (wayland_) ClearOutsideShape(p, rect(), mask());
        p.drawImage(0, 0, picture_);
    }
    // Rows are found from the point in the window: the compositor may have slid the window from
    // where it was asked to be.
    void mouseMoveEvent(QMouseEvent* e) override {
        NotePointer(this, e->position());
        const LevelBox::Row* row = RowAt(e->position().toPoint() + origin_);
        if (row && row->item != menu_.Highlighted() && !row->item->IsSeparator()) Select(row->item);
    }
    void mousePressEvent(QMouseEvent* e) override {
        NotePointer(this, e->position());
        if (!rect().contains(e->position().toPoint()) || !mask().contains(e->position().toPoint())) menu_.Dismiss();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        NotePointer(this, e->position());
        const LevelBox::Row* row = RowAt(e->position().toPoint() + origin_);
        if (row && IsChoosable(menu_.Items, *row->item)) Choose(row->item);
    }
    // A Wayland compositor tells where the pointer came in with the entry itself, not with a
    // move: that is a move too.
    void enterEvent(QEnterEvent* e) override {
        NotePointer(this, e->position());
        const LevelBox::Row* row = wayland_ ? RowAt(e->position().toPoint() + origin_) : nullptr;
        if (row && row->item != menu_.Highlighted() && !row->item->IsSeparator()) Select(row->item);
        QWidget::enterEvent(e);
    }
    void leaveEvent(QEvent* e) override {
        NotePointerLeft(this);
        QWidget::leaveEvent(e);
    }
    void keyPressEvent(QKeyEvent* e) override {
        const auto& submenus = menu_.OpenSubmenus();
        MenuItem* h = menu_.Highlighted();
        switch (e->key()) {
        case Qt::Key_Escape: menu_.Dismiss(); return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (h && IsChoosable(menu_.Items, *h)) Choose(h);
            return;
        case Qt::Key_Up:
        case Qt::Key_Down: {
            // Within the level of the highlighted entry (the top level when none is).
            const MenuItem* parent = h ? h->Parent() : &menu_.Items;
            std::vector<MenuItem*> entries;
            for (auto& it : parent->Items())
                if (it->Visible && !it->IsSeparator()) entries.push_back(it.get());
            if (entries.empty()) return;
            auto at = std::find(entries.begin(), entries.end(), h);
            std::ptrdiff_t i = at == entries.end() ? -1 : at - entries.begin();
            const auto n = static_cast<std::ptrdiff_t>(entries.size());
            i = e->key() == Qt::Key_Down ? (i + 1) % n : (i <= 0 ? n - 1 : i - 1);
            Select(entries[static_cast<std::size_t>(i)]);
            return;
        }
        case Qt::Key_Right:
            if (h && !submenus.empty() && submenus.back() == h)
                for (auto& it : h->Items())
                    if (it->Visible && !it->IsSeparator()) {
                        Select(it.get());
                        break;
                    }
            return;
        case Qt::Key_Left:
            if (h && h->Parent() != &menu_.Items) Select(const_cast<MenuItem*>(h->Parent()));
            return;
        default: return;
        }
    }
    void hideEvent(QHideEvent*) override {
        // Closed by Qt (a click elsewhere): the menu is dismissed.
        if (menu_.IsOpen()) menu_.Dismiss();
    }

private:
    void Select(MenuItem* item) {
        if (!menu_.HighlightEntry(item)) return;
        Rebuild();
        TellHighlight(this, item);
    }

public:
    PopupMenu& Menu() const { return menu_; }
    // An entry's action, from a screen reader: an entry with a submenu opens it, another is chosen.
    void Activate(MenuItem* item) {
        if (!menu_.IsOpen()) return;
        if (item->Count() != 0) Select(item);
        else if (IsChoosable(menu_.Items, *item)) Choose(item);
    }
    // Where an entry shows (screen coordinates); empty while its level is closed.
    QRect RectOf(const MenuItem* item) const {
        for (const LevelBox& l : impl_.levels)
            for (const LevelBox::Row& r : l.rows)
                if (r.item == item) return QRect(l.rect.x(), l.rect.y() + r.top, l.rect.width(), r.height);
        return {};
    }

private:
    void Choose(MenuItem* item) {
        impl_.chosen = item;
        menu_.Dismiss();
    }

    // The screen the menu opens on (where its point lies; any of several side by side).
    QRect ScreenOfMenu() const {
        const QScreen* screen = QGuiApplication::screenAt(QPoint(menu_.Position().x, menu_.Position().y));
        if (!screen) screen = QGuiApplication::primaryScreen();
        if (!screen) return QRect(0, 0, menu_.GetDesktop().ScreenWidth(), menu_.GetDesktop().ScreenHeight());
        return screen->geometry();
    }

    void LayOut() {
        impl_.levels.clear();
        const QRect screen = ScreenOfMenu();
        const auto& submenus = menu_.OpenSubmenus();
        QPoint at(menu_.Position().x, menu_.Position().y);
        const MenuItem* parent = &menu_.Items;
        for (std::size_t level = 0; parent; ++level) {
            LevelBox box;
            box.parent = parent;
            box.frame = impl_.painter->FrameThickness();
            // The look paints each row and the frame at their own device sizes.
            int width = 0, y = box.frame, deviceWidth = 0, deviceHeight = 2 * ToDevice(box.frame, dpi_);
            for (auto& it : parent->Items()) {
                if (!it->Visible) continue;
                int w = 0, h = 0;
                menu_.MeasureItem(*it, w, h);
                box.rows.push_back({it.get(), y, h});
                width = std::max(width, w);
                deviceWidth = std::max(deviceWidth, ToDevice(w, dpi_));
                deviceHeight += ToDevice(h, dpi_);
                y += h;
            }
            const int height = y + box.frame;
            width += 2 * box.frame;
            box.device = QSize(deviceWidth + 2 * ToDevice(box.frame, dpi_), deviceHeight);
            // A level opens above or to the left of its point when it would not fit (on Wayland the
            // compositor keeps the menu on the screen, whose edges the program does not know).
            if (!wayland_ && at.x() + width > screen.x() + screen.width()) at.setX(std::max(screen.x(), at.x() - width));
            if (!wayland_ && at.y() + height > screen.y() + screen.height()) at.setY(std::max(screen.y(), at.y() - height));
            box.rect = QRect(at, QSize(width, height));
            impl_.levels.push_back(box);
            const MenuItem* next = level < submenus.size() ? submenus[level] : nullptr;
            if (!next) break;
            int top = box.frame;
            for (const LevelBox::Row& r : box.rows)
                if (r.item == next) top = r.top;
            // The submenu's top item lines up with its entry; the windows overlap by the frame.
            at = QPoint(at.x() + width - box.frame, at.y() + top - box.frame);
            parent = next;
        }
    }

    const LevelBox::Row* RowAt(QPoint global) const {
        for (auto l = impl_.levels.rbegin(); l != impl_.levels.rend(); ++l) {
            if (!l->rect.contains(global)) continue;
            const int y = global.y() - l->rect.y();
            for (const LevelBox::Row& r : l->rows)
                if (y >= r.top && y < r.top + r.height) return &r;
            return nullptr;
        }
        return nullptr;
    }

    PopupMenu& menu_;
    PopupMenu::Impl& impl_;
    QImage picture_;
    QPoint origin_;
    int dpi_ = kBaseDpi;
    const bool wayland_;
};

// --- the menu to screen readers

// The visible entries below an item, as the menu lists them.
std::vector<MenuItem*> EntriesOf(const MenuItem& parent) {
    std::vector<MenuItem*> entries;
    for (auto& it : parent.Items())
        if (it->Visible) entries.push_back(it.get());
    return entries;
}

class EntryAccessible;

// One interface per entry, made on first need while the menu runs and dropped when it closes (the
// items may change between runs).
std::map<const QWidget*, std::map<const MenuItem*, QAccessible::Id>>& EntryIds() {
    static std::map<const QWidget*, std::map<const MenuItem*, QAccessible::Id>> ids;
    return ids;
}

QAccessibleInterface* EntryOf(MenuWindow* window, MenuItem* item);

class EntryAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    EntryAccessible(MenuWindow* window, MenuItem* item) : window_(window), item_(item) {}

    bool isValid() const override { return window_ && window_->Menu().IsOpen(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return window_ ? window_->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        if (!isValid()) return nullptr;
        MenuItem* up = item_->Parent();
        if (!up || up == &window_->Menu().Items) return QAccessible::queryAccessibleInterface(window_);
        return EntryOf(window_, up);
    }
    int childCount() const override { return isValid() ? static_cast<int>(EntriesOf(*item_).size()) : 0; }
    QAccessibleInterface* child(int index) const override {
        const std::vector<MenuItem*> entries = EntriesOf(*item_);
        if (!isValid() || index < 0 || static_cast<std::size_t>(index) >= entries.size()) return nullptr;
        return EntryOf(window_, entries[static_cast<std::size_t>(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const std::vector<MenuItem*> entries = EntriesOf(*item_);
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (EntryOf(window_, entries[i]) == child) return static_cast<int>(i);
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = 0, n = childCount(); i < n; ++i)
            if (QAccessibleInterface* c = child(i); c && c->rect().contains(x, y)) return c;
        return nullptr;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && !item_->IsSeparator()) return ToQString(item_->Caption);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return window_ ? window_->RectOf(item_) : QRect(); }
    QAccessible::Role role() const override {
        return item_->IsSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (item_->IsSeparator()) return s;
        const bool highlighted = window_ && window_->Menu().Highlighted() == item_;
        s.disabled = !item_->Enabled;
        s.focusable = s.selectable = true;
        s.focused = s.selected = highlighted;
        s.checkable = item_->Checked || item_->Toggle;
        s.checked = item_->Checked;
        s.hasPopup = item_->Count() != 0;
        s.invisible = rect().isEmpty();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override {
        if (item_->IsSeparator() || !item_->Enabled) return {};
        return {item_->Count() != 0 ? showMenuAction() : pressAction()};
    }
    void doAction(const QString& name) override {
        if (!actionNames().contains(name)) return;
        // As the program's work: not inside the reader's call.
        QPointer<MenuWindow> window(window_.data());
        MenuItem* item = item_;
        window_->Menu().GetDesktop().App().Post([window, item] {
            if (window) window->Activate(item);
        });
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<MenuWindow> window_;
    MenuItem* item_;
};

QAccessibleInterface* EntryOf(MenuWindow* window, MenuItem* item) {
    auto& ids = EntryIds()[window];
    auto it = ids.find(item);
    if (it == ids.end()) it = ids.emplace(item, QAccessible::registerAccessibleInterface(new EntryAccessible(window, item))).first;
    return QAccessible::accessibleInterface(it->second);
}

void ForgetEntries(const QWidget* window) {
    auto& all = EntryIds();
    auto it = all.find(window);
    if (it == all.end()) return;
    for (const auto& [item, id] : it->second) QAccessible::deleteAccessibleInterface(id);
    all.erase(it);
}

// The menu window: a popup menu whose children are the top level's entries.
class MenuAccessible : public QAccessibleWidget {
public:
    explicit MenuAccessible(MenuWindow* w) : QAccessibleWidget(w, QAccessible::PopupMenu), menu_(w) {}
    // Entries only while the menu is open: a reader asking later makes none that would stay.
    int childCount() const override {
        return menu_->Menu().IsOpen() ? static_cast<int>(EntriesOf(menu_->Menu().Items).size()) : 0;
    }
    QAccessibleInterface* child(int index) const override {
        if (!menu_->Menu().IsOpen()) return nullptr;
        const std::vector<MenuItem*> entries = EntriesOf(menu_->Menu().Items);
        if (index < 0 || static_cast<std::size_t>(index) >= entries.size()) return nullptr;
        return EntryOf(menu_, entries[static_cast<std::size_t>(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const std::vector<MenuItem*> entries = EntriesOf(menu_->Menu().Items);
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (EntryOf(menu_, entries[i]) == child) return static_cast<int>(i);
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // The deepest open level first: it lies over the others.
        for (MenuItem* open : [this] {
                 auto levels = menu_->Menu().OpenSubmenus();
                 std::reverse(levels.begin(), levels.end());
                 return levels;
             }())
            for (MenuItem* e : EntriesOf(*open))
                if (menu_->RectOf(e).contains(x, y)) return EntryOf(menu_, e);
        for (MenuItem* e : EntriesOf(menu_->Menu().Items))
            if (menu_->RectOf(e).contains(x, y)) return EntryOf(menu_, e);
        return nullptr;
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = !menu_->Menu().IsOpen();
        return s;
    }

private:
    MenuWindow* menu_;
};

QAccessibleInterface* MenuFactory(const QString&, QObject* object) {
    if (auto* window = dynamic_cast<MenuWindow*>(object)) return new MenuAccessible(window);
    return nullptr;
}

void InstallMenuAccessibility() {
    static const bool installed = (QAccessible::installFactory(MenuFactory), true);
    (void)installed;
}

void TellHighlight(QWidget* window, MenuItem* item) {
    if (!QAccessible::isActive() || !item) return;
    QAccessibleInterface* entry = EntryOf(static_cast<MenuWindow*>(window), item);
    QAccessibleEvent focus(entry, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
    QAccessible::State changed;
    changed.focused = true;
    QAccessibleStateChangeEvent state(entry, changed);
    QAccessible::updateAccessibility(&state);
    QAccessibleEvent selection(entry, QAccessible::Selection);
    QAccessible::updateAccessibility(&selection);
}

void TellMenuShown(QWidget* window, bool shown) {
    if (!shown) ForgetEntries(window);
    if (!QAccessible::isActive()) return;
    QAccessibleEvent e(window, shown ? QAccessible::PopupMenuStart : QAccessible::PopupMenuEnd);
    QAccessible::updateAccessibility(&e);
}

// Builds Qt's own menu for the item tree (no look installed).
void BuildPlain(QMenu& menu, MenuItem& parent, std::map<QAction*, MenuItem*>& actions) {
    for (auto& it : parent.Items()) {
        MenuItem& item = *it;
        if (!item.Visible) continue;
        if (item.IsSeparator()) {
            menu.addSeparator();
            continue;
        }
        QString caption = ToQString(item.Caption);
        caption.replace(QLatin1Char('&'), QLatin1String("&&"));
        if (item.Count() != 0) {
            QMenu* sub = menu.addMenu(caption);
            sub->setEnabled(item.Enabled);
            BuildPlain(*sub, item, actions);
            continue;
        }
        QAction* action = menu.addAction(caption);
        action->setEnabled(item.Enabled);
        action->setCheckable(item.Checked);
        action->setChecked(item.Checked);
        actions[action] = &item;
    }
}

}  // namespace

PopupMenu::PopupMenu(Desktop& desktop) : desktop_(desktop), impl_(std::make_unique<Impl>()) {}

PopupMenu::~PopupMenu() {
    delete impl_->window;
    delete impl_->plain;
}

void PopupMenu::Popup(int x, int y) {
    if (!StartRun(x, y)) return;
    impl_->chosen = nullptr;
    // The look stays alive for the whole run even if it is replaced meanwhile.
    impl_->painter = GetMenuPainter(desktop_) ? Painters()[&desktop_] : nullptr;
    if (!impl_->painter) {
        delete impl_->plain;
        impl_->plain = new QMenu();
        impl_->actions.clear();
        BuildPlain(*impl_->plain, Items, impl_->actions);
        QAction* chosen = impl_->plain->exec(QPoint(x, y));
        if (chosen && impl_->actions.count(chosen)) impl_->chosen = impl_->actions[chosen];
        open_ = false;
    } else {
        impl_->painter->BeginRun(nullptr);
        if (!impl_->window) impl_->window = new MenuWindow(*this, *impl_);
        // A popup of the window it opens from (that window's child on Wayland, placed in its
        // surface coordinates), set for each run: the owner may differ.
        Form* owner = MenuOwner();
        impl_->owner = owner ? WidgetOf(*owner) : nullptr;
        impl_->window->winId();
        impl_->window->windowHandle()->setTransientParent(impl_->owner ? impl_->owner->windowHandle() : nullptr);
        impl_->window->Rebuild();
        // A popup: it takes the mouse and the keys while open, and a click elsewhere closes it.
        impl_->window->show();
        TellMenuShown(impl_->window, true);
        WaitWhileOpen();
        TellMenuShown(impl_->window, false);
        impl_->window->hide();
    }
    EndRun(impl_->painter.get());
    impl_->painter.reset();
    if (MenuItem* item = impl_->chosen) {
        impl_->chosen = nullptr;
        // The command arrives after the menu has closed, as a posted message does.
        desktop_.App().Post([item] {
            if (item->OnClick) item->OnClick(*item);
        });
    }
}

bool PopupMenu::Choose(std::string_view name) {
    if (!open_) return false;
    MenuItem* item = Items.Find(name);
    if (!item || !IsChoosable(Items, *item)) return false;
    impl_->chosen = item;
    Dismiss();
    return true;
}

void PopupMenu::Dismiss() {
    if (!open_) return;
    open_ = false;
    if (impl_->plain) impl_->plain->close();
    // Wakes the menu's loop.
    desktop_.App().Post([] {});
}

bool SetMenuPainter(Desktop& desktop, std::shared_ptr<MenuPainter> painter) {
    if (painter)
        Painters()[&desktop] = std::move(painter);
    else
        Painters().erase(&desktop);
    return true;
}

MenuPainter* GetMenuPainter(const Desktop& desktop) {
    auto it = Painters().find(&desktop);
    return it == Painters().end() ? nullptr : it->second.get();
}

}  // namespace talvaron

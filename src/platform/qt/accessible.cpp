// The program's windows to assistive technology on Qt (AT-SPI on Linux desktops): each form's
// window is an accessible window whose children are the controls the form draws itself, as the
// form's owner tells them (Form::Accessible), each with its role, name, states, value and the
// action "press".
#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>
#include <QWindow>

#include <map>
#include <memory>
#include <vector>

#include "platform/application.h"
#include "platform/qt/qt_backend.h"

namespace talvaron {

namespace {

class FormAccessible;

QAccessible::Role RoleOf(AccessRole role) {
    switch (role) {
    case AccessRole::PushButton: return QAccessible::Button;
    case AccessRole::CheckBox: return QAccessible::CheckBox;
    case AccessRole::RadioButton: return QAccessible::RadioButton;
    case AccessRole::PageTab: return QAccessible::PageTab;
    case AccessRole::Slider: return QAccessible::Slider;
    case AccessRole::SpinBox: return QAccessible::SpinBox;
    case AccessRole::ProgressBar: return QAccessible::ProgressBar;
    case AccessRole::StaticText: return QAccessible::StaticText;
    case AccessRole::List: return QAccessible::List;
    case AccessRole::Edit: return QAccessible::EditableText;
    }
    return QAccessible::Client;
}

// One control of a form's window. It holds the form's window and its place in the list; what it
// says is read from the form each time.
class ItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface, public QAccessibleValueInterface {
public:
    ItemAccessible(QWidget* window, std::size_t index) : window_(window), index_(index) {}

    bool isValid() const override { return Form_() != nullptr && index_ < Items().size(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return window_ ? window_->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return window_ ? QAccessible::queryAccessibleInterface(window_) : nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        const AccessibleItem item = Item();
        if (t == QAccessible::Name) return ToQString(item.name);
        if (t == QAccessible::Value) {
            if (!item.valueText.empty()) return ToQString(item.valueText);
            if (item.hasValue) return QString::number(item.value);
        }
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        const AccessibleItem item = Item();
        if (!window_) return {};
        const QPoint at = window_->mapToGlobal(QPoint(item.rect.left, item.rect.top));
        return QRect(at, QSize(item.rect.Width(), item.rect.Height()));
    }
    QAccessible::Role role() const override { return RoleOf(Item().role); }
    QAccessible::State state() const override {
        const AccessibleItem item = Item();
        QAccessible::State s;
        s.disabled = item.disabled;
        s.focusable = item.hasDefaultAction || item.hasValue;
        s.focused = item.focused;
        s.pressed = item.pressed;
        const bool checkable = item.role == AccessRole::CheckBox || item.role == AccessRole::RadioButton ||
                               item.role == AccessRole::PageTab;
        s.checkable = checkable;
        s.checked = checkable && item.checked;
        s.selected = item.role == AccessRole::PageTab && item.checked;
        s.selectable = item.role == AccessRole::PageTab;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
        if (t == QAccessible::ValueInterface && Item().hasValue) return static_cast<QAccessibleValueInterface*>(this);
        return nullptr;
    }

    // --- the action
    QStringList actionNames() const override {
        return Item().hasDefaultAction ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& name) override {
        Form* form = Form_();
        if (!form || name != pressAction() || !Item().hasDefaultAction) return;
        // Run as the program's work: the press may open a modal window, which must not run inside
        // the reader's call.
        const std::size_t index = index_;
        form->GetDesktop().App().Post([form, index, window = window_] {
            if (FormOfWidget(window) == form && form->Accessible.DoDefaultAction) form->Accessible.DoDefaultAction(index);
        });
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // --- the value
    QVariant currentValue() const override { return Item().value; }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return Item().maximum; }
    QVariant minimumValue() const override { return Item().minimum; }
    QVariant minimumStepSize() const override { return 1; }

private:
    Form* Form_() const { return window_ ? FormOfWidget(window_) : nullptr; }
    std::vector<AccessibleItem> Items() const {
        Form* form = Form_();
        return form && form->Accessible.Items ? form->Accessible.Items() : std::vector<AccessibleItem>{};
    }
    AccessibleItem Item() const {
        const std::vector<AccessibleItem> items = Items();
        return index_ < items.size() ? items[index_] : AccessibleItem{};
    }
    QWidget* window_;
    std::size_t index_;
};

// The children of each window, made once per place in the list and kept registered with Qt (its
// ids stay valid while the reader holds them).
std::map<const QWidget*, std::vector<QAccessible::Id>>& Children() {
    static std::map<const QWidget*, std::vector<QAccessible::Id>> children;
    return children;
}

QAccessibleInterface* ChildOf(QWidget* window, std::size_t index) {
    std::vector<QAccessible::Id>& ids = Children()[window];
    while (ids.size() <= index)
        ids.push_back(QAccessible::registerAccessibleInterface(new ItemAccessible(window, ids.size())));
    return QAccessible::accessibleInterface(ids[index]);
}

std::size_t CountOf(const QWidget* window) {
    Form* form = FormOfWidget(window);
    return form && form->Accessible.Items ? form->Accessible.Items().size() : 0;
}

// A form's window: named by the form's caption, its children the form's controls.
class FormAccessible : public QAccessibleWidget {
public:
    explicit FormAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Window) {}
    int childCount() const override { return static_cast<int>(CountOf(widget())); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || static_cast<std::size_t>(index) >= CountOf(widget())) return nullptr;
        return ChildOf(widget(), static_cast<std::size_t>(index));
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto& ids = Children()[widget()];
        for (std::size_t i = 0; i < ids.size() && i < CountOf(widget()); ++i)
            if (QAccessible::accessibleInterface(ids[i]) == child) return static_cast<int>(i);
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const int n = childCount();
        for (int i = 0; i < n; ++i)
            if (QAccessibleInterface* c = child(i); c && c->rect().contains(x, y)) return c;
        return nullptr;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            if (Form* form = FormOfWidget(widget())) return ToQString(form->Caption);
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* FormFactory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && widget->isWindow() && FormOfWidget(widget)) return new FormAccessible(widget);
    return nullptr;
}

}  // namespace

void InstallFormAccessibility() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(FormFactory);
}

void ForgetFormAccessibility(const QWidget* window) {
    auto& children = Children();
    auto it = children.find(window);
    if (it == children.end()) return;
    for (QAccessible::Id id : it->second) QAccessible::deleteAccessibleInterface(id);
    children.erase(it);
}

void TellAccessibility(Form& form, AccessibleWindow::Change change, std::size_t index) {
    QWidget* window = WidgetOf(form);
    if (!window || !QAccessible::isActive()) return;
    if (change == AccessibleWindow::Change::Names) {
        for (std::size_t i = 0, n = CountOf(window); i < n; ++i) {
            QAccessibleEvent e(ChildOf(window, i), QAccessible::NameChanged);
            QAccessible::updateAccessibility(&e);
        }
        return;
    }
    if (change == AccessibleWindow::Change::Items) {
        // Another page: the children are other controls now.
        QAccessibleEvent e(window, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&e);
        return;
    }
    if (index >= CountOf(window)) return;
    QAccessibleInterface* child = ChildOf(window, index);
    // One state per event: the bridge tells one state's change per event.
    auto stateChanged = [child](auto mark) {
        QAccessible::State changed;
        mark(changed);
        QAccessibleStateChangeEvent e(child, changed);
        QAccessible::updateAccessibility(&e);
    };
    switch (change) {
    case AccessibleWindow::Change::Focus: {
        QAccessibleEvent e(child, QAccessible::Focus);
        QAccessible::updateAccessibility(&e);
        stateChanged([](QAccessible::State& s) { s.focused = true; });
        break;
    }
    case AccessibleWindow::Change::Value: {
        QAccessibleValueChangeEvent e(child, child->text(QAccessible::Value));
        QAccessible::updateAccessibility(&e);
        break;
    }
    case AccessibleWindow::Change::Checked: stateChanged([](QAccessible::State& s) { s.checked = true; }); break;
    case AccessibleWindow::Change::Disabled: stateChanged([](QAccessible::State& s) { s.disabled = true; }); break;
    case AccessibleWindow::Change::Pressed: stateChanged([](QAccessible::State& s) { s.pressed = true; }); break;
    case AccessibleWindow::Change::Name: {
        QAccessibleEvent e(child, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&e);
        break;
    }
    default: break;
    }
}

}  // namespace talvaron

// Forms, picture controls and the desktop on Qt. A form is a frameless top-level widget whose
// shape is a mask made of its rectangles. It paints its picture controls, back to front, straight
// from their pictures (Qt double-buffers every window). On a high-density screen the form's dpi
// follows the window's device pixel ratio: its owners hand over pictures made for it, which are
// shown pixel for pixel in the controls' logical rectangles. The mouse goes to the topmost enabled
// visible control under the cursor, and to the control it was pressed on until every button is up.
// Keys typed into a form go through the program's keyboard hooks to the control that has its focus.
//
// On Wayland the window is a translucent surface whose alpha follows the shape (the compositor
// shows the desktop through the cut-out parts), it has a fixed size, and a drag by its surface is
// handed to the compositor (a client cannot place its own window). The cursor's position and the
// window under it come from what the program's windows saw of the pointer, in their surface
// coordinates.
#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QtGui/private/qhighdpiscaling_p.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/desktop_state.h"
#include "platform/form_state.h"
#include "platform/qt/qt_backend.h"
#include "platform/tray.h"

namespace talvaron {

namespace {

class FormWidget;

// Every form of the process, front first (the order the user last brought them to the front).
std::vector<Form*>& Forms() {
    static std::vector<Form*> forms;
    return forms;
}

void MoveToFront(Form* form) {
    auto& forms = Forms();
    forms.erase(std::remove(forms.begin(), forms.end(), form), forms.end());
    forms.insert(forms.begin(), form);
}

// The control that holds the mouse while a button is down.
Image* g_capture = nullptr;

// The form whose input is being handled (menus opened meanwhile belong to it).
Form* g_inputForm = nullptr;

// Where the program's windows last saw the pointer (surface coordinates of that window).
struct PointerSeen {
    QPointer<QWidget> window;
    QPoint local;
    bool inside = false;
} g_pointer;

}  // namespace

struct Form::Impl : FormState {
    Impl() { visible = false; }  // until the window is shown
    FormWidget* widget = nullptr;
    bool systemMove = false;  // the compositor moves the window for the press being held
    std::shared_ptr<const void> life = std::make_shared<int>(0);  // see LifeOf
    bool watchingScreen = false;
    QMetaObject::Connection screenWatch;  // the scale of the screen the window is on
};

struct Image::Impl : ImageState {};

// Qt keeps the windows and the mouse: a session holds nothing of its own.
struct DesktopSession {};

struct BackendAccess {
    static Form::Impl& Of(const Form& form) { return *form.impl_; }
    static Image::Impl& Of(const Image& image) { return *image.impl_; }
};

FormState& StateOf(const Form& form) { return BackendAccess::Of(form); }
ImageState& StateOf(const Image& image) { return BackendAccess::Of(image); }

QImage ToQImage(const Bitmap& picture) {
    if (picture.Empty()) return QImage();
    return QImage(picture.pixels.data(), picture.width, picture.height, picture.width * 3, QImage::Format_BGR888).copy();
}

Bitmap FromQImage(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_BGR888);
    Bitmap out(rgb.width(), rgb.height());
    for (int y = 0; y < out.height; ++y)
        std::memcpy(out.Row(y), rgb.constScanLine(y), static_cast<std::size_t>(out.width) * 3);
    return out;
}

namespace {

// Wraps a control's picture for painting, without a copy, at the size it has in logical pixels.
QImage View(const Bitmap& picture, int dpi) {
    QImage image(picture.pixels.data(), picture.width, picture.height, picture.width * 3, QImage::Format_BGR888);
    image.setDevicePixelRatio(static_cast<qreal>(dpi) / kBaseDpi);
    return image;
}

// The pixels of `picture` (placed at `at`, logical) that cover `area`: whole device pixels, each
// one that touches the area.
QRect PixelsUnder(const QImage& picture, const QPointF& at, const QRect& area) {
    const qreal ratio = picture.devicePixelRatio();
    const int left = std::max(0, static_cast<int>(std::floor((area.left() - at.x()) * ratio)));
    const int top = std::max(0, static_cast<int>(std::floor((area.top() - at.y()) * ratio)));
    const int right = std::min(picture.width(), static_cast<int>(std::ceil((area.x() + area.width() - at.x()) * ratio)));
    const int bottom = std::min(picture.height(), static_cast<int>(std::ceil((area.y() + area.height() - at.y()) * ratio)));
    return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

// The form's controls, back to front, where they lie in `area` (logical pixels of the form). A
// picture made for the painter's device pixel ratio lands pixel for pixel; one made for another
// is scaled smoothly. The painter converts what it draws to the window's pixel format first, and
// it does so for the whole picture it is handed, on its worker threads when the picture is large:
// so a picture that lands pixel for pixel hands over only its part under `area` (a repaint of
// the battery gauge, say, converts the gauge's pixels, not the window's background).
void PaintControls(QPainter& p, const Form& form, const QRect& area) {
    const qreal ratio = p.device()->devicePixelRatio();
    const auto& controls = form.Controls();
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
        const Image* c = *it;
        if (!c->Visible() || c->Picture().Empty()) continue;
        const QImage picture = View(c->Picture(), c->PictureDpi());
        const QRectF at(QPointF(c->Left(), c->Top()), picture.deviceIndependentSize());
        if (!at.intersects(area)) continue;
        const bool scaled = !qFuzzyCompare(picture.devicePixelRatio(), ratio);
        p.setRenderHint(QPainter::SmoothPixmapTransform, scaled);
        if (scaled) {
            p.drawImage(at.topLeft(), picture);
            continue;
        }
        const QRect part = PixelsUnder(picture, at.topLeft(), area);
        if (part.isEmpty()) continue;
        QImage under(picture.constBits() + part.top() * picture.bytesPerLine() + part.left() * 3, part.width(),
                     part.height(), picture.bytesPerLine(), picture.format());
        under.setDevicePixelRatio(picture.devicePixelRatio());
        p.drawImage(at.topLeft() + QPointF(part.topLeft()) / picture.devicePixelRatio(), under);
    }
}

// The dpi of a device pixel ratio: 96 for each 1.0.
int DpiOfRatio(qreal ratio) { return ratio > 0 ? std::max(1, qRound(ratio * kBaseDpi)) : kBaseDpi; }

// A shape in the device pixels of `dpi` as a logical region, each rectangle rounded outward so that
// no pixel of it is lost.
QRegion LogicalRegion(const std::vector<PixelRect>& rects, int dpi) {
    auto down = [dpi](int v) {
        const long long n = static_cast<long long>(v) * kBaseDpi;
        return static_cast<int>(n >= 0 ? n / dpi : -((-n + dpi - 1) / dpi));
    };
    auto up = [&down](int v) { return -down(-v); };
    QRegion region;
    for (const PixelRect& r : rects) {
        if (r.right <= r.left || r.bottom <= r.top) continue;
        const int left = down(r.left), top = down(r.top);
        region += QRect(left, top, up(r.right) - left, up(r.bottom) - top);
    }
    return region;
}

// The form takes the dpi of the screen its window is on, and follows that screen's scale.
void FollowScreen(Form& form);

// The screen a window of that geometry opens on.
QScreen* ScreenOf(const QRect& geometry) {
    QScreen* screen = QGuiApplication::screenAt(geometry.center());
    return screen ? screen : QGuiApplication::primaryScreen();
}

MouseButton ButtonOf(Qt::MouseButton b) {
    if (b == Qt::RightButton) return MouseButton::Right;
    if (b == Qt::MiddleButton) return MouseButton::Middle;
    return MouseButton::Left;
}

class FormWidget : public QWidget {
public:
    explicit FormWidget(Form& form) : form_(form), translucent_(OnWayland()) {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        // A Wayland compositor does not cut a window to its input shape: what lies outside the
        // shape is transparent instead.
        if (translucent_)
            setAttribute(Qt::WA_TranslucentBackground);
        else
            setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
    }
    Form& TheForm() const { return form_; }

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        if (translucent_) ClearOutsideShape(p, e->rect(), mask().isEmpty() ? QRegion(rect()) : mask());
        p.fillRect(e->rect(), QColor(RedOf(kDesktopColor), GreenOf(kDesktopColor), BlueOf(kDesktopColor)));
        PaintControls(p, form_, e->rect());
    }

    // The control under a client point and the point in its coordinates.
    Image* Target(QPoint client, int& x, int& y) const {
        Image* control = g_capture && &g_capture->Parent() == &form_ ? g_capture
                                                                       : form_.ControlAtPos({client.x(), client.y()});
        if (control) {
            x = client.x() - control->Left();
            y = client.y() - control->Top();
        }
        return control;
    }

    // Input runs as the program's work, after Qt's dispatch (see application.cpp): what a handler
    // opens (a menu, a modal window) then gets its window system events. So each event takes the
    // buttons as they were when it happened along: a quick click's release may be dispatched
    // before its press is handled. (The window system maps swapped buttons: left is primary.)
    // While it runs, the form is the one whose input is handled (a handler may destroy the form,
    // and this widget with it: nothing of either is touched after it).
    static bool PrimaryDown(const QMouseEvent* e) { return (e->buttons() & Qt::LeftButton) != 0; }
    void Later(std::function<void()> fn) {
        Form* form = &form_;
        form_.GetDesktop().App().Post([form, life = LifeOf(form_), fn = std::move(fn)] {
            if (life.expired()) return;
            Form* outer = g_inputForm;
            g_inputForm = form;
            fn();
            if (g_inputForm == form) g_inputForm = outer;
        });
    }

    void enterEvent(QEnterEvent* e) override {
        NotePointer(this, e->position());
        QWidget::enterEvent(e);
    }
    void leaveEvent(QEvent* e) override {
        NotePointerLeft(this);
        QWidget::leaveEvent(e);
    }

    void mousePressEvent(QMouseEvent* e) override {
        const QPoint at = e->position().toPoint();
        const MouseButton button = ButtonOf(e->button());
        NotePointer(this, e->position());
        const bool primary = PrimaryDown(e);
        Later([this, at, button, primary] {
            int x = 0, y = 0;
            g_capture = nullptr;
            BackendAccess::Of(form_).systemMove = false;
            Image* target = Target(at, x, y);
            if (!target) return;
            g_capture = target;
            if (target->OnMouseDown) target->OnMouseDown(*target, button, x, y, primary);
        });
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override { mousePressEvent(e); }
    void mouseMoveEvent(QMouseEvent* e) override {
        const QPoint at = e->position().toPoint();
        NotePointer(this, e->position());
        const bool primary = PrimaryDown(e);
        Later([this, at, primary] {
            int x = 0, y = 0;
            Image* target = Target(at, x, y);
            if (target && target->OnMouseMove) target->OnMouseMove(*target, MouseButton::Left, x, y, primary);
        });
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        const QPoint at = e->position().toPoint();
        const MouseButton button = ButtonOf(e->button());
        const bool last = e->buttons() == Qt::NoButton;
        NotePointer(this, e->position());
        const bool primary = PrimaryDown(e);
        Later([this, at, button, last, primary] {
            int x = 0, y = 0;
            Image* target = Target(at, x, y);
            if (last) g_capture = nullptr;
            if (target && target->OnMouseUp) target->OnMouseUp(*target, button, x, y, primary);
        });
    }
    void wheelEvent(QWheelEvent* e) override {
        // Whole notches of 120; a touchpad's smaller steps add up to them.
        wheelRest_ += e->angleDelta().y();
        const int notches = wheelRest_ / 120;
        wheelRest_ -= notches * 120;
        if (notches == 0) return;
        const QPoint at = e->position().toPoint();
        Later([this, at, notches] {
            int x = 0, y = 0;
            Image* target = Target(at, x, y);
            if (target && target->OnMouseWheel) target->OnMouseWheel(*target, notches, x, y);
        });
    }
    void keyPressEvent(QKeyEvent* e) override { DeliverKey(form_, e, true); }
    void keyReleaseEvent(QKeyEvent* e) override {
        if (!e->isAutoRepeat()) DeliverKey(form_, e, false);
    }
    // Tab and Backtab are keys like any other: the program records them.
    bool focusNextPrevChild(bool) override { return false; }
    void closeEvent(QCloseEvent* e) override {
        e->ignore();
        Later([this] { form_.Close(); });
    }
    void moveEvent(QMoveEvent*) override {
        FormState& f = StateOf(form_);
        if (isVisible() && !isMinimized()) {
            f.left = x();
            f.top = y();
        }
    }
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::ActivationChange && isActiveWindow()) MoveToFront(&form_);
        QWidget::changeEvent(e);
    }
    bool event(QEvent* e) override {
        const bool handled = QWidget::event(e);
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
        if (e->type() == QEvent::DevicePixelRatioChange) FollowScreen(form_);
#endif
        if (e->type() == QEvent::ScreenChangeInternal) FollowScreen(form_);
        return handled;
    }

private:
    Form& form_;
    const bool translucent_;
    int wheelRest_ = 0;
};

void FollowScreen(Form& form) {
    Form::Impl& f = BackendAccess::Of(form);
    QWindow* window = f.widget ? f.widget->windowHandle() : nullptr;
    if (!window) return;
    QObject::disconnect(f.screenWatch);
    if (QScreen* screen = window->screen())
        f.screenWatch = QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, f.widget, [&form] { FollowScreen(form); });
    ChangeDpi(form, DpiOfRatio(window->devicePixelRatio()));
}

// The program's windows take their screen's scale, or the largest below it at which each of them
// that shows (and the one about to show) fits the screen's work area: one scale for all of them,
// so the dialogs match the main window and the cursor's, the screen's and the windows' logical
// coordinates stay one system. Qt keeps those coordinates: a lower scale is a smaller scale
// factor of the screen, and Qt maps every geometry, event and paint with it.
struct ScreenScale {
    qreal nativeRatio = 1;   // the screen's device pixel ratio of its own
    qreal nativeFactor = 1;  // the part of it that is Qt's scale factor for the screen
    qreal factor = 1;        // the share of the screen's scale the windows are drawn at
};
std::map<QString, ScreenScale>& ScreenScales() {
    static std::map<QString, ScreenScale> scales;
    return scales;
}
int g_dpiLimit = 0;  // 0: the screens' own scales

// The scale of the screen as it is of its own, noted before the program ever lowers it.
ScreenScale& ScaleOf(QScreen* screen) {
    auto [it, added] = ScreenScales().try_emplace(screen->name());
    if (added) {
        it->second.nativeRatio = screen->devicePixelRatio();
        it->second.nativeFactor = QHighDpiScaling::factor(screen);
    }
    return it->second;
}

// The part of Qt's scale factor that is the screen's own (the rest is the process's, from
// QT_SCALE_FACTOR).
qreal GlobalScaleFactor() {
    bool ok = false;
    const qreal f = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    return ok && f > 0 ? f : 1;
}

// Applies the limit to every screen; the windows that show follow their screen's new scale,
// each keeping its middle where it was.
void ApplyDpiLimit(int limit, Form& showing) {
    if (limit == g_dpiLimit) return;
    g_dpiLimit = limit;
    struct Middle {
        Form* form;
        qreal x, y;  // device pixels
    };
    auto ratioOf = [](const FormState& s) {
        const QScreen* screen = ScreenOf(QRect(s.left, s.top, std::max(1, s.width), std::max(1, s.height)));
        return screen ? screen->devicePixelRatio() : 1.0;
    };
    std::vector<Middle> middles;
    for (Form* f : Forms()) {
        if (f != &showing && !(f->Visible() && !f->Minimized())) continue;
        const FormState& s = StateOf(*f);
        const qreal ratio = ratioOf(s);
        middles.push_back({f, (s.left + s.width / 2.0) * ratio, (s.top + s.height / 2.0) * ratio});
    }
    for (QScreen* screen : QGuiApplication::screens()) {
        ScreenScale& scale = ScaleOf(screen);
        const qreal own = scale.nativeRatio * kBaseDpi;
        const qreal share = limit > 0 && limit < own ? limit / own : 1;
        if (qFuzzyCompare(share, scale.factor)) continue;
        scale.factor = share;
        QHighDpiScaling::setScreenFactor(screen, scale.nativeFactor / GlobalScaleFactor() * share);
    }
    for (const Middle& m : middles) {
        FormState& s = StateOf(*m.form);
        const qreal ratio = ratioOf(s);
        s.left = qRound(m.x / ratio - s.width / 2.0);
        s.top = qRound(m.y / ratio - s.height / 2.0);
        QWidget* w = WidgetOf(*m.form);
        if (m.form == &showing || !w->windowHandle()) continue;  // the window about to show is placed by Show
        w->setGeometry(s.left, s.top, std::max(1, s.width), std::max(1, s.height));
        FollowScreen(*m.form);
    }
}

// Sets the scale for the windows that show and `showing`, on the screen `showing` opens on.
void FitScale(Form& showing, const QRect& geometry) {
    QScreen* screen = ScreenOf(geometry);
    if (!screen) return;
    const ScreenScale& scale = ScaleOf(screen);
    const int own = DpiOfRatio(scale.nativeRatio);
    const qreal ratio = screen->devicePixelRatio();
    const QRect work = screen->availableGeometry();
    const int areaWidth = static_cast<int>(std::floor(work.width() * ratio + 0.5));
    const int areaHeight = static_cast<int>(std::floor(work.height() * ratio + 0.5));
    int dpi = own;
    for (Form* f : Forms())
        if (f == &showing || (f->Visible() && !f->Minimized()))
            dpi = std::min(dpi, DpiToFit(f->Width(), f->Height(), own, areaWidth, areaHeight));
    ApplyDpiLimit(dpi < own ? dpi : 0, showing);
}

// A window that shows lies wholly inside the work area of its screen (off the panels), moved as
// little as it takes. (Where the window system places windows itself, as on Wayland, the place
// is its choice.)
void PlaceInWorkArea(Form::Impl& f) {
    const QScreen* screen = ScreenOf(QRect(f.left, f.top, std::max(1, f.width), std::max(1, f.height)));
    if (!screen) return;
    const QRect work = screen->availableGeometry();
    const Point at = PlaceInsideArea({f.left, f.top, f.left + f.width, f.top + f.height},
                                     {work.left(), work.top(), work.left() + work.width(), work.top() + work.height()});
    f.left = at.x;
    f.top = at.y;
}

void ApplyRegion(Form::Impl& f) {
    if (!f.widget) return;
    if (!f.hasRegion) {
        f.widget->clearMask();
        return;
    }
    QRegion region = LogicalRegion(f.region, f.regionDpi);
    // An empty shape still is a shape: nothing of the window shows (Qt takes an empty mask as none).
    if (region.isEmpty()) region = QRegion(-1, -1, 1, 1);
    f.widget->setMask(region);
}

void Repaint(const ImageState& c, PixelRect area) {
    if (!c.parent) return;
    QWidget* w = WidgetOf(*c.parent);
    if (w) w->update(c.left + area.left, c.top + area.top, area.right - area.left, area.bottom - area.top);
}

void RepaintWhole(const ImageState& c) { Repaint(c, {0, 0, std::max(c.width, c.picture.width), std::max(c.height, c.picture.height)}); }

}  // namespace

QWidget* WidgetOf(const Form& form) { return BackendAccess::Of(form).widget; }

void ClearOutsideShape(QPainter& painter, const QRect& area, const QRegion& shape) {
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(area, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setClipRegion(shape);
}

bool OnWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

Form* MenuOwner() {
    // (Only a form that still exists: one whose handler was running may have been destroyed in a
    // nested loop since.)
    const auto& forms = Forms();
    if (g_inputForm && std::find(forms.begin(), forms.end(), g_inputForm) != forms.end() && g_inputForm->Visible())
        return g_inputForm;
    if (Form* active = FormOfWidget(QApplication::activeWindow()); active && active->Visible()) return active;
    return nullptr;
}

void NotePointer(const QWidget* window, QPointF local) {
    g_pointer.window = const_cast<QWidget*>(window);
    g_pointer.local = local.toPoint();
    g_pointer.inside = true;
}

void NotePointerLeft(const QWidget* window) {
    if (g_pointer.window == window) g_pointer.inside = false;
}

std::weak_ptr<const void> LifeOf(const Form& form) { return BackendAccess::Of(form).life; }

Form* FormOfWidget(const QWidget* widget) {
    for (Form* f : Forms())
        if (BackendAccess::Of(*f).widget == widget) return f;
    return nullptr;
}

QWidget* DialogParent() {
    if (Form* active = FormOfWidget(QApplication::activeWindow()); active && active->Visible()) return WidgetOf(*active);
    for (Form* f : Forms())
        if (f->Visible() && !f->Minimized()) return WidgetOf(*f);
    return nullptr;
}

void ReturnActivation(const Form* owner) {
    QWidget* back = owner && owner->Visible() ? WidgetOf(*owner) : DialogParent();
    if (back) back->activateWindow();
}

// ---- Form

Form::Form(Desktop& desktop) : impl_(std::make_unique<Impl>()) {
    impl_->desktop = &desktop;
    // Pictures made before the first show are made for the main screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) impl_->dpi = DpiOfRatio(screen->devicePixelRatio());
    impl_->widget = new FormWidget(*this);
    Forms().push_back(this);
    InstallFormAccessibility();
    Accessible.Notify = [this](AccessibleWindow::Change change, std::size_t index) { TellAccessibility(*this, change, index); };
    Accessible.Listening = [] { return QAccessible::isActive(); };
}

Form::~Form() {
    if (g_inputForm == this) g_inputForm = nullptr;
    for (Image* c : impl_->controls) {
        if (g_capture == c) g_capture = nullptr;
        c->impl_->parent = nullptr;
    }
    auto& forms = Forms();
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    ForgetFormAccessibility(impl_->widget);
    delete impl_->widget;
}

void Form::SetBounds(int left, int top, int width, int height) {
    if (OnWayland()) {
        FormWidget* w = impl_->widget;
        const bool moved = left != impl_->left || top != impl_->top;
        const bool sameSize = std::max(0, width) == impl_->width && std::max(0, height) == impl_->height;
        // A move while the button pressed on this window is held is the user's drag: the compositor
        // moves the window from here on (until the release), and its position stays the one it had.
        if (moved && sameSize && impl_->visible && g_capture && &g_capture->Parent() == this &&
            QGuiApplication::mouseButtons() != Qt::NoButton && w->windowHandle()) {
            if (impl_->systemMove) return;
            if (w->windowHandle()->startSystemMove()) {
                impl_->systemMove = true;
                return;
            }
        }
        // The compositor neither resizes nor tiles a skinned window.
        w->setFixedSize(std::max(1, width), std::max(1, height));
    }
    impl_->left = left;
    impl_->top = top;
    impl_->width = std::max(0, width);
    impl_->height = std::max(0, height);
    impl_->widget->setGeometry(left, top, std::max(1, impl_->width), std::max(1, impl_->height));
}

void Form::Show() {
    FormWidget* w = impl_->widget;
    w->setWindowTitle(ToQString(Caption));
    if (Owner && WidgetOf(*Owner) && Owner != this) {
        // Kept above its owner by the window manager, without Qt owning the widget.
        w->winId();
        WidgetOf(*Owner)->winId();
        w->windowHandle()->setTransientParent(WidgetOf(*Owner)->windowHandle());
    }
    impl_->visible = true;
    impl_->minimized = false;
    if (!w->isVisible() || w->isMinimized()) {
        FitScale(*this, QRect(impl_->left, impl_->top, std::max(1, impl_->width), std::max(1, impl_->height)));
        PlaceInWorkArea(*impl_);
    }
    const QRect geometry(impl_->left, impl_->top, std::max(1, impl_->width), std::max(1, impl_->height));
    // Drawn for the screen it opens on before it shows, then following the screen it is on.
    QScreen* screen = ScreenOf(geometry);
    if (!w->windowHandle() && screen) {
        w->setScreen(screen);
        ChangeDpi(*this, DpiOfRatio(screen->devicePixelRatio()));
    }
    w->winId();
    if (!impl_->watchingScreen) {
        impl_->watchingScreen = true;
        QObject::connect(w->windowHandle(), &QWindow::screenChanged, w, [this] { FollowScreen(*this); });
    }
    w->setGeometry(geometry);
    ApplyRegion(*impl_);
    if (w->isMinimized())
        w->showNormal();
    else
        w->show();
    FollowScreen(*this);
    MoveToFront(this);
}

void Form::Hide() {
    impl_->visible = false;
    impl_->widget->hide();
}

bool EnterModal(Form& form, ModalSteps& steps) {
    QWidget* widget = WidgetOf(form);
    // The program's other windows take no input while this one is open.
    widget->setWindowModality(Qt::ApplicationModal);
    steps.left = [widget, &form] {
        widget->setWindowModality(Qt::NonModal);
        ReturnActivation(form.Owner);
    };
    return true;
}

void Form::BringToFront() {
    QWidget* w = impl_->widget;
    MoveToFront(this);
    if (!impl_->visible || w->isMinimized()) return;
    w->raise();
    w->activateWindow();
}

bool Form::Minimized() const {
    if (impl_->visible) return impl_->widget->isMinimized();
    return impl_->minimized;
}

void Form::Minimize() {
    impl_->minimized = true;
    if (impl_->visible) impl_->widget->showMinimized();
}

void Form::Restore() {
    impl_->minimized = false;
    if (impl_->widget->isMinimized()) impl_->widget->showNormal();
}

void Form::SetRegion(std::vector<PixelRect> rects, int dpi) {
    impl_->region = std::move(rects);
    impl_->regionDpi = dpi > 0 ? dpi : kBaseDpi;
    impl_->hasRegion = true;
    ApplyRegion(*impl_);
    impl_->widget->update();
}

void Form::ClearRegion() {
    impl_->region.clear();
    impl_->hasRegion = false;
    ApplyRegion(*impl_);
    impl_->widget->update();
}

// ---- Image

Image::Image(Form& parent) : impl_(std::make_unique<Impl>()) { AttachToParent(*this, parent); }

Image::~Image() {
    if (g_capture == this) g_capture = nullptr;
    Form* parent = impl_->parent;
    if (!parent) return;
    RepaintWhole(*impl_);
    RemoveControl(parent->impl_->controls, this);
}

void RepaintControlArea(const Image& image) { RepaintWhole(StateOf(image)); }

void Image::SetPicture(const Bitmap& picture, int dpi) {
    // A picture of another size leaves uncovered what the old one showed.
    if (picture.width != impl_->picture.width || picture.height != impl_->picture.height) RepaintWhole(*impl_);
    ShowPicture(*impl_, picture, dpi);
    const Point size = PictureSize(*impl_);
    SetSize(size.x, size.y);
    RepaintWhole(*impl_);
}

void Image::DropPicture() { impl_->picture = Bitmap(); }

void Image::UpdatePicture(const Bitmap& picture, const PixelRect& changed) {
    PixelRect copied;
    if (!UpdateShownPicture(*impl_, picture, changed, copied)) {
        SetPicture(picture, impl_->pictureDpi);
        return;
    }
    if (copied.right > copied.left) Repaint(*impl_, copied);
}

void Image::BringToFront() {
    if (!impl_->parent) return;
    auto& list = impl_->parent->impl_->controls;
    RemoveControl(list, this);
    list.insert(list.begin(), this);
    RepaintWhole(*impl_);
}

// ---- Desktop

std::shared_ptr<DesktopSession> NewDesktopSession() { return std::make_shared<DesktopSession>(); }
Desktop::~Desktop() = default;

Point Desktop::CursorPos() const {
    if (OnWayland() && g_pointer.window) {
        const QPoint p = g_pointer.window->mapToGlobal(g_pointer.local);
        return {p.x(), p.y()};
    }
    const QPoint p = QCursor::pos();
    return {p.x(), p.y()};
}

Form* Desktop::Foreground() const { return FormOfWidget(QApplication::activeWindow()); }
bool Desktop::IsForeground(const Form& form) const { return Foreground() == &form; }
bool Desktop::PrimaryButtonDown() const { return (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0; }
// The window system swaps the buttons before Qt sees them: what arrives is already logical.
bool Desktop::ButtonsSwapped() const { return false; }

Form* Desktop::WindowFromPoint(Point screen) const {
    if (OnWayland()) {
        // Only the window the pointer is in can be under it; the others' positions are not known.
        Form* f = g_pointer.inside ? FormOfWidget(g_pointer.window.data()) : nullptr;
        return f && f->Visible() && !f->Minimized() && f->ContainsScreenPoint(screen) ? f : nullptr;
    }
    for (Form* f : Forms())
        if (f->ContainsScreenPoint(screen)) return f;
    return nullptr;
}

int Desktop::ScreenWidth() const {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().width() : 0;
}

int Desktop::ScreenHeight() const {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 0;
}

std::vector<Form*> Desktop::VisibleWindows() const {
    std::vector<Form*> out;
    for (Form* f : Forms())
        if (f->Visible() && !f->Minimized()) out.push_back(f);
    return out;
}

void Desktop::SetForeground(Form* form) {
    if (form) form->BringToFront();
}

void Desktop::SetButtonsSwapped(bool) {}
void Desktop::MoveCursor(int x, int y) { QCursor::setPos(x, y); }
void Desktop::WarpCursor(int x, int y) { QCursor::setPos(x, y); }

namespace {

// A press or release of a button at the cursor, handed to the window under it as the window
// system would.
void SendButton(const Desktop& desktop, MouseButton physical, bool down) {
    const Point at = desktop.CursorPos();
    Form* form = desktop.WindowFromPoint(at);
    if (!form) return;
    QWidget* w = WidgetOf(*form);
    const Qt::MouseButton b = physical == MouseButton::Right    ? Qt::RightButton
                              : physical == MouseButton::Middle ? Qt::MiddleButton
                                                                : Qt::LeftButton;
    const QPointF global(at.x, at.y);
    QMouseEvent e(down ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, w->mapFromGlobal(global), global, b,
                  down ? b : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

}  // namespace

// Input on a real desktop always goes through the program's queue.
void Desktop::SetInputQueued(bool) {}
void Desktop::PressButton(MouseButton physical) { SendButton(*this, physical, true); }
void Desktop::ReleaseButton(MouseButton physical) { SendButton(*this, physical, false); }

int ScreenDpiAt(Point at) {
    const QScreen* screen = ScreenOf(QRect(at.x, at.y, 1, 1));
    return screen ? DpiOfRatio(screen->devicePixelRatio()) : kBaseDpi;
}

Bitmap ComposeOwnWindows(const Desktop& desktop, int dpi) {
    return ComposeOwnWindows(desktop, dpi, QRect(0, 0, desktop.ScreenWidth(), desktop.ScreenHeight()), nullptr);
}

Bitmap ComposeOwnWindows(const Desktop& desktop, int dpi, const QRect& area, const Form* only) {
    const qreal ratio = static_cast<qreal>(dpi) / kBaseDpi;
    QImage screen(ToDevice(std::max(1, area.width()), dpi), ToDevice(std::max(1, area.height()), dpi),
                  QImage::Format_RGB32);
    screen.setDevicePixelRatio(ratio);
    const QColor back(RedOf(kDesktopColor), GreenOf(kDesktopColor), BlueOf(kDesktopColor));
    screen.fill(back);
    QPainter p(&screen);
    p.translate(-area.topLeft());
    const std::vector<Form*> windows = desktop.VisibleWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        const Form& f = **it;
        if (only && &f != only) continue;
        const QRect area(0, 0, f.Width(), f.Height());
        p.save();
        p.translate(f.Left(), f.Top());
        p.setClipRegion(f.HasRegion() ? LogicalRegion(f.Region(), f.RegionDpi()) & area : QRegion(area));
        p.fillRect(area, back);
        PaintControls(p, f, area);
        p.restore();
    }
    p.end();
    return FromQImage(screen);
}

}  // namespace talvaron

// In-memory windows, picture controls and desktop for tests and the command-line tool.
#include <algorithm>

#include "platform/form.h"
#include "platform/desktop_state.h"
#include "platform/form_state.h"

#include "platform/application.h"
#include "platform/color_dialog.h"
#include "platform/file_dialog.h"
#include "platform/headless/desktop_model.h"
#include "platform/keyboard.h"

namespace talvaron {

// Adds nothing to FormState, so StateOf can hand out this same object as a plain FormState.
// Image::Impl does likewise with ImageState.
struct Form::Impl : FormState {};

struct Image::Impl : ImageState {};

// The one way from free functions to the private impl_ of forms, pictures and desktops. Session is
// defined further down because DesktopSession is not complete yet here.
struct BackendAccess {
    static Form::Impl& Of(const Form& form) { return *form.impl_; }
    static Image::Impl& Of(const Image& image) { return *image.impl_; }
    static struct DesktopSession& Session(const Desktop& desktop);
};

FormState& StateOf(const Form& form) { return BackendAccess::Of(form); }
ImageState& StateOf(const Image& image) { return BackendAccess::Of(image); }

// What every program on the desktop shares.
struct DesktopSession {
    std::vector<Form*> forms;  // front first
    Form* foreground = nullptr;
    Point cursor;
    bool swapped = false;
    bool buttons[3] = {false, false, false};  // physical left, right, middle
    Image* capture = nullptr;
    DesktopModel model;
    std::vector<Form*> modal;  // modal windows, innermost last
    // Events go through the programs' queues instead of straight to the handlers (see
    // Desktop::SetInputQueued).
    bool queued = false;

    // The control under the cursor and the client coordinates of the cursor in it.
    Image* Target(int& x, int& y) {
        Image* control = capture;
        if (!control) {
            Form* form = nullptr;
            for (Form* f : forms)
                if (f->ContainsScreenPoint(cursor)) {
                    form = f;
                    break;
                }
            if (form) control = form->ControlAtPos(form->ScreenToClient(cursor));
        }
        if (control) {
            Form& form = control->Parent();
            x = cursor.x - form.Left() - control->Left();
            y = cursor.y - form.Top() - control->Top();
        }
        return control;
    }
    MouseButton Logical(MouseButton physical) const {
        if (!swapped || physical == MouseButton::Middle) return physical;
        return physical == MouseButton::Left ? MouseButton::Right : MouseButton::Left;
    }
    bool AnyButtonDown() const { return buttons[0] || buttons[1] || buttons[2]; }
    // Whether the control still exists (a queued event may outlive the window it was meant for).
    bool Alive(const Image* control) const {
        for (const Form* f : forms)
            for (const Image* c : f->Controls())
                if (c == control) return true;
        return false;
    }
    // While a modal window is open, only it (and windows of other programs) takes the mouse; while
    // a colour or file dialog is open, none of its program's windows does.
    bool Blocked(const Form* form) const {
        if (!form) return false;
        const Application& app = form->GetDesktop().App();
        for (const ColorDialog* dialog : model.OpenColorDialogs)
            if (&dialog->GetDesktop().App() == &app) return true;
        for (const FileDialog* d : model.OpenFileDialogs)
            if (&d->GetDesktop().App() == &app) return true;
        if (modal.empty()) return false;
        const Form* top = modal.back();
        return form != top && &app == &top->GetDesktop().App();
    }
};

DesktopSession& BackendAccess::Session(const Desktop& desktop) { return *desktop.impl_->session; }

// ---- Form

Form::Form(Desktop& desktop) : impl_(std::make_unique<Impl>()) {
    impl_->desktop = &desktop;
    impl_->dpi = WindowDpiOf(desktop.impl_->session->model);
    desktop.impl_->session->forms.insert(desktop.impl_->session->forms.begin(), this);
}

Form::~Form() {
    // Controls may outlive the form. Without a parent, their destructor returns early instead of
    // reaching into a destroyed form.
    for (Image* c : impl_->controls) c->impl_->parent = nullptr;
    // The desktop can have gone first; its destructor then already took this form off the shared
    // list.
    if (!impl_->desktop) return;
    auto& d = *impl_->desktop->impl_->session;
    d.modal.erase(std::remove(d.modal.begin(), d.modal.end(), this), d.modal.end());
    d.forms.erase(std::remove(d.forms.begin(), d.forms.end(), this), d.forms.end());
    if (d.foreground == this) d.foreground = nullptr;
    // Has to be done here: the controls have just lost their parent, so ~Image would no longer
    // find the session to clear the capture.
    for (Image* c : impl_->controls)
        if (d.capture == c) d.capture = nullptr;
}

void Form::SetBounds(int left, int top, int width, int height) {
    impl_->left = left;
    impl_->top = top;
    impl_->width = std::max(0, width);
    impl_->height = std::max(0, height);
}
int WindowDpiOf(const DesktopModel& model) {
    return model.WindowDpiLimit > 0 ? std::min(model.Dpi, model.WindowDpiLimit) : model.Dpi;
}

PixelRect ScreenPixels(const DesktopModel& model) {
    if (model.ScreenPixelWidth > 0 && model.ScreenPixelHeight > 0)
        return {0, 0, model.ScreenPixelWidth, model.ScreenPixelHeight};
    return {0, 0, ToDevice(model.ScreenWidth, model.Dpi), ToDevice(model.ScreenHeight, model.Dpi)};
}

PixelRect WorkAreaPixels(const DesktopModel& model) {
    PixelRect area = ScreenPixels(model);
    area.bottom = std::max(area.top, area.bottom - ToDevice(kTaskbarHeight, model.Dpi));
    return area;
}

namespace {

// The windows of every program on the desktop take the screen's scale, or the largest below it
// at which each of them that shows (and `showing`, when given) fits the work area.
void FitScale(DesktopSession& session, Form* showing) {
    DesktopModel& model = session.model;
    const PixelRect work = WorkAreaPixels(model);
    int dpi = model.Dpi;
    for (Form* f : session.forms)
        if (f == showing || (f->Visible() && !f->Minimized()))
            dpi = std::min(dpi, DpiToFit(f->Width(), f->Height(), model.Dpi, work.Width(), work.Height()));
    model.WindowDpiLimit = dpi < model.Dpi ? dpi : 0;
    const int now = WindowDpiOf(model);
    // Drawn smaller or larger, the window about to show keeps its middle where it was on the
    // screen (a window centred on the screen stays centred).
    if (showing && StateOf(*showing).dpi != now) {
        Form& f = *showing;
        const int was = StateOf(f).dpi;
        const int cx = ToDevice(f.Left(), was) + ToDevice(f.Width(), was) / 2;
        const int cy = ToDevice(f.Top(), was) + ToDevice(f.Height(), was) / 2;
        f.SetBounds(LogicalPixelOf(cx - ToDevice(f.Width(), now) / 2, now),
                    LogicalPixelOf(cy - ToDevice(f.Height(), now) / 2, now), f.Width(), f.Height());
    }
    const std::vector<Form*> forms = session.forms;  // a handler may add or remove windows
    for (Form* f : forms) ChangeDpi(*f, now);
}

// The window moved wholly inside the work area, as little as it takes.
void PlaceOnScreen(Form& form, const DesktopModel& model) {
    const int dpi = WindowDpiOf(model);
    const PixelRect work = WorkAreaPixels(model);
    const int w = ToDevice(form.Width(), dpi), h = ToDevice(form.Height(), dpi);
    const int x = ToDevice(form.Left(), dpi), y = ToDevice(form.Top(), dpi);
    const Point at = PlaceInsideArea({x, y, x + w, y + h}, work);
    if (at.x == x && at.y == y) return;
    // The logical place whose device pixels lie inside, rounding as the screen does.
    auto logical = [dpi](int device, int length, int low, int high) {
        int v = LogicalPixelOf(device, dpi);
        while (ToDevice(v, dpi) + length > high && ToDevice(v, dpi) > low) --v;
        while (ToDevice(v, dpi) < low) ++v;
        return v;
    };
    form.SetBounds(at.x == x ? form.Left() : logical(at.x, w, work.left, work.right),
                   at.y == y ? form.Top() : logical(at.y, h, work.top, work.bottom), form.Width(), form.Height());
}

}  // namespace

void Form::Show() {
    if (impl_->desktop && (!impl_->visible || impl_->minimized)) {
        DesktopSession& session = *impl_->desktop->impl_->session;
        FitScale(session, this);
        PlaceOnScreen(*this, session.model);
    }
    impl_->visible = true;
    impl_->minimized = false;
}
void Form::Hide() { impl_->visible = false; }

bool EnterModal(Form& form, ModalSteps& steps) {
    Desktop* desktop = StateOf(form).desktop;
    DesktopSession& session = BackendAccess::Session(*desktop);
    session.modal.push_back(&form);
    steps.shown = [desktop, &form] { desktop->SetForeground(&form); };
    steps.leaving = [&session, &form] {
        session.modal.erase(std::remove(session.modal.begin(), session.modal.end(), &form), session.modal.end());
    };
    return true;
}

void Form::BringToFront() {
    // Raises the window without making it the foreground one; ShowModal therefore calls
    // SetForeground as well.
    if (!impl_->desktop) return;
    auto& forms = impl_->desktop->impl_->session->forms;
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    forms.insert(forms.begin(), this);
}

bool Form::Minimized() const { return impl_->minimized; }
void Form::Minimize() { impl_->minimized = true; }
void Form::Restore() { impl_->minimized = false; }

void Form::SetRegion(std::vector<PixelRect> rects, int dpi) {
    impl_->region = std::move(rects);
    impl_->regionDpi = dpi > 0 ? dpi : kBaseDpi;
    // Kept apart from the list, so a region without rectangles differs from having no region.
    impl_->hasRegion = true;
}
void Form::ClearRegion() {
    impl_->region.clear();
    impl_->hasRegion = false;
}

// ---- Image

Image::Image(Form& parent) : impl_(std::make_unique<Impl>()) { AttachToParent(*this, parent); }

Image::~Image() {
    Form* parent = impl_->parent;
    // Null when the form was destroyed first; it has then dropped the control and the capture
    // itself.
    if (!parent) return;
    RemoveControl(parent->impl_->controls, this);
    if (Desktop* desktop = parent->impl_->desktop)
        if (desktop->impl_->session->capture == this) desktop->impl_->session->capture = nullptr;
}

// The in-memory desktop draws a window whole when it is captured: nothing to repaint.
void RepaintControlArea(const Image&) {}

void Image::SetPicture(const Bitmap& picture, int dpi) {
    ShowPicture(*impl_, picture, dpi);
    // The control takes the size of its picture, as PictureSize derives it after ShowPicture has
    // stored picture and dpi.
    const Point size = PictureSize(*impl_);
    SetSize(size.x, size.y);
}
// Gives up the pixels but keeps the control's size and pictureDpi.
void Image::DropPicture() { impl_->picture = Bitmap(); }
void Image::UpdatePicture(const Bitmap& picture, const PixelRect& changed) {
    PixelRect copied;
    // When the shown picture cannot be updated in place, the whole new one is set at the dpi
    // already recorded.
    if (!UpdateShownPicture(*impl_, picture, changed, copied)) SetPicture(picture, impl_->pictureDpi);
}

void Image::BringToFront() {
    if (!impl_->parent) return;
    auto& list = impl_->parent->impl_->controls;
    RemoveControl(list, this);
    list.insert(list.begin(), this);
}

// ---- Desktop

std::shared_ptr<DesktopSession> NewDesktopSession() { return std::make_shared<DesktopSession>(); }

Desktop::~Desktop() {
    // Windows may outlive their desktop: they are cut loose first, then those without a desktop
    // leave the shared list. Windows made through other desktops on the session stay.
    for (Form* f : impl_->session->forms)
        if (f->impl_->desktop == this) f->impl_->desktop = nullptr;
    auto& forms = impl_->session->forms;
    forms.erase(std::remove_if(forms.begin(), forms.end(), [](Form* f) { return f->impl_->desktop == nullptr; }),
                forms.end());
}

Point Desktop::CursorPos() const { return impl_->session->cursor; }
Form* Desktop::Foreground() const { return impl_->session->foreground; }
bool Desktop::IsForeground(const Form& form) const { return impl_->session->foreground == &form; }
// With swapped buttons the primary one is the physical right, index 1.
bool Desktop::PrimaryButtonDown() const { return impl_->session->buttons[impl_->session->swapped ? 1 : 0]; }
bool Desktop::ButtonsSwapped() const { return impl_->session->swapped; }

int Desktop::ScreenWidth() const {
    const DesktopModel& model = impl_->session->model;
    return LogicalLength(ScreenPixels(model).Width(), WindowDpiOf(model));
}
int Desktop::ScreenHeight() const {
    const DesktopModel& model = impl_->session->model;
    return LogicalLength(ScreenPixels(model).Height(), WindowDpiOf(model));
}

std::vector<Form*> Desktop::VisibleWindows() const {
    std::vector<Form*> out;
    for (Form* f : impl_->session->forms)
        if (f->Visible() && !f->Minimized()) out.push_back(f);
    return out;
}

DesktopModel& ModelOf(const Desktop& desktop) { return desktop.impl_->session->model; }

void SetScreenDpi(Desktop& desktop, int dpi) {
    if (dpi <= 0) return;
    DesktopSession& session = BackendAccess::Session(desktop);
    session.model.Dpi = dpi;
    // Every program's windows on the shared desktop, hidden ones included.
    FitScale(session, nullptr);
    const std::vector<Form*> forms = session.forms;
    for (Form* f : forms)
        if (f->Visible() && !f->Minimized()) PlaceOnScreen(*f, session.model);
}

Form* Desktop::WindowFromPoint(Point screen) const {
    for (Form* f : impl_->session->forms)
        if (f->ContainsScreenPoint(screen)) return f;
    return nullptr;
}

void Desktop::SetForeground(Form* form) {
    Form* before = impl_->session->foreground;
    // Set before the listeners run, so a handler that asks for the foreground window gets the new
    // one.
    impl_->session->foreground = form;
    // The programs whose window lost or gained the foreground hear of it, once per change of program.
    const Application* was = before && before->impl_->desktop ? &before->GetDesktop().App() : nullptr;
    const Application* now = form && form->impl_->desktop ? &form->GetDesktop().App() : nullptr;
    if (was != now) {
        // A copy, since a handler may add or remove listeners. The losing program hears of it
        // before the gaining one.
        const std::vector<ApplicationEvents*> listeners = impl_->session->model.ActivationListeners;
        for (ApplicationEvents* l : listeners)
            if (&l->GetDesktop().App() == was && l->OnDeactivate) l->OnDeactivate();
        for (ApplicationEvents* l : listeners)
            if (&l->GetDesktop().App() == now && l->OnActivate) l->OnActivate();
    }
    // Null just clears the foreground; otherwise the window is also raised to the front.
    if (!form) return;
    auto& forms = impl_->session->forms;
    forms.erase(std::remove(forms.begin(), forms.end(), form), forms.end());
    forms.insert(forms.begin(), form);
}

void Desktop::SetButtonsSwapped(bool swapped) { impl_->session->swapped = swapped; }

namespace {

enum class MouseEventKind { Down, Move, Up };

// Hands one mouse event to its control: at once, or through the queue of the control's program,
// with what was true when the event happened (the program reads the rest when it handles it).
void Deliver(DesktopSession& session, Image* target, MouseEventKind kind, MouseButton button, int x, int y) {
    const bool primaryDown = session.buttons[session.swapped ? 1 : 0];
    auto run = [&session, target, kind, button, x, y, primaryDown] {
        if (!session.Alive(target)) return;
        const Image::MouseHandler& handler = kind == MouseEventKind::Down ? target->OnMouseDown
                                             : kind == MouseEventKind::Up ? target->OnMouseUp
                                                                          : target->OnMouseMove;
        if (handler) handler(*target, button, x, y, primaryDown);
    };
    if (session.queued)
        target->Parent().GetDesktop().App().Post(run);
    else
        run();
}

}  // namespace

void Desktop::SetInputQueued(bool on) { impl_->session->queued = on; }

void Desktop::MoveCursor(int x, int y) {
    impl_->session->cursor = {x, y};
    int cx = 0, cy = 0;
    Image* target = impl_->session->Target(cx, cy);
    if (target && impl_->session->Blocked(&target->Parent())) return;
    if (target) Deliver(*impl_->session, target, MouseEventKind::Move, MouseButton::Left, cx, cy);
}

// Unlike MoveCursor, this tells no control about the new position.
void Desktop::WarpCursor(int x, int y) { impl_->session->cursor = {x, y}; }

void Desktop::PressButton(MouseButton physical) {
    impl_->session->buttons[static_cast<int>(physical)] = true;
    if (impl_->session->capture == nullptr) {
        if (Form* window = WindowFromPoint(impl_->session->cursor)) SetForeground(window);
    }
    int cx = 0, cy = 0;
    Image* target = impl_->session->Target(cx, cy);
    if (!target || impl_->session->Blocked(&target->Parent())) return;
    impl_->session->capture = target;
    Deliver(*impl_->session, target, MouseEventKind::Down, impl_->session->Logical(physical), cx, cy);
}

void Desktop::ReleaseButton(MouseButton physical) {
    impl_->session->buttons[static_cast<int>(physical)] = false;
    int cx = 0, cy = 0;
    Image* target = impl_->session->Target(cx, cy);
    if (!impl_->session->AnyButtonDown()) impl_->session->capture = nullptr;
    if (target) Deliver(*impl_->session, target, MouseEventKind::Up, impl_->session->Logical(physical), cx, cy);
}

}  // namespace talvaron

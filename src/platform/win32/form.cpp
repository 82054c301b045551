// Forms, picture controls and the desktop on Windows. A form is a borderless top-level window
// (WS_POPUP with a taskbar button) created when it is first shown; its shape is a window region
// made of its rectangles. The form paints all its picture controls, back to front, into one memory
// bitmap and copies that to the screen, so nothing flickers. The mouse goes to the topmost enabled
// visible control under the cursor, and to the control it was pressed on (with the mouse captured)
// until every button is up. Keys typed into a form go to the control that has its focus.
#include <windows.h>
#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "platform/application.h"
#include "platform/controls.h"
#include "platform/form.h"
#include "platform/desktop_state.h"
#include "platform/form_state.h"
#include "platform/gdi/dib24.h"
#include "platform/win32/win32_window.h"

namespace talvaron {

namespace {

constexpr wchar_t kDefaultFormClass[] = L"TalvaronForm";

// Every form window of the process, for mapping a window back to its form.
std::map<HWND, Form*>& Windows() {
    static std::map<HWND, Form*> windows;
    return windows;
}

LRESULT CALLBACK FormWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace

// What the desktops of one process share: the control that holds the mouse capture.
struct DesktopSession {
    Image* capture = nullptr;
};

struct Form::Impl : FormState {
    Impl() { visible = false; }  // until the window is shown
    HWND window = nullptr;
};

struct Image::Impl : ImageState {
    std::vector<std::uint8_t> dib;  // the picture with its rows padded to four bytes
};

struct BackendAccess {
    static Form::Impl& Of(const Form& form) { return *form.impl_; }
    static Image::Impl& Of(const Image& image) { return *image.impl_; }
    static Desktop::Impl& Of(const Desktop& desktop) { return *desktop.impl_; }
};

FormState& StateOf(const Form& form) { return BackendAccess::Of(form); }
ImageState& StateOf(const Image& image) { return BackendAccess::Of(image); }

namespace {

// The window region of a shape: all its rectangles in one region.
HRGN MakeRegion(const std::vector<PixelRect>& rects) {
    std::vector<RECT> valid;
    valid.reserve(rects.size());
    for (const PixelRect& r : rects)
        if (r.right > r.left && r.bottom > r.top) valid.push_back(RECT{r.left, r.top, r.right, r.bottom});
    if (valid.empty()) return CreateRectRgn(0, 0, 0, 0);
    std::vector<std::uint8_t> data(sizeof(RGNDATAHEADER) + valid.size() * sizeof(RECT));
    auto* header = reinterpret_cast<RGNDATAHEADER*>(data.data());
    header->dwSize = sizeof(RGNDATAHEADER);
    header->iType = RDH_RECTANGLES;
    header->nCount = static_cast<DWORD>(valid.size());
    header->nRgnSize = static_cast<DWORD>(valid.size() * sizeof(RECT));
    RECT bound = valid.front();
    for (const RECT& r : valid) {
        bound.left = std::min(bound.left, r.left);
        bound.top = std::min(bound.top, r.top);
        bound.right = std::max(bound.right, r.right);
        bound.bottom = std::max(bound.bottom, r.bottom);
    }
    header->rcBound = bound;
    std::copy(valid.begin(), valid.end(), reinterpret_cast<RECT*>(data.data() + sizeof(RGNDATAHEADER)));
    HRGN region = ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), reinterpret_cast<RGNDATA*>(data.data()));
    if (region) return region;
    // Some systems limit the size of one region: build it piece by piece instead.
    region = CreateRectRgn(0, 0, 0, 0);
    for (const RECT& r : valid) {
        HRGN piece = CreateRectRgn(r.left, r.top, r.right, r.bottom);
        CombineRgn(region, region, piece, RGN_OR);
        DeleteObject(piece);
    }
    return region;
}

void ApplyRegion(HWND window, const Form::Impl& f) {
    if (!window) return;
    if (!f.hasRegion) {
        SetWindowRgn(window, nullptr, TRUE);
        return;
    }
    // The shape in the window's device pixels: a shape made for another dpi is rescaled edge by
    // edge, so that its runs stay joined.
    std::vector<PixelRect> rects = f.region;
    if (f.regionDpi != f.dpi)
        for (PixelRect& r : rects) {
            auto at = [&](int v) { return ToDevice(LogicalLength(v, f.regionDpi), f.dpi); };
            r = {at(r.left), at(r.top), at(r.right), at(r.bottom)};
        }
    // The system owns the region from now on.
    SetWindowRgn(window, MakeRegion(rects), TRUE);
}

using DpiOfWindow = UINT(WINAPI*)(HWND);
using DpiOfSystem = UINT(WINAPI*)();

}  // namespace

namespace {

// The scale of the program's windows is at most this dpi (0: no limit): lowered so that its
// windows fit a monitor too small for them at the monitor's own dpi.
int dpiLimit = 0;

int Limited(int dpi) { return dpiLimit > 0 ? std::min(dpi, dpiLimit) : dpi; }

int ScreenDpi() {
    static const DpiOfSystem ofSystem = User32Function<DpiOfSystem>("GetDpiForSystem");
    if (ofSystem) return static_cast<int>(ofSystem());
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : kBaseDpi;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : kBaseDpi;
}

// The monitor's own dpi (shcore's GetDpiForMonitor, effective dpi), else the system's.
int MonitorDpi(HMONITOR monitor) {
    using DpiOfMonitor = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    static const DpiOfMonitor ofMonitor = [] {
        HMODULE shcore = LoadLibraryW(L"shcore.dll");
        return shcore ? reinterpret_cast<DpiOfMonitor>(reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")))
                      : nullptr;
    }();
    UINT x = 0, y = 0;
    if (ofMonitor && monitor && ofMonitor(monitor, 0, &x, &y) == S_OK && y > 0) return static_cast<int>(y);
    return ScreenDpi();
}

}  // namespace

int SystemDpi() { return Limited(ScreenDpi()); }

int WindowDpi(HWND window) {
    static const DpiOfWindow ofWindow = User32Function<DpiOfWindow>("GetDpiForWindow");
    const UINT dpi = ofWindow && window ? ofWindow(window) : 0;
    return Limited(dpi > 0 ? static_cast<int>(dpi) : ScreenDpi());
}

POINT ScreenToDevice(int x, int y) {
    const int dpi = SystemDpi();
    return POINT{ToDevice(x, dpi), ToDevice(y, dpi)};
}

Point ScreenFromDevice(POINT p) {
    const int dpi = SystemDpi();
    return {LogicalPixelOf(p.x, dpi), LogicalPixelOf(p.y, dpi)};
}

namespace {

// The form's bounds in device pixels.
RECT DeviceBounds(const Form::Impl& f) {
    return RECT{ToDevice(f.left, f.dpi), ToDevice(f.top, f.dpi), ToDevice(f.left + f.width, f.dpi),
                ToDevice(f.top + f.height, f.dpi)};
}


}  // namespace

// ---- Form

Form::Form(Desktop& desktop) : impl_(std::make_unique<Impl>()) {
    impl_->desktop = &desktop;
    impl_->dpi = SystemDpi();
    Accessible.Notify = [this](AccessibleWindow::Change change, std::size_t index) {
        TellAccessibility(impl_->window, change, index);
    };
}

Form::~Form() {
    for (Image* c : impl_->controls) {
        if (impl_->desktop && impl_->desktop->impl_->session->capture == c) impl_->desktop->impl_->session->capture = nullptr;
        c->impl_->parent = nullptr;
    }
    if (HWND window = impl_->window) {
        impl_->window = nullptr;
        Windows().erase(window);
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        DestroyWindow(window);
    }
}

void Form::SetBounds(int left, int top, int width, int height) {
    impl_->left = left;
    impl_->top = top;
    impl_->width = std::max(0, width);
    impl_->height = std::max(0, height);
    HWND window = impl_->window;
    if (!window) return;
    if (IsIconic(window)) {
        // Minimised: the bounds are where the window comes back to.
        WINDOWPLACEMENT placement{};
        placement.length = sizeof(placement);
        GetWindowPlacement(window, &placement);
        placement.rcNormalPosition = DeviceBounds(*impl_);
        SetWindowPlacement(window, &placement);
        return;
    }
    const RECT r = DeviceBounds(*impl_);
    SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace {

// The form at the dpi its window has now (after a change of the limit): its size and pictures
// follow the dpi, and it keeps its middle where it was on the screen (a window centred on the
// screen stays centred).
void FollowWindowDpi(Form& form) {
    Form::Impl& f = BackendAccess::Of(form);
    HWND window = f.window;
    const int dpi = window ? WindowDpi(window) : SystemDpi();
    if (dpi == f.dpi) return;
    const RECT before = DeviceBounds(f);
    ChangeDpi(form, dpi);
    f.left = LogicalPixelOf((before.left + before.right) / 2 - ToDevice(f.width, dpi) / 2, dpi);
    f.top = LogicalPixelOf((before.top + before.bottom) / 2 - ToDevice(f.height, dpi) / 2, dpi);
    if (!window) return;
    ApplyRegion(window, f);
    const RECT r = DeviceBounds(f);
    SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(window, nullptr, FALSE);
}

// Before a window shows: the program's windows take the scale of the monitor, or the largest
// below it at which each of them that shows, and this one, fits the monitor's work area; then
// this one is moved wholly inside the work area (off the taskbar), as little as it takes.
void FitOnScreen(Form& form) {
    Form::Impl& f = BackendAccess::Of(form);
    HWND window = f.window;
    RECT bounds = DeviceBounds(f);
    HMONITOR monitor = MonitorFromRect(&bounds, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!monitor || !GetMonitorInfoW(monitor, &info)) return;
    const RECT work = info.rcWork;
    const int monitorDpi = MonitorDpi(monitor);
    int dpi = monitorDpi;
    for (const auto& [w, other] : Windows()) {
        const Form::Impl& o = BackendAccess::Of(*other);
        if (other != &form && !(o.visible && IsWindowVisible(w) && !IsIconic(w))) continue;
        dpi = std::min(dpi, DpiToFit(o.width, o.height, monitorDpi, work.right - work.left, work.bottom - work.top));
    }
    const int limit = dpi < monitorDpi ? dpi : 0;
    if (limit != dpiLimit) {
        dpiLimit = limit;
        std::vector<Form*> forms;
        for (const auto& [w, other] : Windows()) forms.push_back(other);
        for (Form* other : forms) FollowWindowDpi(*other);
    }
    FollowWindowDpi(form);
    const RECT r = DeviceBounds(f);
    const Point at = PlaceInsideArea({r.left, r.top, r.right, r.bottom}, {work.left, work.top, work.right, work.bottom});
    if (at.x != r.left || at.y != r.top)
        SetWindowPos(window, nullptr, at.x, at.y, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

void Form::Show() {
    HWND window = WindowOf(*this);
    if (!window) return;
    SetWindowTextW(window, Wide(Caption).c_str());
    if (!IsWindowVisible(window) || IsIconic(window)) FitOnScreen(*this);
    impl_->visible = true;
    impl_->minimized = false;
    ShowWindow(window, IsIconic(window) ? SW_RESTORE : SW_SHOW);
    UpdateWindow(window);
}

void Form::Hide() {
    impl_->visible = false;
    if (impl_->window) ShowWindow(impl_->window, SW_HIDE);
}

bool EnterModal(Form& form, ModalSteps& steps) {
    HWND window = WindowOf(form);
    if (!window) return false;
    // The program's other windows take no input while this one is open.
    struct Disabling {
        HWND self;
        std::vector<HWND> windows;
    };
    auto disabling = std::make_shared<Disabling>(Disabling{window, {}});
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM param) -> BOOL {
            auto* d = reinterpret_cast<Disabling*>(param);
            if (w != d->self && IsWindowVisible(w) && IsWindowEnabled(w)) {
                EnableWindow(w, FALSE);
                d->windows.push_back(w);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(disabling.get()));
    // Enabled again before this one hides, so that the activation goes back to them.
    steps.leaving = [disabling] {
        for (HWND w : disabling->windows)
            if (IsWindow(w)) EnableWindow(w, TRUE);
    };
    return true;
}

void Form::BringToFront() {
    HWND window = impl_->window;
    if (!window) return;
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    if (impl_->visible && !IsIconic(window)) ForceForeground(window);
}

bool Form::Minimized() const {
    if (impl_->window && impl_->visible) return IsIconic(impl_->window) != FALSE;
    return impl_->minimized;
}

void Form::Minimize() {
    impl_->minimized = true;
    if (impl_->window && impl_->visible) ShowWindow(impl_->window, SW_MINIMIZE);
}

void Form::Restore() {
    impl_->minimized = false;
    if (impl_->window && IsIconic(impl_->window)) ShowWindow(impl_->window, SW_RESTORE);
}

void Form::SetRegion(std::vector<PixelRect> rects, int dpi) {
    impl_->region = std::move(rects);
    impl_->regionDpi = dpi > 0 ? dpi : kBaseDpi;
    impl_->hasRegion = true;
    ApplyRegion(impl_->window, *impl_);
}

void Form::ClearRegion() {
    impl_->region.clear();
    impl_->hasRegion = false;
    ApplyRegion(impl_->window, *impl_);
}

// ---- the window behind a form

HWND WindowOf(Form& form) {
    Form::Impl& f = BackendAccess::Of(form);
    if (f.window) return f.window;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    const std::wstring className = form.ClassName.empty() ? std::wstring(kDefaultFormClass) : Wide(form.ClassName);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    if (!GetClassInfoExW(instance, className.c_str(), &wc)) {
        wc = WNDCLASSEXW{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = FormWindowProc;
        wc.hInstance = instance;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        // The executable's first icon (if it has one) on the taskbar button.
        wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
        if (!wc.hIcon) wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
        wc.lpszClassName = className.c_str();
        if (!RegisterClassExW(&wc)) return nullptr;
    }
    // An owned window stays above its owner: without one, a dialog can fall behind the main
    // window when the user clicks that.
    HWND owner = form.Owner && form.Owner != &form ? WindowOf(const_cast<Form&>(*form.Owner)) : nullptr;
    const RECT bounds = DeviceBounds(f);
    HWND window = CreateWindowExW(WS_EX_APPWINDOW, className.c_str(), Wide(form.Caption).c_str(),
                                  WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX, bounds.left, bounds.top,
                                  bounds.right - bounds.left, bounds.bottom - bounds.top, owner, nullptr, instance,
                                  &form);
    if (!window) return nullptr;
    f.window = window;
    Windows()[window] = &form;
    // Opened on a monitor of another dpi than the system's: sized for it, and its pictures made anew.
    if (const int dpi = WindowDpi(window); dpi != f.dpi) {
        ChangeDpi(form, dpi);
        const RECT r = DeviceBounds(f);
        SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ApplyRegion(window, f);
    return window;
}

Form* FormOf(HWND window) {
    if (!window) return nullptr;
    HWND root = GetAncestor(window, GA_ROOT);
    auto it = Windows().find(root ? root : window);
    return it == Windows().end() ? nullptr : it->second;
}

HWND DialogOwnerWindow() {
    HWND active = GetActiveWindow();
    if (active && IsWindowVisible(active) && FormOf(active)) return GetAncestor(active, GA_ROOT);
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT))
        if (IsWindowVisible(w) && !IsIconic(w) && Windows().count(w)) return w;
    return nullptr;
}

bool ForceForeground(HWND window) {
    if (!window) return false;
    if (GetForegroundWindow() == window) return true;
    if (SetForegroundWindow(window) && GetForegroundWindow() == window) return true;
    // The foreground lock refused: share the input state of the foreground thread for a moment.
    HWND foreground = GetForegroundWindow();
    const DWORD self = GetCurrentThreadId();
    const DWORD other = foreground ? GetWindowThreadProcessId(foreground, nullptr) : 0;
    const bool attached = other != 0 && other != self && AttachThreadInput(self, other, TRUE);
    BringWindowToTop(window);
    SetForegroundWindow(window);
    if (attached) AttachThreadInput(self, other, FALSE);
    if (GetForegroundWindow() == window) return true;
    // Last resort: a synthetic ALT press makes this thread the one with the last input.
    INPUT alt[2]{};
    alt[0].type = INPUT_KEYBOARD;
    alt[0].ki.wVk = VK_MENU;
    alt[1] = alt[0];
    alt[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, alt, sizeof(INPUT));
    SetForegroundWindow(window);
    return GetForegroundWindow() == window;
}

namespace {

// Draws the form's controls where they lie in `area` (client device pixels), back to front, into
// the device context through one memory bitmap of the area's size. A repaint of a small part (the
// battery gauge at each report) thus fills, draws and copies only that part, not the window.
void DrawForm(HWND window, Form& form, HDC dc, const RECT& area) {
    RECT client;
    GetClientRect(window, &client);
    RECT part;
    if (!IntersectRect(&part, &area, &client)) return;
    const int w = part.right - part.left, h = part.bottom - part.top;
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP buffer = CreateCompatibleBitmap(dc, w, h);
    HGDIOBJ old = SelectObject(memory, buffer);
    // The memory bitmap's origin is the area's corner: everything below draws in client pixels.
    SetViewportOrgEx(memory, -part.left, -part.top, nullptr);
    FillRect(memory, &part, GetSysColorBrush(COLOR_BTNFACE));
    const int dpi = form.Dpi();
    const auto& controls = form.Controls();
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
        const Image& c = **it;
        const Bitmap& picture = c.Picture();
        if (!c.Visible() || picture.Empty()) continue;
        const RECT at{ToDevice(c.Left(), dpi), ToDevice(c.Top(), dpi), ToDevice(c.Left() + c.Width(), dpi),
                      ToDevice(c.Top() + c.Height(), dpi)};
        RECT shown;
        if (!IntersectRect(&shown, &at, &part)) continue;
        BITMAPINFO info = Dib24Info(picture.width, picture.height);
        // Pixel for pixel when the picture was made for the window's dpi (otherwise stretched to
        // its size there), cut to the control's rectangle within the area.
        const int pictureDpi = c.PictureDpi();
        const int pw = pictureDpi == dpi ? picture.width : ToDevice(LogicalLength(picture.width, pictureDpi), dpi);
        const int ph = pictureDpi == dpi ? picture.height : ToDevice(LogicalLength(picture.height, pictureDpi), dpi);
        const int saved = SaveDC(memory);
        IntersectClipRect(memory, shown.left, shown.top, shown.right, shown.bottom);
        if (pw != picture.width || ph != picture.height) SetStretchBltMode(memory, HALFTONE);
        StretchDIBits(memory, at.left, at.top, pw, ph, 0, 0, picture.width, picture.height,
                      BackendAccess::Of(c).dib.data(), &info, DIB_RGB_COLORS, SRCCOPY);
        RestoreDC(memory, saved);
    }
    BitBlt(dc, part.left, part.top, w, h, memory, part.left, part.top, SRCCOPY);
    SelectObject(memory, old);
    DeleteObject(buffer);
    DeleteDC(memory);
}

void DrawForm(HWND window, Form& form, HDC dc) {
    RECT client;
    GetClientRect(window, &client);
    DrawForm(window, form, dc, client);
}

void PaintForm(HWND window, Form& form) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    DrawForm(window, form, dc, ps.rcPaint);
    EndPaint(window, &ps);
}

}  // namespace

namespace {

// The control that takes the mouse at a client point of the form: the one holding the capture,
// else the topmost enabled visible one there. x and y come back in the control's coordinates.
Image* MouseTarget(Form& form, Point client, int& x, int& y) {
    Form::Impl& f = BackendAccess::Of(form);
    Image* control = f.desktop ? BackendAccess::Of(*f.desktop).session->capture : nullptr;
    if (control && &control->Parent() != &form) control = nullptr;
    if (!control) control = form.ControlAtPos(client);
    if (control) {
        x = client.x - control->Left();
        y = client.y - control->Top();
    }
    return control;
}

LRESULT MouseMessage(HWND window, Form& form, UINT msg, WPARAM wParam, LPARAM lParam) {
    Form::Impl& f = BackendAccess::Of(form);
    if (!f.desktop) return 0;
    DesktopSession& session = *BackendAccess::Of(*f.desktop).session;
    const Point client{LogicalPixelOf(GET_X_LPARAM(lParam), f.dpi), LogicalPixelOf(GET_Y_LPARAM(lParam), f.dpi)};
    int x = 0, y = 0;
    Image* target = MouseTarget(form, client, x, y);
    // The system reports logical buttons already (swapped when the user swapped them).
    MouseButton button = MouseButton::Left;
    // The message's own key state: the buttons as of this message, not as they are by the time it
    // is handled (a quick click's release is already in the queue then). MK_LBUTTON is the
    // logical left button, the primary one also when the user swapped them.
    const bool primaryDown = (wParam & MK_LBUTTON) != 0;
    if (msg == WM_RBUTTONDOWN || msg == WM_RBUTTONUP) button = MouseButton::Right;
    if (msg == WM_MBUTTONDOWN || msg == WM_MBUTTONUP) button = MouseButton::Middle;
    switch (msg) {
    case WM_MOUSEMOVE:
        if (target && target->OnMouseMove) target->OnMouseMove(*target, MouseButton::Left, x, y, primaryDown);
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        if (!target) break;
        session.capture = target;
        SetCapture(window);
        if (target->OnMouseDown) target->OnMouseDown(*target, button, x, y, primaryDown);
        break;
    default:  // a button went up
        if ((wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == 0) {
            session.capture = nullptr;
            if (GetCapture() == window) ReleaseCapture();
        }
        if (target && target->OnMouseUp) target->OnMouseUp(*target, button, x, y, primaryDown);
        break;
    }
    return 0;
}

}  // namespace

// A key for the form's own use (Form::OnKey), with the modifiers as the message queue had them
// when this message was posted (GetKeyState, not the state of the keyboard now).
bool FormKey(Form& form, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!form.OnKey) return false;
    KeyInput input;
    input.virtualKey = static_cast<std::uint32_t>(wParam);
    input.up = msg == WM_KEYUP || msg == WM_SYSKEYUP;
    input.repeat = !input.up && (lParam & (1 << 30)) != 0;
    input.shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    input.control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    input.alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
    const auto onKey = form.OnKey;  // the handler may close its window
    return onKey(input);
}

namespace {

LRESULT CALLBACK FormWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    Form* form = reinterpret_cast<Form*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!form) return DefWindowProcW(window, msg, wParam, lParam);
    Form::Impl& f = BackendAccess::Of(*form);
    if (LRESULT result = 0; ControlParentMessage(msg, wParam, lParam, result)) return result;
    switch (msg) {
    case WM_ERASEBKGND:
        return 1;  // the paint covers everything
    case WM_PAINT:
        PaintForm(window, *form);
        return 0;
    case WM_PRINTCLIENT:
        // A copy of the window's picture (PrintWindow), whatever covers it on the screen.
        DrawForm(window, *form, reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        return MouseMessage(window, *form, msg, wParam, lParam);
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lParam) != window && f.desktop) {
            DesktopSession& session = *BackendAccess::Of(*f.desktop).session;
            if (session.capture && &session.capture->Parent() == form) session.capture = nullptr;
        }
        return 0;
    case WM_KEYDOWN:
        if (FormKey(*form, msg, wParam, lParam)) return 0;
        if (Control* control = Control::FocusedIn(*form)) control->KeyDown(static_cast<std::uint32_t>(wParam));
        return 0;
    case WM_KEYUP:
        if (FormKey(*form, msg, wParam, lParam)) return 0;
        break;
    case WM_CHAR:
        if (Control* control = Control::FocusedIn(*form)) control->KeyPress(static_cast<char16_t>(wParam));
        return 0;
    case WM_ACTIVATEAPP:
        NotifyApplicationActive(wParam != FALSE);
        break;
    case WM_NCDESTROY:
        // Destroyed with its owner: the form keeps no handle that the system may give out again.
        Windows().erase(window);
        f.window = nullptr;
        break;
    case WM_GETOBJECT:
        if (LRESULT answer = 0; AnswerGetObject(window, wParam, lParam, answer)) return answer;
        break;
    case WM_CLOSE:
        form->Close();  // hides (or stays); the window itself lives as long as the form
        return 0;
    case WM_DPICHANGED: {
        // Moved to a monitor of another dpi, or its scale changed: pictures and shape for the new
        // dpi, and the size the system suggests.
        // (At most the program's limit: then its own size at that dpi, at the suggested place.)
        const int dpi = Limited(HIWORD(wParam));
        const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
        ChangeDpi(*form, dpi);
        ApplyRegion(window, f);
        if (dpi == HIWORD(wParam))
            SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                         suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        else
            SetWindowPos(window, nullptr, suggested->left, suggested->top, ToDevice(f.width, dpi), ToDevice(f.height, dpi),
                         SWP_NOZORDER | SWP_NOACTIVATE);
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    }
    case WM_SIZE:
        if (wParam == SIZE_MINIMIZED) f.minimized = true;
        if (wParam == SIZE_RESTORED) f.minimized = false;
        break;
    case WM_WINDOWPOSCHANGED: {
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (!IsIconic(window) && (pos->flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
            RECT r;
            GetWindowRect(window, &r);
            f.left = LogicalPixelOf(r.left, f.dpi);
            f.top = LogicalPixelOf(r.top, f.dpi);
            f.width = LogicalLength(r.right - r.left, f.dpi);
            f.height = LogicalLength(r.bottom - r.top, f.dpi);
        }
        if (pos->flags & SWP_HIDEWINDOW) f.visible = false;
        if (pos->flags & SWP_SHOWWINDOW) f.visible = true;
        break;
    }
    }
    return DefWindowProcW(window, msg, wParam, lParam);
}

// Repaints the part of the form a control covers.
void InvalidateArea(const Image::Impl& c) {
    if (!c.parent) return;
    HWND window = BackendAccess::Of(*c.parent).window;
    if (!window) return;
    const int dpi = BackendAccess::Of(*c.parent).dpi;
    const Point picture = PictureSize(c);
    RECT r{ToDevice(c.left, dpi), ToDevice(c.top, dpi), ToDevice(c.left + std::max(c.width, picture.x), dpi),
           ToDevice(c.top + std::max(c.height, picture.y), dpi)};
    InvalidateRect(window, &r, FALSE);
}

}  // namespace

// ---- Image

Image::Image(Form& parent) : impl_(std::make_unique<Impl>()) { AttachToParent(*this, parent); }

Image::~Image() {
    Form* parent = impl_->parent;
    if (!parent) return;
    InvalidateArea(*impl_);
    RemoveControl(parent->impl_->controls, this);
    if (Desktop* desktop = parent->impl_->desktop)
        if (desktop->impl_->session->capture == this) desktop->impl_->session->capture = nullptr;
}

namespace {

// Copies the area of the picture into the same place of the system's copy.
void CopyToDib(std::vector<std::uint8_t>& dib, const Bitmap& picture, const PixelRect& area) {
    const std::size_t stride = Dib24Stride(picture.width);
    const std::size_t bytes = static_cast<std::size_t>(area.right - area.left) * 3;
    for (int y = area.top; y < area.bottom; ++y)
        std::memcpy(dib.data() + stride * y + area.left * 3, picture.Row(y) + area.left * 3, bytes);
}

}  // namespace

void RepaintControlArea(const Image& image) { InvalidateArea(BackendAccess::Of(image)); }

void Image::SetPicture(const Bitmap& picture, int dpi) {
    impl_->picture = picture;
    impl_->pictureDpi = dpi > 0 ? dpi : kBaseDpi;
    impl_->dib.assign(Dib24Stride(picture.width) * static_cast<std::size_t>(picture.height), 0);
    if (picture.width > 0) CopyToDib(impl_->dib, picture, {0, 0, picture.width, picture.height});
    ++impl_->paintCount;
    InvalidateArea(*impl_);
    const Point size = PictureSize(*impl_);
    SetSize(size.x, size.y);
}

void Image::DropPicture() {
    impl_->picture = Bitmap();
    std::vector<std::uint8_t>().swap(impl_->dib);
}

void Image::UpdatePicture(const Bitmap& picture, const PixelRect& changed) {
    PixelRect r;
    if (!UpdateShownPicture(*impl_, picture, changed, r)) return SetPicture(picture, impl_->pictureDpi);
    if (r.left >= r.right) return;
    // The same area of the system's copy, and only that area repainted.
    CopyToDib(impl_->dib, picture, r);
    if (!impl_->parent) return;
    const Form::Impl& f = BackendAccess::Of(*impl_->parent);
    if (!f.window) return;
    if (impl_->pictureDpi != f.dpi) return InvalidateArea(*impl_);
    const int left = ToDevice(impl_->left, f.dpi), top = ToDevice(impl_->top, f.dpi);
    RECT area{left + r.left, top + r.top, left + r.right, top + r.bottom};
    InvalidateRect(f.window, &area, FALSE);
}

void Image::BringToFront() {
    if (!impl_->parent) return;
    auto& list = impl_->parent->impl_->controls;
    RemoveControl(list, this);
    list.insert(list.begin(), this);
    InvalidateArea(*impl_);
}

// ---- Desktop

std::shared_ptr<DesktopSession> NewDesktopSession() { return std::make_shared<DesktopSession>(); }

Desktop::~Desktop() {
    for (auto& [window, form] : Windows())
        if (form->impl_->desktop == this) form->impl_->desktop = nullptr;
}

Point Desktop::CursorPos() const {
    POINT p{};
    GetCursorPos(&p);
    return ScreenFromDevice(p);
}

Form* Desktop::Foreground() const { return FormOf(GetForegroundWindow()); }

bool Desktop::IsForeground(const Form& form) const {
    return form.impl_->window && GetForegroundWindow() == form.impl_->window;
}

// The key state of the mouse buttons is physical: the primary one is the right button when the
// user swapped them.
bool Desktop::PrimaryButtonDown() const {
    return (GetAsyncKeyState(ButtonsSwapped() ? VK_RBUTTON : VK_LBUTTON) & 0x8000) != 0;
}

bool Desktop::ButtonsSwapped() const { return GetSystemMetrics(SM_SWAPBUTTON) != 0; }

// Walks the top-level windows front to back: the first of ours that contains the point, unless a
// window of another program covers it first. (The system's WindowFromPoint skips disabled windows,
// such as ours behind a modal one.)
Form* Desktop::WindowFromPoint(Point screen) const {
    const POINT p = ScreenToDevice(screen.x, screen.y);
    HWND hit = ::WindowFromPoint(p);
    HWND hitRoot = hit ? GetAncestor(hit, GA_ROOT) : nullptr;
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
        if (w == hitRoot) return FormOf(w);
        auto it = Windows().find(w);
        if (it != Windows().end() && it->second->ContainsScreenPoint(screen)) return it->second;
    }
    return FormOf(hitRoot);
}

int Desktop::ScreenWidth() const { return LogicalLength(GetSystemMetrics(SM_CXSCREEN), SystemDpi()); }
int Desktop::ScreenHeight() const { return LogicalLength(GetSystemMetrics(SM_CYSCREEN), SystemDpi()); }

std::vector<Form*> Desktop::VisibleWindows() const {
    std::vector<Form*> out;
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
        auto it = Windows().find(w);
        if (it != Windows().end() && IsWindowVisible(w) && !IsIconic(w)) out.push_back(it->second);
    }
    return out;
}

// What the user does: the real cursor and buttons. Swapping the buttons is the user's own
// setting, which a program does not change behind their back: SetButtonsSwapped does nothing.
void Desktop::SetForeground(Form* form) {
    if (form) ForceForeground(WindowOf(*form));
}

void Desktop::SetButtonsSwapped(bool) {}

void Desktop::MoveCursor(int x, int y) { SetCursorPos(x, y); }

namespace {

void SendButton(MouseButton physical, bool down) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    switch (physical) {
    case MouseButton::Left:
        input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
        break;
    case MouseButton::Right:
        input.mi.dwFlags = down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP;
        break;
    case MouseButton::Middle:
        input.mi.dwFlags = down ? MOUSEEVENTF_MIDDLEDOWN : MOUSEEVENTF_MIDDLEUP;
        break;
    }
    SendInput(1, &input, sizeof(INPUT));
}

}  // namespace

// Input on a real desktop always goes through the program's queue.
void Desktop::SetInputQueued(bool) {}
void Desktop::PressButton(MouseButton physical) { SendButton(physical, true); }
void Desktop::ReleaseButton(MouseButton physical) { SendButton(physical, false); }
void Desktop::WarpCursor(int x, int y) { SetCursorPos(x, y); }

}  // namespace talvaron

// The notification-area icon through Shell_NotifyIconW: a hidden window of its own receives the
// icon's mouse messages and the shell's "TaskbarCreated" broadcast, after which the icon is added
// again (Explorer restarted and forgot it).
#include "platform/tray.h"

#include <algorithm>

#include "platform/menu.h"
#include "platform/shell.h"
#include "platform/win32/hidden_window.h"
#include "platform/win32/dpi.h"

// After <windows.h>, which they need.
#include <shellapi.h>

namespace talvaron {

using namespace shellwin;

namespace {

// A Windows icon of the picture (no transparency: the picture is opaque).
HICON IconFromPicture(const Bitmap& picture) {
    if (picture.Empty()) return nullptr;
    BITMAPV5HEADER bi{};
    bi.bV5Size = sizeof bi;
    bi.bV5Width = picture.width;
    bi.bV5Height = -picture.height;
    bi.bV5Planes = 1;
    bi.bV5BitCount = 32;
    bi.bV5Compression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP color = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (!color) return nullptr;
    auto* out = static_cast<std::uint8_t*>(bits);
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* row = picture.Row(y);
        for (int x = 0; x < picture.width; ++x, out += 4) {
            out[0] = row[x * 3];
            out[1] = row[x * 3 + 1];
            out[2] = row[x * 3 + 2];
            out[3] = 0xFF;
        }
    }
    // An all-zero mask: every pixel of the colour image shows.
    std::vector<std::uint8_t> maskBits(static_cast<std::size_t>((picture.width + 15) / 16 * 2) * picture.height, 0);
    HBITMAP mask = CreateBitmap(picture.width, picture.height, 1, 1, maskBits.data());
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = color;
    info.hbmMask = mask;
    HICON icon = mask ? CreateIconIndirect(&info) : nullptr;
    DeleteObject(color);
    if (mask) DeleteObject(mask);
    return icon;
}

// Shown until the program gives an icon of its own: the executable's first icon, or the
// system's application icon (both shared, never destroyed). Also the balloon's large icon.
HICON FallbackIcon() {
    HICON own = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
    return own ? own : LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
}

// An icon file at the size the system asks for (with its transparency), or none.
HICON IconFromFile(const Icon& icon, int widthMetric, int heightMetric) {
    if (icon.Source().empty()) return nullptr;
    return static_cast<HICON>(LoadImageW(nullptr, icon.Source().c_str(), IMAGE_ICON, GetSystemMetrics(widthMetric),
                                         GetSystemMetrics(heightMetric), LR_LOADFROMFILE));
}

template <std::size_t N>
void CopyText(const std::u16string& from, wchar_t (&to)[N]) {
    const std::size_t n = std::min(from.size(), N - 1);
    std::copy_n(from.begin(), n, to);
    to[n] = 0;
}

}  // namespace

struct TrayIcon::Impl {
    TrayIcon* tray = nullptr;
    HWND wnd = nullptr;
    HICON icon = nullptr;
    HICON largeIcon = nullptr;  // the balloon's
    bool added = false;
    bool shownHint = false;  // ShowHint as last handed to the shell
    UINT taskbarCreated = 0;

    static LRESULT CALLBACK Proc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void Update();
    void Remove();
    void Mouse(UINT msg);
};

LRESULT CALLBACK TrayIcon::Impl::Proc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Impl* impl = AttachedObject<Impl>(wnd, msg, lParam);
    if (impl) {
        if (msg == kTrayCallback && wParam == kTrayId) {
            impl->Mouse(static_cast<UINT>(LOWORD(lParam)));
            return 0;
        }
        if (msg == impl->taskbarCreated && impl->taskbarCreated != 0) {
            // The new shell knows no icon of ours.
            impl->added = false;
            impl->Update();
            return 0;
        }
    }
    return DefWindowProcW(wnd, msg, wParam, lParam);
}

// Hands the icon, its hint and the callback to the shell, adding the icon when it is not there.
void TrayIcon::Impl::Update() {
    if (!wnd) return;
    if (!tray->visible_) {
        Remove();
        return;
    }
    NOTIFYICONDATAW nid{};
    nid.cbSize = sizeof nid;
    nid.hWnd = wnd;
    nid.uID = kTrayId;
    nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    nid.uCallbackMessage = kTrayCallback;
    nid.hIcon = icon ? icon : FallbackIcon();
    shownHint = tray->ShowHint;
    if (shownHint) CopyText(tray->hint_, nid.szTip);
    if (added && Shell_NotifyIconW(NIM_MODIFY, &nid)) return;
    added = Shell_NotifyIconW(NIM_ADD, &nid) != 0;
}

void TrayIcon::Impl::Remove() {
    if (!added) return;
    NOTIFYICONDATAW nid{};
    nid.cbSize = sizeof nid;
    nid.hWnd = wnd;
    nid.uID = kTrayId;
    Shell_NotifyIconW(NIM_DELETE, &nid);
    added = false;
}

// The icon's mouse messages arrive as the window messages of the buttons, already with the
// user's choice of primary button applied: WM_LBUTTONDBLCLK is a double click with the primary
// button, WM_RBUTTONUP the release of the secondary one.
void TrayIcon::Impl::Mouse(UINT msg) {
    if (msg == WM_MOUSEMOVE && tray->ShowHint != shownHint && tray->visible_) {
        Update();  // the hint was switched on or off since the icon was last handed over
        return;
    }
    if (!tray->Enabled || !tray->visible_) return;
    if (msg == WM_RBUTTONUP) {
        tray->UserRightClick();
    } else if (msg == WM_LBUTTONDBLCLK) {
        tray->UserDoubleClick();
    }
}

TrayIcon::TrayIcon(Desktop& desktop) : desktop_(desktop), impl_(std::make_unique<Impl>()) {
    impl_->tray = this;
    impl_->taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    if (RegisterOwnClass(kTrayClass, &Impl::Proc)) impl_->wnd = CreateHiddenWindow(kTrayClass, L"", impl_.get());
}

TrayIcon::~TrayIcon() {
    impl_->Remove();
    if (impl_->wnd) {
        SetWindowLongPtrW(impl_->wnd, GWLP_USERDATA, 0);
        DestroyWindow(impl_->wnd);
    }
    if (impl_->icon) DestroyIcon(impl_->icon);
    if (impl_->largeIcon) DestroyIcon(impl_->largeIcon);
}

void TrayIcon::SetIcon(const Icon& icon) {
    icon_ = icon;
    // The file itself gives the system the image of the size it shows, with its transparency;
    // the decoded picture is the fallback.
    HICON made = IconFromFile(icon, SM_CXSMICON, SM_CYSMICON);
    if (!made) made = IconFromPicture(icon.Picture());
    if (impl_->icon) DestroyIcon(impl_->icon);
    impl_->icon = made;
    if (impl_->largeIcon) DestroyIcon(impl_->largeIcon);
    impl_->largeIcon = IconFromFile(icon, SM_CXICON, SM_CYICON);
    if (visible_) impl_->Update();
}

void TrayIcon::SetHint(const std::u16string& hint) {
    hint_ = hint;
    if (visible_) impl_->Update();
}

void TrayIcon::SetVisible(bool visible) {
    visible_ = visible;
    impl_->Update();
}

void TrayIcon::Refresh() {
    // Changed in place when the shell still has the icon, added again when it lost it.
    if (visible_) impl_->Update();
}

bool TrayIcon::ShowBalloon(const std::u16string& title, const std::u16string& text) {
    if (!visible_ || !impl_->wnd) return false;
    if (!impl_->added) impl_->Update();
    if (!impl_->added) return false;
    NOTIFYICONDATAW nid{};
    nid.cbSize = sizeof nid;
    nid.hWnd = impl_->wnd;
    nid.uID = kTrayId;
    // Not NIF_REALTIME: while the user is busy (a full-screen game) the shell keeps the balloon
    // until it can be seen. No NIIF_NOSOUND: the system plays what the user chose for it.
    nid.uFlags = NIF_INFO;
    CopyText(title, nid.szInfoTitle);
    CopyText(text, nid.szInfo);
    nid.dwInfoFlags = NIIF_USER | NIIF_LARGE_ICON;
    nid.hBalloonIcon = impl_->largeIcon ? impl_->largeIcon : FallbackIcon();
    if (!Shell_NotifyIconW(NIM_MODIFY, &nid)) return false;
    // Said on the debugger output as well, where a test (or a user with a debug viewer) sees it.
    DebugOutput(desktop_, u"notification: " + title + u" | " + text);
    return true;
}

// The shell's balloon is Windows' notification.
void TrayIcon::Notify(const std::u16string& title, const std::u16string& text, std::function<void(bool)> done) {
    const bool shown = ShowBalloon(title, text);
    if (done) done(shown);
}

bool TrayIcon::HostPresent() const { return true; }

// The shell shows the program's own menu.
void TrayIcon::MenuChanged() {}

void TrayIcon::UserRightClick() {
    if (!visible_ || !Enabled || !Menu) return;
    POINT cursor{};
    GetCursorPos(&cursor);
    const Point at = ScreenFromDevice(cursor);
    Menu->Popup(at.x, at.y);
}

void TrayIcon::UserDoubleClick() {
    if (!visible_ || !Enabled || !OnDblClick) return;
    OnDblClick();
}

}  // namespace talvaron

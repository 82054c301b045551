// Named markers, findable windows and processes with the Windows kernel and window manager: a
// named semaphore says that a copy runs, hidden top-level windows of a given class and title are
// what another copy finds and notifies, and the process behind such a window is opened with the
// few rights the hand-over needs.
#include "platform/instance_link.h"

#include <algorithm>
#include <vector>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/win32/hidden_window.h"

namespace talvaron {

using namespace shellwin;

namespace {

// Set on every findable window: the program's main form may carry the same class name and
// title, and a lookup must reach the window whose handler answers.
constexpr wchar_t kFindableProp[] = L"Talvaron.FindableWindow";
// Where a findable window keeps its state. Only windows that carry it are findable windows:
// another window that ends up with their class gets nothing but the default procedure.
constexpr wchar_t kStateProp[] = L"Talvaron.FindableState";

HWND ToHandle(WindowRef ref) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(ref)); }
WindowRef ToRef(HWND wnd) { return static_cast<WindowRef>(reinterpret_cast<std::uintptr_t>(wnd)); }

}  // namespace

// ---- named marker

struct NamedMarker::Impl {
    HANDLE semaphore = nullptr;
};

NamedMarker::NamedMarker(Desktop& desktop, std::u16string name)
    : desktop_(desktop), name_(std::move(name)), impl_(std::make_unique<Impl>()) {}

std::unique_ptr<NamedMarker> NamedMarker::Create(Desktop& desktop, const std::u16string& name, MarkerResult& result) {
    HANDLE h = CreateSemaphoreW(nullptr, 0, 1, Wide(name));
    const DWORD error = GetLastError();
    if (!h) {
        result = MarkerResult::Failed;
        return nullptr;
    }
    result = error == ERROR_ALREADY_EXISTS ? MarkerResult::AlreadyExists : MarkerResult::Created;
    std::unique_ptr<NamedMarker> marker(new NamedMarker(desktop, name));
    marker->impl_->semaphore = h;
    return marker;
}

NamedMarker::~NamedMarker() {
    if (impl_ && impl_->semaphore) CloseHandle(impl_->semaphore);
}

// ---- findable window

struct FindableWindow::Impl {
    HWND wnd = nullptr;
    Handler handler;
};

namespace {

LRESULT CALLBACK FindableProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* impl = reinterpret_cast<FindableWindow::Impl*>(GetPropW(wnd, kStateProp));
    // Only the program's own messages (WM_USER and above) are what other copies send; the
    // window's life (creation, activation, destruction) is no business of the handler.
    if (impl && impl->handler && msg >= WM_USER) {
        // A copy of the handler: it may destroy the window and with it this state.
        FindableWindow::Handler handler = impl->handler;
        if (handler(msg, static_cast<std::uintptr_t>(wParam), static_cast<std::intptr_t>(lParam))) return 0;
    }
    return DefWindowProcW(wnd, msg, wParam, lParam);
}

// The module that owns the classes registered here. Window classes are told apart by name and
// owning module; registered under the program's own module, a findable window's class would
// take that name from whatever part of the program registers it later (the main form registers
// "TForm1" when it is first shown, and would then get a window of the wrong kind). Under
// another module's handle both classes exist side by side, and the system's lookup by class
// name (FindWindow) still finds windows of either. shell32 stays loaded for the program's life
// (the tray icon links it).
HINSTANCE FindableClassOwner() {
    HMODULE shell = GetModuleHandleW(L"shell32.dll");
    return shell ? shell : ModuleInstance();
}

HWND CreateFindable(const std::u16string& className, const std::u16string& title) {
    const wchar_t* cls = Wide(className);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    if (GetClassInfoExW(ModuleInstance(), cls, &wc)) {
        // Registered already by the program itself (the main form's class): a window of that
        // class, whose own procedure sees only its creation (with no form behind it) and is
        // then replaced.
        HWND wnd = CreateWindowExW(WS_EX_TOOLWINDOW, cls, Wide(title), WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                   ModuleInstance(), nullptr);
        if (wnd) SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FindableProc));
        return wnd;
    }
    const HINSTANCE owner = FindableClassOwner();
    if (!GetClassInfoExW(owner, cls, &wc)) {
        wc = WNDCLASSEXW{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &FindableProc;
        wc.hInstance = owner;
        wc.lpszClassName = cls;
        if (!RegisterClassExW(&wc)) return nullptr;
    } else if (wc.lpfnWndProc != &FindableProc) {
        return nullptr;
    }
    return CreateWindowExW(WS_EX_TOOLWINDOW, cls, Wide(title), WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, owner, nullptr);
}

}  // namespace

FindableWindow::FindableWindow(Desktop& desktop, std::u16string className, std::u16string title, Handler handler)
    : desktop_(desktop), impl_(std::make_unique<Impl>()) {
    impl_->handler = std::move(handler);
    impl_->wnd = CreateFindable(className, title);
    if (!impl_->wnd) return;
    SetPropW(impl_->wnd, kStateProp, impl_.get());
    SetPropW(impl_->wnd, kFindableProp, reinterpret_cast<HANDLE>(1));
    ref_ = ToRef(impl_->wnd);
}

FindableWindow::~FindableWindow() {
    if (!impl_->wnd) return;
    // Detached first: destroying sends messages that must not reach the handler any more.
    RemovePropW(impl_->wnd, kFindableProp);
    RemovePropW(impl_->wnd, kStateProp);
    DestroyWindow(impl_->wnd);
}

WindowRef FindProgramWindow(Desktop&, const std::u16string& className, const std::u16string& title) {
    // Every top-level window of that class and title, in z-order. A findable window wins over
    // another window that merely looks the same (this program's own main form has the class name
    // and title of the findable main window); a copy that marks nothing is found as the system
    // would find it.
    HWND first = nullptr;
    for (HWND w = nullptr; (w = FindWindowExW(nullptr, w, Wide(className), Wide(title))) != nullptr;) {
        if (GetPropW(w, kFindableProp)) return ToRef(w);
        if (!first) first = w;
    }
    return ToRef(first);
}

bool SendNotifyMessage(Desktop&, WindowRef window, unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    HWND wnd = ToHandle(window);
    if (!wnd || !IsWindow(wnd)) return false;
    // The system runs a notification to a window of the calling thread at once; queued instead,
    // it reaches the handler from the message loop, as it does for another program.
    if (GetWindowThreadProcessId(wnd, nullptr) == GetCurrentThreadId())
        return PostMessageW(wnd, msg, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam)) != 0;
    return SendNotifyMessageW(wnd, msg, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam)) != 0;
}

// ---- processes

namespace {

std::filesystem::path ImagePathOf(HANDLE process) {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD size = static_cast<DWORD>(buffer.size());
        if (QueryFullProcessImageNameW(process, 0, buffer.data(), &size)) return std::filesystem::path(std::wstring(buffer.data(), size));
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || buffer.size() >= 32768) return {};
        buffer.resize(buffer.size() * 4);
    }
}

class Win32ProcessHandle : public ProcessHandle {
public:
    explicit Win32ProcessHandle(HANDLE h) : h_(h) {}
    ~Win32ProcessHandle() override { CloseHandle(h_); }
    Win32ProcessHandle(const Win32ProcessHandle&) = delete;
    Win32ProcessHandle& operator=(const Win32ProcessHandle&) = delete;

    WaitResult Wait(std::int64_t ms, std::uint32_t& raw) override {
        // INFINITE is reserved; longer waits are capped just below it.
        const DWORD timeout = ms <= 0 ? 0 : ms >= INFINITE ? INFINITE - 1 : static_cast<DWORD>(ms);
        raw = WaitForSingleObject(h_, timeout);
        switch (raw) {
            case WAIT_OBJECT_0: return WaitResult::Signalled;
            case WAIT_TIMEOUT: return WaitResult::Timeout;
            case WAIT_ABANDONED: return WaitResult::Abandoned;
            case WAIT_FAILED: return WaitResult::Failed;
            default: return WaitResult::Other;
        }
    }

    bool Terminate(int exitCode) override { return TerminateProcess(h_, static_cast<UINT>(exitCode)) != 0; }

    std::filesystem::path ExecutablePath() override { return ImagePathOf(h_); }

private:
    HANDLE h_;
};

}  // namespace

std::unique_ptr<ProcessHandle> ProcessHandle::OpenOwnerOf(Desktop&, WindowRef window) {
    HWND wnd = ToHandle(window);
    DWORD pid = 0;
    if (!wnd || !GetWindowThreadProcessId(wnd, &pid) || !pid) return nullptr;
    HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!h) return nullptr;
    return std::make_unique<Win32ProcessHandle>(h);
}

std::filesystem::path CurrentExecutablePath(Desktop&) {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        if (n < buffer.size()) return std::filesystem::path(std::wstring(buffer.data(), n));
        if (buffer.size() >= 32768) return {};
        buffer.resize(buffer.size() * 4);
    }
}

std::u16string LastErrorText(Desktop&) {
    const DWORD error = GetLastError();
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::u16string result;
    if (n && text) result.assign(reinterpret_cast<const char16_t*>(text), n);
    if (text) LocalFree(text);
    while (!result.empty() && (result.back() == u'\r' || result.back() == u'\n' || result.back() == u' ')) result.pop_back();
    if (result.empty()) result = u"Error " + FromWide(std::to_wstring(error).c_str());
    return result;
}

}  // namespace talvaron

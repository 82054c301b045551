// The message loop on Windows. Each application owns a hidden message-only window on its
// user-interface thread: Post() queues the work and posts a message to that window, and the
// timers and scheduled events share one system timer on it, armed for the earliest deadline.
// Because both arrive as window messages, they also run inside the system's own modal loops
// (popup menus, message boxes, common dialogs, moving a window), which dispatch every message of
// the thread.
//
// The clock is always the real one: an application asked for a virtual clock runs on the real
// clock too (Clock() says Real). The functions of the in-memory desktop do the nearest real thing:
// AdvanceBy runs the loop for that many real milliseconds, RunUntilIdle runs the loop until
// nothing is pending or scheduled (or the next deadline lies beyond the limit), AdvanceClockTo and
// ShareClockWith do nothing, and an idle handler is kept but never called (a real wait is woken by
// the system, not by another program on the same clock).
#include <windows.h>
#include <objbase.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>

#include "platform/application.h"
#include "platform/realclock/real_loop.h"
#include "platform/win32/sent_message_wait.h"
#include "platform/win32/win32_window.h"

namespace talvaron {

namespace {

constexpr UINT kPostedMessage = WM_APP + 0x3A0;  // wParam, lParam unused: run what was posted
constexpr UINT kWakeMessage = WM_APP + 0x3A1;    // only wakes a waiting loop (Terminate)
constexpr UINT_PTR kDeadlineTimer = 1;
constexpr wchar_t kWindowClass[] = L"TalvaronMessageWindow";

// Windows draws our pictures pixel for pixel: the process is per-monitor DPI aware, so the system
// never scales its windows. (A manifest that says so already makes these calls fail harmlessly.)
void MakeDpiAware() {
    static bool done = false;
    if (done) return;
    done = true;
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (!user32) return;
    using ContextFn = BOOL(WINAPI*)(HANDLE);
    if (auto setContext = reinterpret_cast<ContextFn>(
            reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")))) {
        // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
        if (setContext(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4)))) return;
    }
    SetProcessDPIAware();
}

}  // namespace

struct Application::Impl : RealLoop {
    HWND window = nullptr;
    bool comStarted = false;  // this application initialised COM on its thread (and ends it)

    bool RunOneDue() {
        if (!queue.RunOneDue(Now())) return false;
        Arm();
        return true;
    }

    // Sets the system timer for the earliest deadline (or stops it when nothing is scheduled).
    void Arm() {
        if (!window) return;
        Millis due = 0;
        if (!queue.NextDue(due)) {
            KillTimer(window, kDeadlineTimer);
            return;
        }
        const Millis wait = std::clamp<Millis>(due - Now(), USER_TIMER_MINIMUM, 0x7FFFFFFF);
        SetTimer(window, kDeadlineTimer, static_cast<UINT>(wait), nullptr);
    }

    // How long a wait may sleep before the next deadline; INFINITE when nothing is scheduled.
    DWORD WaitTime() const {
        Millis due = 0;
        if (!queue.NextDue(due)) return INFINITE;
        return static_cast<DWORD>(std::clamp<Millis>(due - Now(), 0, 0x7FFFFFFE));
    }

    // One step of the loop without waiting: something posted, then something due, then one
    // window message. False when there was nothing to do.
    bool Step(bool& quit) {
        if (posted.RunOne()) return true;
        if (RunOneDue()) return true;
        MSG msg;
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
        if (msg.message == WM_QUIT) {
            terminated = true;
            quit = true;
            return false;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        return true;
    }

    // WaitKeepingUiLive for this loop.
    DWORD WaitLive(HANDLE event, DWORD ms) {
        const ULONGLONG end = GetTickCount64() + ms;
        const DWORD handles = event ? 1 : 0;
        auto signalled = [event] { return event && WaitForSingleObject(event, 0) == WAIT_OBJECT_0; };
        for (;;) {
            if (signalled()) return WAIT_OBJECT_0;
            bool quit = false;
            while (!terminated && Step(quit)) {
                if (signalled()) return WAIT_OBJECT_0;
            }
            const ULONGLONG now = GetTickCount64();
            if (now >= end) return WAIT_TIMEOUT;
            const DWORD left = static_cast<DWORD>(end - now);
            // A program that is ending runs nothing more: only the hook and sent messages are answered.
            if (terminated) return WaitServingSentMessages(event, left);
            if (!posted.LocalEmpty()) continue;  // queued by a hook call inside the last peek
            const DWORD result = MsgWaitForMultipleObjectsEx(handles, event ? &event : nullptr, std::min(left, WaitTime()),
                                                             QS_ALLINPUT, MWMO_INPUTAVAILABLE);
            if (event && result == WAIT_OBJECT_0) return WAIT_OBJECT_0;
            if (result == WAIT_FAILED) return WAIT_FAILED;
        }
    }

    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
        switch (msg) {
        case kPostedMessage:
            posted.WakeTaken();
            while (!terminated && posted.RunOne()) {
            }
            return 0;
        case kWakeMessage:
            return 0;
        case WM_TIMER:
            if (wParam == kDeadlineTimer) {
                // Everything due now, then the timer for what comes next.
                while (!terminated && queue.RunOneDue(Now())) {
                }
                Arm();
                return 0;
            }
            break;
        }
        return DefWindowProcW(window, msg, wParam, lParam);
    }

    static LRESULT CALLBACK WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == WM_NCCREATE) {
            auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* impl = reinterpret_cast<Impl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (impl && impl->window == window) return impl->Handle(msg, wParam, lParam);
        return DefWindowProcW(window, msg, wParam, lParam);
    }
};

RealLoop& RealLoopOf(const Application& app) { return *app.impl_; }

Application::Application(ClockKind) : impl_(std::make_unique<Impl>()) {
    MakeDpiAware();
    // The user-interface thread is a COM apartment: a screen reader's calls into the windows'
    // accessible objects (WM_GETOBJECT, accessible.cpp) come over COM and are dispatched by this
    // thread's message loop, and the common dialogs expect it too. A thread that already chose
    // another apartment keeps it.
    impl_->comStarted = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    if (!GetClassInfoExW(instance, kWindowClass, &wc)) {
        wc = WNDCLASSEXW{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = Impl::WindowProc;
        wc.hInstance = instance;
        wc.lpszClassName = kWindowClass;
        RegisterClassExW(&wc);
    }
    HWND window = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, impl_.get());
    impl_->window = window;
    impl_->queue.OnChange = [impl = impl_.get()] { impl->Arm(); };
    // The first application of the thread runs the loop the backend's waits keep running.
    SetLiveWait(this, [impl = impl_.get()](HANDLE event, DWORD ms) { return impl->WaitLive(event, ms); });
}

Application::~Application() {
    SetLiveWait(this, nullptr);
    impl_->queue.OnChange = nullptr;
    if (impl_->window) {
        HWND window = impl_->window;
        impl_->window = nullptr;
        DestroyWindow(window);
    }
    if (impl_->comStarted) CoUninitialize();
}


void Application::Post(std::function<void()> message) {
    if (impl_->posted.Push(std::move(message))) PostMessageW(impl_->window, kPostedMessage, 0, 0);
}

void QueueOnThisThread(Application& app, std::function<void()> work) { RealLoopOf(app).posted.PushLocal(std::move(work)); }


bool Application::ProcessMessages() {
    bool any = false;
    bool quit = false;
    while (!Terminated() && impl_->Step(quit)) any = true;
    return any;
}

bool Application::HandleMessage() {
    for (;;) {
        if (Terminated()) return false;
        bool quit = false;
        if (impl_->Step(quit)) return true;
        if (quit) return false;
        if (!impl_->posted.LocalEmpty()) continue;  // queued by a hook call inside the last peek
        ++impl_->idleWaits;
        MsgWaitForMultipleObjectsEx(0, nullptr, impl_->WaitTime(), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

void Application::Terminate() {
    impl_->terminated = true;
    if (impl_->window) PostMessageW(impl_->window, kWakeMessage, 0, 0);
}


// The time passes with the loop running: the windows paint and take input, posted work and timers
// run, and the keyboard hook is answered.
void Application::Sleep(Millis ms) {
    if (ms > 0) WaitKeepingUiLive(nullptr, static_cast<DWORD>(std::min<Millis>(ms, 0x7FFFFFFE)));
}



}  // namespace talvaron

// The backend contract on the Windows desktop (Wine's in the Windows leg).
#include <windows.h>

#include "support/backend_contract.h"

#include "platform/win32/win32_window.h"

namespace talvaron::test {
namespace {

struct Win32Driver {
    static constexpr ClockKind kClock = ClockKind::Real;
    // The system paints and delivers input on its own time: the loop runs a little while.
    static void Settle(Application& app) { app.AdvanceBy(100); }
    // What the screen shows there (the window is in front).
    static Color ShownPixel(Form& form, Point at) {
        HDC screen = GetDC(nullptr);
        const COLORREF c = GetPixel(screen, form.Left() + at.x, form.Top() + at.y);
        ReleaseDC(nullptr, screen);
        return static_cast<Color>(c);
    }
    static bool ShapeHolds(Form& form, Point at) {
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        const int kind = GetWindowRgn(WindowOf(form), region);
        const bool holds = kind == ERROR || PtInRegion(region, at.x, at.y) != FALSE;
        DeleteObject(region);
        return holds;
    }
    static void AskToClose(Form& form) { PostMessageW(WindowOf(form), WM_CLOSE, 0, 0); }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Win32, BackendContract, Win32Driver);

}  // namespace
}  // namespace talvaron::test

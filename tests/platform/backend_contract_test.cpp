// The backend contract on the in-memory desktop, on its virtual clock.
#include "support/backend_contract.h"

#include "platform/headless/desktop_model.h"

namespace talvaron::test {
namespace {

struct HeadlessDriver {
    static constexpr ClockKind kClock = ClockKind::Virtual;
    static void Settle(Application& app) { app.ProcessMessages(); }
    static Color ShownPixel(Form& form, Point at) { return CaptureWindow(form).Pixel(at.x, at.y); }
    // The desktop model keeps the form's shape as the form gave it.
    static bool ShapeHolds(Form& form, Point at) {
        return form.ContainsScreenPoint({form.Left() + at.x, form.Top() + at.y});
    }
    static void AskToClose(Form& form) { form.Close(); }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Headless, BackendContract, HeadlessDriver);

}  // namespace
}  // namespace talvaron::test

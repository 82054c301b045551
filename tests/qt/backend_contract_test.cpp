// The backend contract on Qt's offscreen platform.
#include "support/backend_contract.h"

#include <QBitmap>
#include <QImage>
#include <QWidget>

#include "platform/qt/qt_backend.h"

namespace talvaron::test {
namespace {

// Passed as the type parameter of the shared typed suite, so its members are static.
struct QtDriver {
    static constexpr ClockKind kClock = ClockKind::Real;
    static void Settle(Application& app) { app.ProcessMessages(); }
    static Color ShownPixel(Form& form, Point at) {
        // grab() renders the widget itself, so windows lying over it leave no trace in the pixel.
        const QColor c = WidgetOf(form)->grab().toImage().pixelColor(at.x, at.y);
        return MakeColor(static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                         static_cast<std::uint8_t>(c.blue()));
    }
    static bool ShapeHolds(Form& form, Point at) {
        // Qt returns an empty region when no mask is set, which means unshaped: every point then
        // counts as held.
        const QRegion mask = WidgetOf(form)->mask();
        return mask.isEmpty() || mask.contains(QPoint(at.x, at.y));
    }
    // close() sends a close event first, which a handler can refuse.
    static void AskToClose(Form& form) { WidgetOf(form)->close(); }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Qt, BackendContract, QtDriver);

}  // namespace
}  // namespace talvaron::test

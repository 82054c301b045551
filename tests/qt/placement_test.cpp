// The Qt backend places a window that shows wholly inside its screen's work area, moved as little
// as it takes; a window the user moved partly off the screen comes back inside when shown again.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/qt/qt_backend.h"

namespace talvaron {
namespace {

TEST(QtPlacement, AWindowThatShowsLiesInsideTheWorkArea) {
    Application app(ClockKind::Real);
    Desktop desktop(app);
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    Form form(desktop);
    Image picture(form);
    picture.SetPicture(Bitmap(200, 120, MakeColor(90, 20, 20)));
    const struct {
        int left, top, wantLeft, wantTop;
    } cases[] = {
        {work.left() + 30, work.top() + 40, work.left() + 30, work.top() + 40},                            // inside: stays
        {work.left() + work.width() - 50, work.top() + 10, work.left() + work.width() - 200, work.top() + 10},  // past the right
        {work.left() - 70, work.top() + work.height() - 20, work.left(), work.top() + work.height() - 120},  // left, below
    };
    for (const auto& c : cases) {
        form.SetBounds(c.left, c.top, 200, 120);
        form.Show();
        app.AdvanceBy(50);
        EXPECT_EQ(form.Left(), c.wantLeft) << c.left << "," << c.top;
        EXPECT_EQ(form.Top(), c.wantTop) << c.left << "," << c.top;
        EXPECT_EQ(WidgetOf(form)->geometry(), QRect(c.wantLeft, c.wantTop, 200, 120));
        // Moved while it shows, it stays where it was put.
        form.SetBounds(work.left() + work.width() - 20, c.top, 200, 120);
        app.AdvanceBy(50);
        EXPECT_EQ(form.Left(), work.left() + work.width() - 20);
        form.Hide();
        app.AdvanceBy(20);
    }
}

}  // namespace
}  // namespace talvaron

// The Qt backend on a screen too small for a window at its scale (its own test run: a 1400x900
// screen with QT_SCALE_FACTOR=2, a laptop at 200 %): the windows are drawn at the largest scale at
// which they fit, all at that one scale, wholly inside the screen, and take the mouse where their
// controls are drawn; once they are gone, a window that fits is drawn at the screen's scale again.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/form_state.h"
#include "platform/qt/qt_backend.h"

namespace talvaron {
namespace {

constexpr int kScreenW = 1400, kScreenH = 900;

// A window of that logical size on the screen, in device pixels.
QRect Shown(const Form& form) {
    const qreal ratio = WidgetOf(form)->windowHandle()->devicePixelRatio();
    const QRect g = WidgetOf(form)->geometry();
    return QRect(qRound(g.x() * ratio), qRound(g.y() * ratio), qRound(g.width() * ratio), qRound(g.height() * ratio));
}

struct Window {
    Window(Desktop& desktop, int width, int height) : form(desktop), back(form), close(form) {
        back.SetPicture(Bitmap(ToDevice(width, form.Dpi()), ToDevice(height, form.Dpi()), MakeColor(30, 60, 90)), form.Dpi());
        close.SetPicture(Bitmap(ToDevice(20, form.Dpi()), ToDevice(20, form.Dpi()), MakeColor(220, 0, 0)), form.Dpi());
        close.SetPosition(width - 32, 8);
        close.BringToFront();
        close.OnMouseDown = [this](Image&, MouseButton, int x, int y, bool) { hits.push_back({x, y}); };
        // Centred on the screen, as the program opens its windows.
        form.SetBounds((form.GetDesktop().ScreenWidth() - width) / 2, (form.GetDesktop().ScreenHeight() - height) / 2,
                       width, height);
    }
    Form form;
    Image back, close;
    std::vector<Point> hits;
};

void ExpectInsideTheScreen(const Form& form, const char* what) {
    const QRect r = Shown(form);
    EXPECT_TRUE(r.left() >= 0 && r.top() >= 0 && r.left() + r.width() <= kScreenW && r.top() + r.height() <= kScreenH)
        << what << " shows at " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}

TEST(QtSmallScreen, WindowsAreDrawnAtTheLargestScaleThatFitsInsideTheScreenAndTakeTheMouseWhereTheyShow) {
    Application app(ClockKind::Real);
    Desktop desktop(app);
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_EQ(screen->devicePixelRatio(), 2.0) << "this test runs with QT_SCALE_FACTOR=2";
    ASSERT_EQ(screen->geometry().size() * 2, QSize(kScreenW, kScreenH)) << "this test runs on a 1400x900 screen";

    Window main(desktop, 940, 620);
    main.form.Show();
    app.AdvanceBy(100);
    const int dpi = DpiToFit(940, 620, 192, kScreenW, kScreenH);
    ASSERT_LT(dpi, 192);
    EXPECT_EQ(main.form.Dpi(), dpi);
    EXPECT_EQ(ScreenDpiAt({10, 10}), dpi);
    EXPECT_EQ(WidgetOf(main.form)->geometry().size(), QSize(940, 620));
    const QRect shown = Shown(main.form);
    EXPECT_NEAR(shown.width(), ToDevice(940, dpi), 1);
    EXPECT_NEAR(shown.height(), ToDevice(620, dpi), 1);
    ExpectInsideTheScreen(main.form, "the main window");
    // Centred as the program opened it: drawn smaller around its middle.
    EXPECT_NEAR(shown.left(), kScreenW - (shown.left() + shown.width()), 2);

    // Drawn at that scale, the close control's middle shows red; a click there is on it.
    const QImage drawn = WidgetOf(main.form)->grab().toImage();
    const qreal ratio = drawn.devicePixelRatio();
    EXPECT_NEAR(ratio * kBaseDpi, dpi, 0.5);
    const QPoint middle(940 - 32 + 10, 8 + 10);
    EXPECT_EQ(drawn.pixelColor(qRound(middle.x() * ratio), qRound(middle.y() * ratio)), QColor(220, 0, 0));
    EXPECT_NE(drawn.pixelColor(qRound((middle.x() - 14) * ratio), qRound(middle.y() * ratio)), QColor(220, 0, 0));
    QTest::mouseClick(WidgetOf(main.form), Qt::LeftButton, {}, middle);
    app.AdvanceBy(100);
    ASSERT_EQ(main.hits.size(), 1u);
    EXPECT_NEAR(main.hits[0].x, 10, 1);
    EXPECT_NEAR(main.hits[0].y, 10, 1);

    // A dialog that opens meanwhile takes the same scale and lies inside too.
    Window box(desktop, 400, 300);
    box.form.Show();
    app.AdvanceBy(100);
    EXPECT_EQ(box.form.Dpi(), dpi);
    ExpectInsideTheScreen(box.form, "the dialog");
    EXPECT_EQ(main.form.Dpi(), dpi);

    // With both gone, a window that fits is drawn at the screen's scale.
    box.form.Hide();
    main.form.Hide();
    Window small(desktop, 300, 200);
    small.form.Show();
    app.AdvanceBy(100);
    EXPECT_EQ(small.form.Dpi(), 192);
    EXPECT_EQ(screen->devicePixelRatio(), 2.0);
    ExpectInsideTheScreen(small.form, "the small window");
}

}  // namespace
}  // namespace talvaron

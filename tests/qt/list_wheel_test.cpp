// The mouse wheel over the program's drawn lists on Qt: whole notches scroll three rows, a
// touchpad's small steps add up to notches, and the list stops at its first and last rows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>

#include "platform/application.h"
#include "platform/controls.h"
#include "platform/form.h"
#include "platform/qt/qt_backend.h"

namespace talvaron {
namespace {

void Wheel(Form& form, Application& app, int angle, QPoint at) {
    QWidget* w = WidgetOf(form);
    QWheelEvent e(QPointF(at), QPointF(w->mapToGlobal(at)), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
    app.ProcessMessages();
}

TEST(QtListWheel, TheWheelScrollsTheListsBetweenTheirEnds) {
    Application app(ClockKind::Real);
    Desktop desktop(app);
    Form form(desktop);
    form.SetBounds(0, 0, 220, 100);
    ListView view(form);
    view.SetBounds(0, 0, 100, 34);  // two rows of 17
    for (int i = 0; i < 10; ++i) view.Add({u"key", 0, static_cast<std::uint32_t>(i)});
    ListBox list(form);
    list.SetBounds(110, 0, 100, 48);  // three rows of 16
    for (int i = 0; i < 10; ++i) list.Items.push_back(u"macro");
    list.ItemsChanged();
    form.Show();
    view.ScrollToEnd();
    ASSERT_EQ(view.TopIndex(), 8);

    struct Step {
        int angle;
        int viewTop;
    };
    // Towards the user scrolls down (negative angles), away from the user up.
    const Step steps[] = {{120, 5}, {240, 0}, {120, 0}, {-120, 3}, {-60, 3}, {-60, 6}, {-480, 8}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.angle);
        Wheel(form, app, s.angle, QPoint(20, 10));
        EXPECT_EQ(view.TopIndex(), s.viewTop);
    }
    view.ScrollToStart();
    EXPECT_EQ(view.TopIndex(), 0);

    // The list box under the pointer scrolls, the list view beside it does not.
    Wheel(form, app, -120, QPoint(130, 10));
    EXPECT_EQ(list.TopIndex(), 3);
    EXPECT_EQ(view.TopIndex(), 0);
    Wheel(form, app, -1200, QPoint(130, 10));
    EXPECT_EQ(list.TopIndex(), 7);
}

}  // namespace
}  // namespace talvaron

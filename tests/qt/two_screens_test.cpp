// The Qt backend on two screens side by side (its own test run: two 1280x800 screens, the second
// to the right of the first, as an X11 desktop with a second monitor has them): a skinned menu
// opened on either screen opens beside its point where it fits on that screen, else on the other
// side of it, and shows its look and, behind it, the program's windows there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>

#include <memory>

#include "flat_menu_look.h"
#include "platform/application.h"
#include "platform/controls.h"
#include "platform/form.h"
#include "platform/menu.h"
#include "platform/qt/qt_backend.h"

namespace talvaron {
namespace {

constexpr Color kWindowColour = MakeColor(200, 0, 0);

struct MenuCase {
    const char* name;
    int x;       // where the menu is asked to open (y is 300)
    int left;    // where it opens: beside the point, or left of it at the screen's right edge
};

TEST(QtTwoScreens, MenusOpenOnTheScreenOfTheirPointWithTheirLookAndTheWindowsBehind) {
    Application app(ClockKind::Real);
    Desktop desktop(app);
    ASSERT_EQ(QGuiApplication::screens().size(), 2) << "this test runs on two screens side by side";
    ASSERT_EQ(QGuiApplication::screens()[1]->geometry(), QRect(1280, 0, 1280, 800));
    auto look = std::make_shared<test::FlatLook>();
    ASSERT_TRUE(SetMenuPainter(desktop, look));
    PopupMenu menu(desktop);
    menu.Items.Add("first", u"first");
    menu.Items.Add("second", u"second");
    // The menu is 104 wide: 100 and the frame.
    const MenuCase cases[] = {
        {"first screen", 300, 300},
        {"first screen's right edge", 1250, 1146},
        {"second screen", 2000, 2000},
        {"second screen's right edge", 2500, 2396},
    };
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A window of the program behind the menu's top-left corner.
        Form window(desktop);
        Image picture(window);
        picture.SetPicture(Bitmap(40, 40, kWindowColour));
        window.SetBounds(c.left - 10, 290, 40, 40);
        window.Show();
        QRect shownAt;
        QColor shown;
        look->behind = 0;
        app.Schedule(50, [&] {
            QWidget* popup = QApplication::activePopupWidget();
            ASSERT_NE(popup, nullptr);
            shownAt = popup->geometry();
            shown = popup->grab().toImage().pixelColor(50, 15);
            menu.Dismiss();
        });
        menu.Popup(c.x, 300);
        EXPECT_EQ(shownAt.topLeft(), QPoint(c.left, 300));
        EXPECT_EQ(shown, QColor(0, 0, 200));  // the look's top level, not black
        EXPECT_EQ(look->behind, kWindowColour);
    }
    SetMenuPainter(desktop, nullptr);
}

}  // namespace
}  // namespace talvaron

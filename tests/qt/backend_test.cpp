// What only the Qt backend shows, on Qt's offscreen platform: a modal window's modality, the
// skinned popup menus, the composed screen, and keys on their way through the hooks to the control
// with the focus. The promises every backend keeps are backend_contract_test.cpp's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <string>

#include "flat_menu_look.h"
#include "platform/application.h"
#include "platform/controls.h"
#include "platform/form.h"
#include "platform/keyboard.h"
#include "platform/menu.h"
#include "platform/qt/qt_backend.h"
#include "platform/tray.h"
#include "support/shaped_form.h"

namespace talvaron {
namespace {

using test::FlatLook;
using test::kGreen;
using test::kRed;

// The fixture for the tests that need an application and a desktop. The clock is the real one, so
// the timers and Schedule delays below take real milliseconds. The desktop is built on the
// application, so app has to be declared first: it is then made before the desktop and destroyed
// after it.
class QtBackend : public ::testing::Test {
protected:
    Application app{ClockKind::Real};
    Desktop desktop{app};
};

// A shown window of the program, 100 by 100 at (x, y), filled with one colour.
struct ColouredWindow {
    Form form;
    Image picture;
    ColouredWindow(Desktop& desktop, Color colour, int x, int y) : form(desktop), picture(form) {
        picture.SetPicture(Bitmap(100, 100, colour));
        form.SetBounds(x, y, 100, 100);
        form.Show();
    }
};

// Turns Qt's colour into the program's own Color so that grabbed pixels compare directly with
// constants such as kRed. Alpha is dropped.
Color PixelOf(const QImage& image, int x, int y) {
    const QColor c = image.pixelColor(x, y);
    return MakeColor(static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                     static_cast<std::uint8_t>(c.blue()));
}

// Keys reach the window's OnKey with the modifiers as they were at the event, before the control
// with the focus; what OnKey takes, the control does not get.
TEST_F(QtBackend, KeysReachTheWindowWithTheirModifiersBeforeTheFocusedControl) {
    Form form(desktop);
    Edit edit(form);
    edit.SetBounds(0, 0, 80, 20);
    form.SetBounds(0, 0, 100, 100);
    form.Show();
    edit.SetFocus();
    std::vector<std::string> seen;
    form.OnKey = [&](const KeyInput& k) {
        if (k.virtualKey == 0x10 || k.virtualKey == 0xA0 || k.virtualKey == 0xA1) return false;  // Shift itself
        seen.push_back(std::to_string(k.virtualKey) + (k.up ? " up" : " down") + (k.shift ? " shift" : ""));
        return k.virtualKey == kVkTab;
    };
    QWidget* w = WidgetOf(form);
    QTest::keyClick(w, Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(w, Qt::Key_A);
    app.ProcessMessages();
    EXPECT_EQ(seen, (std::vector<std::string>{"9 down shift", "9 up shift", "65 down", "65 up"}));
    EXPECT_EQ(edit.Text(), u"a");
}

// Input runs as the program's work after Qt has dispatched it, so a window can be gone by then: a
// dialog that an earlier key or click closed, whose owner destroyed it at once. What Qt handed
// that window meanwhile reaches nothing (it used the destroyed window).
TEST_F(QtBackend, InputQueuedForAWindowDestroyedMeanwhileReachesNothing) {
    for (bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed ? "destroyed" : "still there");
        int moves = 0, keys = 0;
        auto window = std::make_unique<ColouredWindow>(desktop, kRed, 300, 300);
        window->picture.OnMouseMove = [&](Image&, MouseButton, int, int, bool) { ++moves; };
        window->form.OnKey = [&](const KeyInput&) { return ++keys, true; };
        QWidget* widget = WidgetOf(window->form);
        QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), widget->mapToGlobal(QPointF(10, 10)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
        QTest::keyRelease(widget, Qt::Key_Escape);
        if (destroyed) window.reset();
        app.ProcessMessages();
        EXPECT_EQ(moves, destroyed ? 0 : 1);
        EXPECT_EQ(keys, destroyed ? 0 : 1);
    }
}

// The loop's promises inside a modal window are the backend contract's (backend_contract.h); here
// what only Qt shows: the window blocks the others while it runs, and afterwards it does not.
TEST_F(QtBackend, ModalWindowBlocksTheOthersOnlyWhileItRuns) {
    Form dialog(desktop);
    dialog.SetBounds(10, 10, 50, 50);
    Qt::WindowModality during = Qt::NonModal;
    app.Schedule(20, [&] {
        during = WidgetOf(dialog)->windowModality();
        dialog.ModalResult = kModalOk;
    });
    EXPECT_EQ(dialog.ShowModal(), kModalOk);
    EXPECT_EQ(during, Qt::ApplicationModal);
    EXPECT_EQ(WidgetOf(dialog)->windowModality(), Qt::NonModal);
}

// Adds a menu with the entries "first", "more" and "last", where "more" holds the submenu entry
// "inner". Each handler appends its entry's name to clicks, so that list shows which commands ran
// and in what order.
struct MenuFixture : QtBackend {
    PopupMenu menu{desktop};
    std::shared_ptr<FlatLook> look = std::make_shared<FlatLook>();
    std::vector<std::string> clicks;
    MenuFixture() {
        auto add = [this](MenuItem& parent, const char* name) -> MenuItem& {
            // The name is widened character by character, which gives correct UTF-16 only for
            // plain ASCII names like the ones used here.
            MenuItem& item = parent.Add(name, std::u16string(name, name + std::char_traits<char>::length(name)));
            item.OnClick = [this](MenuItem& i) { clicks.push_back(i.Name); };
            return item;
        };
        add(menu.Items, "first");
        MenuItem& sub = add(menu.Items, "more");
        add(sub, "inner");
        add(menu.Items, "last");
    }
    // Asks Qt for the popup now open. It is null when there is none, so it is useful only from
    // work that runs while Popup is waiting.
    QWidget* PopupWindow() const { return QApplication::activePopupWidget(); }
};

TEST_F(MenuFixture, SkinnedMenuFollowsTheMouseIntoASubmenuAndRunsTheChosenEntryAfterwards) {
    ASSERT_TRUE(SetMenuPainter(desktop, look));
    Form behind(desktop);
    Image picture(behind);
    picture.SetPicture(Bitmap(200, 200, kRed));
    behind.SetBounds(300, 300, 200, 200);
    behind.Show();
    std::vector<std::string> highlighted;
    // Popup blocks until the menu has closed, so the steps that drive it are scheduled first and
    // run inside the menu's own loop.
    app.Schedule(20, [&] {
        QWidget* popup = PopupWindow();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->geometry().topLeft(), QPoint(320, 330));
        // Rows are 20 high below a 2-pixel frame: "more" is the second.
        QTest::mouseMove(popup, QPoint(50, 2 + 25));
        highlighted.push_back(menu.Highlighted() ? menu.Highlighted()->Name : "");
        ASSERT_EQ(menu.OpenSubmenus().size(), 1u);
        // The submenu opens beside its entry: its first row lines up with "more".
        const QPoint inner = QPoint(320 + 104 - 2 + 50, 330 + 22 - 2 + 2 + 5) - popup->geometry().topLeft();
        // The inner point is built in screen coordinates, (472, 357), and then made relative to
        // the popup, because one window shows both levels. With the popup's corner still at (320,
        // 330) that gives (152, 27).
        QTest::mouseMove(popup, inner);
        highlighted.push_back(menu.Highlighted() ? menu.Highlighted()->Name : "");
        const QImage shown = popup->grab().toImage();
        EXPECT_EQ(PixelOf(shown, inner.x(), inner.y()), 0u);                  // highlighted
        // Inner lies 5 pixels into its row, so 6 pixels higher is the last line of the 2-pixel
        // frame above it.
        EXPECT_EQ(PixelOf(shown, inner.x(), inner.y() - 6), MakeColor(0, 200, 0));   // the submenu's frame
        // Less the frame, y is 45, and 45 / 20 gives row 2, "last". It is not highlighted, so it
        // shows the plain colour of level 0.
        EXPECT_EQ(PixelOf(shown, 50, 2 + 45), MakeColor(0, 0, 200));          // the top level
        QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, inner);
        EXPECT_TRUE(clicks.empty());  // not yet: after the menu has closed
    });
    menu.Popup(320, 330);
    EXPECT_FALSE(menu.IsOpen());
    EXPECT_EQ(highlighted, (std::vector<std::string>{"more", "inner"}));
    // The form covers 300 to 499 both ways, so the spots sampled behind the menu and behind its
    // submenu are both on the red picture.
    EXPECT_EQ(look->behind, kRed);
    app.ProcessMessages();
    EXPECT_EQ(clicks, std::vector<std::string>{"inner"});
    EXPECT_EQ(look->calls.front(), "begin");
    EXPECT_EQ(look->calls.back(), "end");
    SetMenuPainter(desktop, nullptr);
}

// A menu opened by a click on a window is a popup of that window (on Wayland an xdg_popup of its
// surface), whichever window is active; one opened outside any click (the tray icon's) belongs to
// the active window, if any.
TEST_F(MenuFixture, MenuOpenedFromAClickIsAPopupOfThatWindow) {
    ASSERT_TRUE(SetMenuPainter(desktop, look));
    ColouredWindow other(desktop, kGreen, 50, 50), clicked(desktop, kRed, 300, 300);
    other.form.BringToFront();
    QWindow* parent = nullptr;
    auto note = [&] {
        QWidget* popup = PopupWindow();
        ASSERT_NE(popup, nullptr);
        parent = popup->windowHandle()->transientParent();
        menu.Dismiss();
    };
    clicked.picture.OnMouseUp = [&](Image&, MouseButton, int, int, bool) {
        app.Schedule(20, note);
        menu.Popup(350, 350);
    };
    QTest::mouseClick(WidgetOf(clicked.form), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    app.ProcessMessages();
    EXPECT_EQ(parent, WidgetOf(clicked.form)->windowHandle());
    app.Schedule(20, note);
    menu.Popup(10, 10);
    QWidget* active = QApplication::activeWindow();
    EXPECT_EQ(parent, active ? active->windowHandle() : nullptr);
    SetMenuPainter(desktop, nullptr);
}

// What lies behind a menu, composed from the program's own windows: the whole screen, or one
// window alone in a part of it (the menu's own rectangle, as on Wayland).
TEST_F(QtBackend, OwnWindowsComposeIntoTheScreenOrOneWindowInAnArea) {
    ColouredWindow below(desktop, kRed, 300, 300), above(desktop, kGreen, 350, 350);
    above.form.BringToFront();
    const Color desk = kDesktopColor;
    const Bitmap screen = ComposeOwnWindows(desktop, kBaseDpi);
    EXPECT_EQ(screen.Pixel(310, 310), kRed);
    EXPECT_EQ(screen.Pixel(360, 360), kGreen);
    const Bitmap area = ComposeOwnWindows(desktop, kBaseDpi, QRect(290, 290, 80, 80), &below.form);
    ASSERT_EQ(area.width, 80);
    ASSERT_EQ(area.height, 80);
    EXPECT_EQ(area.Pixel(5, 5), desk);      // beside the window
    EXPECT_EQ(area.Pixel(20, 20), kRed);    // the window
    EXPECT_EQ(area.Pixel(70, 70), kRed);    // the window alone, though the other lies over it
    // The same at twice the density: twice the pixels for the same area.
    const Bitmap doubled = ComposeOwnWindows(desktop, 2 * kBaseDpi, QRect(290, 290, 80, 80), &below.form);
    EXPECT_EQ(doubled.width, 160);
    EXPECT_EQ(doubled.Pixel(40, 40), kRed);
    EXPECT_EQ(doubled.Pixel(10, 10), desk);
}

TEST_F(MenuFixture, KeysMoveThroughTheMenuAndEscapeClosesItWithoutACommand) {
    ASSERT_TRUE(SetMenuPainter(desktop, look));
    app.Schedule(20, [&] {
        QWidget* popup = PopupWindow();
        ASSERT_NE(popup, nullptr);
        // A menu opens with nothing highlighted. The first Down goes to "first" and the second to
        // "more"; Right then enters the submenu at "inner".
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Down);
        EXPECT_EQ(menu.Highlighted()->Name, "more");
        QTest::keyClick(popup, Qt::Key_Right);
        EXPECT_EQ(menu.Highlighted()->Name, "inner");
        // One Escape has to end the whole menu, even from within the submenu, or Popup below would
        // not return.
        QTest::keyClick(popup, Qt::Key_Escape);
    });
    menu.Popup(10, 10);
    // Commands run from the program's loop after the menu has closed. Without this call an empty
    // clicks list would prove nothing.
    app.ProcessMessages();
    EXPECT_TRUE(clicks.empty());
    // Enter chooses the highlighted entry.
    app.Schedule(20, [&] {
        // With no row highlighted, Up starts from the bottom at "last". This also shows that the
        // highlight of the previous run is forgotten.
        QTest::keyClick(PopupWindow(), Qt::Key_Up);
        QTest::keyClick(PopupWindow(), Qt::Key_Return);
    });
    menu.Popup(10, 10);
    app.ProcessMessages();
    EXPECT_EQ(clicks, std::vector<std::string>{"last"});
    SetMenuPainter(desktop, nullptr);
}

TEST_F(MenuFixture, PlainMenuIsChosenByNameOrDismissed) {
    // No painter is set in this test. Choose finds "inner" by name even though its submenu has not
    // been opened by mouse or keys.
    app.Schedule(30, [&] { EXPECT_TRUE(menu.Choose("inner")); });
    menu.Popup(10, 10);
    app.ProcessMessages();
    app.Schedule(30, [&] {
        EXPECT_FALSE(menu.Choose("more"));  // a submenu is no command
        // The refused Choose leaves the menu open, so something else has to end it before Popup
        // can return.
        menu.Dismiss();
    });
    menu.Popup(10, 10);
    app.ProcessMessages();
    EXPECT_EQ(clicks, std::vector<std::string>{"inner"});
}

// One row of the key test: a Qt key with its modifiers, and the number and extended flag expected
// for it. The flag is needed because two keys can share a number: Return and the keypad's Enter
// are both 0x0D, and only Enter is extended.
struct KeyCase {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::uint32_t virtualKey;
    bool extended;
};

TEST(QtKeys, QtKeysBecomeTheVirtualKeyNumbersOfTheKeyTable) {
    // The rows cover the special cases. A shifted character gives the number of its key, so "!"
    // becomes 0x31 like the digit 1; keypad keys have numbers of their own; and an unknown key
    // gives 0.
    const KeyCase cases[] = {
        {Qt::Key_A, Qt::NoModifier, 0x41, false},          {Qt::Key_7, Qt::NoModifier, 0x37, false},
        {Qt::Key_Exclam, Qt::ShiftModifier, 0x31, false},   {Qt::Key_F5, Qt::NoModifier, 0x74, false},
        {Qt::Key_F24, Qt::NoModifier, 0x87, false},         {Qt::Key_Left, Qt::NoModifier, 0x25, true},
        {Qt::Key_Delete, Qt::NoModifier, 0x2E, true},       {Qt::Key_Return, Qt::NoModifier, 0x0D, false},
        {Qt::Key_Enter, Qt::KeypadModifier, 0x0D, true},    {Qt::Key_5, Qt::KeypadModifier, 0x65, false},
        {Qt::Key_Slash, Qt::KeypadModifier, 0x6F, true},    {Qt::Key_Asterisk, Qt::KeypadModifier, 0x6A, false},
        {Qt::Key_Shift, Qt::ShiftModifier, 0xA0, false},    {Qt::Key_Control, Qt::ControlModifier, 0xA2, false},
        {Qt::Key_Space, Qt::NoModifier, 0x20, false},       {Qt::Key_Semicolon, Qt::NoModifier, 0xBA, false},
        {Qt::Key_VolumeUp, Qt::NoModifier, 0xAF, true},     {Qt::Key_MediaPlay, Qt::NoModifier, 0xB3, true},
        {Qt::Key_Escape, Qt::NoModifier, 0x1B, false},      {Qt::Key_Tab, Qt::NoModifier, 0x09, false},
        {Qt::Key_unknown, Qt::NoModifier, 0, false},
    };
    for (const KeyCase& c : cases) {
        // An event built this way carries no native key codes, so the result has to come from the
        // Qt key and the modifiers alone.
        const QKeyEvent e(QEvent::KeyPress, c.key, c.modifiers);
        bool extended = false;
        EXPECT_EQ(VirtualKeyOf(&e, extended), c.virtualKey) << "Qt key " << std::hex << c.key;
        EXPECT_EQ(extended, c.extended) << "Qt key " << std::hex << c.key;
    }
}

TEST_F(QtBackend, KeysPassTheHooksThenReachTheEditWithTheFocus) {
    Form form(desktop);
    form.SetBounds(0, 0, 200, 40);
    Edit edit(form);
    edit.SetBounds(0, 0, 200, 20);
    form.Show();
    ASSERT_TRUE(edit.SetFocus());
    std::vector<std::string> seen;
    bool withholdB = true;
    // The first callback decides whether a key is withheld from the program; the second only
    // records. Both see local variables by reference, so changing withholdB later changes the
    // behaviour of the installed hook.
    KeyboardHook hook(
        desktop, [&](std::uint32_t vk, std::uint32_t) { return withholdB && vk == 0x42; },
        [&](std::uint32_t vk, std::uint32_t flags) {
            seen.push_back(std::to_string(vk) + ((flags & kKeyFlagUp) ? " up" : " down"));
        });
    QWidget* w = WidgetOf(form);
    QTest::keyClicks(w, "abc");
    app.ProcessMessages();
    EXPECT_EQ(edit.Text(), u"ac");  // b was withheld
    // The recorder sees B, number 66, although it was withheld. Each typed letter gives a press
    // and a release, so three letters make six entries.
    EXPECT_EQ(seen, (std::vector<std::string>{"65 down", "65 up", "66 down", "66 up", "67 down", "67 up"}));
    withholdB = false;
    QTest::keyClick(w, Qt::Key_B);
    QTest::keyClick(w, Qt::Key_Backspace);
    QTest::keyClick(w, Qt::Key_D);
    app.ProcessMessages();
    // Starting from "ac", B gives "acb", Backspace takes it back to "ac", and D makes "acd".
    EXPECT_EQ(edit.Text(), u"acd");
    // Without the focus in the form the keys still pass the hooks, but type nothing.
    edit.SetEnabled(false);
    QTest::keyClick(w, Qt::Key_E);
    app.ProcessMessages();
    EXPECT_EQ(edit.Text(), u"acd");
    EXPECT_EQ(seen.back(), "69 up");
}

}  // namespace
}  // namespace talvaron

#include <gtest/gtest.h>

#include "platform/application.h"
#include "skin/skin.h"
#include "skin_fixture.h"

namespace talvaron {
namespace {

using test::kDownColor;
using test::kNormalColor;
using test::kOverColor;

// A skinned window at (100, 100) on a headless desktop, in the foreground, recording clicks.
struct Window {
    test::SkinFolder folder;
    Application app;
    Desktop desktop{app};
    Form form{desktop};
    Image image{form};
    std::unique_ptr<TSkin> skin;
    std::vector<std::string> clicks;

    explicit Window(const std::vector<std::string>& items, int thumbW = 0, int thumbH = 0, bool handler = true) {
        folder.Skin(items, 200, 200);
        if (thumbW > 0) folder.Picture("scroll_arrow_down.bmp", thumbW, thumbH, MakeColor(250, 0, 0));
        form.SetBounds(100, 100, 0, 0);
        form.SetAutoSize(true);
        TSkin::ClickHandler onClick;
        if (handler) onClick = [this](TSkin&, const TSkinButton& b) { clicks.push_back(b.Name); };
        skin = std::make_unique<TSkin>(folder.dir.path(), "skin.ini", SkinOptions{.ownerForm = &form, .pictureControl = &image, .onClick = onClick});
        desktop.SetForeground(&form);
    }
    // Picture coordinates to the screen.
    void Move(int x, int y) { desktop.MoveCursor(form.Left() + x, form.Top() + y); }
    void Press(MouseButton b = MouseButton::Left) { desktop.PressButton(b); }
    void Release(MouseButton b = MouseButton::Left) { desktop.ReleaseButton(b); }
    void Click(int x, int y) {
        Move(x, y);
        Press();
        Release();
    }
    const TSkinButton& B(const char* name) const { return *skin->FindButton(name); }
    Color Shown(int x, int y) const { return image.Picture().Pixel(x, y); }
};

TEST(SkinMouse, PushButtonPressLeaveReturnRelease) {
    Window w({"Push,10,10,30,20", "Label,60,10,30,20"});
    w.Move(20, 20);
    EXPECT_EQ(w.Shown(20, 20), kOverColor);
    EXPECT_TRUE(w.skin->LeaveDetectionRunning());  // hovering: the leave detection runs
    w.Press();
    EXPECT_EQ(w.Shown(20, 20), kDownColor);
    w.Move(150, 150);  // out with the button held: look cleared, still captured
    EXPECT_EQ(w.Shown(20, 20), kNormalColor);
    w.Move(20, 20);  // back: pressed again
    EXPECT_EQ(w.Shown(20, 20), kDownColor);
    w.Release();
    EXPECT_EQ(w.clicks, (std::vector<std::string>{"Push"}));
    EXPECT_EQ(w.Shown(20, 20), kNormalColor);  // a completed click releases every look
    w.Move(21, 21);                            // not captured any more: the pointer hovers it again
    EXPECT_EQ(w.Shown(20, 20), kOverColor);

    // Press, leave, release outside: no click and no window drag.
    w.Move(20, 20);
    w.Press();
    w.Move(150, 150);
    w.Release();
    w.Move(160, 160);
    EXPECT_EQ(w.clicks.size(), 1u);
    EXPECT_EQ(w.form.Left(), 100);
    w.Move(20, 20);  // the press ended with the release outside: back over it, only hovering
    EXPECT_EQ(w.Shown(20, 20), kOverColor);

    // A disabled caption label captures the press: no drag, no event.
    w.skin->SetTextStyle("Label", {.text = u"", .align = -1, .fontSize = 8, .color = 0, .disable = true, .wordWrap = false});
    w.Move(70, 20);
    w.Press();
    w.Move(80, 25);
    w.Release();
    EXPECT_EQ(w.clicks.size(), 1u);
    EXPECT_EQ(w.form.Left(), 100);
}

TEST(SkinMouse, PressOnBareSurfaceDragsTheWindow) {
    Window w({"Push,10,10,30,20"});
    w.Move(100, 100);  // screen (200, 200)
    w.Press();
    w.desktop.MoveCursor(230, 190);
    EXPECT_EQ(w.form.Left(), 130);
    EXPECT_EQ(w.form.Top(), 90);
    w.desktop.MoveCursor(240, 200);
    EXPECT_EQ(w.form.Left(), 140);
    EXPECT_EQ(w.form.Top(), 100);
    w.Release();
    w.desktop.MoveCursor(250, 250);
    EXPECT_EQ(w.form.Left(), 140);
    EXPECT_TRUE(w.clicks.empty());
}

TEST(SkinMouse, OnlyThePrimaryButtonPressesAndOnlyInTheForeground) {
    Window w({"Push,10,10,30,20"});
    w.Move(20, 20);
    w.Press(MouseButton::Right);
    EXPECT_EQ(w.Shown(20, 20), kOverColor);  // hovered, not pressed
    w.Release(MouseButton::Right);
    EXPECT_TRUE(w.clicks.empty());

    w.desktop.SetButtonsSwapped(true);  // the right button is now the primary one
    w.Press(MouseButton::Right);
    w.Release(MouseButton::Right);
    EXPECT_EQ(w.clicks.size(), 1u);

    Form other(w.desktop);
    w.desktop.SetForeground(&other);
    w.skin->MouseEvent(20, 20, false, true);
    EXPECT_EQ(w.Shown(20, 20), kNormalColor);  // no look, no capture
    w.skin->MouseEvent(150, 150, false, true);  // nor a drag from the bare surface
    w.skin->MouseEvent(160, 170, false, true);
    EXPECT_EQ(w.form.Left(), 100);
    EXPECT_EQ(w.form.Top(), 100);
    w.skin->MouseEvent(20, 20, false, false);
    EXPECT_EQ(w.clicks.size(), 1u);
}

TEST(SkinMouse, CheckBoxesAndRadioButtons) {
    Window w({"R1,0,0,20,20", "R2,30,0,20,20", "Box,60,0,20,20"});
    w.skin->SetRadioGroups({"R1", "R2"}, 0);
    w.skin->SetRadioGroup("Box", -1);
    w.skin->SetButtonChecked("R1", true);
    w.Click(40, 10);
    EXPECT_EQ(w.clicks, (std::vector<std::string>{"R2"}));
    EXPECT_TRUE(w.B("R2").Checked);
    EXPECT_FALSE(w.B("R1").Checked);
    EXPECT_EQ(w.Shown(5, 5), kNormalColor);
    EXPECT_EQ(w.Shown(35, 5), kDownColor);
    w.Move(100, 100);
    w.Click(40, 10);  // already checked: no event
    EXPECT_EQ(w.clicks.size(), 1u);
    w.Move(100, 100);
    w.Click(70, 10);
    w.Move(100, 100);
    w.Click(70, 10);
    EXPECT_EQ(w.clicks, (std::vector<std::string>{"R2", "Box", "Box"}));
    EXPECT_FALSE(w.B("Box").Checked);
}

TEST(SkinMouse, SpinArrowsStepWithinTheRange) {
    Window w({"Spin,10,10,60,21"});
    w.skin->SetupSpin("Spin", {.min = 0, .max = 9, .value = 9});
    w.Click(60, 12);  // up arrow at the maximum
    EXPECT_TRUE(w.clicks.empty());
    EXPECT_EQ(w.B("Spin").Spin.Value, 9);
    w.Move(150, 150);
    w.Click(60, 28);  // down arrow
    EXPECT_EQ(w.clicks.size(), 1u);
    EXPECT_EQ(w.B("Spin").Spin.Value, 8);
    EXPECT_EQ(w.B("Spin").Caption, u"8");
    w.Move(150, 150);
    w.Click(20, 20);  // the text part gives no event
    EXPECT_EQ(w.clicks.size(), 1u);
}

TEST(SkinMouse, DraggingAStraightThumbFiresPerBandAndSnapsOnRelease) {
    Window w({"S,100,50,80,12"}, 8, 10);
    w.skin->SetupSlider("S", 0, 3, 0, false);
    w.skin->RedrawAll();
    const TSkinButton& s = w.B("S");
    w.Move(104, 55);  // on the thumb (100..108)
    w.Press();
    EXPECT_EQ(s.ActiveZone, &s.Slider.Thumb);
    for (int x : {110, 125, 130, 145, 165, 170}) w.Move(x, 55);
    EXPECT_EQ(w.clicks.size(), 3u);  // values 1 (x 120..139), 2 (140..159), 3 (160..)
    EXPECT_EQ(s.Slider.Value, 3);
    EXPECT_EQ(s.Slider.Thumb.Rect.left, 166);  // following the pointer
    w.Release();
    EXPECT_EQ(s.Slider.Thumb.Rect.left, 172);  // snapped to its value
    EXPECT_EQ(s.ActiveZone, nullptr);
    EXPECT_EQ(w.clicks.size(), 3u);

    // A click on the track jumps there on release.
    w.Move(150, 150);
    w.Click(101, 55);
    EXPECT_EQ(s.Slider.Value, 0);
    EXPECT_EQ(w.clicks.size(), 4u);
}

TEST(SkinMouse, ArcThumbStopsAtTheEndOfTheArc) {
    Window w({"Arc,50,50,101,101,100,100,40,20,100,140,140,100"}, 8, 8);
    w.skin->SetupSlider("Arc", 0, 3, 1, false);  // thumb centre near (70, 99)
    w.skin->RedrawAll();
    const TSkinButton& s = w.B("Arc");
    w.Move(70, 99);
    w.Press();
    ASSERT_EQ(s.ActiveZone, &s.Slider.Thumb);
    w.Move(70, 70);   // 135 degrees along the arc
    w.Move(100, 70);  // 180 degrees: value 2
    EXPECT_EQ(s.Slider.Value, 2);
    PixelRect at = s.Slider.Thumb.Rect;
    w.Move(135, 125);  // past the end of the arc: nothing moves
    EXPECT_EQ(s.Slider.Thumb.Rect, at);
    EXPECT_EQ(s.Slider.Value, 2);
    w.Release();
    EXPECT_EQ(s.Slider.Value, 2);
}

TEST(SkinMouse, LeaveDetectionClearsHoverWithin100ms) {
    Window w({"Push,10,10,30,20"});
    w.Move(20, 20);
    ASSERT_EQ(w.Shown(20, 20), kOverColor);
    w.app.AdvanceBy(100);
    EXPECT_EQ(w.Shown(20, 20), kOverColor);  // still over the window
    w.desktop.WarpCursor(0, 0);              // left without a mouse event on the way
    w.app.AdvanceBy(100);
    EXPECT_EQ(w.Shown(20, 20), kNormalColor);
    EXPECT_FALSE(w.skin->LeaveDetectionRunning());

    // Another picture control in front of this one counts as leaving too.
    Image front(w.form);
    front.SetSize(200, 200);
    w.Move(20, 20);
    EXPECT_EQ(w.Shown(20, 20), kNormalColor);  // the events go to the front control
    w.image.BringToFront();
    w.Move(21, 21);
    ASSERT_EQ(w.Shown(20, 20), kOverColor);
    front.BringToFront();
    w.app.AdvanceBy(100);
    EXPECT_EQ(w.Shown(20, 20), kNormalColor);
}

TEST(SkinMouse, MovingBetweenButtonsShowsTheNewExtraPicture) {
    Window w({"Btn1,0,0,20,20", "Btn2,20,0,20,20", "MouseImage,100,100,50,50"});
    w.folder.Picture("m0.bmp", 50, 50, MakeColor(0, 0, 100));
    w.folder.Picture("m1.bmp", 50, 50, MakeColor(0, 100, 0));
    w.folder.Picture("m2.bmp", 50, 50, MakeColor(100, 0, 0));
    w.skin->SetButtonActive("MouseImage", false);
    w.skin->SetButtonPictures("Btn1", ButtonPictureFiles{.folder = w.folder.dir.path(), .normal = "m0.bmp", .over = "m1.bmp", .down = "m1.bmp", .rect = {100, 100, 150, 150}, .mask = ""});
    w.skin->SetButtonPictures("Btn2", ButtonPictureFiles{.folder = w.folder.dir.path(), .normal = "m0.bmp", .over = "m2.bmp", .down = "m2.bmp", .rect = {100, 100, 150, 150}, .mask = ""});
    w.skin->RedrawAll();
    EXPECT_EQ(w.Shown(120, 120), MakeColor(0, 0, 100));
    w.Move(5, 5);
    EXPECT_EQ(w.Shown(120, 120), MakeColor(0, 100, 0));
    w.Move(25, 5);
    EXPECT_EQ(w.Shown(120, 120), MakeColor(100, 0, 0));
    w.Move(25, 50);
    EXPECT_EQ(w.Shown(120, 120), MakeColor(0, 0, 100));
}

// Every gesture of the controls, with and without a click handler: no mouse event hands the picture
// over more than once (the release of the looks after a click included), and what it drew is shown.
TEST(SkinMouse, EachEventPresentsAtMostOnce) {
    for (bool handler : {true, false}) {
        SCOPED_TRACE(handler ? "with a click handler" : "without a click handler");
        Window w({"Push,10,10,30,20", "Box,60,10,20,20", "R1,90,10,20,20", "R2,120,10,20,20", "Spin,10,40,60,21",
                  "S,100,50,80,12"},
                 8, 10, handler);
        w.skin->SetRadioGroup("Box", -1);
        w.skin->SetRadioGroups({"R1", "R2"}, 0);
        w.skin->SetButtonChecked("R1", true);
        w.skin->SetupSpin("Spin", {.min = 0, .max = 9, .value = 5});
        w.skin->SetupSlider("S", 0, 3, 0, false);
        w.skin->RedrawAll();
        // One event each: a move to (x, y), a press ('p') or a release ('r') where the pointer is.
        struct Step {
            const char* what;
            char event;
            int x = 0, y = 0;
        };
        const Step steps[] = {
            {"hover a push button", 'm', 20, 20}, {"stay", 'm', 20, 20},          {"press it", 'p'},
            {"click it", 'r'},                     {"hover a check box", 'm', 70, 20}, {"press it", 'p'},
            {"toggle it", 'r'},                    {"to a radio button", 'm', 130, 20}, {"press it", 'p'},
            {"check it", 'r'},                     {"to the up arrow", 'm', 65, 45},  {"press it", 'p'},
            {"step up", 'r'},                      {"to the thumb", 'm', 104, 55},    {"press it", 'p'},
            {"drag a band on", 'm', 125, 55},      {"and another", 'm', 145, 55},     {"release it", 'r'},
            {"to the track", 'm', 175, 55},        {"press it", 'p'},                 {"jump there", 'r'},
            {"off every control", 'm', 190, 190},
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(s.what);
            const int before = w.image.PaintCount();
            if (s.event == 'm') w.Move(s.x, s.y);
            if (s.event == 'p') w.Press();
            if (s.event == 'r') w.Release();
            EXPECT_LE(w.image.PaintCount() - before, 1);
            EXPECT_TRUE(w.image.Picture().pixels == w.skin->CompositePicture().pixels);
        }
        EXPECT_EQ(w.B("Spin").Spin.Value, 6);
        EXPECT_EQ(w.B("S").Slider.Value, 3);
        EXPECT_TRUE(w.B("R2").Checked);
        EXPECT_TRUE(w.B("Box").Checked);
    }
}

}  // namespace
}  // namespace talvaron

// The promises every platform backend keeps, written once: a shaped form shows its picture inside
// its shape, an updated part of a control shows in its place among what lies around it, the mouse
// goes to the topmost enabled control and stays with it while a button is held (each event telling
// the button's state as of itself), timers and work posted from other threads run inside a modal
// loop, which ends with its result, Terminate from another thread ends Run, and a click on a list
// row selects it.
//
// Each backend's tests run the suite with a driver of their own (INSTANTIATE_TYPED_TEST_SUITE_P):
// the in-memory desktop natively, Qt on its offscreen platform, win32 under Wine. A driver gives
// what only the window system can tell or do:
//   static constexpr ClockKind kClock;               the clock the backend's programs run on
//   static void Settle(Application& app);            the system delivers what it has pending
//   static Color ShownPixel(Form&, Point at);        what the window shows at a point of it
//   static bool ShapeHolds(Form&, Point at);         whether the system's shape of it holds the point
//   static void AskToClose(Form& form);              the system asks the window to close (its
//                                                    title bar's close, Alt+F4)
// Input goes through the portable Desktop::MoveCursor / PressButton / ReleaseButton, which every
// backend hands to its window system.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/application.h"
#include "platform/controls.h"
#include "platform/form.h"
#include "support/shaped_form.h"

namespace talvaron::test {

template <typename Driver>
class BackendContract : public ::testing::Test {
protected:
    Application app{Driver::kClock};
    Desktop desktop{app};
    void Settle() { Driver::Settle(app); }
    // The pointer to a point of the form, then a press or release there.
    void PointAt(const Form& form, int x, int y) {
        desktop.MoveCursor(form.Left() + x, form.Top() + y);
        Settle();
    }
    void Press(MouseButton b) {
        desktop.PressButton(b);
        Settle();
    }
    void Release(MouseButton b) {
        desktop.ReleaseButton(b);
        Settle();
    }
};

TYPED_TEST_SUITE_P(BackendContract);

TYPED_TEST_P(BackendContract, ShapedFormShowsItsPictureInsideItsShape) {
    ShapedForm f(this->desktop);
    EXPECT_EQ(f.form.Width(), 120);
    EXPECT_EQ(f.form.Height(), 90);
    f.form.Show();
    f.form.BringToFront();
    this->Settle();
    ASSERT_TRUE(f.form.Visible());
    EXPECT_EQ(TypeParam::ShownPixel(f.form, {10, 50}), kRed);
    EXPECT_EQ(TypeParam::ShownPixel(f.form, {100, 10}), kGreen);
    EXPECT_FALSE(TypeParam::ShapeHolds(f.form, {5, 5}));
    EXPECT_TRUE(TypeParam::ShapeHolds(f.form, {40, 5}));
    EXPECT_TRUE(f.form.ContainsScreenPoint({200 + 40, 150 + 5}));
    EXPECT_FALSE(f.form.ContainsScreenPoint({200 + 5, 150 + 5}));
    EXPECT_EQ(this->desktop.WindowFromPoint({200 + 40, 150 + 40}), &f.form);

    // A partial update shows in the picture's place; a new picture shows whole.
    Bitmap changed = f.picture.Picture();
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) changed.SetPixel(70 + x, 40 + y, kRed);
    f.picture.UpdatePicture(changed, {70, 40, 80, 50});
    this->Settle();
    EXPECT_EQ(TypeParam::ShownPixel(f.form, {75, 45}), kRed);
    EXPECT_EQ(TypeParam::ShownPixel(f.form, {100, 10}), kGreen);
    f.picture.SetPicture(Bitmap(120, 90, kGreen));
    this->Settle();
    EXPECT_EQ(TypeParam::ShownPixel(f.form, {10, 50}), kGreen);

    // Without a shape the whole rectangle is the window.
    f.form.ClearRegion();
    this->Settle();
    EXPECT_TRUE(TypeParam::ShapeHolds(f.form, {5, 5}));
    f.form.Hide();
    this->Settle();
    EXPECT_FALSE(f.form.Visible());
    EXPECT_EQ(this->desktop.WindowFromPoint({200 + 40, 150 + 40}), nullptr);
}

// A part of a control updated repaints among what lies around it: the new pixels in their place,
// the rest of that control and the control behind it as they were, pixel for pixel.
TYPED_TEST_P(BackendContract, AnUpdatedPartShowsInItsPlaceAmongWhatLiesAroundIt) {
    // Neighbouring pixels all differ, so a part drawn a pixel off shows.
    auto pattern = [](int width, int height, int shade) {
        Bitmap out(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                out.SetPixel(x, y, MakeColor(static_cast<std::uint8_t>(x * 5 + shade), static_cast<std::uint8_t>(y * 7),
                                             static_cast<std::uint8_t>(shade)));
        return out;
    };
    Form form(this->desktop);
    Image back(form), front(form);
    const Bitmap behind = pattern(120, 90, 0x40);
    back.SetPicture(behind);
    Bitmap shown = pattern(30, 20, 0xC0);
    front.SetPicture(shown);
    front.SetPosition(37, 23);
    form.SetBounds(220, 160, 120, 90);
    form.Show();
    form.BringToFront();
    this->Settle();
    const PixelRect part{5, 4, 17, 13};
    for (int y = part.top; y < part.bottom; ++y)
        for (int x = part.left; x < part.right; ++x) shown.SetPixel(x, y, MakeColor(static_cast<std::uint8_t>(x * 9), 0xF0, static_cast<std::uint8_t>(y * 11)));
    front.UpdatePicture(shown, part);
    this->Settle();
    int wrong = 0;
    for (int y = 18; y < 48; y += 2)
        for (int x = 32; x < 72; x += 2) {
            const bool onFront = x >= 37 && x < 67 && y >= 23 && y < 43;
            const Color expected = onFront ? shown.Pixel(x - 37, y - 23) : behind.Pixel(x, y);
            if (TypeParam::ShownPixel(form, {x, y}) != expected) ++wrong;
        }
    EXPECT_EQ(wrong, 0);
}

TYPED_TEST_P(BackendContract, MouseGoesToTheTopmostEnabledControlAndStaysWithItWhileHeld) {
    Form form(this->desktop);
    Image back(form), front(form);  // front was made last: it is in front
    back.SetPicture(Bitmap(100, 100, kRed));
    front.SetPicture(Bitmap(50, 50, kGreen));
    front.SetPosition(20, 20);
    form.SetBounds(300, 200, 100, 100);
    form.Show();
    form.BringToFront();
    this->Settle();
    std::vector<std::string> seen;
    auto record = [&seen](const char* name) {
        return [&seen, name](Image&, MouseButton b, int x, int y, bool primaryDown) {
            seen.push_back(std::string(name) + (b == MouseButton::Right ? " right " : " left ") + std::to_string(x) +
                           "," + std::to_string(y) + (primaryDown ? " held" : ""));
        };
    };
    back.OnMouseDown = record("back down");
    back.OnMouseUp = record("back up");
    front.OnMouseDown = record("front down");
    front.OnMouseUp = record("front up");
    this->PointAt(form, 30, 40);
    this->Press(MouseButton::Left);
    this->PointAt(form, 90, 80);  // over back, released there: front still has the mouse
    this->Release(MouseButton::Left);
    // A disabled control lets the mouse through to the one behind. A quick click, whose press
    // and release reach the program together, still reads as a press and then a release.
    front.SetEnabled(false);
    this->PointAt(form, 30, 40);
    this->desktop.PressButton(MouseButton::Left);
    this->desktop.ReleaseButton(MouseButton::Left);
    this->Settle();
    this->Press(MouseButton::Right);
    this->Release(MouseButton::Right);
    EXPECT_EQ(seen, (std::vector<std::string>{"front down left 10,20 held", "front up left 70,60",
                                              "back down left 30,40 held", "back up left 30,40",
                                              "back down right 30,40", "back up right 30,40"}));
}

TYPED_TEST_P(BackendContract, TimersAndPostedWorkRunInsideAModalLoopWhichEndsWithItsResult) {
    Application& app = this->app;
    Form dialog(this->desktop);
    dialog.SetBounds(10, 10, 50, 50);
    const std::thread::id ui = std::this_thread::get_id();
    std::atomic<bool> posted{false};
    bool postedOnUiThread = false;
    int ticks = 0;
    Timer timer(app, 20);
    timer.OnTimer = [&](Timer&) {
        if (++ticks >= 3 && posted) dialog.ModalResult = kModalOk;
    };
    std::thread worker([&] {
        app.Post([&] {
            postedOnUiThread = std::this_thread::get_id() == ui;
            posted = true;
        });
    });
    const Millis start = app.Now();
    EXPECT_EQ(dialog.ShowModal(), kModalOk);
    worker.join();
    timer.SetEnabled(false);
    EXPECT_GE(ticks, 3);
    EXPECT_TRUE(posted);
    EXPECT_TRUE(postedOnUiThread);
    EXPECT_GE(app.Now() - start, 55);
    EXPECT_FALSE(dialog.Visible());

    // Closing a modal window gives "cancel"; a close the handler refuses keeps it open.
    int refusals = 1;
    bool openAfterRefusal = false;
    dialog.OnClose = [&](bool& allow) { allow = refusals-- <= 0; };
    app.Schedule(10, [&] { TypeParam::AskToClose(dialog); });
    app.Schedule(60, [&] {
        openAfterRefusal = dialog.Visible();
        TypeParam::AskToClose(dialog);
    });
    EXPECT_EQ(dialog.ShowModal(), kModalCancel);
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_FALSE(dialog.Visible());
}

TYPED_TEST_P(BackendContract, TerminateFromAnotherThreadEndsRun) {
    std::thread stopper;
    this->app.Schedule(10, [&] { stopper = std::thread([&] { this->app.Terminate(); }); });
    this->app.Run();
    stopper.join();
    EXPECT_TRUE(this->app.Terminated());
    EXPECT_FALSE(this->app.HandleMessage());
}

TYPED_TEST_P(BackendContract, ClickOnAListRowSelectsIt) {
    Form form(this->desktop);
    form.SetBounds(500, 200, 200, 200);
    ListBox list(form);
    list.SetBounds(0, 60, 200, 64);
    list.Items = {u"one", u"two", u"three"};
    list.ItemsChanged();
    form.Show();
    form.BringToFront();
    this->Settle();
    int clicks = 0;
    list.OnClick = [&](ListBox&) { ++clicks; };
    this->PointAt(form, 20, 60 + list.ItemHeight + 5);
    this->Press(MouseButton::Left);
    this->Release(MouseButton::Left);
    EXPECT_EQ(list.Selected(), 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(list.Focused());
}

REGISTER_TYPED_TEST_SUITE_P(BackendContract, ShapedFormShowsItsPictureInsideItsShape,
                            AnUpdatedPartShowsInItsPlaceAmongWhatLiesAroundIt,
                            MouseGoesToTheTopmostEnabledControlAndStaysWithItWhileHeld,
                            TimersAndPostedWorkRunInsideAModalLoopWhichEndsWithItsResult,
                            TerminateFromAnotherThreadEndsRun, ClickOnAListRowSelectsIt);

}  // namespace talvaron::test

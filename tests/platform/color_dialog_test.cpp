// The colour dialog of the in-memory desktop: listed while it waits for the user, answered by a
// choice or a cancel, modal to its program's windows.
#include <gtest/gtest.h>

#include "platform/application.h"
#include "platform/color_dialog.h"
#include "platform/form.h"
#include "platform/headless/desktop_model.h"

namespace talvaron {
namespace {

TEST(ColorDialogModel, ListedWhileOpenAndAnsweredByTheUser) {
    struct Case {
        const char* name;
        bool choose;
        bool result;
        Color after;
    };
    const Case cases[] = {
        {"choose", true, true, 0x00FF00},  // only 24 bits are a colour
        {"cancel", false, false, 0x123456},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Application app;
        Desktop desk(app);
        ColorDialog dialog(desk);
        dialog.Color = 0x123456;
        bool listed = false;
        app.Schedule(20, [&] {
            listed = ModelOf(desk).OpenColorDialogs == std::vector<ColorDialog*>{&dialog} && dialog.IsOpen();
            if (c.choose)
                EXPECT_TRUE(dialog.Choose(0xFF00FF00));
            else
                dialog.Cancel();
        });
        EXPECT_EQ(dialog.Execute(), c.result);
        EXPECT_TRUE(listed);
        EXPECT_EQ(dialog.Color, c.after);
        EXPECT_TRUE(ModelOf(desk).OpenColorDialogs.empty());
        EXPECT_FALSE(dialog.Choose(0xFFFFFF)) << "a closed dialog took a choice";
        EXPECT_EQ(dialog.Color, c.after);
    }
}

TEST(ColorDialogModel, TheProgramEndingOrFallingIdleEndsTheDialog) {
    Application app;
    Desktop desk(app);
    ColorDialog dialog(desk);
    dialog.Color = 0xABCDEF;
    // Nothing will ever answer: the wait ends instead of hanging.
    EXPECT_FALSE(dialog.Execute());
    app.Schedule(5, [&] { app.Terminate(); });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.Color, 0xABCDEFu);
    EXPECT_TRUE(ModelOf(desk).OpenColorDialogs.empty());
}

// While the dialog is open its program's windows take no mouse; another program's windows do.
TEST(ColorDialogModel, ModalToItsOwnProgramsWindows) {
    Application app, other;
    Desktop desk(app);
    Desktop otherDesk(other, desk);
    Form mine(desk), theirs(otherDesk);
    Image mineImage(mine), theirImage(theirs);
    mine.SetBounds(0, 0, 50, 50);
    mineImage.SetSize(50, 50);
    theirs.SetBounds(100, 0, 50, 50);
    theirImage.SetSize(50, 50);
    int mineDowns = 0, theirDowns = 0;
    mineImage.OnMouseDown = [&](Image&, MouseButton, int, int, bool) { ++mineDowns; };
    theirImage.OnMouseDown = [&](Image&, MouseButton, int, int, bool) { ++theirDowns; };
    auto clickAt = [&](int x, int y) {
        desk.MoveCursor(x, y);
        desk.PressButton(MouseButton::Left);
        desk.ReleaseButton(MouseButton::Left);
    };
    ColorDialog dialog(desk);
    app.Schedule(10, [&] {
        clickAt(10, 10);
        clickAt(110, 10);
        dialog.Cancel();
    });
    dialog.Execute();
    EXPECT_EQ(mineDowns, 0);
    EXPECT_EQ(theirDowns, 1);
    clickAt(10, 10);
    EXPECT_EQ(mineDowns, 1);
}

}  // namespace
}  // namespace talvaron

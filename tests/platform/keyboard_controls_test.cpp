// The in-memory desktop's keyboard (hooks before the focused control, activation events) and the
// self-drawn controls (edits, list box, list view).
#include <gtest/gtest.h>

#include "platform/application.h"
#include "platform/controls.h"
#include "platform/form.h"
#include "platform/headless/desktop_model.h"
#include "platform/keyboard.h"

namespace talvaron {
namespace {

struct TwoPrograms {
    Application ours, theirs;
    Desktop desk{ours};
    Desktop other{theirs, desk};
    Form window{desk};
    Form foreign{other};
    TwoPrograms() {
        window.SetBounds(0, 0, 300, 200);
        foreign.SetBounds(400, 0, 100, 100);
    }
};

// Hooks see a key first, the latest first; one that withholds it stops it for every other hook
// and for the control with the focus. Without a withholding hook Enter reaches the focused edit.
TEST(KeyboardModel, HooksComeBeforeTheFocusedControl) {
    TwoPrograms p;
    Edit edit(p.window);
    edit.SetBounds(10, 10, 100, 20);
    std::u16string seen;
    edit.OnKeyPress = [&](Edit&, char16_t& ch) { seen += ch; };
    ASSERT_TRUE(edit.SetFocus());
    p.desk.SetForeground(&p.window);
    std::vector<std::string> order;
    bool withhold = false;
    KeyboardHook first(p.desk, [&](std::uint32_t, std::uint32_t) { order.push_back("first"); return false; });
    {
        KeyboardHook second(p.desk, [&](std::uint32_t, std::uint32_t) { order.push_back("second"); return withhold; });
        EXPECT_TRUE(PressKey(p.desk, 0x0D, 0));
        EXPECT_EQ(order, (std::vector<std::string>{"second", "first"}));
        EXPECT_EQ(seen, u"\r");
        withhold = true;
        order.clear();
        EXPECT_FALSE(PressKey(p.desk, 0x0D, 0));
        EXPECT_EQ(order, (std::vector<std::string>{"second"}));
        EXPECT_EQ(seen, u"\r");
    }
    order.clear();
    EXPECT_TRUE(PressKey(p.desk, 0x1B, kKeyFlagUp));  // a release types nothing
    EXPECT_EQ(order, (std::vector<std::string>{"first"}));
    EXPECT_EQ(seen, u"\r");
    // Another program in front: its window has no focused control, so nothing reaches ours.
    p.desk.SetForeground(&p.foreign);
    EXPECT_FALSE(TypeText(p.desk, u"x"));
}

// Activation events fire when the foreground moves between programs, not within one.
TEST(KeyboardModel, ActivationFollowsTheForegroundProgram) {
    TwoPrograms p;
    Form second(p.desk);
    ApplicationEvents events(p.desk);
    std::string log;
    events.OnActivate = [&] { log += "+"; };
    events.OnDeactivate = [&] { log += "-"; };
    p.desk.SetForeground(&p.window);
    p.desk.SetForeground(&second);
    p.desk.SetForeground(&p.foreign);
    p.desk.SetForeground(&p.window);
    p.desk.SetForeground(nullptr);
    EXPECT_EQ(log, "+-+-");
}

TEST(EditControl, LengthReadOnlyAndFilter) {
    Application app;
    Desktop desk(app);
    Form form(desk);
    Edit edit(form);
    edit.SetBounds(0, 0, 80, 20);
    int changes = 0;
    edit.OnChange = [&](Edit&) { ++changes; };
    edit.MaxLength = 3;
    for (char16_t c : std::u16string(u"abcd")) edit.KeyPress(c);
    EXPECT_EQ(edit.Text(), u"abc");
    EXPECT_EQ(changes, 3);
    edit.KeyPress(8);
    EXPECT_EQ(edit.Text(), u"ab");
    edit.OnKeyPress = [](Edit&, char16_t& ch) {
        if (ch < u'0' || ch > u'9') ch = 0;
    };
    edit.KeyPress(u'z');
    edit.KeyPress(8);
    edit.KeyPress(u'7');
    EXPECT_EQ(edit.Text(), u"ab7");
    edit.ReadOnly = true;
    edit.SetText(u"1");
    edit.KeyPress(u'2');
    EXPECT_EQ(edit.Text(), u"1");
    // A hidden or disabled control cannot take the focus.
    edit.SetVisible(false);
    EXPECT_FALSE(edit.SetFocus());
}

TEST(ListControls, RowsSelectionAndBatchPainting) {
    Application app;
    Desktop desk(app);
    Form form(desk);
    form.SetBounds(0, 0, 200, 200);
    form.Show();
    ListBox list(form);
    list.SetBounds(10, 20, 100, 48);  // three rows of 16
    int clicks = 0;
    list.OnClick = [&](ListBox&) { ++clicks; };
    list.Items = {u"a", u"b", u"c", u"d", u"e"};
    list.ItemsChanged();
    desk.MoveCursor(10 + 5, 20 + 16 + 3);
    desk.PressButton(MouseButton::Left);
    desk.ReleaseButton(MouseButton::Left);
    EXPECT_EQ(list.Selected(), 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(list.Focused());
    list.Select(4);  // scrolled into view
    EXPECT_EQ(list.TopIndex(), 2);
    EXPECT_EQ(list.ItemRect(4).top, 32);
    list.Select(9);
    EXPECT_EQ(list.Selected(), -1);

    ListView view(form);
    view.SetBounds(0, 0, 100, 34);  // two rows of 17
    const int before = view.Surface.PaintCount();
    view.BeginUpdate();
    for (int i = 0; i < 5; ++i) view.Add({u"k", i % 2, static_cast<std::uint32_t>(i)});
    view.EndUpdate();
    EXPECT_EQ(view.Surface.PaintCount(), before + 1);
    view.ScrollToEnd();
    EXPECT_EQ(view.TopIndex(), 3);
    EXPECT_EQ(view.Items()[4].Data, 4u);
}

}  // namespace
}  // namespace talvaron

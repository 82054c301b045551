// The system's edits and list rows on a form: their text sits in the middle of its box however
// much taller than the text the box is (as at a higher dpi, where the boxes grow faster than the
// system's line height).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/application.h"
#include "platform/controls.h"
#include "platform/form.h"
#include "platform/shell.h"
#include "platform/win32/win32_window.h"

namespace talvaron {
namespace {

constexpr Color kBack = MakeColor(250, 250, 250), kText = MakeColor(0, 0, 0);

// The first and last screen rows in [top, bottom) of the columns [left, right) that show dark
// pixels (the text), or {-1, -1}.
std::pair<int, int> InkRows(int left, int right, int top, int bottom) {
    HDC screen = GetDC(nullptr);
    int first = -1, last = -1;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const COLORREF c = GetPixel(screen, x, y);
            if (GetRValue(c) < 128 && GetGValue(c) < 128 && GetBValue(c) < 128) {
                if (first < 0) first = y;
                last = y;
                break;
            }
        }
    ReleaseDC(nullptr, screen);
    return {first, last};
}

class ControlCentring : public ::testing::Test {
protected:
    void SetUp() override {
        form.SetBounds(kX, kY, 300, 200);
        form.Caption = u"Talvaron centring test";
        form.Show();
        BringToFront(form);
    }
    static constexpr int kX = 500, kY = 250;
    Application app{ClockKind::Real};
    Desktop desktop{app};
    Form form{desktop};
};

TEST_F(ControlCentring, EditTextSitsInTheMiddleOfATallBox) {
    Edit edit(form);
    edit.SetBounds(20, 20, 120, 48);
    edit.SetBackColor(kBack);
    edit.SetFontColor(kText);
    edit.SetText(u"128");
    app.AdvanceBy(300);
    const auto [first, last] = InkRows(kX + 22, kX + 138, kY + 20, kY + 68);
    ASSERT_GE(first, 0) << "no text shows in the edit";
    EXPECT_NEAR((first + last) / 2.0, kY + 20 + 24, 3.0) << "text rows " << first - kY << ".." << last - kY;
    // The strips above and below the text line show the edit's background, and a click there
    // still puts the edit's caret.
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(static_cast<Color>(GetPixel(screen, kX + 60, kY + 22)), kBack);
    EXPECT_EQ(static_cast<Color>(GetPixel(screen, kX + 60, kY + 65)), kBack);
    ReleaseDC(nullptr, screen);
    desktop.MoveCursor(kX + 100, kY + 23);
    desktop.PressButton(MouseButton::Left);
    desktop.ReleaseButton(MouseButton::Left);
    app.AdvanceBy(100);
    EXPECT_EQ(GetFocus(), FindWindowExW(WindowOf(form), nullptr, L"EDIT", nullptr));
}

TEST_F(ControlCentring, ListRowTextSitsInTheMiddleOfATallRow) {
    ListBox list(form);
    list.SetBounds(20, 80, 200, 100);
    list.SetBackColor(kBack);
    list.SetFontColor(kText);
    list.ItemHeight = 40;
    list.Items = {u"Macro one", u"Macro two"};
    list.ItemsChanged();
    app.AdvanceBy(300);
    for (int row = 0; row < 2; ++row) {
        const int top = kY + 80 + row * 40;
        const auto [first, last] = InkRows(kX + 22, kX + 200, top, top + 40);
        ASSERT_GE(first, 0) << "no text shows in row " << row;
        EXPECT_NEAR((first + last) / 2.0, top + 20, 3.0) << "row " << row << ": text rows " << first - top << ".." << last - top;
    }
    // A click on the second row still selects it.
    int clicked = -1;
    list.OnClick = [&](ListBox& l) { clicked = l.Selected(); };
    desktop.MoveCursor(kX + 60, kY + 80 + 40 + 20);
    desktop.PressButton(MouseButton::Left);
    desktop.ReleaseButton(MouseButton::Left);
    app.AdvanceBy(200);
    EXPECT_EQ(clicked, 1);
}

}  // namespace
}  // namespace talvaron

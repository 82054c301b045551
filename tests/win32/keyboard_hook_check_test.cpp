// The keyboard hook's check for a hook the system dropped: only keys that the hook did not hear of
// make it install the hook again. Moving the mouse says nothing about a keyboard hook.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/keyboard.h"
#include "platform/win32/win32_window.h"

namespace talvaron {
namespace {

void MoveMouseBy(int dx, int dy) {
    INPUT move{};
    move.type = INPUT_MOUSE;
    move.mi.dx = dx;
    move.mi.dy = dy;
    move.mi.dwFlags = MOUSEEVENTF_MOVE;
    SendInput(1, &move, sizeof(INPUT));
}

void TypeKey(WORD vk) {
    INPUT key[2]{};
    key[0].type = key[1].type = INPUT_KEYBOARD;
    key[0].ki.wVk = key[1].ki.wVk = vk;
    key[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, key, sizeof(INPUT));
}

// The program's window in front, as the macro manager is while it records keys.
class KeyboardHookCheck : public ::testing::Test {
protected:
    void SetUp() override {
        form.SetBounds(420, 420, 60, 40);
        form.Caption = u"Talvaron hook check test";
        form.Show();
        form.BringToFront();
        app.AdvanceBy(200);
    }
    Application app{ClockKind::Real};
    Desktop desktop{app};
    Form form{desktop};
    std::vector<std::uint32_t> decided;
    KeyboardHook hook{desktop, [this](std::uint32_t vk, std::uint32_t flags) {
                          if (!(flags & kKeyFlagUp)) decided.push_back(vk);
                          return true;  // withheld: the keys reach no window
                      }};
};

TEST_F(KeyboardHookCheck, MovingOnlyTheMouseForFiveSecondsKeepsTheHookInstalledOnce) {
    const std::uint64_t installs = KeyboardHookInstalls();
    LASTINPUTINFO before{sizeof(LASTINPUTINFO), 0};
    GetLastInputInfo(&before);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int step = 0;
    while (std::chrono::steady_clock::now() < end) {
        MoveMouseBy(step % 2 ? 7 : -7, step % 3 ? 3 : -3);
        ++step;
        app.AdvanceBy(20);
    }
    app.AdvanceBy(1200);  // one more check of the hook after the last move
    LASTINPUTINFO after{sizeof(LASTINPUTINFO), 0};
    GetLastInputInfo(&after);
    ASSERT_NE(after.dwTime, before.dwTime) << "the system saw no mouse input";
    EXPECT_EQ(KeyboardHookInstalls(), installs) << "the hook was installed again while only the mouse moved";
    // Still the hook that decides keys.
    TypeKey('Q');
    app.AdvanceBy(200);
    EXPECT_EQ(decided, std::vector<std::uint32_t>{'Q'});
}

TEST_F(KeyboardHookCheck, AHookTheSystemDroppedIsInstalledAgainAfterTheNextKey) {
    const std::uint64_t installs = KeyboardHookInstalls();
    LoseKeyboardHookSilently();
    TypeKey('W');  // nobody hears it
    app.AdvanceBy(2500);
    EXPECT_TRUE(decided.empty());
    EXPECT_EQ(KeyboardHookInstalls(), installs + 1);
    TypeKey('E');
    app.AdvanceBy(200);
    EXPECT_EQ(decided, std::vector<std::uint32_t>{'E'});
}

}  // namespace
}  // namespace talvaron

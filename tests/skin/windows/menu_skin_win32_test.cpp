// The skinned look on Windows' own menus: a menu tracked through the program's (replaced) import of
// TrackPopupMenu shows the red frame around a dark panel, and detaching restores the import.
#include <windows.h>

#include <gtest/gtest.h>

#include "skin/menu_skin_system.h"

namespace talvaron {
namespace {

struct Seen {
    bool menuFound = false;
    COLORREF corner = 0, inside = 0, beside = 0;
};
Seen g_seen;

void CALLBACK LookAtMenu(HWND owner, UINT, UINT_PTR id, DWORD) {
    KillTimer(owner, id);
    if (HWND popup = FindWindowW(L"#32768", nullptr)) {
        RECT r{};
        GetWindowRect(popup, &r);
        HDC screen = GetDC(nullptr);
        g_seen.menuFound = true;
        g_seen.corner = GetPixel(screen, r.left, r.top);
        g_seen.inside = GetPixel(screen, r.left + 1, r.top + 1);
        g_seen.beside = GetPixel(screen, r.right + 5, r.top + 5);
        ReleaseDC(nullptr, screen);
    }
    EndMenu();
}

// Ends the menu even when nothing could be looked at.
void CALLBACK GiveUp(HWND owner, UINT, UINT_PTR id, DWORD) {
    KillTimer(owner, id);
    EndMenu();
}

TEST(MenuSkinOnWindows, TrackedMenuShowsTheFrameOverTheDarkPanel) {
    ASSERT_TRUE(AttachSystemMenuSkin(LoadMenuSkinLook(MenuSkinStyle{})));
    ASSERT_TRUE(SystemMenuSkinAttached());
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = L"TalvaronMenuSkinTest";
    RegisterClassW(&wc);
    HWND owner = CreateWindowExW(0, wc.lpszClassName, L"menu test", WS_POPUP | WS_VISIBLE, 0, 0, 500, 400, nullptr,
                                 nullptr, wc.hInstance, nullptr);
    ASSERT_NE(owner, nullptr);
    UpdateWindow(owner);
    HMENU menu = CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    AppendMenuW(sub, MF_STRING, 11, L"Copy");
    AppendMenuW(menu, MF_STRING, 1, L"Click");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING | MF_CHECKED, 2, L"Right Click");
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), L"Edit");
    g_seen = Seen();
    SetTimer(owner, 1, 400, LookAtMenu);
    SetTimer(owner, 2, 3000, GiveUp);
    SetForegroundWindow(owner);
    TrackPopupMenu(menu, TPM_RETURNCMD, 60, 50, 0, owner, nullptr);
    KillTimer(owner, 2);
    EXPECT_TRUE(g_seen.menuFound);
    EXPECT_EQ(g_seen.corner, RGB(255, 0, 0));
    // 75 % black over the white window behind: 63 per channel.
    EXPECT_EQ(g_seen.inside, RGB(63, 63, 63));
    EXPECT_EQ(g_seen.beside, RGB(255, 255, 255));
    DetachSystemMenuSkin();
    EXPECT_FALSE(SystemMenuSkinAttached());
    DestroyMenu(menu);
    DestroyWindow(owner);
}

}  // namespace
}  // namespace talvaron

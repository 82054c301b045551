// What only the Windows backend shows, on a live desktop: the loop's timers and posted work inside
// nested and system modal loops, modal forms disabling the others, the mouse capture outside the
// window, the low-level keyboard hook, the controls. The promises every backend keeps are
// backend_contract_test.cpp's.
#include <windows.h>
#include <commctrl.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "harness/link_harness.h"
#include "platform/application.h"
#include "platform/hid.h"
#include "platform/controls.h"
#include "platform/form.h"
#include "platform/keyboard.h"
#include "platform/pointer_settings.h"
#include "platform/shell.h"
#include "platform/win32/sent_message_wait.h"
#include "platform/win32/win32_window.h"
#include "support/shaped_form.h"

namespace talvaron {
namespace {

using test::kGreen;
using test::kRed;

// Milliseconds from an environment variable (0 when unset): how long to hold a window for a
// screenshot, or to wait for a key sent from outside.
int EnvMillis(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::atoi(value) : 0;
}

// Runs the loop for ms of real time.
void Pump(Application& app, Millis ms) { app.AdvanceBy(ms); }

// Keys through the system's input, as a keyboard gives them: each a virtual key with its
// KEYEVENTF_ flags (none for a press, KEYEVENTF_KEYUP for the release).
struct SentKey {
    WORD vk;
    DWORD flags = 0;
};
void SendKeys(std::initializer_list<SentKey> keys) {
    std::vector<INPUT> input;
    for (const SentKey& k : keys) {
        INPUT i{};
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = k.vk;
        i.ki.dwFlags = k.flags;
        input.push_back(i);
    }
    SendInput(static_cast<UINT>(input.size()), input.data(), sizeof(INPUT));
}

class Win32Backend : public ::testing::Test {
protected:
    Application app{ClockKind::Real};
    Desktop desktop{app};
    // A small window of the program in front, so that typed keys have somewhere to go.
    void ShowInFront(Form& form, const std::u16string& caption) {
        form.SetBounds(400, 400, 40, 40);
        form.Caption = caption;
        form.Show();
        BringToFront(form);
    }
};

using test::ShapedForm;

TEST_F(Win32Backend, MainWindowIsFoundByItsClassName) {
    Form form(desktop);
    form.ClassName = u"TForm1";
    form.Caption = u"Findable";
    form.SetBounds(10, 10, 50, 50);
    form.Show();
    Pump(app, 50);
    EXPECT_NE(FindWindowW(L"TForm1", L"Findable"), nullptr);
    // A normal program window: a taskbar button, no frame.
    HWND window = FindWindowW(L"TForm1", L"Findable");
    EXPECT_TRUE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_APPWINDOW);
    EXPECT_FALSE(GetWindowLongW(window, GWL_STYLE) & WS_CAPTION);
}

// Timers, scheduled events and work posted from another thread keep running while the program
// waits in a modal form's loop and inside the system's own modal loop of a message box.
TEST_F(Win32Backend, TimersAndPostedWorkRunInsideNestedAndSystemModalLoops) {
    Form dialog(desktop);
    dialog.SetBounds(300, 300, 80, 40);
    const std::thread::id ui = std::this_thread::get_id();
    std::thread poster;
    std::atomic<bool> postedRan{false};
    bool postedOnUiThread = false;
    int ticksInBox = 0;
    bool boxClosed = false;
    auto box = [] { return FindWindowW(L"#32770", L"backend test box"); };
    Timer timer(app, 20);
    timer.OnTimer = [&](Timer&) {
        HWND open = box();
        if (!open) return;
        // Ticking inside the message box's own loop; work posted from another thread meanwhile
        // runs there too, on this thread.
        if (++ticksInBox == 1)
            poster = std::thread([&] {
                app.Post([&] {
                    postedOnUiThread = std::this_thread::get_id() == ui;
                    postedRan = true;
                });
            });
        if (ticksInBox >= 3 && postedRan) PostMessageW(open, WM_CLOSE, 0, 0);
    };
    app.Schedule(50, [&] {
        // Inside the modal form's loop: a message box with the system's modal loop.
        const std::uint64_t rescue = app.Schedule(20000, [&] { PostMessageW(box(), WM_CLOSE, 0, 0); });
        MessageBoxW(nullptr, L"waiting", L"backend test box", MB_OK);
        app.CancelScheduled(rescue);
        boxClosed = true;
        dialog.ModalResult = kModalOk;
    });
    EXPECT_EQ(dialog.ShowModal(), kModalOk);
    if (poster.joinable()) poster.join();
    EXPECT_TRUE(boxClosed);
    EXPECT_GE(ticksInBox, 3);
    EXPECT_TRUE(postedRan);
    EXPECT_TRUE(postedOnUiThread);
    EXPECT_FALSE(dialog.Visible());
}

TEST_F(Win32Backend, ModalFormDisablesTheOtherWindowsUntilItCloses) {
    Form main(desktop);
    main.SetBounds(50, 50, 100, 100);
    main.Show();
    Form dialog(desktop);
    dialog.SetBounds(80, 80, 60, 60);
    bool refused = false;
    dialog.OnClose = [&](bool& allow) {
        // The first close is refused; the form stays open.
        allow = refused;
        refused = true;
    };
    bool mainDisabled = false;
    app.Schedule(50, [&] {
        mainDisabled = !IsWindowEnabled(WindowOf(main));
        dialog.Close();
        EXPECT_TRUE(dialog.Visible());
        app.Schedule(20, [&] { PostMessageW(WindowOf(dialog), WM_CLOSE, 0, 0); });
    });
    EXPECT_EQ(dialog.ShowModal(), kModalCancel);
    EXPECT_TRUE(mainDisabled);
    EXPECT_TRUE(IsWindowEnabled(WindowOf(main)));
}

// Where the mouse goes is the backend contract's (backend_contract.h); here what only Windows
// does: a button released outside the window still reaches the control that holds the mouse.
TEST_F(Win32Backend, ReleaseOutsideTheWindowReachesTheControlThatHoldsTheMouse) {
    ShapedForm shaped(desktop);
    shaped.form.Show();
    shaped.form.BringToFront();
    Pump(app, 100);
    std::vector<std::string> seen;
    auto record = [&](const char* what) {
        return [&, what](Image&, MouseButton, int x, int y, bool primaryDown) {
            seen.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y) +
                           (primaryDown ? " held" : ""));
        };
    };
    shaped.picture.OnMouseDown = record("down");
    shaped.picture.OnMouseUp = record("up");
    desktop.MoveCursor(200 + 40, 150 + 50);
    Pump(app, 50);
    desktop.PressButton(MouseButton::Left);
    Pump(app, 50);
    desktop.MoveCursor(200 + 300, 150 + 50);
    Pump(app, 50);
    desktop.ReleaseButton(MouseButton::Left);
    Pump(app, 100);
    EXPECT_EQ(seen, (std::vector<std::string>{"down 40,50 held", "up 300,50"}));
}

// The hook sees keys typed anywhere on the desktop, and a key it withholds reaches no window.
TEST_F(Win32Backend, KeyboardHookSeesKeysAndWithholdsThem) {
    Form form(desktop);
    ShowInFront(form, u"Talvaron key test");
    std::vector<std::pair<std::uint32_t, std::uint32_t>> keys;
    KeyboardHook hook(desktop, [&](std::uint32_t vk, std::uint32_t flags) {
        keys.emplace_back(vk, flags);
        return vk == VK_F9;
    });
    SendKeys({{VK_F9}, {VK_F9, KEYEVENTF_KEYUP}, {VK_RIGHT, KEYEVENTF_EXTENDEDKEY},
              {VK_RIGHT, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP}});
    Pump(app, 200);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> want{
        {VK_F9, 0}, {VK_F9, kKeyFlagUp}, {VK_RIGHT, kKeyFlagExtended}, {VK_RIGHT, kKeyFlagExtended | kKeyFlagUp}};
    EXPECT_EQ(keys, want);

    // A key from outside the program (xdotool on the test's display), when asked for.
    if (const int wait = EnvMillis("TALVARON_TEST_OUTSIDE_KEY_MS")) {
        keys.clear();
        std::printf("waiting %d ms for an outside key\n", wait);
        std::fflush(stdout);
        for (Millis end = app.Now() + wait; keys.empty() && app.Now() < end;) Pump(app, 50);
        ASSERT_FALSE(keys.empty());
        std::printf("outside key: vk %u flags %u\n", keys.front().first, keys.front().second);
    }
}

// Keys reach the window's OnKey with the modifiers as the queue had them (Shift+Tab sent and
// released in one go still reads as Shift+Tab), before the control with the focus.
TEST_F(Win32Backend, KeysReachTheWindowWithTheirModifiersBeforeTheFocusedControl) {
    Form form(desktop);
    Edit edit(form);
    edit.SetBounds(0, 0, 80, 20);
    ShowInFront(form, u"Talvaron window key test");
    edit.SetFocus();
    Pump(app, 100);
    std::vector<std::string> seen;
    form.OnKey = [&](const KeyInput& k) {
        if (k.virtualKey == 0x10 || k.virtualKey == 0xA0 || k.virtualKey == 0xA1) return false;  // Shift itself
        seen.push_back(std::to_string(k.virtualKey) + (k.up ? " up" : " down") + (k.shift ? " shift" : ""));
        return k.virtualKey == kVkTab;
    };
    SendKeys({{VK_SHIFT}, {VK_TAB}, {VK_TAB, KEYEVENTF_KEYUP}, {VK_SHIFT, KEYEVENTF_KEYUP}, {'B'}, {'B', KEYEVENTF_KEYUP}});
    Pump(app, 300);
    EXPECT_EQ(seen, (std::vector<std::string>{"9 down shift", "9 up shift", "66 down", "66 up"}));
    EXPECT_EQ(edit.Text(), u"b");
}

// A screen reader's view of a form, as a client of its accessible object: AccessibleObjectFromWindow
// on the window's client area (the object handed out by WM_GETOBJECT, marshalled by COM as for a
// reader in another process), AccessibleChildren, and each child's name, role, state and value;
// the default action presses the control. (tests/e2e/msaa-tree.exe reads Talvaron.exe's windows
// from another process.)
TEST_F(Win32Backend, ScreenReadersReadTheDrawnControlsThroughMsaa) {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    Form form(desktop);
    int pressed = -1;
    form.Accessible.Items = [] {
        return std::vector<AccessibleItem>{
            {.role = AccessRole::PushButton, .name = u"Restore", .hasDefaultAction = true, .rect = {10, 10, 60, 30}},
            {.role = AccessRole::CheckBox, .name = u"Enhance Pointer Precision", .checked = true, .hasDefaultAction = true,
             .rect = {10, 40, 30, 60}},
            {.role = AccessRole::Slider, .name = u"Mouse Point Speed", .focused = true, .hasValue = true, .value = 3,
             .minimum = -4, .maximum = 5, .rect = {10, 70, 110, 80}},
        };
    };
    form.Accessible.DoDefaultAction = [&](std::size_t i) {
        pressed = static_cast<int>(i);
        return true;
    };
    ShowInFront(form, u"Talvaron accessible test");
    IAccessible* acc = nullptr;
    ASSERT_EQ(AccessibleObjectFromWindow(WindowOf(form), static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                         reinterpret_cast<void**>(&acc)),
              S_OK);
    ASSERT_NE(acc, nullptr);
    long count = 0;
    EXPECT_EQ(acc->get_accChildCount(&count), S_OK);
    EXPECT_EQ(count, 3);
    VARIANT kids[3];
    LONG got = 0;
    ASSERT_EQ(AccessibleChildren(acc, 0, 3, kids, &got), S_OK);
    ASSERT_EQ(got, 3);
    const std::u16string names[] = {u"Restore", u"Enhance Pointer Precision", u"Mouse Point Speed"};
    const LONG roles[] = {ROLE_SYSTEM_PUSHBUTTON, ROLE_SYSTEM_CHECKBUTTON, ROLE_SYSTEM_SLIDER};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(kids[i].vt, VT_I4);
        BSTR name = nullptr;
        ASSERT_EQ(acc->get_accName(kids[i], &name), S_OK);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(name), SysStringLen(name)), names[i]);
        SysFreeString(name);
        VARIANT role;
        ASSERT_EQ(acc->get_accRole(kids[i], &role), S_OK);
        EXPECT_EQ(role.lVal, roles[i]);
    }
    VARIANT state;
    ASSERT_EQ(acc->get_accState(kids[1], &state), S_OK);
    EXPECT_NE(state.lVal & STATE_SYSTEM_CHECKED, 0);
    ASSERT_EQ(acc->get_accState(kids[2], &state), S_OK);
    EXPECT_NE(state.lVal & STATE_SYSTEM_FOCUSED, 0);
    BSTR value = nullptr;
    ASSERT_EQ(acc->get_accValue(kids[2], &value), S_OK);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(value), SysStringLen(value)), u"3");
    SysFreeString(value);
    VARIANT self;
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR title = nullptr;
    ASSERT_EQ(acc->get_accName(self, &title), S_OK);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(title), SysStringLen(title)), u"Talvaron accessible test");
    SysFreeString(title);
    EXPECT_EQ(acc->accDoDefaultAction(kids[0]), S_OK);
    Pump(app, 100);
    EXPECT_EQ(pressed, 0);
    acc->Release();
    form.Accessible.Items = nullptr;
    CoUninitialize();
}

// Types the letters A, B, ... (count of them, each pressed and released) through the system's
// input, after `startMs` and `gapMs` apart: what a user's keyboard gives the low-level hook.
void TypeLetters(int count, DWORD startMs, DWORD gapMs) {
    ::Sleep(startMs);
    for (int i = 0; i < count; ++i) {
        const auto letter = static_cast<WORD>('A' + i);
        SendKeys({{letter}, {letter, KEYEVENTF_KEYUP}});
        ::Sleep(gapMs);
    }
}

// Keys typed while the user-interface thread blocks and serves only sent messages are decided by
// the hook at once, not after the wait; the work they bring
// follows once the loop runs, every key in order; and a hook call takes well under a millisecond.
TEST_F(Win32Backend, KeyboardHookAnswersDuringWaitsAndLeavesTheWorkToTheLoop) {
    Form form(desktop);
    ShowInFront(form, u"Talvaron key wait test");
    constexpr int kKeys = 24;
    std::atomic<bool> waiting{false};
    std::vector<bool> decidedWhileWaiting;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> recorded;
    KeyboardHook hook(
        desktop,
        [&](std::uint32_t, std::uint32_t) {
            decidedWhileWaiting.push_back(waiting.load());
            return true;  // withheld: the letters reach no window
        },
        [&](std::uint32_t vk, std::uint32_t flags) { recorded.emplace_back(vk, flags); });
    Pump(app, 100);
    ResetLongestKeyboardHookCall();
    std::thread typist([] { TypeLetters(kKeys, 200, 20); });
    waiting = true;
    WaitServingSentMessages(nullptr, 1500);  // the thread blocks, answering only the hook
    waiting = false;
    typist.join();
    EXPECT_TRUE(recorded.empty());  // nothing of the work ran inside the wait
    Pump(app, 200);
    ASSERT_EQ(decidedWhileWaiting.size(), 2u * kKeys);
    EXPECT_EQ(std::count(decidedWhileWaiting.begin(), decidedWhileWaiting.end(), true), 2 * kKeys);
    ASSERT_EQ(recorded.size(), 2u * kKeys);
    for (int i = 0; i < kKeys; ++i) {
        EXPECT_EQ(recorded[2 * i], std::make_pair(static_cast<std::uint32_t>('A' + i), 0u));
        EXPECT_EQ(recorded[2 * i + 1], std::make_pair(static_cast<std::uint32_t>('A' + i), kKeyFlagUp));
    }
    std::printf("longest keyboard hook call: %.1f us\n", LongestKeyboardHookCallMicros());
    EXPECT_LT(LongestKeyboardHookCallMicros(), 1000.0);
}

// Keys typed while a profile write waits for a slow receiver's echoes: each is decided by the hook
// while the write goes on, every one is recorded in order once the loop runs, and no hook call
// comes near the system's timeout, after which Windows would remove the hook without a word.
TEST_F(Win32Backend, KeysTypedDuringAProfileWriteWithSlowEchoesAreAllRecorded) {
    Form form(desktop);
    ShowInFront(form, u"Talvaron write and type test");
    HidDeviceController hid(app);
    EmulatedLink harness(app, hid, 0x25A7, 0xFA61);
    harness.Mouse.Config.EchoLatency = 60;  // several times a USB round trip
    harness.Mouse.PlugInto(hid);
    hid.Enumerate();
    app.ProcessMessages();
    ASSERT_TRUE(harness.Link.IsOpen());

    constexpr int kKeys = 16;
    std::atomic<bool> writing{false};
    int decidedDuringWrite = 0, decided = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> recorded;
    KeyboardHook hook(
        desktop,
        [&](std::uint32_t, std::uint32_t) {
            ++decided;
            if (writing) ++decidedDuringWrite;
            return true;
        },
        [&](std::uint32_t vk, std::uint32_t flags) { recorded.emplace_back(vk, flags); });
    Pump(app, 100);
    ResetLongestKeyboardHookCall();
    std::thread typist([] { TypeLetters(kKeys, 60, 10); });
    writing = true;
    const WriteOutcome outcome = WriteProfileAndConfirm(app, harness.Link, 60 * 1000);
    writing = false;
    typist.join();
    Pump(app, 300);
    EXPECT_EQ(outcome, WriteOutcome::Confirmed) << Describe(outcome);
    EXPECT_EQ(harness.Mouse.Mouse.Confirmations, 1);
    EXPECT_EQ(decided, 2 * kKeys);
    EXPECT_EQ(decidedDuringWrite, 2 * kKeys) << "the write ended before the typing did";
    ASSERT_EQ(recorded.size(), 2u * kKeys);
    for (int i = 0; i < kKeys; ++i) {
        EXPECT_EQ(recorded[2 * i], std::make_pair(static_cast<std::uint32_t>('A' + i), 0u));
        EXPECT_EQ(recorded[2 * i + 1], std::make_pair(static_cast<std::uint32_t>('A' + i), kKeyFlagUp));
    }
    std::printf("longest keyboard hook call during the write: %.1f us\n", LongestKeyboardHookCallMicros());
    EXPECT_LT(LongestKeyboardHookCallMicros(), 1000.0);
    harness.Mouse.Unplug();
    app.ProcessMessages();
}

// The system's controls on a form: a click gives an edit the focus, typed characters pass the
// program's filter and change the text, a click on a list box row selects it, list view rows show.
class Win32Controls : public Win32Backend {
protected:
    void SetUp() override {
        form.SetBounds(500, 200, 200, 200);
        form.Caption = u"Talvaron controls test";
        first.SetBounds(0, 0, 200, 24);
        second.SetBounds(0, 30, 200, 24);
        list.SetBounds(0, 60, 200, 64);
        list.Items = {u"one", u"two", u"three", u"four", u"five", u"six"};
        list.ItemsChanged();
        view.SetBounds(0, 130, 200, 70);
        form.Show();
        ASSERT_TRUE(BringToFront(form));
    }
    void Click(int x, int y) {
        desktop.MoveCursor(500 + x, 200 + y);
        desktop.PressButton(MouseButton::Left);
        desktop.ReleaseButton(MouseButton::Left);
        Pump(app, 100);
    }
    void Type(const std::wstring& text) {
        std::vector<INPUT> input;
        for (wchar_t ch : text) {
            INPUT down{};
            down.type = INPUT_KEYBOARD;
            if (ch == 0x08) {
                down.ki.wVk = VK_BACK;
            } else {
                down.ki.wScan = ch;
                down.ki.dwFlags = KEYEVENTF_UNICODE;
            }
            INPUT up = down;
            up.ki.dwFlags |= KEYEVENTF_KEYUP;
            input.push_back(down);
            input.push_back(up);
        }
        SendInput(static_cast<UINT>(input.size()), input.data(), sizeof(INPUT));
        Pump(app, 200);
    }
    Form form{desktop};
    Edit first{form}, second{form};
    ListBox list{form};
    ListView view{form};
};

TEST_F(Win32Controls, TypedCharactersPassTheFilterIntoTheEditWithTheFocus) {
    std::vector<std::u16string> changes;
    second.OnChange = [&](Edit& e) { changes.push_back(e.Text()); };
    second.OnKeyPress = [](Edit&, char16_t& ch) {
        if (ch == u'x') ch = 0;  // discarded
        if (ch == u'y') ch = u'Y';
    };
    second.MaxLength = 4;
    Click(20, 40);
    ASSERT_TRUE(second.Focused());
    Type(L"a\u00e9xyb\x08zq");
    EXPECT_EQ(second.Text(), u"a\u00e9Yz");  // q is beyond the limit
    EXPECT_EQ(first.Text(), u"");
    std::vector<std::u16string> want{u"a", u"a\u00e9", u"a\u00e9Y", u"a\u00e9Yb", u"a\u00e9Y", u"a\u00e9Yz"};
    EXPECT_EQ(changes, want);
    // A text set by the program shows in the window.
    first.SetText(u"set");
    wchar_t shown[16] = L"";
    GetWindowTextW(WindowFromPoint(POINT{500 + 20, 200 + 10}), shown, 16);
    EXPECT_EQ(std::wstring(shown), L"set");
}

std::wstring WindowTextAt(int x, int y) {
    wchar_t shown[32] = L"";
    GetWindowTextW(WindowFromPoint(POINT{x, y}), shown, 32);
    return shown;
}

// Puts text on the clipboard as a paste would take it.
void SetClipboardText(const std::wstring& text) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    std::memcpy(GlobalLock(memory), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(memory);
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
}

// A count field as the macro window has one: the program answers the user's typing from OnChange
// (too large: the largest count; empty: one), and the window shows the answer, not what was typed.
// A field without clipboard commands takes no paste, by message or by key.
TEST_F(Win32Controls, TextSetFromOnChangeShowsAndClipboardCanBeRefused) {
    second.OnChange = [](Edit& e) {
        if (e.Text().empty()) return e.SetText(u"1");
        if (std::stoi(std::string(e.Text().begin(), e.Text().end())) > 255) e.SetText(u"255");
    };
    second.ClipboardCommands = false;
    Click(20, 40);
    ASSERT_TRUE(second.Focused());
    Type(L"300");
    EXPECT_EQ(second.Text(), u"255");
    EXPECT_EQ(WindowTextAt(520, 240), L"255");
    Type(L"\x08\x08\x08");
    EXPECT_EQ(second.Text(), u"1");
    EXPECT_EQ(WindowTextAt(520, 240), L"1");

    SetClipboardText(L"42");
    SendMessageW(WindowFromPoint(POINT{520, 240}), WM_PASTE, 0, 0);
    SendKeys({{VK_CONTROL}, {'V'}, {'V', KEYEVENTF_KEYUP}, {VK_CONTROL, KEYEVENTF_KEYUP}});
    Pump(app, 200);
    EXPECT_EQ(WindowTextAt(520, 240), L"1");
    EXPECT_EQ(second.Text(), u"1");
    // An edit with the clipboard takes the paste.
    SendMessageW(WindowFromPoint(POINT{520, 210}), WM_PASTE, 0, 0);
    EXPECT_EQ(first.Text(), u"42");
}

// A click on a row is the backend contract's; here the list scrolled to a row and the list view's
// rows as Windows holds them.
TEST_F(Win32Controls, ListScrollsToTheSelectedRowAndListViewShowsItsRows) {
    list.Select(5);  // scrolled into view
    EXPECT_GT(list.TopIndex(), 0);
    EXPECT_EQ(list.ItemRect(5).top, (5 - list.TopIndex()) * list.ItemHeight);

    view.BeginUpdate();
    for (int i = 0; i < 8; ++i) view.Add({u"row " + std::u16string(1, static_cast<char16_t>(u'0' + i)), -1, 0});
    view.EndUpdate();
    view.Add({u"last", -1, 0});
    view.ScrollToEnd();
    HWND listView = WindowFromPoint(POINT{500 + 20, 200 + 140});
    EXPECT_EQ(SendMessageW(listView, LVM_GETITEMCOUNT, 0, 0), 9);
    EXPECT_GT(view.TopIndex(), 0);
    if (int hold = EnvMillis("TALVARON_TEST_HOLD_MS")) Pump(app, hold);
    view.Clear();
    EXPECT_EQ(SendMessageW(listView, LVM_GETITEMCOUNT, 0, 0), 0);
}

// Activation passing to a window of another thread (as to another program) and back.
TEST_F(Win32Backend, ApplicationEventsFollowTheActivation) {
    Form form(desktop);
    form.SetBounds(600, 600, 40, 40);
    form.Show();
    ASSERT_TRUE(BringToFront(form));
    Pump(app, 50);
    std::vector<std::string> events;
    ApplicationEvents listener(desktop);
    listener.OnActivate = [&] { events.push_back("activate"); };
    listener.OnDeactivate = [&] { events.push_back("deactivate"); };

    std::atomic<HWND> other{nullptr};
    std::atomic<bool> done{false};
    std::thread stranger([&] {
        HWND w = CreateWindowExW(0, L"STATIC", L"stranger", WS_POPUP | WS_VISIBLE, 700, 600, 40, 40, nullptr, nullptr,
                                 nullptr, nullptr);
        other = w;
        MSG msg;
        while (!done) {
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
            ::Sleep(5);
        }
        DestroyWindow(w);
    });
    while (!other) ::Sleep(5);
    ForceForeground(other);
    Pump(app, 200);
    ASSERT_TRUE(BringToFront(form));
    Pump(app, 200);
    done = true;
    stranger.join();
    std::vector<std::string> want{"deactivate", "activate"};
    EXPECT_EQ(events, want);
    EXPECT_EQ(desktop.Foreground(), &form);
}

TEST_F(Win32Backend, PointerSettingsReadBackWhatWasSet) {
    auto pointer = SystemPointerSettings(desktop);
    const int click = pointer->DoubleClickTime();
    int lines = 0;
    ASSERT_TRUE(pointer->GetWheelScrollLines(lines));
    ASSERT_TRUE(pointer->SetDoubleClickTime(click + 40));
    ASSERT_TRUE(pointer->SetWheelScrollLines(kWheelPageScroll));
    EXPECT_EQ(pointer->DoubleClickTime(), click + 40);
    int now = 0;
    EXPECT_TRUE(pointer->GetWheelScrollLines(now));
    EXPECT_EQ(now, kWheelPageScroll);
    pointer->SetDoubleClickTime(click);
    pointer->SetWheelScrollLines(lines);
}

}  // namespace
}  // namespace talvaron

// The Windows tray icon, popup menus, instance link and system dialogs, run against the real
// window manager (under Wine in CI). Menus and dialogs are modal: a thread timer, which their own
// message loops dispatch, plays the user.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/color_dialog.h"
#include "platform/file_dialog.h"
#include "platform/form.h"
#include "platform/instance_link.h"
#include "platform/menu.h"
#include "platform/tray.h"
#include "platform/win32/hidden_window.h"
#include "support/test_support.h"

// After <windows.h>, which it needs.
#include <shellapi.h>

namespace talvaron {
namespace {

using namespace shellwin;

// Runs every message that is waiting, for about ms milliseconds.
void Pump(DWORD ms = 50) {
    // A DWORD tick count wraps to zero after about 49.7 days. Starting at 0xFFFFFFF0 with 50 ms,
    // the deadline is 0x22. The loop's signed difference still reads 50 there, where a plain
    // comparison would end at once.
    const DWORD until = GetTickCount() + ms;
    do {
        MSG msg;
        // The null window also takes messages that belong to no window, among them the WM_TIMER of
        // a thread timer, whose procedure DispatchMessageW then calls.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // Messages posted during the pause are taken in the next round, and the test of the
        // deadline comes last, so even Pump(0) empties the queue once.
        Sleep(5);
    } while (static_cast<LONG>(until - GetTickCount()) > 0);
}

// How long the user waits before acting on an opened menu or dialog (longer for screenshots).
UINT HoldMs() {
    const char* hold = std::getenv("TALVARON_SHELL_TEST_HOLD_MS");
    // Text that is no number gives 0, which SetTimer raises to its own smallest interval.
    return hold ? static_cast<UINT>(std::atoi(hold)) : 200;
}

// Ends whatever modal loop is running: menus and this thread's dialogs.
void EscapeModal() {
    // Works on the calling thread's menu, so it has to run on the thread that opened it, as a
    // timer callback does.
    EndMenu();
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM) -> BOOL {
            wchar_t cls[16] = {};
            GetClassNameW(w, cls, 16);
            // #32770 is the window class of standard dialogs. The cancel command is posted, so the
            // dialog closes from its own loop and not in the middle of this enumeration.
            if (std::wstring_view(cls) == L"#32770") PostMessageW(w, WM_COMMAND, IDCANCEL, 0);
            return TRUE;
        },
        0);
}

// The user: runs `step` every 50 ms from the message loop (also the modal loops of menus and
// dialogs), after a first wait of HoldMs, until it returns true. When it has not succeeded
// within a few seconds it closes menus and dialogs, so that a failure ends the test instead of
// hanging it.
class User {
public:
    // Must be constructed before the modal call, which does not return until something inside its
    // loop ends it. Without a window SetTimer picks the id itself, and that id is the key by which
    // Tick finds this object.
    explicit User(std::function<bool()> step) : step_(std::move(step)) {
        id_ = SetTimer(nullptr, 0, HoldMs(), &Tick);
        Users()[id_] = this;
    }
    // KillTimer leaves a WM_TIMER that is already queued, so the entry is erased too and a late
    // Tick finds nothing. The check comes here because the modal call has returned by then.
    ~User() {
        KillTimer(nullptr, id_);
        Users().erase(id_);
        EXPECT_FALSE(escaped_) << "the modal loop had to be ended by force";
    }
    // The map holds this object's address, so a copy would share the timer id and erase the entry
    // of the original.
    User(const User&) = delete;
    User& operator=(const User&) = delete;

private:
    // A timer procedure receives no user pointer, only the id; this map leads from it back to the
    // object.
    static std::map<UINT_PTR, User*>& Users() {
        static std::map<UINT_PTR, User*> users;
        return users;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) {
        auto it = Users().find(id);
        if (it == Users().end()) return;
        User* user = it->second;
        // Passing the existing id replaces that timer instead of making a new one. The long first
        // wait becomes 50 ms and the key in the map stays valid.
        SetTimer(nullptr, id, 50, &Tick);
        // Ticks are counted after success as well, so a loop that stays open although the step
        // returned true is ended too. With the default wait the limit is passed at about 200 + 100
        // * 50 = 5200 ms, and each later tick tries again.
        if (++user->ticks_ > 100) {
            user->escaped_ = true;
            EscapeModal();
            return;
        }
        // A step that returned true is not run again; one that keeps returning false repeats until
        // this object is destroyed.
        if (!user->done_) user->done_ = user->step_();
    }
    std::function<bool()> step_;
    UINT_PTR id_ = 0;
    int ticks_ = 0;
    bool done_ = false;
    bool escaped_ = false;
};

// The desktop is built on the application, so app has to be declared first: members are
// constructed in this order and destroyed in reverse.
class ShellTest : public ::testing::Test {
protected:
    Application app{ClockKind::Real};
    Desktop desktop{app};
};

// ---- instance link

using NamedMarkerTest = ShellTest;

TEST_F(NamedMarkerTest, SecondMarkerOfTheNameFindsTheFirstUntilBothAreGone) {
    // The process id keeps test programs running at the same time from finding each other's
    // marker.
    const std::u16string name = u"Talvaron shell test marker " + FromWide(std::to_wstring(GetCurrentProcessId()).c_str());
    MarkerResult first = MarkerResult::Failed, second = MarkerResult::Failed;
    auto a = NamedMarker::Create(desktop, name, first);
    auto b = NamedMarker::Create(desktop, name, second);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(first, MarkerResult::Created);
    EXPECT_EQ(second, MarkerResult::AlreadyExists);
    // The marker belongs to all its holders, not to the one that created it: with a gone, b alone
    // must keep the name taken.
    a.reset();
    MarkerResult third = MarkerResult::Failed;
    auto c = NamedMarker::Create(desktop, name, third);
    EXPECT_EQ(third, MarkerResult::AlreadyExists) << "b still holds the marker";
    b.reset();
    c.reset();
    // Created is possible here only if c, which merely found the marker, has let go of it as well
    // as b.
    MarkerResult fourth = MarkerResult::Failed;
    auto d = NamedMarker::Create(desktop, name, fourth);
    EXPECT_EQ(fourth, MarkerResult::Created);
}

// A window of the program's own (the main form) may carry the class and title of a findable
// window, created from a class this module registered with its own procedure.
LRESULT CALLBACK LookalikeProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Keeps the message number as a window property, so a test can ask the window itself what
    // arrived; a null property means nothing did. The limit at WM_APP leaves out the system's
    // messages, such as those sent during creation.
    if (msg >= WM_APP) SetPropW(wnd, L"got", reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(msg)));
    return DefWindowProcW(wnd, msg, wParam, lParam);
}

struct Received {
    unsigned msg;
    std::uintptr_t w;
    std::intptr_t l;
};

// Windows made by Lookalike live until TearDown, across all rounds of a test. The handler from
// Recorder writes into this fixture, so the window using it must go before the fixture does.
class FindableWindowTest : public ShellTest {
protected:
    static constexpr char16_t kTitle[] = u"Talvaron shell test window";
    void TearDown() override {
        for (HWND w : lookalikes) DestroyWindow(w);
    }
    // A window of this module's own class with the findable window's class name and title, as
    // the main form is.
    HWND Lookalike(const char16_t* cls) {
        // Null stands for a failed registration as well as a failed creation, and only a window
        // that exists is noted for TearDown.
        if (!RegisterOwnClass(Wide(cls), &LookalikeProc)) return nullptr;
        HWND w = CreateHiddenWindow(Wide(cls), Wide(kTitle), nullptr);
        if (w) lookalikes.push_back(w);
        return w;
    }
    FindableWindow::Handler Recorder() {
        return [this](unsigned msg, std::uintptr_t w, std::intptr_t l) {
            received.push_back({msg, w, l});
            // Only WM_APP + 5, the message the test sends, is reported as handled; others are
            // recorded too but answered with false.
            return msg == WM_APP + 5;
        };
    }
    std::vector<HWND> lookalikes;
    std::vector<Received> received;
};

TEST_F(FindableWindowTest, LookupPrefersTheFindableWindowOverALookalikeOfTheSameClassAndTitle) {
    // The main form's class may be registered before the findable window exists or only after.
    for (bool lookalikeFirst : {true, false}) {
        SCOPED_TRACE(lookalikeFirst ? "lookalike first" : "findable first");
        const char16_t* cls = lookalikeFirst ? u"TalvaronTestForm" : u"TalvaronTestLate";
        received.clear();
        HWND lookalike = lookalikeFirst ? Lookalike(cls) : nullptr;
        WindowRef ref = 0;
        {
            FindableWindow findable(desktop, cls, kTitle, Recorder());
            ref = findable.Ref();
            ASSERT_NE(ref, 0u);
            if (!lookalikeFirst) lookalike = Lookalike(cls);
            ASSERT_NE(lookalike, nullptr) << "the program's own class of that name can still be registered";
            EXPECT_EQ(FindProgramWindow(desktop, cls, kTitle), ref);
            EXPECT_EQ(FindProgramWindow(desktop, cls, u"another title"), 0u);

            ASSERT_TRUE(SendNotifyMessage(desktop, ref, WM_APP + 5, 0x7A1C, 0x54A1B0C5));
            EXPECT_TRUE(received.empty()) << "delivered from the message loop, not during the call";
            Pump();
            ASSERT_EQ(received.size(), 1u);
            EXPECT_EQ(received[0].msg, WM_APP + 5u);
            EXPECT_EQ(received[0].w, 0x7A1Cu);
            EXPECT_EQ(received[0].l, 0x54A1B0C5);
            EXPECT_EQ(GetPropW(lookalike, L"got"), nullptr);
            // The lookalike keeps its own procedure.
            SendMessageW(lookalike, WM_APP + 6, 0, 0);
            EXPECT_EQ(GetPropW(lookalike, L"got"), reinterpret_cast<HANDLE>(WM_APP + 6));
            EXPECT_EQ(received.size(), 1u);
        }
        EXPECT_FALSE(SendNotifyMessage(desktop, ref, WM_APP + 5, 0, 0)) << "the window is gone";
        // With no findable window left, the lookalike is what the system finds.
        EXPECT_EQ(FindProgramWindow(desktop, cls, kTitle), static_cast<WindowRef>(reinterpret_cast<std::uintptr_t>(lookalike)));
    }
}

// The test owns the window, so the process found must be the test itself, whose path and state are
// known.
TEST_F(FindableWindowTest, OwnerOfTheWindowIsThisRunningProgram) {
    FindableWindow findable(desktop, u"TalvaronTestApp", kTitle, nullptr);
    auto process = ProcessHandle::OpenOwnerOf(desktop, findable.Ref());
    ASSERT_NE(process, nullptr);
    const std::filesystem::path ours = CurrentExecutablePath(desktop);
    EXPECT_EQ(ours.filename(), "shell_win32_tests.exe");
    EXPECT_TRUE(ours.is_absolute());
    // Compares the files and not the spelling of the paths, since one file can be reached by
    // several. With an error code a failure gives false instead of an exception.
    std::error_code ec;
    EXPECT_TRUE(std::filesystem::equivalent(process->ExecutablePath(), ours, ec)) << process->ExecutablePath();
    std::uint32_t raw = 0;
    // A wait of 0 ms only asks for the state; the process is running this very line, so it cannot
    // have ended.
    EXPECT_EQ(process->Wait(0, raw), WaitResult::Timeout);
    EXPECT_EQ(raw, static_cast<std::uint32_t>(WAIT_TIMEOUT));
    EXPECT_EQ(ProcessHandle::OpenOwnerOf(desktop, 0), nullptr);

    // Must stand directly before LastErrorText, because other system calls in between may replace
    // the thread's error code.
    SetLastError(ERROR_FILE_NOT_FOUND);
    const std::u16string text = LastErrorText(desktop);
    EXPECT_FALSE(text.empty());
    // The system's message texts usually end in a line break, which must not reach the caller.
    EXPECT_NE(text.back(), u'\n');
}

// ---- popup menus

class PopupMenuTest : public ShellTest {
protected:
    // Builds four plain entries, two of them not choosable, then a separator and a submenu.
    // Captions are made by widening each char, which is right for ASCII names only.
    void SetUp() override {
        for (const char* name : {"First", "Second", "Gray", "Hidden"}) {
            MenuItem& item = menu.Items.Add(name, std::u16string(name, name + std::char_traits<char>::length(name)));
            item.OnClick = [this](MenuItem& it) { clicked.push_back(it.Name); };
        }
        menu.Items.Find("Gray")->Enabled = false;
        menu.Items.Find("Hidden")->Visible = false;
        menu.Items.Add("N1", u"-");
        MenuItem& sub = menu.Items.Add("Sub", u"More");
        sub.Add("Inner", u"Inner entry").OnClick = [this](MenuItem& it) { clicked.push_back(it.Name); };
        sub.Add("Checked", u"Checked entry").Checked = true;
    }
    PopupMenu menu{desktop};
    std::vector<std::string> clicked;
};

TEST_F(PopupMenuTest, DismissedMenuReturnsWithoutCommand) {
    bool sawOpen = false;
    // The timer has to be running before Popup is called, as that call returns only once Dismiss
    // has ended the menu.
    User user([&] {
        sawOpen = menu.IsOpen();
        menu.Dismiss();
        return true;
    });
    menu.Popup(100, 100);
    EXPECT_TRUE(sawOpen);
    EXPECT_FALSE(menu.IsOpen());
    EXPECT_EQ(menu.Position(), (Point{100, 100}));
    // A command would arrive from the message loop, so the empty list proves something only after
    // the queue has been run.
    Pump();
    EXPECT_TRUE(clicked.empty());
}

TEST_F(PopupMenuTest, ChosenEntryRunsFromTheMessageLoopAfterPopupReturned) {
    // One entry of the top level and one of the submenu, so that Choose is tried on both levels.
    for (const char* name : {"Second", "Inner"}) {
        SCOPED_TRACE(name);
        clicked.clear();
        std::vector<bool> refused;
        User user([&] {
            // Entries the user cannot choose: disabled, invisible, a submenu, a separator.
            for (const char* no : {"Gray", "Hidden", "Sub", "N1", "missing"}) refused.push_back(!menu.Choose(no));
            EXPECT_TRUE(menu.Choose(name));
            return true;
        });
        menu.Popup(120, 80);
        // The size counts too: five values show that the step ran, and ran once.
        EXPECT_EQ(refused, std::vector<bool>(5, true));
        EXPECT_TRUE(clicked.empty()) << "OnClick ran inside Popup";
        Pump();
        EXPECT_EQ(clicked, std::vector<std::string>{name});
    }
    EXPECT_FALSE(menu.Choose("Second")) << "no menu is open";
}

TEST_F(PopupMenuTest, OwnerDrawnMenuTakesTheSizesOfOnMeasure) {
    menu.OwnerDraw = true;
    std::vector<std::string> measured;
    // The handlers refer to locals of this test, so the menu must not be opened after it ends;
    // Popup below is the only showing.
    menu.Items.ForEach([&](MenuItem& item) {
        item.OnMeasure = [&](const MenuItem& it, int& width, int& height) {
            measured.push_back(it.Name);
            // The sizes come in already filled with usable values, which a handler may leave: the
            // separator keeps its height and changes only its width.
            EXPECT_GT(width, 0);
            EXPECT_GT(height, 0);
            width = 260;
            if (!it.IsSeparator()) height = 30;
        };
    });
    int menuWidth = 0, menuHeight = 0;
    User user([&] {
        HWND popup = FindWindowW(L"#32768", nullptr);
        // On an early tick the menu may not be on the screen yet; false asks again 50 ms later.
        // #32768 is the system's window class for menus.
        if (!popup || !IsWindowVisible(popup)) return false;
        RECT r{};
        GetWindowRect(popup, &r);
        menuWidth = r.right - r.left;
        menuHeight = r.bottom - r.top;
        menu.Dismiss();
        return true;
    });
    menu.Popup(60, 60);
    for (const char* name : {"First", "Second", "Gray", "N1", "Sub"})
        EXPECT_NE(std::find(measured.begin(), measured.end(), name), measured.end()) << name;
    EXPECT_EQ(std::find(measured.begin(), measured.end(), "Hidden"), measured.end());
    EXPECT_GE(menuWidth, 260);
    // First, Second, Gray and Sub take 30 each, 120 in all; the separator and the border come on
    // top, hence at least and not equal.
    EXPECT_GE(menuHeight, 4 * 30);
}

// ---- tray icon

// A 32 × 32 icon file with one 32-bit image: a red disc on transparency.
void WriteIconFile(const std::filesystem::path& p) {
    std::vector<std::uint8_t> b;
    // Both helpers write the low byte first, as the icon format wants: u32(22) gives 22, 0, 0, 0.
    auto u16 = [&](unsigned v) { b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8)}); };
    auto u32 = [&](unsigned v) { u16(v & 0xFFFF); u16(v >> 16); };
    // Header 40, pixels 32 * 32 * 4 = 4096, and a mask of one bit per pixel, 4 bytes for each of
    // 32 rows, makes 4264 bytes.
    const unsigned n = 32, image = 40 + n * n * 4 + n * 4;
    u16(0), u16(1), u16(1);
    // The image starts at 22, after the 6 bytes of the file header and the 16 of this single
    // entry.
    b.insert(b.end(), {std::uint8_t(n), std::uint8_t(n), 0, 0}), u16(1), u16(32), u32(image), u32(22);
    // The height is doubled because the format counts the colour rows and the mask rows together.
    u32(40), u32(n), u32(2 * n), u16(1), u16(32), u32(0), u32(n * n * 4), u32(0), u32(0), u32(0), u32(0);
    for (unsigned y = 0; y < n; ++y)
        for (unsigned x = 0; x < n; ++x) {
            const int dx = int(x) - 16, dy = int(y) - 16;
            const bool in = dx * dx + dy * dy < 14 * 14;
            // The order is blue, green, red, alpha. Outside the disc only alpha changes to 0.
            b.insert(b.end(), {0x20, 0x20, 0xE0, std::uint8_t(in ? 0xFF : 0)});
        }
    // The mask stays all zero, leaving transparency to the alpha bytes.
    b.insert(b.end(), n * 4, 0);
    test::WriteBytes(p, b);
}

bool ShellHasIcon(HWND wnd) {
    NOTIFYICONDATAW nid{};
    nid.cbSize = sizeof nid;
    nid.hWnd = wnd;
    nid.uID = kTrayId;
    // With no flags set the call changes nothing, and it succeeds only if the shell knows an icon
    // of this window and id.
    return Shell_NotifyIconW(NIM_MODIFY, &nid) != 0;
}

TEST_F(ShellTest, TrayIconIsShownHiddenAndAnswersTheMouseOnlyWhileEnabled) {
    test::TempDir dir;
    WriteIconFile(dir / "Icon.ico");
    Icon icon;
    ASSERT_TRUE(icon.LoadFromFile(dir / "Icon.ico"));
    PopupMenu menu(desktop);
    int dblClicks = 0, menuOpened = 0;
    menu.Items.Add("Config", u"Control panel");
    menu.Items.Add("N1", u"-");
    menu.Items.Add("Exit", u"Exit");
    TrayIcon tray(desktop);
    tray.Menu = &menu;
    tray.OnDblClick = [&] { ++dblClicks; };
    tray.SetIcon(icon);
    tray.SetHint(u"Talvaron Wireless Gaming Mouse");
    tray.ShowHint = true;
    // The window that receives the icon's messages is there before the icon is shown, which lets
    // the test hold on to it throughout.
    HWND wnd = FindWindowW(kTrayClass, nullptr);
    ASSERT_NE(wnd, nullptr);
    EXPECT_FALSE(ShellHasIcon(wnd));
    EXPECT_FALSE(tray.ShowBalloon(u"Talvaron Wireless Gaming Mouse", u"Mouse battery low: 9 %"))
        << "no balloon without the icon";
    tray.SetVisible(true);
    EXPECT_TRUE(ShellHasIcon(wnd));
    // A tooltip of two lines, and the balloon, are taken by the shell; the balloon leaves the
    // foreground window where it was.
    tray.SetHint(u"Talvaron Wireless Gaming Mouse\n27 %");
    EXPECT_TRUE(ShellHasIcon(wnd));
    const HWND foreground = GetForegroundWindow();
    EXPECT_TRUE(tray.ShowBalloon(u"Talvaron Wireless Gaming Mouse", u"Mouse battery low: 9 %"));
    EXPECT_EQ(GetForegroundWindow(), foreground);

    // Plays the shell's notification: the icon id in wParam, the mouse message in lParam. Being
    // sent and not posted, it is handled before the next line.
    SendMessageW(wnd, kTrayCallback, kTrayId, WM_LBUTTONDBLCLK);
    {
        User user([&] {
            if (!menu.IsOpen()) return false;
            ++menuOpened;
            menu.Dismiss();
            return true;
        });
        // The menu's modal loop runs inside this call, so the User must already exist, and
        // menuOpened is final once the block ends.
        SendMessageW(wnd, kTrayCallback, kTrayId, WM_RBUTTONUP);
    }
    EXPECT_EQ(dblClicks, 1);
    EXPECT_EQ(menuOpened, 1);

    tray.Enabled = false;
    SendMessageW(wnd, kTrayCallback, kTrayId, WM_LBUTTONDBLCLK);
    EXPECT_EQ(dblClicks, 1) << "a disabled icon ignores the mouse";

    // A restarted shell announces itself; the icon is added to it again.
    tray.SetVisible(false);
    EXPECT_FALSE(ShellHasIcon(wnd));
    tray.SetVisible(true);
    NOTIFYICONDATAW nid{};
    nid.cbSize = sizeof nid;
    nid.hWnd = wnd;
    nid.uID = kTrayId;
    // Takes the icon away behind the tray object's back, as a shell that restarted would have lost
    // it.
    Shell_NotifyIconW(NIM_DELETE, &nid);
    // Registering the same text gives every program the same message number. It goes to this
    // window alone, so other programs' icons are left in peace.
    SendMessageW(wnd, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_TRUE(ShellHasIcon(wnd));
    tray.SetVisible(false);
}

// ---- dialogs

TEST_F(ShellTest, ColorDialogHandsBackTheChosenColourOnlyWhenConfirmed) {
    ColorDialog dialog(desktop);
    // Both starting values differ from the colour chosen below, so a result that was never written
    // cannot pass.
    dialog.Color = 0x00FF00;
    dialog.CustomColors[3] = 0x0000FF;
    {
        User user([&] { return dialog.Choose(0x123456); });
        EXPECT_TRUE(dialog.Execute());
    }
    EXPECT_EQ(dialog.Color, 0x123456u);
    EXPECT_EQ(dialog.CustomColors[3], 0x0000FFu) << "custom colours survive a showing";
    {
        // Cancel is repeated every 50 ms while the dialog is up; the timer stops when user leaves
        // the block.
        User user([&] {
            dialog.Cancel();
            return false;  // until the dialog has gone
        });
        EXPECT_FALSE(dialog.Execute());
    }
    EXPECT_EQ(dialog.Color, 0x123456u);
    EXPECT_FALSE(dialog.IsOpen());
}

struct FileCase {
    FileDialog::Kind kind;
    unsigned options;
    const char16_t* typed;
    const char16_t* expected;  // file name in the folder
};

class FileDialogTest : public ShellTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(FileDialogTest, TypedNameComesBackAsAFullUnicodePath) {
    const FileCase& c = GetParam();
    test::TempDir temp;
    // The two letters are together in neither the Western nor the Greek Windows code page, so a
    // path that went through either would come back changed.
    const std::filesystem::path dir = temp / std::filesystem::path(u"Profile \u00e9\u03a9");
    std::filesystem::create_directories(dir);
    // The Open case insists on an existing file; the Save cases name files that are not there.
    test::WriteText(dir / "saved.pro", "x");
    FileDialog dialog(desktop, c.kind);
    dialog.Filter = u"Gaming Mouse Profile|*.pro|All files|*.*";
    dialog.DefaultExt = u".pro";
    dialog.InitialDir = dir;
    dialog.Options = c.options;
    dialog.Title = u"Profile \u00e9";
    {
        User user([&] { return dialog.Choose(c.typed); });
        EXPECT_TRUE(dialog.Execute());
    }
    std::error_code ec;
    // The saved names do not exist, since the dialog only returns a path; weakly_canonical accepts
    // that, where canonical would fail.
    EXPECT_EQ(std::filesystem::weakly_canonical(dialog.FileName, ec), std::filesystem::weakly_canonical(dir / c.expected, ec))
        << dialog.FileName;
    EXPECT_FALSE(dialog.IsOpen());

    const std::filesystem::path before = dialog.FileName;
    {
        User user([&] {
            dialog.Cancel();
            return false;
        });
        EXPECT_FALSE(dialog.Execute());
    }
    EXPECT_EQ(dialog.FileName, before);
}

// Open returns an existing name as typed, a Save name without extension gains the default one (new
// becomes new.pro), and a typed extension outside the filter is kept (other.txt).
INSTANTIATE_TEST_SUITE_P(
    Kinds, FileDialogTest,
    ::testing::Values(FileCase{FileDialog::Kind::Open, kOfHideReadOnly | kOfPathMustExist | kOfFileMustExist, u"saved.pro", u"saved.pro"},
                      FileCase{FileDialog::Kind::Save, kOfHideReadOnly | kOfPathMustExist, u"new", u"new.pro"},
                      FileCase{FileDialog::Kind::Save, kOfHideReadOnly, u"other.txt", u"other.txt"}));

}  // namespace
}  // namespace talvaron

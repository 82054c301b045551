// The main window and its tray icon: showing, hiding, the main skin's items and the receiver's
// presence, through the running program.
#include "scenario_fixture.h"

#include "app/main_form.h"
#include "device/profile_files.h"
#include "macros/macro_store.h"
#include "platform/ini.h"
#include "platform/tray.h"
#include "skin/main_layout.h"
#include "skin/picture_io.h"

namespace talvaron::test {
namespace {

using MainWindow = ScenarioTest;

// The tray double click opens the window only once the primary button is up again: the right
// one when the buttons are swapped.
TEST_F(MainWindow, TrayDoubleClickWaitsForThePrimaryButtonsRelease) {
    for (bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "swapped" : "normal");
        TempDir folder;
        AssembleProgramFolder(folder.path());
        sim::SimOptions opt;
        opt.ProgramFolder = folder.path();
        opt.KeepRunning = true;
        sim::SimWorld w(opt);
        sim::ProgramCopy& copy = w.Start({"Hide"});
        w.Plug();
        w.Advance(300);
        const Form& window = copy.Program->Form1->MainWindow();
        TrayIcon* tray = w.ShownTray(copy);
        ASSERT_NE(tray, nullptr);
        Desktop& desk = w.SharedDesktop();
        desk.SetButtonsSwapped(swapped);
        const MouseButton primary = swapped ? MouseButton::Right : MouseButton::Left;
        const MouseButton other = swapped ? MouseButton::Left : MouseButton::Right;
        // The other button stays down the whole time: it must not hold the window back.
        desk.PressButton(other);
        desk.PressButton(primary);
        const Millis pressedAt = w.Clock().Now();
        bool visibleWhileHeld = true;
        w.Clock().Schedule(400, [&] {
            visibleWhileHeld = window.Visible();
            desk.ReleaseButton(primary);
        });
        tray->UserDoubleClick();
        EXPECT_FALSE(visibleWhileHeld);
        EXPECT_TRUE(window.Visible());
        EXPECT_GE(w.Clock().Now() - pressedAt, 400);
        desk.ReleaseButton(other);
    }
}

TEST_F(MainWindow, CancelDropsEditsAndTheNextOpeningReadsTheFiles) {
    ASSERT_EQ(Play("start\nplug\nwait 300\n"), 0) << err.str();
    sim::ProgramCopy* copy = World().FirstRunning();
    ProfileTable& profiles = copy->Program->Profiles;
    const std::uint8_t original = profiles.Displayed().ReportRate;
    profiles.Displayed().ReportRate = kRate125;
    ASSERT_EQ(Play("click main BUTTON_CANCEL\nstate\nframes\ntray menu\nmenu Config\nstate\n"), 0) << err.str();
    EXPECT_EQ(profiles.Displayed().ReportRate, original);
    EXPECT_EQ(ReadProfileFile(dir / "config" / "Default1.pro").profile.ReportRate, original);
    const std::string t = out.str();
    EXPECT_NE(t.find("> click main BUTTON_CANCEL\n> state\nrunning: yes"), std::string::npos) << t;
    EXPECT_NE(t.find("main window: hidden\n"), std::string::npos);
    EXPECT_NE(t.find("> frames\n> tray menu"), std::string::npos) << "Cancel sent something: " << t;
}

TEST_F(MainWindow, OkWritesTheProfileToTheMouseAndTheFilesThenHides) {
    ASSERT_EQ(Play("start\nplug\nwait 300\nclick main Profile3\n"), 0) << err.str();
    sim::ProgramCopy* copy = World().FirstRunning();
    ProfileTable& profiles = copy->Program->Profiles;
    ASSERT_EQ(profiles.DisplayedProfile, 2);
    profiles.Displayed().ReportRate = kRate250;
    Take();
    ASSERT_EQ(Play("click main BUTTON_OK\nwait 5000\nstate\n"), 0) << err.str();
    EXPECT_TRUE(Said("main window: hidden"));
    EXPECT_TRUE(Said("current profile: 3"));
    EXPECT_EQ(ReadProfileFile(dir / "config" / "Default3.pro").profile.ReportRate, kRate250);
    EXPECT_EQ(IniReadString(dir / "config.ini", "Setting", "CurrentProfile", ""), "2");
    const auto& frames = World().Emulator().Frames;
    ASSERT_FALSE(frames.empty());
    // The first pass sends the lighting with rate byte 4; the final one the profile's own rate.
    EXPECT_EQ(frames.back().Frame[0], 0x31);
    EXPECT_EQ(frames.back().Frame[1], kRate250);
    EXPECT_EQ(World().Emulator().Mouse.Confirmations, 1);
}

TEST_F(MainWindow, RemovingTheReceiverHidesTheWindowAndGreysOutConfig) {
    ASSERT_EQ(Play("start\nplug\nwait 300\nstate\nunplug\nwait 100\nstate\ntray menu\nshow menu\nmenu dismiss\n"), 0)
        << err.str();
    const std::string t = out.str();
    const auto second = t.find("> unplug");
    ASSERT_NE(second, std::string::npos);
    EXPECT_NE(t.find("main window: visible\n"), std::string::npos);
    EXPECT_NE(t.find("main window: hidden\n", second), std::string::npos);
    EXPECT_NE(t.find("tray: unplugged\n", second), std::string::npos);
    EXPECT_NE(t.find("config item: disabled\n", second), std::string::npos);
    EXPECT_NE(t.find("Config\tControl panel\tdisabled\n", second), std::string::npos) << t;
    // The disabled entry cannot be chosen.
    Take();
    EXPECT_EQ(Play("tray menu\nmenu Config\n"), 2);
}

// "Help" opens the shipped page from the program folder, whatever the current folder is; an
// empty "WWW" does nothing.
TEST_F(MainWindow, HelpOpensTheShippedPageAndEmptyWwwDoesNothing) {
    ASSERT_EQ(Play("start\n"), 0) << err.str();
    IniWriteString(dir / "config.ini", "Setting", "WWW", "");
    World().FirstRunning()->Program->Settings.Www.clear();
    Take();
    ASSERT_EQ(Play("plug\nwait 300\nclick main WWW\nclick main Help\n"), 0) << err.str();
    const std::string t = out.str();
    EXPECT_EQ(t.find("shell open:"), t.find("shell open: " + (dir / "help" / "index.html").string()));
    EXPECT_TRUE(Said("shell open: " + (dir / "help" / "index.html").string())) << t;
    EXPECT_TRUE(std::filesystem::exists(dir / "help" / "index.html"));
}

// A relative "WWW" or "Help" text is looked up in the program folder only when that file is there;
// addresses and anything else reach the shell as they are written.
TEST_F(MainWindow, ShellTargetsAreJoinedToTheProgramFolderOnlyWhenTheFileIsThere) {
    struct Case {
        const char* setting;
        std::string opened;  // empty: the shipped help page in the program folder
    };
    const Case cases[] = {
        {"www.example.com", "www.example.com"},
        {"example.com/manual", "example.com/manual"},
        {"https://example.com/manual", "https://example.com/manual"},
        {"help\\missing.html", "help\\missing.html"},
        {"help\\index.html", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        OwnWorld own;
        IniWriteString(own.folder / "config-set.ini", "Setting", "WWW", c.setting);
        ASSERT_TRUE(own.Plays("start\nplug\nwait 300\nclick main WWW\n"));
        const std::string opened = c.opened.empty() ? (own.folder / "help" / "index.html").string() : c.opened;
        EXPECT_NE(own.out.str().find("> click main WWW\nshell open: " + opened + "\n"), std::string::npos) << own.out.str();
    }
}

// A damaged currentDpi.ini stops the start with its message; at a later opening of the window the
// message is shown and the window stays closed until the file is mended.
TEST_F(MainWindow, ADamagedCurrentDpiFileIsReported) {
    // The file holds `value`; the transcript starts afresh.
    auto storedLevel = [&](const std::string& value) {
        WriteText(dir / "currentDpi.ini", "[Setting]\nDPI=" + value + "\n");
        Take();
    };
    storedLevel("12a");
    ASSERT_EQ(Play("start\nstate\n"), 0) << err.str();
    EXPECT_NE(out.str().find("> start\nmessage box: '12a' is not a valid integer value\ncopy 1 ended\n"), std::string::npos)
        << out.str();
    EXPECT_TRUE(Said("running: no"));

    storedLevel("2");
    ASSERT_EQ(Play("start\nplug\nwait 300\nclick main Profile3\nclick main BUTTON_CANCEL\n"), 0) << err.str();
    storedLevel("x");
    ASSERT_EQ(Play("tray menu\nmenu Config\nstate\n"), 0) << err.str();
    EXPECT_NE(out.str().find("> menu Config\nmessage box: 'x' is not a valid integer value\n"), std::string::npos)
        << out.str();
    EXPECT_TRUE(Said("main window: hidden"));

    storedLevel("4");
    ASSERT_EQ(Play("tray menu\nmenu Config\nstate\nshow dpi\n"), 0) << err.str();
    EXPECT_EQ(out.str().find("message box:"), std::string::npos) << out.str();
    EXPECT_TRUE(Said("main window: visible"));
    EXPECT_TRUE(Said("displayed profile: 1")) << out.str();
    EXPECT_TRUE(Said("Mode5\t3200\tchecked enabled")) << "the stored level is applied";
}

// Removing the receiver while the key-combination window or the macro manager is open (capturing
// or recording through the keyboard hook) closes it as Cancel does: nothing stays on screen, no
// hook stays installed, nothing is assigned or written, and the window opens again once the
// receiver is back.
TEST_F(MainWindow, RemovingTheReceiverClosesTheSetupWindowInBothModes) {
    struct Case {
        const char* name;
        std::string steps;  // opens the window on Btn3 and starts capturing
    };
    const Case cases[] = {
        {"key combination", "menu HotKey\nclick setup Ctrl\nfocus setup keyboard\nkey B\n"},
        {"macro manager", "menu MacroManagement\nclick setup BUTTON_New\ntype Burst\nkey 0x0D\n"
                          "click setup BUTTON_Start_Record\nkey A\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnWorld own(true);
        ASSERT_TRUE(own.Plays("start\nplug\nwait 300\nclick buttons Btn3\n" + c.steps +
                              "show setup\nunplug\nwait 100\nstate\nshow setup\nkey C\n"));
        std::string t = own.out.str();
        const auto unplugged = t.find("> unplug\n");
        ASSERT_NE(unplugged, std::string::npos);
        EXPECT_LT(t.find("hook: installed"), unplugged) << t;
        EXPECT_NE(t.find("windows: \n", unplugged), std::string::npos) << t;
        EXPECT_NE(t.find("setup window: closed\nkeyboard hooks: 0\n", unplugged), std::string::npos) << t;
        EXPECT_NE(t.find("key 0x43 down: passed on\n", unplugged), std::string::npos) << t;
        // Nothing was assigned, and the macro file holds no macro.
        MacroStore store;
        LoadMacroFile(store, MacroFilePath(own.folder.path()), true);
        EXPECT_EQ(MacroCount(store), 0u);

        own.out.str("");
        ASSERT_TRUE(own.Plays("plug\nwait 300\ntray menu\nmenu Config\nshow buttons\nclick buttons Btn3\n" + c.steps +
                              "state\nshow setup\nclick setup BUTTON_CANCEL\nstate\n"));
        t = own.out.str();
        EXPECT_NE(t.find("Btn3\tMiddle Button\tunchecked enabled\n"), std::string::npos) << t;
        EXPECT_NE(t.find("windows: setup main\n"), std::string::npos) << t;
        EXPECT_NE(t.find("hook: installed"), std::string::npos) << t;
        EXPECT_NE(t.find("> click setup BUTTON_CANCEL\n> state\n"), std::string::npos) << t;
        EXPECT_NE(t.find("windows: main\n"), std::string::npos) << t;
    }
}

TEST_F(MainWindow, PageAndProfileTabsSwitchWithoutSending) {
    ASSERT_EQ(Play("start\nplug\nwait 300\nframes\nclick main \"DPI Page\"\nclick main Profile4\nstate\nframes\n"
                   "click main \"Button Page\"\nstate\n"),
              0)
        << err.str();
    const std::string t = out.str();
    EXPECT_NE(t.find("page: dpi\ndisplayed profile: 4\ncurrent profile: 1\n"), std::string::npos) << t;
    EXPECT_NE(t.find("> frames\n> click main \"Button Page\""), std::string::npos) << t;
    EXPECT_NE(t.find("page: buttons\ndisplayed profile: 4\n"), std::string::npos) << t;
}

TEST_F(MainWindow, BatteryReportsReachTheGauge) {
    ASSERT_EQ(Play("start\nplug\nwait 300\nstate\nreport 75 f0\nwait 10\nstate\n"), 0) << err.str();
    const std::string t = out.str();
    EXPECT_NE(t.find("battery: ?\n"), std::string::npos);
    const auto after = t.find("> report");
    ASSERT_NE(after, std::string::npos);
    EXPECT_EQ(t.find("battery: ?\n", after), std::string::npos) << t;
}

TEST_F(MainWindow, ScriptErrorsNameTheLine) {
    ExpectScriptErrors({
        {"start\nfly away\n", "line 2: unknown step 'fly'"},
        {"start\nplug\nwait 300\nclick main Nothing\n", "line 4: window 'main' has no item 'Nothing'"},
        {"start\nclick main BUTTON_OK\n", "line 2: window 'main' is not shown"},
        {"start\nclick desk BUTTON_OK\n", "line 2: unknown window 'desk'"},
        {"menu Config\n", "line 1: no menu is open"},
        {"start\nwait soon\n", "line 2: 'soon' is not a number"},
        {"remove config/none.pro\n", "line 1: there is no 'config/none.pro' to remove"},
        {"remove ../outside\n", "line 1: '../outside' is not inside the program folder"},
        {"remove /\n", "line 1: '/' is not inside the program folder"},
        {"remove .\n", "line 1: '.' is not inside the program folder"},
    });
}

}  // namespace
}  // namespace talvaron::test

namespace talvaron::test {
namespace {

// The button page's mouse view shows the picture of the button under the pointer, and the plain
// mouse again once the pointer has left.
TEST_F(MainWindow, MouseViewFollowsTheHoveredButton) {
    ASSERT_EQ(Play("start\nplug\nwait 300\n"), 0) << err.str();
    const TForm1& form = *World().FirstRunning()->Program->Form1;
    const TSkinButton* view = form.SkinOf(TForm1::Part::ButtonPage)->FindButton("MouseImage");
    ASSERT_NE(view, nullptr);
    const PixelRect r = view->Main.Rect;
    auto viewShows = [&](int n) {
        Bitmap expected;
        EXPECT_TRUE(LoadPictureCut(dir / "skins" / "MouseImage" / MouseImageFile(n), r.Width(), r.Height(), expected));
        const Bitmap& shown = form.PictureOf(TForm1::Part::ButtonPage).Picture();
        int differing = 0;
        for (int y = 0; y < r.Height(); y += 3)
            for (int x = 0; x < r.Width(); x += 3)
                differing += shown.Pixel(r.left + x, r.top + y) != expected.Pixel(x, y);
        return differing == 0;
    };
    EXPECT_TRUE(viewShows(0));
    ASSERT_EQ(Play("hover buttons Btn5\n"), 0) << err.str();
    EXPECT_TRUE(viewShows(5));
    EXPECT_FALSE(viewShows(0));
    ASSERT_EQ(Play("hover main BUTTON_APPLY\nwait 250\n"), 0) << err.str();
    EXPECT_TRUE(viewShows(0));
}

}  // namespace
}  // namespace talvaron::test

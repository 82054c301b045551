// The main window and its tray icon: showing, hiding, the main skin's items and the receiver's
// presence, through the running program.
#include "scenario_fixture.h"

#include "app/main_form.h"
#include "device/profile_files.h"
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
        TForm1& form = *copy.Program->Form1;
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
            visibleWhileHeld = form.Window.Visible();
            desk.ReleaseButton(primary);
        });
        form.CoolTrayIcon1.UserDoubleClick();
        EXPECT_FALSE(visibleWhileHeld);
        EXPECT_TRUE(form.Window.Visible());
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
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"start\nfly away\n", "line 2: unknown step 'fly'"},
        {"start\nplug\nwait 300\nclick main Nothing\n", "line 4: window 'main' has no item 'Nothing'"},
        {"start\nclick main BUTTON_OK\n", "line 2: window 'main' is not shown"},
        {"start\nclick desk BUTTON_OK\n", "line 2: unknown window 'desk'"},
        {"menu Config\n", "line 1: no menu is open"},
        {"start\nwait soon\n", "line 2: 'soon' is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        OwnWorld own;
        std::ostringstream& e = own.err;
        sim::SimWorld& w = own.world;
        EXPECT_EQ(w.RunText(c.script), 2);
        EXPECT_NE(e.str().find(c.message), std::string::npos) << e.str();
    }
}

}  // namespace
}  // namespace talvaron::test

namespace talvaron::test {
namespace {

// The button page's mouse view shows the picture of the button under the pointer, and the plain
// mouse again once the pointer has left.
TEST_F(MainWindow, MouseViewFollowsTheHoveredButton) {
    ASSERT_EQ(Play("start\nplug\nwait 300\n"), 0) << err.str();
    TForm1& form = *World().FirstRunning()->Program->Form1;
    TSkinButton* view = form.ButtonPageSkin->FindButton("MouseImage");
    ASSERT_NE(view, nullptr);
    const PixelRect r = view->Main.Rect;
    auto viewShows = [&](int n) {
        Bitmap expected;
        EXPECT_TRUE(LoadPictureCut(dir / "skins" / "MouseImage" / MouseImageFile(n), r.Width(), r.Height(), expected));
        const Bitmap& shown = form.ImageButtonPage.Picture();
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

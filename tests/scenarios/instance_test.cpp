// Start-up, the command line and the single-instance rules, with real copies of the program on one
// in-memory desktop.
#include "scenario_fixture.h"

#include <algorithm>

#include "app/main_form.h"
#include "platform/instance_link.h"
#include "platform/tray.h"

namespace talvaron::test {
namespace {

using Instances = ScenarioTest;

// Runs the whole life of a copy that finds no other to end. The transcript is compared as a whole,
// so an extra message box or debug line fails the test as surely as a missing "ended" line.
TEST_F(Instances, DestroyAloneEndsAtOnceWithoutLoadingAnything) {
    ASSERT_EQ(Play("start Destroy\nstate\n"), 0) << err.str();
    EXPECT_EQ(out.str(), "> start Destroy\ncopy 1 ended\n> state\nrunning: no\n");
    // The settings are read before any window exists; the profiles are not.
    EXPECT_TRUE(std::filesystem::exists(dir / "config.ini"));
    EXPECT_FALSE(std::filesystem::exists(dir / "config" / "Default1.pro"));
    EXPECT_TRUE(World().Model().Trays.empty());
}

// While such a copy still exists its tray icon is never shown (a normal start shows it).
TEST_F(Instances, DestroyAloneNeverShowsTheTrayIcon) {
    // The empty argument list is the control run: it shows that the same count does reach 1 on a
    // normal start, so the 0 for "Destroy" means something.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"Destroy"}, std::vector<std::string>{}}) {
        const bool destroy = !args.empty();
        SCOPED_TRACE(destroy ? "Destroy" : "no arguments");
        OwnWorld own(true);
        sim::ProgramCopy& copy = own.world.Start(args);
        ASSERT_TRUE(copy.Program);
        EXPECT_EQ(copy.App->Terminated(), destroy);
        const auto& trays = own.world.Model().Trays;
        // Without this check the "Destroy" pass would succeed on an empty list too, since counting
        // visible icons among none also gives 0.
        ASSERT_FALSE(trays.empty());
        EXPECT_EQ(std::count_if(trays.begin(), trays.end(), [](const TrayIcon* t) { return t->Visible(); }), destroy ? 0 : 1);
    }
}

TEST_F(Instances, DestroyEndsTheRunningCopyThroughItsExitMessage) {
    ASSERT_EQ(Play("start\nplug\nwait 500\nstart Destroy\nstate\n"), 0) << err.str();
    const std::string t = out.str();
    // Positions in the transcript stand for order in time: the wait must report the end of the
    // first copy before that copy's "ended" line is printed. For the second copy only the presence
    // of its line is checked.
    const auto signalled = t.find("debug: RuvWindow_IsProcessExist---return WAIT_OBJECT_0\n");
    const auto first = t.find("copy 1 ended\n"), second = t.find("copy 2 ended\n");
    ASSERT_NE(signalled, std::string::npos) << t;
    ASSERT_NE(first, std::string::npos) << t;
    ASSERT_NE(second, std::string::npos) << t;
    EXPECT_LT(signalled, first);
    EXPECT_TRUE(Said("running: no"));
    // The exit message went through the running copy's close, not a forced end.
    EXPECT_EQ(World().Model().Processes.front()->ExitCode, 0);
    // 500 ms is the script's own wait and 2000 ms the limit after which a copy is ended by force,
    // so a total below 2500 ms shows that the limit never ran out.
    EXPECT_LT(World().Clock().Now(), 500 + 2000);
}

// A running copy that does not answer the exit message is ended by force after 2000 ms, but only
// when it runs the same executable as the copy that asks.
TEST_F(Instances, DestroyEndsAHungCopyAfterTwoSecondsOnlyWhenItIsTheSameProgram) {
    for (bool sameProgram : {true, false}) {
        SCOPED_TRACE(sameProgram ? "same executable" : "other executable");
        TempDir folder;
        AssembleProgramFolder(folder.path());
        std::ostringstream o, e;
        sim::SimOptions opt;
        opt.ProgramFolder = folder.path();
        opt.Out = &o;
        opt.Err = &e;
        opt.KeepRunning = true;
        sim::SimWorld w(opt);
        sim::ProgramCopy& first = w.Start({});
        first.Blocked = true;  // its message loop no longer runs
        // Only the path recorded for the process changes, and only after the start, so both passes
        // face the same hung copy and differ in nothing but the executable.
        if (!sameProgram) ProcessOf(*first.Desk, *first.App).Executable = folder / "Other.exe";
        // Taken after the first start, so the difference below covers the second start alone. The
        // virtual clock moves on inside that call while the new copy waits.
        const Millis before = w.Clock().Now();
        sim::ProgramCopy& second = w.Start({"Destroy"});
        EXPECT_TRUE(second.App->Terminated());
        EXPECT_NE(o.str().find("debug: RuvWindow_IsProcessExist---return WAIT_TIMEOUT\n"), std::string::npos) << o.str();
        EXPECT_GE(w.Clock().Now() - before, 2000);
        // Both passes wait out the full time; the executable decides only whether the hung copy is
        // then ended.
        EXPECT_EQ(first.App->Terminated(), sameProgram);
        first.Blocked = false;
    }
}

// Only exactly "Destroy" or "Hide", alone, act; every other command line starts normally.
TEST_F(Instances, CommandLineWordsActOnlyExactlyAndAlone) {
    struct Case {
        const char* start;
        bool shownOnArrival;
    };
    // The quoted "Hide " reaches the program as one argument with a trailing blank and so is no
    // match. "Hide Destroy" holds two valid words, yet neither acts: the copy keeps running and
    // shows its window.
    const Case cases[] = {
        {"start", true},        {"start Hide", false},      {"start hide", true},
        {"start HIDE", true},   {"start Hide Destroy", true}, {"start Hide Hide", true},
        {"start destroy", true}, {"start \"Hide \"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        OwnWorld own;
        std::ostringstream& o = own.out;
        // The receiver has to be plugged in, because it is the arrival that opens the window.
        // Without it a normal start would be as hidden as "Hide".
        ASSERT_TRUE(own.Plays(std::string(c.start) + "\nplug\nwait 300\nstate\n"));
        EXPECT_NE(o.str().find("running: yes\n"), std::string::npos) << o.str();
        EXPECT_NE(o.str().find(c.shownOnArrival ? "main window: visible\n" : "main window: hidden\n"), std::string::npos)
            << o.str();
    }
}

TEST_F(Instances, HiddenStartNeverPopsUpButTheTrayOpensIt) {
    ASSERT_EQ(Play("start Hide\nplug\nwait 300\nunplug\nwait 300\nplug\nwait 300\nstate\n"), 0) << err.str();
    EXPECT_TRUE(Said("main window: hidden"));
    EXPECT_TRUE(Said("tray: connected"));
    Take();
    ASSERT_EQ(Play("tray menu\nmenu Config\nstate\n"), 0) << err.str();
    EXPECT_TRUE(Said("main window: visible"));
}

TEST_F(Instances, OnlyTheFirstArrivalShowsTheWindow) {
    ASSERT_EQ(Play("start\nplug\nwait 300\nclick main BUTTON_EXIT\nunplug\nwait 300\nplug\nwait 300\nstate\n"), 0)
        << err.str();
    EXPECT_TRUE(Said("main window: hidden"));
    // The enabled item shows that the second arrival was noticed, so the window is not hidden
    // merely because the plug went unseen.
    EXPECT_TRUE(Said("config item: enabled"));
}

// The same second start is tried without and then with the receiver. Copies are numbered in order
// of starting, so the later ones are 2 and 3, and each must end while copy 1 stays.
TEST_F(Instances, SecondStartBringsTheHiddenWindowUpOnlyWithTheReceiver) {
    ASSERT_EQ(Play("start Hide\nstart\nstate\n"), 0) << err.str();
    EXPECT_TRUE(Said("copy 2 ended"));
    EXPECT_TRUE(Said("main window: hidden"));
    Take();
    ASSERT_EQ(Play("plug\nwait 300\nstart\nstate\n"), 0) << err.str();
    EXPECT_TRUE(Said("copy 3 ended"));
    EXPECT_TRUE(Said("main window: visible"));
    EXPECT_TRUE(Said("windows: main"));
    // The later copy waits 200 ms after its request before it ends.
    sim::ProgramCopy* first = World().FirstRunning();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Number, 1);
}

// Instance messages act only with both guard values.
TEST_F(Instances, InstanceMessagesNeedBothGuardValues) {
    // The window is closed into the tray first, so that a show request taken by mistake would be
    // visible.
    ASSERT_EQ(Play("start\nplug\nwait 300\nclick main BUTTON_EXIT\n"), 0) << err.str();
    sim::ProgramCopy* copy = World().FirstRunning();
    ASSERT_NE(copy, nullptr);
    TForm1& form = *copy->Program->Form1;
    const WindowRef main = FindProgramWindow(*copy->Desk, kMainWindowClass, kAppTitle);
    ASSERT_NE(main, 0u);
    struct Case {
        unsigned msg;
        std::uintptr_t w;
        std::intptr_t l;
    };
    // Each of the first four rows spoils one guard value and keeps the other. The last has both
    // right but a message number that is neither show nor exit.
    const Case wrong[] = {
        {WM_INSTANCE_SHOW, kInstanceGuardW + 1, kInstanceGuardL}, {WM_INSTANCE_SHOW, kInstanceGuardW, 0},
        {WM_INSTANCE_EXIT, 0, kInstanceGuardL},                  {WM_INSTANCE_EXIT, kInstanceGuardW, kInstanceGuardL ^ 1},
        {WM_INSTANCE_EXIT + 1, kInstanceGuardW, kInstanceGuardL},
    };
    for (const Case& c : wrong) {
        SendNotifyMessage(*copy->Desk, main, c.msg, c.w, c.l);
        // Gives the copy time to take the message; checked at once, the window could be unchanged
        // only because nothing had been delivered yet.
        World().Advance(10);
        EXPECT_FALSE(form.MainWindow().Visible());
        EXPECT_FALSE(copy->App->Terminated());
    }
    // The correct pair goes to the same window, which proves that the messages above were refused
    // and not lost. Show comes before exit because exit ends the copy.
    SendNotifyMessage(*copy->Desk, main, WM_INSTANCE_SHOW, kInstanceGuardW, kInstanceGuardL);
    World().Advance(10);
    EXPECT_TRUE(form.MainWindow().Visible());
    SendNotifyMessage(*copy->Desk, main, WM_INSTANCE_EXIT, kInstanceGuardW, kInstanceGuardL);
    World().Advance(10);
    EXPECT_TRUE(Said("copy 1 ended"));
}

TEST_F(Instances, MissingSkinsFolderSaysSoAndEnds) {
    std::filesystem::remove_all(dir / "skins");
    ASSERT_EQ(Play("start\nstate\n"), 0) << err.str();
    EXPECT_EQ(out.str(), "> start\nmessage box: No Skin Files!!\ncopy 1 ended\n> state\nrunning: no\n");
    // The profiles had been read, and written with factory values, before the skins.
    EXPECT_TRUE(std::filesystem::exists(dir / "config" / "Default5.pro"));
}

TEST_F(Instances, MessageFilterFollowsTheMainWindow) {
    ASSERT_EQ(Play("start\n"), 0);
    // A reference to the model's list, which is not cleared in between, so the second comparison
    // sees the whole history: both additions at the start, then both removals in the same order.
    // No receiver is plugged in, so the additions do not depend on an arrival.
    auto& changes = World().Model().FilterChanges;
    EXPECT_EQ(changes, (std::vector<std::string>{"add 1135", "add 1137"}));
    ASSERT_EQ(Play("tray menu\nmenu Exit\n"), 0) << err.str();
    EXPECT_EQ(changes, (std::vector<std::string>{"add 1135", "add 1137", "remove 1135", "remove 1137"}));
}

}  // namespace
}  // namespace talvaron::test

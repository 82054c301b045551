/*
 * Tests the application's message loop and timers, mostly on a virtual clock that jumps to the
 * next due item instead of waiting, so times can be compared exactly. Timer handlers and scheduled
 * calls run inside the loop calls the test makes, and leave counts or times for the checks that
 * follow. The last two tests use the real clock, where a wait blocks the thread.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/application.h"

namespace talvaron {
namespace {

TEST(VirtualClock, WaitJumpsToNextDueTimerInOrder) {
    Application app;
    std::vector<std::pair<Millis, int>> fired;
    Timer slow(app, 300);
    Timer fast(app, 100);
    slow.OnTimer = [&](Timer&) { fired.emplace_back(app.Now(), 300); };
    fast.OnTimer = [&](Timer&) { fired.emplace_back(app.Now(), 100); };
    // The fast timer is re-armed at 200 for its third shot, while the slow one has been armed
    // since 0, so at 300 the slow one goes first.
    app.AdvanceBy(350);
    // At the same instant, the timer armed earlier fires first.
    std::vector<std::pair<Millis, int>> want{{100, 100}, {200, 100}, {300, 300}, {300, 100}};
    EXPECT_EQ(fired, want);
    EXPECT_EQ(app.Now(), 350);
}

TEST(VirtualClock, NestedWaitSeesOtherTimersButNotItself) {
    Application app;
    Timer outer(app, 1000);
    Timer ack(app, 3000, false);
    int outerRuns = 0;
    Millis waitEnded = -1;
    ack.OnTimer = [&](Timer& t) { t.SetEnabled(false); };
    outer.OnTimer = [&](Timer&) {
        ++outerRuns;
        if (outerRuns > 1) return;
        ack.SetEnabled(true);
        app.Schedule(50, [&] { ack.SetEnabled(false); });  // the "echo"
        // The clock jumps from 1000 to 1050 for the scheduled call, which disables ack long before
        // its own due time of 4000 and so ends the loop.
        while (ack.Enabled() && app.HandleMessage()) {
        }
        waitEnded = app.Now();
    };
    app.AdvanceBy(1000);
    EXPECT_EQ(waitEnded, 1050);
    EXPECT_EQ(outerRuns, 1);
    app.AdvanceBy(1000);
    EXPECT_EQ(outerRuns, 2);  // re-armed at 1000 when it fired, so next at 2000
}

TEST(VirtualClock, IdleWaitReturnsFalseAndTerminateEndsWaits) {
    Application app;
    EXPECT_FALSE(app.HandleMessage());
    Timer t(app, 10);
    int n = 0;
    t.OnTimer = [&](Timer&) {
        if (++n == 3) app.Terminate();
    };
    app.Run();
    EXPECT_EQ(n, 3);
    EXPECT_TRUE(app.Terminated());
    EXPECT_FALSE(app.HandleMessage());
}

TEST(VirtualClock, TimerRestartsOnlyOnChange) {
    Application app;
    Timer t(app, 100);
    int n = 0;
    t.OnTimer = [&](Timer&) { ++n; };
    app.AdvanceBy(60);
    t.SetEnabled(true);   // no change: countdown continues
    t.SetInterval(100);   // no change
    app.AdvanceBy(40);
    EXPECT_EQ(n, 1);
    app.AdvanceBy(60);
    t.SetInterval(50);    // change: restarts from now (160)
    app.AdvanceBy(49);
    EXPECT_EQ(n, 1);
    app.AdvanceBy(1);
    EXPECT_EQ(n, 2);
    // An interval of 0 stops the timer without SetEnabled(false).
    t.SetInterval(0);
    app.AdvanceBy(1000);
    EXPECT_EQ(n, 2);
}

TEST(VirtualClock, SleepMovesClockWithoutRunningTimers) {
    Application app;
    Timer t(app, 50);
    int n = 0;
    t.OnTimer = [&](Timer&) { ++n; };
    app.Sleep(100);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(app.Now(), 100);
    // The timer fell due at 50 during the sleep; it runs once here, late, at 100.
    app.ProcessMessages();
    EXPECT_EQ(n, 1);
}

TEST(RealClock, PostFromAnotherThreadWakesWait) {
    Application app(ClockKind::Real);
    int got = 0;
    // The posted call runs inside HandleMessage on the loop's thread, so got needs no lock.
    std::thread th([&] { app.Post([&] { got = 7; }); });
    while (got == 0) ASSERT_TRUE(app.HandleMessage());
    th.join();
    EXPECT_EQ(got, 7);
}

TEST(RealClock, WaitSleepsUntilTimer) {
    Application app(ClockKind::Real);
    Timer t(app, 30);
    bool fired = false;
    t.OnTimer = [&](Timer& self) {
        fired = true;
        self.SetEnabled(false);
    };
    ASSERT_TRUE(app.HandleMessage());
    EXPECT_TRUE(fired);
    EXPECT_GE(app.Now(), 30);
    EXPECT_LE(app.IdleWaits(), 5u);  // slept, did not spin
}

}  // namespace
}  // namespace talvaron

// The message loop, time and timers of the program.
//
// Everything the program does runs on one user-interface thread inside this loop. Other threads
// (HID readers) hand work over with Post(). Time comes from a clock that is either the real
// monotonic clock or a virtual one: with the virtual clock, a wait with nothing pending jumps
// straight to the next due timer or scheduled event, so that tests of "echo after 50 ms, then a
// 100 ms settle" run instantly and always in the same order.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace talvaron {

using Millis = std::int64_t;

enum class ClockKind { Virtual, Real };

class ScheduleQueue;
class Timer;
struct RealLoop;

class Application {
public:
    explicit Application(ClockKind clock = ClockKind::Virtual);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    ClockKind Clock() const;
    // Milliseconds since the application was created (virtual or real).
    Millis Now() const;

    // Queues a message for the user-interface thread. Safe from any thread; wakes a waiting loop.
    void Post(std::function<void()> message);
    // Runs fn on the user-interface thread once `delay` milliseconds have passed on this
    // application's clock. User-interface thread only. Returns an id for CancelScheduled.
    std::uint64_t Schedule(Millis delay, std::function<void()> fn);
    void CancelScheduled(std::uint64_t id);

    // Runs every message that is pending and every timer or event already due; never waits.
    // Returns true when anything ran.
    bool ProcessMessages();
    // Waits (sleeping, never spinning) until at least one message, timer or event has run.
    // Returns false without running anything when the program is ending, or when the clock is
    // virtual and nothing is pending or scheduled (nothing could ever arrive).
    bool HandleMessage();
    // The main loop: HandleMessage until Terminate (or, on the virtual clock, until idle).
    void Run();

    // Ends the loop. Safe from any thread.
    void Terminate();
    bool Terminated() const;

    // Lets ms pass (the HID controller's device-thread sleep). On the real clock the loop runs
    // meanwhile (windows paint and take input, posted work and timers run), so the caller must
    // expect to be entered again and the world to have changed when it returns. On the virtual
    // clock it moves the clock forward without running anything.
    void Sleep(Millis ms);

    // Virtual clock only: runs, in time order, everything that falls due within the next ms
    // milliseconds and leaves the clock at Now() + ms.
    void AdvanceBy(Millis ms);
    // Virtual clock only: runs everything that will ever fall due, as long as each step stays
    // within `limit` milliseconds from now. Returns true when it went idle before the limit.
    bool RunUntilIdle(Millis limit = 24 * 3600 * 1000);

    // Number of message-loop passes that found nothing to do and went to sleep; lets tests and
    // benchmarks see that waits sleep instead of spinning.
    std::uint64_t IdleWaits() const;
    // Number of timer ticks and scheduled events run so far: what wakes a program that has
    // nothing else to do.
    std::uint64_t DueRuns() const;

    // --- Several programs on one virtual clock (the in-memory desktop).
    // From now on this application reads and moves the same virtual clock as `other`.
    void ShareClockWith(Application& other);
    // Virtual clock only: called by a wait that has nothing of its own due at the current time,
    // before the clock moves. It may run anything (another program's messages, a user's action)
    // or move the clock; it returns true when it did something (the wait then returns, so that its
    // caller looks at the world again), false to let the wait go on as usual (jump to this
    // application's next due timer, or give up when none is scheduled).
    void SetIdleHandler(std::function<bool()> handler);
    // When this application's earliest timer or scheduled event falls due; false when none is.
    bool NextDueTime(Millis& due) const;
    // Virtual clock only: moves the clock forward to `time` (never back) without running anything.
    void AdvanceClockTo(Millis time);
    // Whether something posted or due at the current time is waiting to run.
    bool HasPendingWork() const;

private:
    friend class Timer;
    // The real-clock backends' shared loop state (realclock/).
    friend RealLoop& RealLoopOf(const Application& app);
    // The timers and scheduled events of this application (shared code of the backends).
    ScheduleQueue& Queue() const;
    // Whether a posted message waits to run (each backend keeps its own queue of them).
    bool HasPostedMessages() const;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A repeating timer on the user-interface thread, as in the classic component frameworks:
// changing Enabled or Interval (re)starts the countdown; an interval of 0 never fires.
class Timer {
public:
    explicit Timer(Application& app, Millis interval = 1000, bool enabled = true);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    Millis Interval() const { return interval_; }
    void SetInterval(Millis ms);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);
    // Time at which the timer next fires (meaningful while enabled with an interval).
    Millis DueAt() const { return due_; }

    std::intptr_t Tag = 0;
    std::function<void(Timer&)> OnTimer;

private:
    friend class ScheduleQueue;
    void Restart();
    Application& app_;
    Millis interval_;
    bool enabled_;
    Millis due_ = 0;
    std::uint64_t order_ = 0;
};

}  // namespace talvaron

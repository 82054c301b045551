// What the backends on the real clock (Windows, Qt) do alike: scheduling on the application's queue,
// and for the in-memory desktop's functions of time the nearest real thing: AdvanceBy runs the loop
// for that many real milliseconds; a real clock is never shared and never moved. (RunUntilIdle is
// every backend's, in application_loop.cpp.)
#include <algorithm>

#include "platform/realclock/real_loop.h"

namespace talvaron {

ClockKind Application::Clock() const { return ClockKind::Real; }
Millis Application::Now() const { return RealLoopOf(*this).Now(); }
ScheduleQueue& Application::Queue() const { return RealLoopOf(*this).queue; }
bool Application::Terminated() const { return RealLoopOf(*this).terminated.load(); }
std::uint64_t Application::IdleWaits() const { return RealLoopOf(*this).idleWaits; }
void Application::SetIdleHandler(std::function<bool()> handler) { RealLoopOf(*this).idleHandler = std::move(handler); }

bool Application::HasPostedMessages() const { return !RealLoopOf(*this).posted.Empty(); }

std::uint64_t Application::Schedule(Millis delay, std::function<void()> fn) {
    return Queue().Add(Now() + std::max<Millis>(0, delay), std::move(fn));
}

// The backend re-arms its system timer on every change of the queue (OnChange).
void Application::CancelScheduled(std::uint64_t id) {
    ScheduleQueue& queue = Queue();
    queue.Cancel(id);
    if (queue.OnChange) queue.OnChange();
}

void Application::AdvanceBy(Millis ms) {
    const Millis end = Now() + std::max<Millis>(0, ms);
    // A deadline at the end, so that a loop with nothing else scheduled wakes up in time.
    const std::uint64_t wake = Schedule(end - Now(), [] {});
    while (Now() < end && !Terminated()) HandleMessage();
    CancelScheduled(wake);
    ProcessMessages();
}

void Application::ShareClockWith(Application&) {}
void Application::AdvanceClockTo(Millis) {}

}  // namespace talvaron

/*
 * Keeps timers and one-shot events in two containers and runs them one at a time in a single
 * order: by deadline, then by the order number each got when it was scheduled. Earliest makes that
 * choice for both NextDue, which tells a loop how long it may wait, and RunOneDue, which does the
 * work. A Timer registers itself on construction and unregisters on destruction, so the queue
 * holds plain pointers it doesn't own.
 */
#include "platform/schedule_queue.h"

#include <algorithm>

namespace talvaron {

std::uint64_t ScheduleQueue::Add(Millis due, std::function<void()> fn) {
    // Events and timer restarts draw from the same counter, which makes their order numbers
    // comparable. It starts at 1, leaving 0 free to mean no event in Earliest.
    const std::uint64_t id = nextOrder_++;
    scheduled_[id] = Event{due, id, std::move(fn)};
    Changed();
    return id;
}

void ScheduleQueue::Cancel(std::uint64_t id) { scheduled_.erase(id); }

void ScheduleQueue::AddTimer(Timer* timer) { timers_.push_back(timer); }

void ScheduleQueue::RemoveTimer(Timer* timer) {
    timers_.erase(std::remove(timers_.begin(), timers_.end(), timer), timers_.end());
}

void ScheduleQueue::Restart(Timer& timer, Millis now) {
    timer.due_ = now + timer.interval_;
    timer.order_ = nextOrder_++;
    Changed();
}

bool ScheduleQueue::Earliest(Millis& due, Timer*& timer, std::uint64_t& eventId) const {
    bool found = false;
    std::uint64_t bestOrder = 0;
    for (Timer* t : timers_) {
        if (!t->enabled_ || t->interval_ <= 0) continue;
        // With a timer of order 7 and an event of order 5 both due at 100, the event wins.
        if (!found || t->due_ < due || (t->due_ == due && t->order_ < bestOrder)) {
            found = true;
            due = t->due_;
            bestOrder = t->order_;
            timer = t;
            eventId = 0;
        }
    }
    for (const auto& [id, e] : scheduled_) {
        if (!found || e.due < due || (e.due == due && e.order < bestOrder)) {
            found = true;
            due = e.due;
            bestOrder = e.order;
            timer = nullptr;
            eventId = id;
        }
    }
    return found;
}

bool ScheduleQueue::NextDue(Millis& due) const {
    Timer* timer = nullptr;
    std::uint64_t eventId = 0;
    return Earliest(due, timer, eventId);
}

bool ScheduleQueue::RunOneDue(Millis now) {
    Millis due = 0;
    Timer* timer = nullptr;
    std::uint64_t eventId = 0;
    if (!Earliest(due, timer, eventId) || due > now) return false;
    ++runs_;
    if (timer) {
        // Counts from now, not from the missed deadline, so late ticks don't pile up: with an
        // interval of 100, a tick due at 100 but run at 350 is next due at 450.
        Restart(*timer, now);
        if (timer->OnTimer) timer->OnTimer(*timer);
    } else {
        auto it = scheduled_.find(eventId);
        // The function is moved out and its entry erased before the call, so it can schedule or
        // cancel events, or run a nested loop, without being run twice.
        auto fn = std::move(it->second.fn);
        scheduled_.erase(it);
        if (fn) fn();
    }
    return true;
}

std::uint64_t Application::DueRuns() const { return Queue().Runs(); }

// ---- Timer (the same on every backend: it lives in its application's queue)

Timer::Timer(Application& app, Millis interval, bool enabled) : app_(app), interval_(interval), enabled_(enabled) {
    app_.Queue().AddTimer(this);
    Restart();
}

Timer::~Timer() { app_.Queue().RemoveTimer(this); }

void Timer::Restart() { app_.Queue().Restart(*this, app_.Now()); }

// As in the classic frameworks, only a change restarts the countdown.
void Timer::SetInterval(Millis ms) {
    if (ms == interval_) return;
    interval_ = ms;
    Restart();
}

void Timer::SetEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    if (on) Restart();
}

}  // namespace talvaron

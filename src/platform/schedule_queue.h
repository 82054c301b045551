// The timers and one-shot events of an application, in the order they fall due. Both backends keep
// them the same way and differ only in how they wait for the next one: the in-memory desktop jumps
// its virtual clock, the Windows loop arms one system timer for the earliest deadline.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "platform/application.h"

namespace talvaron {

class ScheduleQueue {
public:
    // Adds a one-shot event due at `due`; the id it returns cancels it.
    std::uint64_t Add(Millis due, std::function<void()> fn);
    void Cancel(std::uint64_t id);

    void AddTimer(Timer* timer);
    void RemoveTimer(Timer* timer);
    // Starts the timer's countdown anew from `now` (it goes behind others due at the same time).
    void Restart(Timer& timer, Millis now);

    // The earliest deadline of an enabled timer or an event; false when nothing is scheduled.
    bool NextDue(Millis& due) const;
    // Runs the earliest timer or event that is due at `now`; false when none is. A timer is
    // re-armed before its handler runs, so a handler that waits in a nested loop does not see its
    // own timer fire again at once.
    bool RunOneDue(Millis now);
    // Timer ticks and events run so far.
    std::uint64_t Runs() const { return runs_; }

    // Called whenever a deadline was added or moved (the Windows loop re-arms its system timer).
    std::function<void()> OnChange;

private:
    struct Event {
        Millis due;
        std::uint64_t order;
        std::function<void()> fn;
    };
    bool Earliest(Millis& due, Timer*& timer, std::uint64_t& eventId) const;
    void Changed() const {
        if (OnChange) OnChange();
    }
    std::map<std::uint64_t, Event> scheduled_;  // by id
    std::vector<Timer*> timers_;
    std::uint64_t nextOrder_ = 1;
    std::uint64_t runs_ = 0;
};

}  // namespace talvaron

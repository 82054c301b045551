// What the message loops of every backend do alike, on top of each backend's own waiting.
#include "platform/application.h"
#include "platform/schedule_queue.h"

namespace talvaron {

// Every backend's loop: one message at a time until Terminate, each backend's HandleMessage
// waiting in its own way when nothing is there.
void Application::Run() {
    while (!Terminated()) {
        if (!HandleMessage()) break;
    }
}

bool Application::RunUntilIdle(Millis limit) {
    const Millis end = Now() + limit;
    for (;;) {
        ProcessMessages();
        if (Terminated()) return true;
        Millis due = 0;
        if (!NextDueTime(due)) {
            if (HasPendingWork()) continue;  // something was posted meanwhile
            return true;
        }
        if (due > end) return false;
        // The virtual clock jumps to the next deadline; a real one waits for it.
        if (Clock() == ClockKind::Virtual)
            AdvanceClockTo(due);
        else
            HandleMessage();
    }
}

bool Application::NextDueTime(Millis& due) const { return Queue().NextDue(due); }

bool Application::HasPendingWork() const {
    if (HasPostedMessages()) return true;
    Millis due = 0;
    return NextDueTime(due) && due <= Now();
}

}  // namespace talvaron

// The state of the message loop that the backends on the real clock (Windows, Qt) keep alike: each
// one's Application::Impl derives from it and adds how its system wakes the loop.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/application.h"
#include "platform/posted_queue.h"
#include "platform/schedule_queue.h"

namespace talvaron {

struct RealLoop {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::function<bool()> idleHandler;  // kept, never called: a real wait is woken by the system
    PostedQueue posted;
    std::atomic<bool> terminated{false};
    // User-interface thread only.
    mutable ScheduleQueue queue;
    std::uint64_t idleWaits = 0;

    Millis Now() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    }
};

// The backend's: the loop state behind an application.
RealLoop& RealLoopOf(const Application& app);

}  // namespace talvaron

#include "platform/application.h"

#include "platform/schedule_queue.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace talvaron {

struct Application::Impl {
    ClockKind clock;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    // Held by shared pointer so that several applications can read and move one virtual time.
    std::shared_ptr<Millis> virtualNow = std::make_shared<Millis>(0);
    std::function<bool()> idleHandler;

    std::mutex mutex;  // guards `posted`
    std::condition_variable wake;
    std::deque<std::function<void()>> posted;
    std::atomic<bool> terminated{false};

    // User-interface thread only.
    mutable ScheduleQueue queue;
    std::uint64_t idleWaits = 0;

    Millis Now() const {
        if (clock == ClockKind::Virtual) return *virtualNow;
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    }

    // Runs one posted message or one due timer/event. Returns true when something ran.
    bool RunOne() {
        std::function<void()> msg;
        {
            // The closure is moved out under the lock but called after its release, because a
            // closure that posts again would otherwise lock the same mutex twice.
            std::lock_guard<std::mutex> lock(mutex);
            if (!posted.empty()) {
                msg = std::move(posted.front());
                posted.pop_front();
            }
        }
        if (msg) {
            msg();
            return true;
        }
        // Reached only when nothing is posted, so a steady stream of posts delays timed entries.
        return queue.RunOneDue(Now());
    }

    bool HasPosted() {
        std::lock_guard<std::mutex> lock(mutex);
        return !posted.empty();
    }
};

Application::Application(ClockKind clock) : impl_(std::make_unique<Impl>()) { impl_->clock = clock; }
Application::~Application() = default;

ClockKind Application::Clock() const { return impl_->clock; }
Millis Application::Now() const { return impl_->Now(); }

void Application::Post(std::function<void()> message) {
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->posted.push_back(std::move(message));
    }
    impl_->wake.notify_all();
}

// Does not signal the condition variable: the thread that adds here is the one that would wait. A
// negative delay counts as zero.
std::uint64_t Application::Schedule(Millis delay, std::function<void()> fn) {
    return impl_->queue.Add(Now() + std::max<Millis>(0, delay), std::move(fn));
}

void Application::CancelScheduled(std::uint64_t id) { impl_->queue.Cancel(id); }

ScheduleQueue& Application::Queue() const { return impl_->queue; }

bool Application::HasPostedMessages() const { return impl_->HasPosted(); }

// Also runs what the closures themselves post, so one that keeps reposting itself holds this loop
// until Terminate.
bool Application::ProcessMessages() {
    bool any = false;
    while (!Terminated() && impl_->RunOne()) any = true;
    return any;
}

bool Application::HandleMessage() {
    for (;;) {
        if (Terminated()) return false;
        if (impl_->RunOne()) return true;
        Millis due = 0;
        bool hasDue = impl_->queue.NextDue(due);
        // Counts every round that found nothing to run, including virtual ones that never block.
        ++impl_->idleWaits;
        if (impl_->clock == ClockKind::Virtual) {
            if (impl_->idleHandler && impl_->idleHandler()) return true;
            // Nothing scheduled: unless another thread posted meanwhile, nothing can ever come.
            if (!hasDue) {
                // A post may have arrived after RunOne looked, so the queue is checked again
                // before giving up.
                if (!impl_->HasPosted()) return false;
                continue;
            }
            *impl_->virtualNow = std::max(*impl_->virtualNow, due);
            continue;
        }
        std::unique_lock<std::mutex> lock(impl_->mutex);
        auto pred = [this] { return !impl_->posted.empty() || impl_->terminated.load(); };
        if (hasDue) {
            auto until = impl_->start + std::chrono::milliseconds(due);
            impl_->wake.wait_until(lock, until, pred);
        } else {
            impl_->wake.wait(lock, pred);
        }
    }
}

void Application::Terminate() {
    impl_->terminated = true;
    impl_->wake.notify_all();
}

bool Application::Terminated() const { return impl_->terminated.load(); }

// Virtual sleep only moves the time; entries that become due wait for the next pump.
void Application::Sleep(Millis ms) {
    if (ms <= 0) return;
    if (impl_->clock == ClockKind::Virtual) {
        *impl_->virtualNow += ms;
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Under a virtual clock entries run at their own times: from 0, advancing 100 with entries due at
// 30 and 150 stops at 30, runs that one, then ends at 100.
void Application::AdvanceBy(Millis ms) {
    Millis end = Now() + std::max<Millis>(0, ms);
    for (;;) {
        if (impl_->clock == ClockKind::Virtual) {
            ProcessMessages();
            if (Terminated()) break;
            Millis due = 0;
            if (!impl_->queue.NextDue(due) || due > end) break;
            *impl_->virtualNow = std::max(*impl_->virtualNow, due);
        } else {
            if (Now() >= end || Terminated()) break;
            HandleMessage();
        }
    }
    // A closure may have slept past the end, and the maximum keeps time from moving back.
    if (impl_->clock == ClockKind::Virtual) *impl_->virtualNow = std::max(*impl_->virtualNow, end);
    ProcessMessages();
}

std::uint64_t Application::IdleWaits() const { return impl_->idleWaits; }

// Entries already scheduled keep their absolute due times, now compared with the other
// application's time.
void Application::ShareClockWith(Application& other) { impl_->virtualNow = other.impl_->virtualNow; }

void Application::SetIdleHandler(std::function<bool()> handler) { impl_->idleHandler = std::move(handler); }

void Application::AdvanceClockTo(Millis time) {
    if (impl_->clock == ClockKind::Virtual) *impl_->virtualNow = std::max(*impl_->virtualNow, time);
}

}  // namespace talvaron

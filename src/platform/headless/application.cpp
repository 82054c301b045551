#include "platform/application.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace talvaron {

struct Application::Impl {
    ClockKind clock;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::shared_ptr<Millis> virtualNow = std::make_shared<Millis>(0);
    std::function<bool()> idleHandler;

    std::mutex mutex;  // guards `posted`
    std::condition_variable wake;
    std::deque<std::function<void()>> posted;
    std::atomic<bool> terminated{false};

    // User-interface thread only.
    struct Event {
        Millis due;
        std::uint64_t order;
        std::function<void()> fn;
    };
    std::map<std::uint64_t, Event> scheduled;  // by id
    std::vector<Timer*> timers;
    std::uint64_t nextOrder = 1;
    std::uint64_t idleWaits = 0;

    Millis Now() const {
        if (clock == ClockKind::Virtual) return *virtualNow;
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    }

    // Earliest due timer or event: returns false when nothing is scheduled.
    bool NextDue(Millis& due, Timer*& timer, std::uint64_t& eventId) const {
        bool found = false;
        std::uint64_t bestOrder = 0;
        for (Timer* t : timers) {
            if (!t->enabled_ || t->interval_ <= 0) continue;
            if (!found || t->due_ < due || (t->due_ == due && t->order_ < bestOrder)) {
                found = true;
                due = t->due_;
                bestOrder = t->order_;
                timer = t;
                eventId = 0;
            }
        }
        for (const auto& [id, e] : scheduled) {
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

    // Runs one posted message or one due timer/event. Returns true when something ran.
    bool RunOne() {
        std::function<void()> msg;
        {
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
        Millis due = 0;
        Timer* timer = nullptr;
        std::uint64_t eventId = 0;
        if (!NextDue(due, timer, eventId) || due > Now()) return false;
        if (timer) {
            // Re-arm before the handler runs: a handler that waits in a nested loop must not see
            // its own timer fire again at once.
            timer->due_ = Now() + timer->interval_;
            timer->order_ = nextOrder++;
            if (timer->OnTimer) timer->OnTimer(*timer);
        } else {
            auto it = scheduled.find(eventId);
            auto fn = std::move(it->second.fn);
            scheduled.erase(it);
            if (fn) fn();
        }
        return true;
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

std::uint64_t Application::Schedule(Millis delay, std::function<void()> fn) {
    std::uint64_t id = impl_->nextOrder++;
    impl_->scheduled[id] = Impl::Event{Now() + std::max<Millis>(0, delay), id, std::move(fn)};
    return id;
}

void Application::CancelScheduled(std::uint64_t id) { impl_->scheduled.erase(id); }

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
        Timer* timer = nullptr;
        std::uint64_t eventId = 0;
        bool hasDue = impl_->NextDue(due, timer, eventId);
        ++impl_->idleWaits;
        if (impl_->clock == ClockKind::Virtual) {
            if (impl_->idleHandler && impl_->idleHandler()) return true;
            // Nothing scheduled: unless another thread posted meanwhile, nothing can ever come.
            if (!hasDue) {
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

void Application::Run() {
    while (!Terminated()) {
        if (!HandleMessage()) break;
    }
}

void Application::Terminate() {
    impl_->terminated = true;
    impl_->wake.notify_all();
}

bool Application::Terminated() const { return impl_->terminated.load(); }

void Application::Sleep(Millis ms) {
    if (ms <= 0) return;
    if (impl_->clock == ClockKind::Virtual) {
        *impl_->virtualNow += ms;
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void Application::AdvanceBy(Millis ms) {
    Millis end = Now() + std::max<Millis>(0, ms);
    for (;;) {
        if (impl_->clock == ClockKind::Virtual) {
            ProcessMessages();
            if (Terminated()) break;
            Millis due = 0;
            Timer* timer = nullptr;
            std::uint64_t eventId = 0;
            if (!impl_->NextDue(due, timer, eventId) || due > end) break;
            *impl_->virtualNow = std::max(*impl_->virtualNow, due);
        } else {
            if (Now() >= end || Terminated()) break;
            HandleMessage();
        }
    }
    if (impl_->clock == ClockKind::Virtual) *impl_->virtualNow = std::max(*impl_->virtualNow, end);
    ProcessMessages();
}

bool Application::RunUntilIdle(Millis limit) {
    Millis end = Now() + limit;
    for (;;) {
        ProcessMessages();
        if (Terminated()) return true;
        Millis due = 0;
        Timer* timer = nullptr;
        std::uint64_t eventId = 0;
        if (!impl_->NextDue(due, timer, eventId)) {
            if (impl_->HasPosted()) continue;
            return true;
        }
        if (due > end) return false;
        if (impl_->clock == ClockKind::Virtual)
            *impl_->virtualNow = std::max(*impl_->virtualNow, due);
        else
            HandleMessage();
    }
}

std::uint64_t Application::IdleWaits() const { return impl_->idleWaits; }

void Application::ShareClockWith(Application& other) { impl_->virtualNow = other.impl_->virtualNow; }

void Application::SetIdleHandler(std::function<bool()> handler) { impl_->idleHandler = std::move(handler); }

bool Application::NextDueTime(Millis& due) const {
    Timer* timer = nullptr;
    std::uint64_t eventId = 0;
    return impl_->NextDue(due, timer, eventId);
}

void Application::AdvanceClockTo(Millis time) {
    if (impl_->clock == ClockKind::Virtual) *impl_->virtualNow = std::max(*impl_->virtualNow, time);
}

bool Application::HasPendingWork() const {
    if (impl_->HasPosted()) return true;
    Millis due = 0;
    return NextDueTime(due) && due <= Now();
}

Timer::Timer(Application& app, Millis interval, bool enabled) : app_(app), interval_(interval), enabled_(enabled) {
    app_.impl_->timers.push_back(this);
    Restart();
}

Timer::~Timer() {
    auto& v = app_.impl_->timers;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void Timer::Restart() {
    due_ = app_.Now() + interval_;
    order_ = app_.impl_->nextOrder++;
}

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

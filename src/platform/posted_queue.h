// Work handed to the user-interface thread from any thread, run there in the order it came. The
// backends on the real clock keep it beside their system's way of waking the loop (a window
// message, a Qt event): one wake-up on its way is enough, since its handler runs everything
// queued by then.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>

namespace talvaron {

class PostedQueue {
public:
    // Queues fn. True when the caller must wake the loop: no wake-up is on its way yet.
    bool Push(std::function<void()> fn) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back(std::move(fn));
        }
        return !wakePending_.exchange(true);
    }
    // Queues fn from the user-interface thread itself, without waking anything: the loop runs it
    // (before other posted work) when it next looks, and looks before it waits again. For the
    // keyboard hook, whose calls must not go through the system's server.
    void PushLocal(std::function<void()> fn) { local_.push_back(std::move(fn)); }
    bool LocalEmpty() const { return local_.empty(); }
    // The loop got the wake-up: what is pushed from now on needs a new one.
    void WakeTaken() { wakePending_ = false; }
    // Runs the oldest queued work; false when there was none.
    bool RunOne() {
        std::function<void()> fn;
        if (!local_.empty()) {
            fn = std::move(local_.front());
            local_.pop_front();
            if (fn) fn();
            return true;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (queue_.empty()) return false;
            fn = std::move(queue_.front());
            queue_.pop_front();
        }
        if (fn) fn();
        return true;
    }
    bool Empty() {
        if (!local_.empty()) return false;
        std::lock_guard<std::mutex> lock(mutex_);
        return queue_.empty();
    }

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
    std::atomic<bool> wakePending_{false};
    std::deque<std::function<void()>> local_;  // user-interface thread only
};

}  // namespace talvaron

// What links copies of the program on one desktop: a named marker that says a copy runs, windows
// that another copy finds by class name and title and sends messages to, and the process behind
// such a window, opened with limited rights, waited for and ended.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace talvaron {

class Application;
class Desktop;

enum class MarkerResult { Created, AlreadyExists, Failed };

// A named marker held for as long as the object lives.
class NamedMarker {
public:
    // result tells whether this call made the marker or found it made by another copy (the
    // object then holds it too); null only when creation failed.
    static std::unique_ptr<NamedMarker> Create(Desktop& desktop, const std::u16string& name, MarkerResult& result);
    ~NamedMarker();
    NamedMarker(const NamedMarker&) = delete;
    NamedMarker& operator=(const NamedMarker&) = delete;

    struct Impl;

private:
    NamedMarker(Desktop& desktop, std::u16string name);
    Desktop& desktop_;
    std::u16string name_;
    std::unique_ptr<Impl> impl_;
};

using WindowRef = std::uint64_t;  // 0 = no window

// A window that other copies can find. Messages sent to it run `handler` on the owner's message
// loop; the handler returns true when it handled the message.
class FindableWindow {
public:
    using Handler = std::function<bool(unsigned msg, std::uintptr_t first, std::intptr_t second)>;
    FindableWindow(Desktop& desktop, std::u16string className, std::u16string title, Handler handler);
    ~FindableWindow();
    FindableWindow(const FindableWindow&) = delete;
    FindableWindow& operator=(const FindableWindow&) = delete;
    WindowRef Ref() const { return ref_; }

    struct Impl;

private:
    Desktop& desktop_;
    WindowRef ref_ = 0;
    std::unique_ptr<Impl> impl_;
};

// The window of a copy of the program with that class name and title; 0 when there is none.
WindowRef FindProgramWindow(Desktop& desktop, const std::u16string& className, const std::u16string& title);
// Queues the message for the window's program and returns at once.
bool SendNotifyMessage(Desktop& desktop, WindowRef window, unsigned msg, std::uintptr_t first, std::intptr_t second);

enum class WaitResult { Signalled, Timeout, Abandoned, Failed, Other };

// The process behind a window, opened with the rights to wait for it, ask which program it runs
// and end it; nothing more.
class ProcessHandle {
public:
    static std::unique_ptr<ProcessHandle> OpenOwnerOf(Desktop& desktop, WindowRef window);
    virtual ~ProcessHandle() = default;
    // rawResult: the system's own code for a wait that ended some other way (WaitResult::Other),
    // for diagnostics; a backend may leave it as it is for the named results.
    virtual WaitResult Wait(std::int64_t ms, std::uint32_t& rawResult) = 0;
    virtual bool Terminate(int exitCode) = 0;
    // The executable the process runs; empty when it cannot be told.
    virtual std::filesystem::path ExecutablePath() = 0;
};

// The executable of the calling copy.
std::filesystem::path CurrentExecutablePath(Desktop& desktop);
// The system's text for the last error, for diagnostics.
std::u16string LastErrorText(Desktop& desktop);

}  // namespace talvaron

// Named markers, findable windows and processes on the in-memory desktop. Several copies of the
// program share one desktop model, so the single-instance rules run for real between them.
#include "platform/instance_link.h"

#include <algorithm>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/headless/desktop_model.h"

namespace talvaron {

namespace {

// Keeps markers, windows and processes as plain entries in the desktop model reached through
// ModelOf, so whatever one copy registers the others find there. A process entry is made the first
// time ProcessOf is asked about an application, and a FindableWindow stores that entry's id beside
// a fresh handle. Another copy gets the handle from FindProgramWindow, then passes it to
// SendNotifyMessage to reach the window's handler or to OpenOwnerOf to wait for or end the owning
// process.
constexpr std::uint32_t kWaitObject0 = 0x0;
constexpr std::uint32_t kWaitAbandoned = 0x80;
constexpr std::uint32_t kWaitTimeout = 0x102;
constexpr std::uint32_t kWaitFailed = 0xFFFFFFFF;

class ModelProcessHandle : public ProcessHandle {
public:
    ModelProcessHandle(Desktop& desktop, std::shared_ptr<ProcessModel> process)
        : desktop_(desktop), process_(std::move(process)) {}

    // An ended process is answered at once, without sleeping. Otherwise the model's WaitForProcess
    // decides if it is set; failing that, the whole time is slept and Ended is read once
    // afterwards. With ms = 500 and a process still running after the sleep, raw becomes 0x102 and
    // the result is Timeout.
    WaitResult Wait(std::int64_t ms, std::uint32_t& raw) override {
        DesktopModel& model = ModelOf(desktop_);
        ProcessWait result;
        if (process_->Ended)
            result = ProcessWait::Signalled;
        else if (model.WaitForProcess)
            result = model.WaitForProcess(desktop_.App(), *process_, ms);
        else {
            desktop_.App().Sleep(ms);
            result = process_->Ended ? ProcessWait::Signalled : ProcessWait::Timeout;
        }
        switch (result) {
            case ProcessWait::Signalled: raw = kWaitObject0; return WaitResult::Signalled;
            case ProcessWait::Timeout: raw = kWaitTimeout; return WaitResult::Timeout;
            case ProcessWait::Abandoned: raw = kWaitAbandoned; return WaitResult::Abandoned;
            case ProcessWait::Failed: break;
        }
        // ProcessWait::Failed breaks out of the switch to here, so raw is set on every path.
        raw = kWaitFailed;
        return WaitResult::Failed;
    }

    // Returns false for a process that has already ended, which keeps its first exit code. When
    // the model supplies TerminateProcess, setting Ended and ExitCode is left to it.
    bool Terminate(int exitCode) override {
        if (process_->Ended) return false;
        DesktopModel& model = ModelOf(desktop_);
        if (model.TerminateProcess)
            model.TerminateProcess(*process_, exitCode);
        else {
            process_->Ended = true;
            process_->ExitCode = exitCode;
        }
        return true;
    }

    std::filesystem::path ExecutablePath() override { return process_->Executable; }

private:
    Desktop& desktop_;
    // Shared with the model's list, so the state stays readable for as long as this handle exists.
    std::shared_ptr<ProcessModel> process_;
};

}  // namespace

// Entries are matched by the application's address, so repeated calls yield the same id. The
// reference stays good when the list grows, because the list holds shared pointers and not the
// objects.
ProcessModel& ProcessOf(Desktop& desktop, Application& app) {
    DesktopModel& model = ModelOf(desktop);
    for (auto& p : model.Processes)
        if (p->App == &app) return *p;
    auto p = std::make_shared<ProcessModel>();
    p->Id = model.NextProcessId++;
    p->App = &app;
    p->Executable = model.ExecutablePath;
    model.Processes.push_back(p);
    return *p;
}

struct NamedMarker::Impl {};
struct FindableWindow::Impl {};

NamedMarker::NamedMarker(Desktop& desktop, std::u16string name) : desktop_(desktop), name_(std::move(name)) {}

// The search must come before the push, or the marker would find itself. Duplicates are kept on
// purpose: two copies creating the same name get Created and AlreadyExists and leave two entries.
std::unique_ptr<NamedMarker> NamedMarker::Create(Desktop& desktop, const std::u16string& name, MarkerResult& result) {
    auto& markers = ModelOf(desktop).Markers;
    result = std::find(markers.begin(), markers.end(), name) != markers.end() ? MarkerResult::AlreadyExists
                                                                             : MarkerResult::Created;
    markers.push_back(name);
    return std::unique_ptr<NamedMarker>(new NamedMarker(desktop, name));
}

NamedMarker::~NamedMarker() {
    auto& markers = ModelOf(desktop_).Markers;
    auto it = std::find(markers.begin(), markers.end(), name_);
    // Erases a single entry, not every equal one. If two copies hold the name and one goes, the
    // other's entry remains and a third copy still gets AlreadyExists.
    if (it != markers.end()) markers.erase(it);
}

FindableWindow::FindableWindow(Desktop& desktop, std::u16string className, std::u16string title, Handler handler)
    : desktop_(desktop) {
    DesktopModel& model = ModelOf(desktop);
    WindowEntry entry;
    entry.Handle = ref_ = model.NextWindowHandle++;
    entry.ClassName = std::move(className);
    entry.Title = std::move(title);
    entry.ProcessId = ProcessOf(desktop, desktop.App()).Id;
    entry.App = &desktop.App();
    entry.Handler = std::move(handler);
    model.Windows.push_back(std::move(entry));
}

FindableWindow::~FindableWindow() {
    auto& windows = ModelOf(desktop_).Windows;
    windows.erase(std::remove_if(windows.begin(), windows.end(), [this](const WindowEntry& w) { return w.Handle == ref_; }),
                  windows.end());
}

// Both texts must match exactly; the earliest registered match wins, and 0 means none.
WindowRef FindProgramWindow(Desktop& desktop, const std::u16string& className, const std::u16string& title) {
    for (const WindowEntry& w : ModelOf(desktop).Windows)
        if (w.ClassName == className && w.Title == title) return w.Handle;
    return 0;
}

// True means that the window existed and the message was posted, not that a handler has run.
bool SendNotifyMessage(Desktop& desktop, WindowRef window, unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    DesktopModel& model = ModelOf(desktop);
    auto it = std::find_if(model.Windows.begin(), model.Windows.end(), [&](const WindowEntry& w) { return w.Handle == window; });
    if (it == model.Windows.end()) return false;
    // Delivered on the window's own message loop, looked up again then: the window may be gone.
    it->App->Post([&model, window, msg, wParam, lParam] {
        for (WindowEntry& w : model.Windows)
            if (w.Handle == window) {
                // The handler is copied because it may destroy its own window, which erases the
                // entry holding it. The return straight after the call keeps the loop from
                // touching the changed list.
                auto handler = w.Handler;
                if (handler) handler(msg, wParam, lParam);
                return;
            }
    });
    return true;
}

// Goes from handle to process id to process entry; an unknown window or an owner that has ended
// gives nullptr.
std::unique_ptr<ProcessHandle> ProcessHandle::OpenOwnerOf(Desktop& desktop, WindowRef window) {
    DesktopModel& model = ModelOf(desktop);
    for (const WindowEntry& w : model.Windows) {
        if (w.Handle != window) continue;
        for (auto& p : model.Processes)
            if (p->Id == w.ProcessId && !p->Ended) return std::make_unique<ModelProcessHandle>(desktop, p);
    }
    return nullptr;
}

std::filesystem::path CurrentExecutablePath(Desktop& desktop) { return ProcessOf(desktop, desktop.App()).Executable; }

std::u16string LastErrorText(Desktop&) { return u"The wait operation failed."; }

}  // namespace talvaron

// The message loop on Qt. Work posted from any thread and the program's timers and scheduled
// events wake the loop as Qt events of one helper object per application: a posted event for what
// was posted, one precise single-shot QTimer armed for the earliest deadline. A wait of our own
// sleeps in Qt's event processing and runs the program's work after it has returned, outside
// Qt's dispatch: a window shown, or a nested wait begun, from inside Qt's dispatch of the window
// system's events would get no further window system events (expose, input) until it ended. Inside
// Qt's own modal loops (dialogs, message boxes) the work runs as the events arrive, also when such a
// loop was opened from inside Qt's dispatch during a wait of ours (the wait cannot return until it
// ends): nothing the program has posted or scheduled, the instance link's messages included, waits
// for a box to be closed. Terminate closes the boxes and menus that Qt's loops show, so that the
// program can end with one open.
//
// The clock is always the real one, as on Windows: the in-memory desktop's functions do the
// nearest real thing (AdvanceBy runs the loop for that long, RunUntilIdle until nothing is due).
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/application.h"
#include "platform/qt/qt_backend.h"
#include "platform/realclock/real_loop.h"

namespace talvaron {

namespace {

const QEvent::Type kPostedEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

}  // namespace

void EnsureQtApplication() {
    if (QCoreApplication::instance()) return;
    static char name[] = "talvaron";
    static char platformOption[] = "-platform";
    static char wayland[] = "wayland;xcb";
    static char* argv[] = {name, nullptr, nullptr, nullptr};
    static int argc = 1;
    // In a Wayland session the program is a Wayland client (Qt itself takes X11 through XWayland
    // on some desktops), or an X11 one where Qt's Wayland plugin cannot start. QT_QPA_PLATFORM
    // decides when it is set.
    const bool waylandSession = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
                                qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland");
    if (waylandSession && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        argv[1] = platformOption;
        argv[2] = wayland;
        argc = 3;
    }
    // Our windows show pictures made for the screen's exact device pixel ratio (a form's dpi).
    QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    static QApplication* app = new QApplication(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    (void)app;
}

struct Application::Impl : QObject, RealLoop {
    QTimer deadline;
    // A wait of ours is in Qt's event processing: the work that arrives is left to it, unless a
    // loop of Qt's own runs inside it (above the loop level the wait began at).
    bool waiting = false;
    int waitLevel = 0;

    bool LeftToTheWait() const { return waiting && QThread::currentThread()->loopLevel() <= waitLevel; }

    Impl() {
        deadline.setSingleShot(true);
        deadline.setTimerType(Qt::PreciseTimer);
        QObject::connect(&deadline, &QTimer::timeout, this, [this] {
            if (LeftToTheWait()) return;
            while (!terminated && queue.RunOneDue(Now())) {
            }
            Arm();
        });
    }

    Millis Now() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    }

    // Sets the timer for the earliest deadline (or stops it when nothing is scheduled).
    void Arm() {
        Millis due = 0;
        if (!queue.NextDue(due)) {
            deadline.stop();
            return;
        }
        deadline.start(static_cast<int>(std::clamp<Millis>(due - Now(), 0, 0x7FFFFFFF)));
    }

    // One step without waiting: something posted, then something due. False when neither ran.
    bool Step() {
        if (posted.RunOne()) return true;
        if (queue.RunOneDue(Now())) {
            Arm();
            return true;
        }
        return false;
    }

    // Lets Qt process its events; what they bring for the program runs after it returned.
    void QtEvents(QEventLoop::ProcessEventsFlags flags) {
        const bool outer = waiting;
        const int outerLevel = waitLevel;
        waiting = true;
        waitLevel = QThread::currentThread()->loopLevel();
        QCoreApplication::processEvents(flags);
        waiting = outer;
        waitLevel = outerLevel;
        // A deadline that passed meanwhile is run by the caller's next step; the timer follows.
        Arm();
    }

    bool event(QEvent* e) override {
        if (e->type() != kPostedEvent) return QObject::event(e);
        posted.WakeTaken();
        if (LeftToTheWait()) return true;
        while (!terminated && posted.RunOne()) {
        }
        return true;
    }
};

RealLoop& RealLoopOf(const Application& app) { return *app.impl_; }

Application::Application(ClockKind) {
    EnsureQtApplication();
    StartWorkingSetTrims();
    impl_ = std::make_unique<Impl>();
    impl_->queue.OnChange = [impl = impl_.get()] { impl->Arm(); };
}

Application::~Application() { impl_->queue.OnChange = nullptr; }


void Application::Post(std::function<void()> message) {
    if (impl_->posted.Push(std::move(message))) QCoreApplication::postEvent(impl_.get(), new QEvent(kPostedEvent));
}


bool Application::ProcessMessages() {
    bool any = false;
    while (!Terminated() && impl_->Step()) any = true;
    // Qt's own events (input, painting, sockets) that are already waiting.
    if (!Terminated()) impl_->QtEvents(QEventLoop::AllEvents);
    while (!Terminated() && impl_->Step()) any = true;
    return any;
}

bool Application::HandleMessage() {
    if (Terminated()) return false;
    if (impl_->Step()) return true;
    // Sleeps until Qt has something: an input event, a posted message, the deadline timer.
    ++impl_->idleWaits;
    impl_->QtEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return !Terminated();
}

void Application::Terminate() {
    impl_->terminated = true;
    // Wakes a loop that sleeps in processEvents.
    QCoreApplication::postEvent(impl_.get(), new QEvent(kPostedEvent));
    // A box or menu in a loop of Qt's own would hold the program until it closed: it closes now,
    // as if cancelled. From the user-interface thread only (Terminate may come from another).
    if (QThread::currentThread() != qApp->thread()) return;
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible()) dialog->reject();
}


// The time passes with the loop running: the windows paint and take input, posted work and timers
// run.
void Application::Sleep(Millis ms) {
    if (ms <= 0) return;
    const Millis end = Now() + ms;
    QTimer wake;  // ends Qt's wait at the end of the time, whatever else comes
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    wake.start(static_cast<int>(std::min<Millis>(ms, 0x7FFFFFFF)));
    while (!Terminated() && Now() < end) {
        if (impl_->Step()) continue;
        impl_->QtEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}


}  // namespace talvaron

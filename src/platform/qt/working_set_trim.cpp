// When the Linux program gives memory back (platform/linux/memory/working_set.h): once the start is
// over (kQuietMs after it, whether the window opened or not: the linker's tables and the code of
// the start are not needed again), and each time it has been left in the notification area a while
// (kQuietMs after a window or menu closed, with none open), as a desktop trims a program set aside.
// One single-shot timer, armed by those events alone: nothing wakes the idle program for it.
#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <string>

#include "platform/linux/memory/working_set.h"
#include "platform/qt/qt_backend.h"

namespace talvaron {

namespace {

constexpr int kQuietMs = 5000;

// A window, menu or box of the program on the screen (an XEmbed tray icon is a window of Qt's own,
// always shown, and does not count).
bool AnyWindowShown() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !w->inherits("QSystemTrayIconSys")) return true;
    return false;
}

std::string KiB(std::size_t bytes) { return std::to_string(bytes / 1024) + " KiB"; }

class WorkingSetTrimmer : public QObject {
public:
    WorkingSetTrimmer() {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { Run(); });
        qApp->installEventFilter(this);
        timer_.start(kQuietMs);
    }

    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Hide && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow()) timer_.start(kQuietMs);
        return false;
    }

private:
    void Run() {
        if (started_ && AnyWindowShown()) return;
        const WorkingSetTrim t = TrimWorkingSet();
        DebugLine(std::string("memory: ") + (started_ ? "in the notification area" : "after the start") + ", gave back " +
                  KiB(t.LinkerTables) + " of linker tables, " + KiB(t.FilePages) + " of code and constants; resident " +
                  KiB(t.ResidentBefore) + " -> " + KiB(t.ResidentAfter));
        started_ = true;
    }

    QTimer timer_;
    bool started_ = false;
};

}  // namespace

void StartWorkingSetTrims() {
    static WorkingSetTrimmer* trimmer = new WorkingSetTrimmer;
    (void)trimmer;
}

}  // namespace talvaron

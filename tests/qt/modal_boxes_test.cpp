// Qt's own modal boxes opened from inside Qt's dispatch, while the program's loop waits in it (as a
// queued call or a socket's handler opens them): the program's timers and posted work go on
// meanwhile, and the program ends with such a box open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>

#include <atomic>
#include <thread>

#include "platform/application.h"

namespace talvaron {
namespace {

TEST(QtModalBoxes, ABoxOpenedInQtsDispatchStopsNeitherTimersNorPostedWorkAndTerminateClosesIt) {
    Application app(ClockKind::Real);
    bool boxShown = false, boxReturned = false;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            QMessageBox box(QMessageBox::Warning, QStringLiteral("test"), QStringLiteral("a box"), QMessageBox::Ok);
            boxShown = true;
            box.exec();
            boxReturned = true;
        },
        Qt::QueuedConnection);
    Timer timer(app, 20);
    int ticks = 0;
    std::atomic<bool> posted{false};
    std::thread worker;
    timer.OnTimer = [&](Timer&) {
        ++ticks;
        // The other thread's work arrives while the box is open.
        if (ticks == 2) worker = std::thread([&] { app.Post([&] { posted = true; }); });
        // What a later copy's "exit" does: the program ends although nobody closed the box.
        if (ticks == 5) app.Terminate();
    };
    // Ends the test instead of hanging when the loop stops at the box (Qt's own events still
    // reach the box's loop).
    std::thread guard([&] {
        for (int i = 0; i < 100 && !app.Terminated(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        QMetaObject::invokeMethod(qApp, [&] { app.Terminate(); }, Qt::QueuedConnection);
    });
    const Millis start = app.Now();
    app.Run();
    const Millis took = app.Now() - start;
    guard.join();
    if (worker.joinable()) worker.join();
    // The guard's call, queued after the loop ended, runs while the application still exists
    // (left queued, the next test's loop would run it on an application long gone).
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(boxShown);
    EXPECT_EQ(ticks, 5);
    EXPECT_TRUE(posted);
    EXPECT_LT(took, 2000) << "the loop waited for the box";
    // Run returns only once the box's own loop has ended.
    EXPECT_TRUE(boxReturned);
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty() || !QApplication::activeModalWidget());
}

}  // namespace
}  // namespace talvaron

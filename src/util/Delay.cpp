#include "Delay.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

void DelayWithMessages(int ms) {
    if (ms <= 0) {
        QCoreApplication::processEvents();
        return;
    }
    // A nested loop sleeps on the event queue between events instead of polling it; the
    // deadline makes sure a timer that fires a little early never shortens the wait.
    const QDeadlineTimer deadline(ms, Qt::PreciseTimer);
    while (!deadline.hasExpired()) {
        QEventLoop loop;
        bool timedOut = false;
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
            timedOut = true;
            loop.quit();
        });
        timer.start(int(std::max<qint64>(1, deadline.remainingTime())));
        loop.exec();
        // Only the application quitting ends the loop otherwise; a loop started then returns
        // at once, so waiting on would spin until the deadline.
        if (!timedOut)
            return;
    }
}

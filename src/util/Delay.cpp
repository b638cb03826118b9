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
        QTimer::singleShot(std::max<qint64>(1, deadline.remainingTime()), Qt::PreciseTimer, &loop,
                           &QEventLoop::quit);
        loop.exec();
    }
}

#include "Delay.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

void DelayWithMessages(int ms) {
    const QDeadlineTimer deadline(ms > 0 ? ms : 0, Qt::PreciseTimer);
    do {
        // Blocks on the event queue until an event or the deadline instead of spinning.
        const qint64 left = deadline.remainingTime();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents,
                                        int(std::max<qint64>(1, std::min<qint64>(left, 50))));
    } while (!deadline.hasExpired());
}

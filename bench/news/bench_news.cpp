// bench_news: the news button against a news service that answers with a hostile list of
// 8 MiB (the largest reply the client accepts), in several shapes. Reports, per shape, the time
// from the press until the news window is shown and the extra memory at the peak (VmHWM over
// VmRSS before the press). The service runs in a child process, so its buffers are not counted.
// Prints figures; not a test.

#include "FNews.h"
#include "LoopbackHttpServer.h"
#include "PublisherServices.h"
#include "UserMessages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTextStream>
#include <QTreeWidget>
#include <QWindow>
#include <algorithm>

namespace {
constexpr qsizetype ReplyBytes = 8 * 1024 * 1024;
const QByteArray Macron = "\xAF";

// Repeats piece up to the reply size, ending with the service's success marker.
QByteArray Filled(const QByteArray& head, const QByteArray& piece) {
    QByteArray reply = head;
    const QByteArray tail = Macron + "OK";
    reply.reserve(ReplyBytes);
    while (reply.size() + piece.size() + tail.size() <= ReplyBytes)
        reply += piece;
    reply += QByteArray(ReplyBytes - reply.size() - tail.size(), piece.isEmpty() ? 'x' : piece[0]);
    return reply + tail;
}

QList<QPair<QString, QByteArray>> Shapes() {
    return {
        {"separators only", Filled({}, Macron)},
        {"a million tiny records", Filled({}, "7^t^p" + Macron)},
        {"one 8 MiB title", Filled("9^", "t")},
        {"one record of carets", Filled("9^", "^")},
        {"300 records of 28 KB titles",
         Filled({}, "5^" + QByteArray(28 * 1024, 'w') + "^x" + Macron)},
        {"markup in titles", Filled({}, "3^<table><tr><td><img src=file:///dev/zero>^x" + Macron)},
    };
}

int Serve() {
    TLoopbackHttpServer server;
    if (!server.Listen())
        return 1;
    const auto shapes = Shapes();
    for (qsizetype i = 0; i < shapes.size(); ++i) {
        const QByteArray body = shapes[i].second;
        server.Route(QStringLiteral("/news/%1/getlastnews.php").arg(i),
                     [body](const THttpRequest&) { return THttpResponse::Text(body); });
    }
    server.Route(QStringLiteral("/news/small/getlastnews.php"), [](const THttpRequest&) {
        return THttpResponse::Text("2^Two^b" + Macron + "1^One^a" + Macron + "OK");
    });
    QTextStream(stdout) << server.Port() << Qt::endl;
    return QCoreApplication::exec();
}

qint64 StatusKiB(const char* field) {
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Starts the peak anew at the present size.
void ResetPeak() {
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    if (file.open(QIODevice::WriteOnly))
        file.write("5");
}

class TSilentMessages : public TUserMessages {
public:
    void Warning(const QString&) override {}
    void Information(const QString&) override {}
    bool Confirm(const QString&) override { return false; }
};

struct TPress {
    double ShownMs = -1;
    qint64 ExtraKiB = 0;
    int Rows = 0;
};

TPress PressNews(const QString& baseUrl) {
    TPublisherBrand brand;
    brand.BranderType = QStringLiteral("Master");
    brand.BranderCode = QStringLiteral("IR-100");
    brand.MasterPublID = QStringLiteral("bench");
    brand.MasterNewsBaseURL = baseUrl;
    TSilentMessages messages;
    TPress press;
    QElapsedTimer clock;
    TPublisherServices* self = nullptr;
    TPublisherCallbacks callbacks;
    callbacks.ShowNewsWindow = [&] {
        TfrmNews window(self->NewsList(), self->News(), {});
        window.show();
        QElapsedTimer limit;
        limit.start();
        while (!(window.windowHandle() && window.windowHandle()->isExposed()) &&
               limit.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::processEvents(); // laid out and painted
        press.ShownMs = double(clock.nsecsElapsed()) / 1e6;
        press.Rows = window.lvwItems->topLevelItemCount();
    };
    TPublisherServices services(brand, {}, messages, callbacks);
    self = &services;
    ResetPeak();
    const qint64 before = StatusKiB("VmRSS:");
    clock.start();
    services.NewsButton();
    if (press.ShownMs < 0) // no window: the press is over once its box is shown
        press.ShownMs = double(clock.nsecsElapsed()) / 1e6;
    press.ExtraKiB = StatusKiB("VmHWM:") - before;
    return press;
}
} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && qstrcmp(argv[1], "--serve") == 0) {
        QCoreApplication app(argc, argv);
        return Serve();
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);

    QProcess service;
    service.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve")});
    if (!service.waitForReadyRead(30000)) {
        out << "bench_news: the news service did not start\n";
        return 1;
    }
    const QString base = QStringLiteral("http://127.0.0.1:%1/news/")
                             .arg(QString::fromLatin1(service.readLine().trimmed()));

    // Warm up: libraries, fonts and the window's first showing are not the list's cost.
    PressNews(base + QStringLiteral("small/"));

    out << "News list of 8 MiB, from the press to the news window shown (or, with no record, to\n"
           "the end of the press; median of 3), and the extra memory at the peak (largest of 3);\n"
           "targets: under 1000 ms and 100 MB.\n";
    const auto shapes = Shapes();
    for (qsizetype i = 0; i < shapes.size(); ++i) {
        QList<double> times;
        qint64 extra = 0;
        int rows = 0;
        for (int run = 0; run < 3; ++run) {
            const TPress press = PressNews(base + QString::number(i) + QLatin1Char('/'));
            times << press.ShownMs;
            extra = std::max(extra, press.ExtraKiB);
            rows = press.Rows;
        }
        std::sort(times.begin(), times.end());
        out << QStringLiteral("  %1: %2 rows, %3 ms, +%4 MB\n")
                   .arg(shapes[i].first, -30)
                   .arg(rows, 4)
                   .arg(times.at(1), 7, 'f', 1)
                   .arg(double(extra) / 1024.0, 6, 'f', 1);
        out.flush();
    }
    service.kill();
    service.waitForFinished();
    return 0;
}

// Process start to main window shown: the inkrider program on a demo installation against the
// floor, a bare QWebEngineView showing about:blank (this program run with --floor). Both are
// started alternately, several times; prints the medians and their ratio. Not a test.
//   bench_startup [RUNS]
#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QWebEngineView>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>

namespace {
// The monotonic clock is shared by the processes of one system, so a reading printed by a started
// program can be subtracted from one taken here.
double MonotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Prints "shown <ms>" at the first expose of the window, as inkrider does under
// INKRIDER_EXIT_AFTER_SHOW, and quits once about:blank has loaded too.
class TFloorWatch : public QObject {
public:
    explicit TFloorWatch(QWidget* shown) : FShown(shown) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The filter sits on the application and sees events of other objects too, hence the
        // comparison with the view's own window. An Expose event is also sent when a window
        // becomes hidden, so isExposed() has to agree.
        if (!FExposed && event->type() == QEvent::Expose && FShown &&
            watched == FShown->windowHandle() && FShown->windowHandle()->isExposed()) {
            FExposed = true;
            std::printf("shown %.3f\n", MonotonicMs());
            // Into a pipe stdout is block buffered: without the flush the line would reach
            // TimeStart only at exit.
            std::fflush(stdout);
            QuitWhenDone();
        }
        return false;
    }
    void Loaded() {
        FLoaded = true;
        QuitWhenDone();
    }

private:
    void QuitWhenDone() {
        // The first expose and the end of loading may come in either order, so both report here
        // and the second one quits. The zero timer lets the current event finish first.
        if (FExposed && FLoaded)
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
    QPointer<QWidget> FShown;
    bool FExposed = false;
    bool FLoaded = false;
};

int RunFloor(int argc, char** argv) {
    // Qt wants this attribute set before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QWebEngineView view;
    TFloorWatch watch(&view);
    app.installEventFilter(&watch);
    QObject::connect(&view, &QWebEngineView::loadFinished, &app, [&watch] { watch.Loaded(); });
    view.resize(800, 600);
    view.load(QUrl(QStringLiteral("about:blank")));
    view.show();
    return app.exec();
}

// Milliseconds from just before the start to the "shown" line; nothing when it never came.
std::optional<double> TimeStart(const QString& program, const QStringList& arguments,
                                const QProcessEnvironment& environment, QString* error) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
    // Taken before start(), so that creating the process counts as part of the start-up.
    const double started = MonotonicMs();
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) {
        *error = process.errorString();
        return std::nullopt;
    }
    std::optional<double> shown;
    QByteArray out;
    // Each wait may last 60 seconds; a timeout or the end of the process makes it false and ends
    // the loop with shown still empty.
    while (!shown && process.waitForReadyRead(60000)) {
        out += process.readAllStandardOutput();
        for (const QByteArray& line : out.split('\n')) {
            if (line.startsWith("shown ")) {
                bool ok = false;
                // The child prints a clock reading, not a duration: "shown 5250.000" with started
                // at 5000 gives 250 ms.
                const double at = line.mid(6).trimmed().toDouble(&ok);
                if (ok)
                    shown = at - started;
            }
        }
    }
    // A program that showed its window but does not quit within 30 seconds is killed; the time it
    // reported still counts.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    if (!shown)
        *error = QStringLiteral("%1 never reported its window shown").arg(program);
    return shown;
}

// Takes a copy, so sorting leaves the caller's list alone. {3, 1, 2} gives 2; {1, 2, 3, 4} gives
// (2 + 3) / 2 = 2.5. The list must not be empty, which main ensures by making at least one run.
double Median(QList<double> values) {
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}
} // namespace

int main(int argc, char** argv) {
    // Decided before the QCoreApplication below is made: RunFloor creates its own QApplication,
    // and a process may hold one application object at a time.
    if (argc > 1 && QByteArray(argv[1]) == "--floor")
        return RunFloor(argc, argv);

    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    // Text that is no number converts to 0 and a negative count stays below 1, so "abc" and "-3"
    // both mean one run.
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 7;

    QTemporaryDir demo;
    QProcess layout;
    layout.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    layout.setStandardOutputFile(QProcess::nullDevice());
    layout.start(QStringLiteral(INKRIDER_SOURCE_DIR "/tools/demo/make-demo"),
                 {QStringLiteral(INKRIDER_BUILD_DIR), demo.path()});
    // waitForFinished is also false when the script could not be started.
    if (!demo.isValid() || !layout.waitForFinished(120000) || layout.exitCode() != 0) {
        out << "bench_startup: the demo installation could not be laid out\n";
        return 1;
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("INKRIDER_EXIT_AFTER_SHOW"), QStringLiteral("1"));
    // Without a display or a chosen platform both programs draw offscreen. They share this
    // environment, so the ratio compares like with like.
    if (!environment.contains(QStringLiteral("DISPLAY")) &&
        !environment.contains(QStringLiteral("WAYLAND_DISPLAY")) &&
        !environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    const QString inkrider = QDir(demo.path()).filePath(QStringLiteral("inkrider"));
    const QString self = QCoreApplication::applicationFilePath();
    QList<double> appTimes, floorTimes;
    QString error;
    // One unreported start of each first, so both find the libraries in the page cache.
    for (int i = -1; i < runs; ++i) {
        const std::optional<double> floor =
            TimeStart(self, {QStringLiteral("--floor")}, environment, &error);
        const std::optional<double> shown = TimeStart(inkrider, {}, environment, &error);
        // One failed start ends the whole measurement; if both failed, error holds the message of
        // the later one, inkrider's.
        if (!floor || !shown) {
            out << "bench_startup: " << error << "\n";
            return 1;
        }
        // Round -1 is the warm-up: 7 runs make 8 rounds, of which rounds 0 to 6 are kept.
        if (i >= 0) {
            floorTimes.append(*floor);
            appTimes.append(*shown);
        }
    }
    const double floorMedian = Median(floorTimes);
    const double appMedian = Median(appTimes);
    out << QStringLiteral("startup: inkrider (demo) median %1 ms, bare WebEngine window median %2 "
                          "ms over %3 runs each; ratio %4 (target 1.3)\n")
               .arg(appMedian, 0, 'f', 1)
               .arg(floorMedian, 0, 'f', 1)
               .arg(runs)
               .arg(appMedian / floorMedian, 0, 'f', 2);
    return 0;
}

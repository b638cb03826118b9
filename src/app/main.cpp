// The program: a QApplication, the main window shown, the event loop until the window closes.
#include "Accessibility.h"
#include "FMain.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <ctime>
#include <exception>

namespace {
[[noreturn]] void ReportAndEnd(const char* what) {
    std::fprintf(stderr, "inkrider: unhandled error: %s\n", what);
    std::fflush(stderr);
    std::_Exit(70);
}

// Qt cannot carry an exception out of an event handler: stop with a report instead.
class TApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& error) {
            ReportAndEnd(error.what());
        } catch (...) {
            ReportAndEnd("unknown exception");
        }
    }
};

// INKRIDER_EXIT_AFTER_SHOW=1, for the start-up benchmark: when the window is first exposed,
// print the monotonic clock in milliseconds (the launcher read the same clock) and quit.
class TExitAfterShow : public QObject {
public:
    TExitAfterShow(QWidget* shown, QObject* parent) : QObject(parent), FShown(shown) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!FDone && event->type() == QEvent::Expose && FShown &&
            watched == FShown->windowHandle() && FShown->windowHandle()->isExposed()) {
            FDone = true;
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::printf("shown %.3f\n", double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6);
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }

private:
    QPointer<QWidget> FShown;
    bool FDone = false;
};
} // namespace

int main(int argc, char** argv) {
    std::set_terminate([] { ReportAndEnd("terminate called"); });
    // The embedded browser shares OpenGL contexts with the window; this must precede the app.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    InstallAccessibility();
    TApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Inkrider"));
    // The desktop matches the window to the installed .desktop file (and its icon) by this.
    QGuiApplication::setDesktopFileName(QStringLiteral(INKRIDER_APP_ID));
    const TInstallationFolders folders = TInstallationFolders::ForProgram();
    QString error;
    // Without it every save fails, and each failure is shown where it happens.
    if (!folders.MakeDataFolder(&error))
        std::fprintf(stderr, "inkrider: %s\n", qPrintable(error));
    TfrmMain frmMain(folders);
    if (qEnvironmentVariable("INKRIDER_EXIT_AFTER_SHOW") == QLatin1String("1"))
        app.installEventFilter(new TExitAfterShow(&frmMain, &app));
    return frmMain.ShowAndRun();
}

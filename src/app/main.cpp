// The program: a QApplication, the main window shown, the event loop until the window closes.
#include "FMain.h"

#include <QApplication>
#include <cstdio>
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
} // namespace

int main(int argc, char** argv) {
    std::set_terminate([] { ReportAndEnd("terminate called"); });
    // The embedded browser shares OpenGL contexts with the window; this must precede the app.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    TApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Inkrider"));
    TfrmMain frmMain;
    frmMain.show();
    return app.exec();
}

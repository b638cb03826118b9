#pragma once
// Headless set-up shared by the test programs: call before constructing the application.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <unistd.h>

// The user's own settings and data (window state, password key) are never read or written by a
// test: each test program gets empty folders of its own, removed when it ends.
inline void IsolateUserFolders() {
    static QTemporaryDir home(QDir::tempPath() + QStringLiteral("/inkrider-test-home-XXXXXX"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
}

inline void PrepareHeadlessEnvironment() {
    IsolateUserFolders();
    // The tests' password keys never go to the Secret Service of the desktop they run on; the
    // Secret Service test starts one of its own and turns this on.
    if (qEnvironmentVariableIsEmpty("INKRIDER_KEYCHAIN"))
        qputenv("INKRIDER_KEYCHAIN", "off");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu --disable-dev-shm-usage");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QByteArray dir = "/tmp/runtime-" + QByteArray::number(int(getuid()));
        QDir().mkpath(QString::fromLocal8Bit(dir));
        QFile::setPermissions(QString::fromLocal8Bit(dir), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", dir);
    }
}

// QTEST_MAIN for programs that need the headless environment set first.
#define INKRIDER_TEST_MAIN(TestClass, AppClass)                                                  \
    int main(int argc, char** argv) {                                                            \
        PrepareHeadlessEnvironment();                                                            \
        AppClass app(argc, argv);                                                                \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                 \
        TestClass test;                                                                          \
        QTEST_SET_MAIN_SOURCE_PATH                                                               \
        return QTest::qExec(&test, argc, argv);                                                  \
    }

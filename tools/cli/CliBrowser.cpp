#include "CliBrowser.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStringList>
#include <unistd.h>

// The sandbox is never turned off here on a guess.
std::optional<QString> BrowserSandboxProblem(const QString& verb) {
    if (geteuid() != 0 || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        return std::nullopt;
    const QStringList flags = qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS")
                                  .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (flags.contains(QLatin1String("--no-sandbox")))
        return std::nullopt;
    return QStringLiteral("the browser cannot run as root with its sandbox (--no-sandbox is "
                          "needed): run as a normal user, or turn the sandbox off for this run "
                          "with QTWEBENGINE_DISABLE_SANDBOX=1 inkrider-cli %1 ...")
        .arg(verb);
}

// These are the places Qt WebEngine looks in.
std::optional<QString> BrowserMissing() {
    const QString name = QStringLiteral("/QtWebEngineProcess");
    QStringList candidates;
    if (qEnvironmentVariableIsSet("QTWEBENGINEPROCESS_PATH"))
        candidates << qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    else
        candidates << QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + name
                   << QCoreApplication::applicationDirPath() + name;
    for (const QString& path : candidates)
        if (QFileInfo(path).isExecutable())
            return std::nullopt;
    return QStringLiteral("the browser cannot start: no browser process at %1")
        .arg(candidates.join(QStringLiteral(" or ")));
}

/*
 * Builds paths with a '/' between folder and name; ExeFolder passes an empty name to get just the
 * folder.
 */
#include "ExeFolder.h"

#include <QCoreApplication>
#include <QDir>

QString ExeFolder() {
    return InFolder(QCoreApplication::applicationDirPath(), QString());
}

QString InFolder(const QString& folder, const QString& name) {
    QString base = QDir::fromNativeSeparators(folder);
    if (!base.endsWith(QLatin1Char('/')))
        base.append(QLatin1Char('/'));
    return base + name;
}

#pragma once
// The demo installation laid out in a test folder, its directories pointing at demo sites that
// listen on the port the test got.

#include <QDir>
#include <QFile>
#include <QString>

inline bool CopyWithPort(const QString& from, const QString& to, quint16 port) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = in.readAll();
    bytes.replace("127.0.0.1:8765", "127.0.0.1:" + QByteArray::number(port));
    QFile out(to);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

inline bool MakeDemoInstallation(const QString& folder, quint16 port) {
    const QString data = QStringLiteral(INKRIDER_DEMO_DATA);
    return QDir(folder).mkpath(QStringLiteral("DB")) &&
           CopyWithPort(data + "/DB/directory.sql", folder + "/DB/directory.sql", port) &&
           CopyWithPort(data + "/categories.dat", folder + "/categories.dat", port) &&
           CopyWithPort(data + "/inkrider.ini", folder + "/inkrider.ini", port);
}

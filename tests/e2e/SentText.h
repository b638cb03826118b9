#pragma once
// A text as a browser sends it from a text area: every line break as CR LF.

#include <QByteArray>
#include <QLatin1Char>
#include <QLatin1String>
#include <QString>

inline QByteArray Crlf(const QString& text) {
    QString copy = text;
    copy.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return copy.toUtf8();
}

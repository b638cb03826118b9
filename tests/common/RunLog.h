#pragma once
// Reading a run's log in tests: several pages interleave their directories' lines, so a run is
// compared directory by directory.

#include <QMap>
#include <QString>
#include <QStringList>

// The lines of each directory, in order, by the address that ends each line (... in "URL").
inline QMap<QString, QStringList> LinesByDirectory(const QStringList& log) {
    QMap<QString, QStringList> lines;
    for (const QString& line : log) {
        const qsizetype place = line.lastIndexOf(QStringLiteral(" in \""));
        lines[line.mid(place + 5, line.size() - place - 6)] << line;
    }
    return lines;
}

#include "SqlScript.h"

namespace {
void AppendStatement(QStringList& statements, const QString& piece) {
    const QString statement = piece.trimmed();
    if (!statement.isEmpty())
        statements.append(statement);
}
} // namespace

QStringList SplitSqlStatements(const QString& script) {
    QStringList statements;
    QString current; // the statement so far, comments left out
    qsizetype i = 0;
    const qsizetype size = script.size();
    while (i < size) {
        const QChar c = script[i];
        QChar close;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`'))
            close = c;
        else if (c == QLatin1Char('['))
            close = QLatin1Char(']');
        if (!close.isNull()) {
            // A doubled quote inside a quoted text stands for the quote itself: closing at the
            // first and opening again at the second copies it unchanged.
            const qsizetype end = script.indexOf(close, i + 1);
            const qsizetype next = end < 0 ? size : end + 1;
            current += QStringView(script).mid(i, next - i);
            i = next;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < size && script[i + 1] == QLatin1Char('-')) {
            const qsizetype end = script.indexOf(QLatin1Char('\n'), i + 2);
            i = end < 0 ? size : end + 1;
            current += QLatin1Char('\n');
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < size && script[i + 1] == QLatin1Char('*')) {
            const qsizetype end = script.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0) { // left in, so that executing it reports the unclosed comment
                current += QStringView(script).mid(i);
                break;
            }
            i = end + 2;
            current += QLatin1Char(' ');
            continue;
        }
        if (c == QLatin1Char(';')) {
            AppendStatement(statements, current);
            current.clear();
        } else {
            current += c;
        }
        ++i;
    }
    AppendStatement(statements, current);
    return statements;
}

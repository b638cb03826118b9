#include "SequenceText.h"

#include "TextHelpers.h"

#include <QLocale>
#include <QUrl>

QString LogLineText(const QDateTime& when, const QString& message, const QString& place) {
    const QLocale locale = QLocale::system();
    return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(when.time(), QLocale::LongFormat) + QLatin1String(": ") + message +
           QLatin1String(" in \"") + place + QLatin1Char('"');
}

QColor LogKindColor(const QString& kind) {
    if (kind == QLatin1String("OK"))
        return QColor(0, 128, 0);
    if (kind == QLatin1String("BAD"))
        return QColor(255, 0, 0);
    return QColor(0, 0, 0);
}

QString PendingText(qsizetype count) {
    return QString::number(count) + QLatin1String(" pending item(s)");
}

QString ExtractBetween(const QString& text, const QString& startMarker, const QString& endMarker) {
    const qsizetype start = IndexOfAscii(text, startMarker);
    if (start < 0)
        return QString();
    const qsizetype from = start + startMarker.size();
    const qsizetype end = IndexOfAscii(text, endMarker, from);
    if (end < 0)
        return QString();
    return text.mid(from, end - from);
}

QString MemberAreaQuery(const QString& markup) {
    QString query =
        ExtractBetween(markup, QStringLiteral("<LI><A href=\"/submit.php?"), QStringLiteral("\">"));
    query.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return query;
}

namespace {
bool IsHexDigit(QChar c) {
    const QChar lower = AsciiLowerChar(c);
    return (c >= u'0' && c <= u'9') || (lower >= u'a' && lower <= u'f');
}

bool IsEscapeAt(const QString& text, qsizetype at) {
    return at + 2 < text.size() && IsHexDigit(text[at + 1]) && IsHexDigit(text[at + 2]);
}
} // namespace

QString PenNameAddress(const QString& accurl, const QString& path, const QString& penName) {
    QString address = accurl + path;
    const qsizetype at = address.indexOf(QLatin1String("%%%%"));
    if (at < 0)
        return address;
    const QString name = QString::fromLatin1(QUrl::toPercentEncoding(penName));
    // A stray '%' left in the path would make the address parser re-encode every escape,
    // the pen name's included; it goes out as "%25" instead.
    QString rest = address.mid(at + 4);
    for (qsizetype i = rest.size() - 1; i >= 0; --i) {
        if (rest[i] == QLatin1Char('%') && !IsEscapeAt(rest, i))
            rest.replace(i, 1, QLatin1String("%25"));
    }
    return address.left(at) + name + rest;
}

bool ShowsMarker(const QString& lowerMarkup, const QString& marker) {
    return !marker.isEmpty() && lowerMarkup.contains(AsciiLower(marker));
}

int GaugePercent(int progress, int progressMax) {
    if (progress < 1 || progressMax < 2)
        return 0;
    return int(qint64(progress) * 100 / progressMax);
}

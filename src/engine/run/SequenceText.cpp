/*
 * Builds the strings, colors, addresses and percentages that a run shows or opens, from its
 * arguments alone and without keeping state between calls. Texts quoted from pages pass through
 * SafeQuotedText before they enter a line, and both address builders share EscapeStrayPercent.
 * Translated texts name the context "TSubmitEngine" themselves, since free functions have no tr()
 * of their own.
 */
#include "SequenceText.h"

#include "TextHelpers.h"

#include <QCoreApplication>
#include <QRegularExpression>

QString LogTimeFormat(const QLocale& locale) {
    // Qt's long time format ends in the time zone ("h:mm:ss AP t", "t HH:mm:ss", "H:mm:ss (t)");
    // the log shows the time alone. Quoted literals are kept as they are.
    const QString format = locale.timeFormat(QLocale::LongFormat);
    // Three layouts, traced: "h:mm:ss AP t" loses the t and then the blank before it; "t HH:mm:ss"
    // leaves the result empty, so the blank after the t is skipped instead; "H:mm:ss (t)" also
    // loses both brackets and ends as "H:mm:ss".
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        // A doubled quote, which stands for a literal one, flips the flag twice and so leaves it
        // as it was.
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (quoted || c != QLatin1Char('t')) {
            result += c;
            continue;
        }
        qsizetype next = i + 1;
        while (next < format.size() && format.at(next) == QLatin1Char('t'))
            ++next;
        if (result.endsWith(QLatin1Char('(')) && next < format.size() &&
            format.at(next) == QLatin1Char(')')) {
            result.chop(1);
            ++next;
        }
        while (!result.isEmpty() && result.back().isSpace())
            result.chop(1);
        if (result.isEmpty()) {
            while (next < format.size() && format.at(next).isSpace())
                ++next;
        }
        // The loop's own increment then lands on next, the first character not yet handled.
        i = next - 1;
    }
    return result;
}

QString LogLineText(const QDateTime& when, const QString& message, const QString& place,
                    const QLocale& locale) {
    // Messages quote page texts: no override may turn the line round.
    return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(when.time(), LogTimeFormat(locale)) + QLatin1String(": ") +
           SafeQuotedText(message) + QLatin1String(" in \"") + SafeQuotedText(place) +
           QLatin1Char('"');
}

QColor LogKindColor(const QString& kind) {
    if (kind == QLatin1String("OK"))
        return QColor(0, 128, 0);
    if (kind == QLatin1String("BAD"))
        return QColor(255, 0, 0);
    return QColor(0, 0, 0);
}

QString PendingText(qsizetype count) {
    return QCoreApplication::translate("TSubmitEngine", "%n pending item(s)", nullptr, int(count));
}

QString ExtractBetween(const QString& text, const QString& startMarker, const QString& endMarker) {
    const qsizetype start = IndexOfAscii(text, startMarker);
    if (start < 0)
        return QString();
    // The end marker is searched only behind the start marker, so an earlier one cannot give a
    // negative length.
    const qsizetype from = start + startMarker.size();
    const qsizetype end = IndexOfAscii(text, endMarker, from);
    if (end < 0)
        return QString();
    return text.mid(from, end - from);
}

QString MemberAreaQuery(const QString& markup) {
    // For a link to "/submit.php?a=1&amp;b=2" this gives "a=1&b=2": the question mark belongs to
    // the start marker and is not returned.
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
    // Both hex digits must lie inside the text, so a "%" in either of the last two places is never
    // an escape.
    return at + 2 < text.size() && IsHexDigit(text[at + 1]) && IsHexDigit(text[at + 2]);
}

// A stray '%' would make the address parser re-encode every escape of the address, the pen
// name's included; it goes out as "%25" instead, as a browser sends it.
QString EscapeStrayPercent(QString text) {
    // Going backwards keeps the indexes still to visit valid, and the "%" of an inserted "%25" is
    // not looked at again.
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (text[i] == QLatin1Char('%') && !IsEscapeAt(text, i))
            text.replace(i, 1, QLatin1String("%25"));
    }
    return text;
}
} // namespace

QString PenNameAddress(const QString& accurl, const QString& path, const QString& penName) {
    const QString address = accurl + path;
    const qsizetype at = address.indexOf(QLatin1String("%%%%"));
    if (at < 0)
        return address;
    // The parts around the name are escaped apart from it, so a "%" just before the placeholder
    // cannot join the name's first characters: "a%" before the name "41" becomes "a%2541", not the
    // escape "%41".
    const QString name = QString::fromLatin1(QUrl::toPercentEncoding(penName));
    return EscapeStrayPercent(address.left(at)) + name + EscapeStrayPercent(address.mid(at + 4));
}

std::optional<QUrl> DirectoryPageUrl(const QString& address) {
    // "name:" starts a scheme unless a port follows it, as in "localhost:8080/".
    static const QRegularExpression Scheme(
        QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:(?!\\d{1,5}(?:[/?#]|$))"));
    const QString text =
        Scheme.match(address).hasMatch() ? address : QStringLiteral("http://") + address;
    const QUrl url(EscapeStrayPercent(text));
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    return url;
}

QString UnsupportedAddressText(const QString& address) {
    return QCoreApplication::translate("TSubmitEngine", "Not an http or https address: \"%1\"")
        .arg(address);
}

QString DialogLineText(const QString& text) {
    constexpr qsizetype Shown = 200;
    QString line = SafeQuotedText(text);
    for (QChar& c : line) {
        if (c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    // Trimmed before the length is measured, so outer blanks do not use up the 200 characters.
    line = TrimText(line);
    if (line.size() <= Shown)
        return line;
    // Never half a character.
    return line.left(line.at(Shown - 1).isHighSurrogate() ? Shown - 1 : Shown);
}

// The caller passes markup that is already folded; only the marker is folded here. The empty test
// is needed because every text contains the empty string.
bool ShowsMarker(const QString& lowerMarkup, const QString& marker) {
    return !marker.isEmpty() && lowerMarkup.contains(AsciiLower(marker));
}

int GaugePercent(int progress, int progressMax) {
    if (progress < 1 || progressMax < 2)
        return 0;
    // The product is formed in 64 bits, since a progress above about 21 million times 100 would
    // overflow an int. The division rounds down: 2 of 3 gives 66.
    return int(qint64(progress) * 100 / progressMax);
}

QString PersonMarkerText(const QString& marker) {
    return QCoreApplication::translate("TSubmitEngine", "the page shows \"%1\"")
        .arg(DialogLineText(marker));
}

QString CaptchaWidgetText(const QString& kind) {
    if (kind == QLatin1String("image"))
        return QCoreApplication::translate("TSubmitEngine", "the page shows a captcha picture");
    if (kind == QLatin1String("input"))
        return QCoreApplication::translate("TSubmitEngine", "the page asks for a captcha code");
    if (kind == QLatin1String("frame"))
        return QCoreApplication::translate("TSubmitEngine",
                                           "the page shows a captcha service's challenge");
    // A kind not named above still gets a general sentence, so the log line never lacks its
    // reason.
    return QCoreApplication::translate("TSubmitEngine", "the page shows a captcha");
}

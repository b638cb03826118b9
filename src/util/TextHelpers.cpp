#include "TextHelpers.h"

#include "Windows1252.h"

QChar AsciiUpperChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') ? QChar(char16_t(u - 32)) : c;
}

QChar AsciiLowerChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') ? QChar(char16_t(u + 32)) : c;
}

QString AsciiUpper(const QString& text) {
    QString result = text;
    for (QChar& c : result)
        c = AsciiUpperChar(c);
    return result;
}

QString AsciiLower(const QString& text) {
    QString result = text;
    for (QChar& c : result)
        c = AsciiLowerChar(c);
    return result;
}

bool SameTextAscii(const QString& a, const QString& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (AsciiUpperChar(a[i]) != AsciiUpperChar(b[i]))
            return false;
    return true;
}

qsizetype IndexOfAscii(const QString& haystack, const QString& needle, qsizetype from) {
    if (from < 0)
        from = 0;
    // Negative when the needle is longer than the haystack, so the loop does not run and
    // haystack[i + j] stays in range. An empty needle matches at from, if that lies within the
    // text or at its end.
    const qsizetype last = haystack.size() - needle.size();
    for (qsizetype i = from; i <= last; ++i) {
        qsizetype j = 0;
        while (j < needle.size() && AsciiUpperChar(haystack[i + j]) == AsciiUpperChar(needle[j]))
            ++j;
        if (j == needle.size())
            return i;
    }
    return -1;
}

bool ContainsAscii(const QString& haystack, const QString& needle) {
    // An empty needle counts as absent here, though IndexOfAscii would find it at 0.
    return !needle.isEmpty() && IndexOfAscii(haystack, needle) >= 0;
}

QString TrimText(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Unlike QString::trimmed, this strips all control characters below U+0020 and keeps Unicode
    // blanks such as U+00A0.
    while (begin < end && text[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

bool IsBidiControl(QChar c) {
    const char16_t u = c.unicode();
    return u == 0x061C || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) ||
           (u >= 0x2066 && u <= 0x2069);
}

QString SafeQuotedText(const QString& text) {
    // Most texts need nothing; they are returned shared, without a copy.
    bool clean = true;
    for (QChar c : text)
        if (IsBidiControl(c) || c.isSurrogate()) {
            clean = false;
            break;
        }
    if (clean)
        return text;
    QString result;
    result.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (IsBidiControl(c))
            continue;
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            result.append(c);
            result.append(text[++i]);
        } else if (c.isSurrogate()) {
            result.append(QChar(QChar::ReplacementCharacter));
        } else {
            result.append(c);
        }
    }
    return result;
}

QStringList SplitToList(QChar separator, const QString& text) {
    QStringList list;
    QString piece;
    for (QChar c : text) {
        if (c == separator) {
            list.append(piece);
            piece.clear();
        } else {
            piece.append(c);
        }
    }
    // With "^" as separator, "a^^b^" gives "a", "" and "b", a lone "^" gives one empty piece, and
    // an empty text gives an empty list.
    if (!piece.isEmpty())
        list.append(piece);
    return list;
}

static int HexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

QString DecodeHexEscapes(const QString& text) {
    QString result;
    result.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] != QLatin1Char('$')) {
            result.append(text[i]);
            ++i;
            continue;
        }
        // "$" and the next two characters (one when the text ends after one).
        const qsizetype digits = std::min<qsizetype>(2, text.size() - i - 1);
        if (digits == 0)
            return {};
        int value = 0;
        for (qsizetype k = 1; k <= digits; ++k) {
            const int d = HexDigit(text[i + k]);
            if (d < 0)
                return {};
            // "$41" gives 4 * 16 + 1 = 65, the letter "A"; a final "$9" gives 9, a tab.
            value = value * 16 + d;
        }
        // Decoded through the code page, so "$80" becomes the euro sign and not U+0080.
        result.append(FromWindows1252(QByteArray(1, char(value))));
        // Steps over the digits as well, so the "$" that "$24" yields does not start another
        // escape.
        i += 1 + digits;
    }
    return result;
}

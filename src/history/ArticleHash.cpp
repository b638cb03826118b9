#include "ArticleHash.h"

#include <QCryptographicHash>

namespace {
// The fingerprint's own mark, so no article's current fingerprint equals a first-release one.
const QByteArray Version2 = QByteArrayLiteral("inkrider article fingerprint 2\n");

QString OneLineEndStyle(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

bool IsBlank(QChar c) {
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == 0x00A0 || u == 0x2007 || u == 0x202F;
}

void AddField(QCryptographicHash& hash, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    // Each field carries its length, so no two different articles join into the same bytes.
    hash.addData(QByteArray::number(bytes.size()) + ':');
    hash.addData(bytes);
}

QStringList Fields(const TArticleFields& article) {
    return {article.Title,
            article.Keywords,
            article.Author,
            article.URL,
            QString::number(article.Category),
            article.Summary,
            article.Body,
            article.ResourceBox,
            article.Email};
}

QString FirstReleaseHash(const TArticleFields& article) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& field : Fields(article))
        AddField(hash, OneLineEndStyle(field));
    return QString::fromLatin1(hash.result().toHex());
}
} // namespace

QString FingerprintText(const QString& text) {
    QStringList lines;
    for (const QString& line : OneLineEndStyle(text).split(QLatin1Char('\n'))) {
        QString kept;
        kept.reserve(line.size());
        bool blank = false;
        for (QChar c : line) {
            if (IsBlank(c)) {
                blank = true;
                continue;
            }
            if (blank && !kept.isEmpty())
                kept += QLatin1Char(' ');
            blank = false;
            kept += c;
        }
        lines << kept;
    }
    while (!lines.isEmpty() && lines.first().isEmpty())
        lines.removeFirst();
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines.join(QLatin1Char('\n'));
}

QString ArticleHash(const TArticleFields& article) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(Version2);
    for (const QString& field : Fields(article))
        AddField(hash, FingerprintText(field));
    return QString::fromLatin1(hash.result().toHex());
}

QStringList ArticleHashes(const TArticleFields& article) {
    return {ArticleHash(article), FirstReleaseHash(article)};
}

/*
 * Feeds an article's fields one after another, each normalized and prefixed with its length, into
 * one SHA-256 digest.
 */
#include "ArticleHash.h"

#include <QCryptographicHash>

namespace {
void AddField(QCryptographicHash& hash, QString text) {
    // Pairs go first: the other way round, one "\r\n" would become two newlines.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QByteArray bytes = text.toUtf8();
    // Each field carries its length, so no two different articles join into the same bytes.
    hash.addData(QByteArray::number(bytes.size()) + ':');
    hash.addData(bytes);
}
} // namespace

QString ArticleHash(const TArticleFields& article) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Order counts: moving, adding or dropping a field changes the hashes, so they stop matching
    // those already recorded.
    for (const QString& field : {article.Title, article.Keywords, article.Author, article.URL,
                                 QString::number(article.Category), article.Summary, article.Body,
                                 article.ResourceBox, article.Email})
        AddField(hash, field);
    return QString::fromLatin1(hash.result().toHex());
}

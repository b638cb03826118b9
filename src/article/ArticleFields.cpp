/*
 * Holds the fixed category table and the text rules of the article fields: it maps a stored index
 * to a category name, editor text to plain line feeds, and tells whether a title or body shows
 * nothing. An entry's position in the table is the number ArticleText writes to the article file,
 * so reordering or inserting entries would give saved articles a different category.
 */
#include "ArticleFields.h"

const QStringList& ArticleCategories() {
    static const QStringList categories = {
        QStringLiteral("Arts & Entertainment"),
        QStringLiteral("Business"),
        QStringLiteral("Communications"),
        QStringLiteral("Computers"),
        QStringLiteral("Diseases & Illness"),
        QStringLiteral("Fashions"),
        QStringLiteral("Finance"),
        QStringLiteral("Food & Beverage"),
        QStringLiteral("Health & Fitness"),
        QStringLiteral("Home & Family"),
        QStringLiteral("Internet Business"),
        QStringLiteral("Politics"),
        QStringLiteral("Product Reviews"),
        QStringLiteral("Recreation & Sport"),
        QStringLiteral("Reference & Education"),
        QStringLiteral("Self Improvement"),
        QStringLiteral("Society"),
        QStringLiteral("Travels & Leisure"),
        QStringLiteral("Writing & Speaking"),
    };
    return categories;
}

QString TArticleFields::CategoryName() const {
    const QStringList& categories = ArticleCategories();
    // Catches -1 (none chosen) as well as an index past the end, since at() must stay inside the
    // list.
    if (Category < 0 || Category >= categories.size())
        return {};
    return categories.at(Category);
}

QString TextFromEditor(const QString& rawText) {
    QString text = rawText;
    for (QChar& c : text)
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = QLatin1Char('\n');
    return text;
}

namespace {
// Blanks, and characters that show nothing (a zero-width space, a byte order mark, a soft
// hyphen, direction marks): a text of only these reads as empty.
bool ShowsNothing(const QString& text) {
    // An empty text skips the loop and counts as showing nothing.
    for (QChar c : text)
        if (!c.isSpace() && c.category() != QChar::Other_Format)
            return false;
    return true;
}
} // namespace

TArticleGaps ArticleGaps(const TArticleFields& article) {
    return {ShowsNothing(article.Title), ShowsNothing(article.Body)};
}

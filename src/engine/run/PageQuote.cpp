/*
 * Reads from a live page the text around a failure marker and shapes it into one short line.
 * PageQuote runs the script that PageQuoteScript builds, accepts only a string as its answer, and
 * hands that to PageQuoteText; an empty marker ends it before the page is asked.
 */
#include "PageQuote.h"

#include "Page.h"
#include "TextHelpers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QRegularExpression>

QString PageQuoteScript(const QString& marker) {
    // The marker goes in JSON-encoded; only ASCII letters fold, as the marker tests fold them.
    const QString literal =
        QString::fromUtf8(QJsonDocument(QJsonArray{marker}).toJson(QJsonDocument::Compact));
    // The array wrapper is there because a JSON document holds an array or object at its top; [0]
    // takes the string out again. At each level the walk enters the first child holding the
    // marker, so a marker split between two siblings stops at their parent.
    return QStringLiteral("(function (marker) {"
                          "  const fold = s => s.replace(/[A-Z]/g, c => c.toLowerCase());"
                          "  const wanted = fold(marker);"
                          "  const holds = e => fold(e.textContent || '').includes(wanted);"
                          "  let at = document.body;"
                          "  if (!wanted || !at || !holds(at)) return null;"
                          "  for (;;) {"
                          "    let inner = null;"
                          "    for (const child of at.children)"
                          "      if (holds(child)) { inner = child; break; }"
                          "    if (!inner) break;"
                          "    at = inner;"
                          "  }"
                          "  return at.innerText || at.textContent || '';"
                          "})(%1[0])")
        .arg(literal);
}

QString PageQuoteText(const QString& text) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString line = SafeQuotedText(text);
    line.replace(blanks, QStringLiteral(" "));
    line = line.trimmed();
    if (line.size() > PageQuoteMaxChars) {
        // One place is kept for the ellipsis: 199 characters plus it make 200, or 198 plus it when
        // the 199th is a high surrogate.
        qsizetype cut = PageQuoteMaxChars - 1;
        // Never half a surrogate pair.
        if (line.at(cut - 1).isHighSurrogate())
            --cut;
        line = line.left(cut).trimmed() + QChar(0x2026);
    }
    return line;
}

QString PageQuote(TPage& page, const QString& marker) {
    if (marker.isEmpty())
        return {};
    const std::optional<QVariant> read = page.ReadScript(PageQuoteScript(marker));
    if (!read || read->isNull() || read->typeId() != QMetaType::QString)
        return {};
    return PageQuoteText(read->toString());
}

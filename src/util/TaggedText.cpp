/*
 * Finds tagged values by consuming the text from the front, so values must be asked for in the
 * order they are stored.
 */
#include "TaggedText.h"

#include "TextHelpers.h"

QString TaggedTextReader::ExtractTaggedValue(const QString& openTag, const QString& closeTag) {
    const qsizetype open = IndexOfAscii(FRemaining, openTag);
    // IndexOfAscii finds an empty tag at 0, hence the separate test.
    if (open < 0 || openTag.isEmpty())
        return {};
    // Dropped before the closing tag is sought: if that one is missing, the reader still stays
    // past the opening tag.
    FRemaining = FRemaining.mid(open + openTag.size());
    const qsizetype close = IndexOfAscii(FRemaining, closeTag);
    if (close < 0 || closeTag.isEmpty())
        return {};
    const QString value = FRemaining.left(close);
    FRemaining = FRemaining.mid(close);
    return value;
}

QString TaggedTextReader::ExtractTaggedValue(const QString& tagName) {
    return ExtractTaggedValue(QStringLiteral("<%%") + tagName + QStringLiteral("%%>"),
                              QStringLiteral("<%%/") + tagName + QStringLiteral("%%>"));
}

QString FormatTaggedLine(const QString& tagName, const QString& value) {
    return QStringLiteral("<%%") + tagName + QStringLiteral("%%>") + value + QStringLiteral("<%%/") +
           tagName + QStringLiteral("%%>");
}

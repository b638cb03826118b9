#pragma once
// The tagged text format shared by the article file and the brand settings:
// "<%%Tag%%>value<%%/Tag%%>", one value per line, read forward only.

#include <QString>

class TaggedTextReader {
public:
    explicit TaggedTextReader(QString text) : FRemaining(std::move(text)) {}

    // Value between the two tags (given in full), searched in the remaining text only with
    // ASCII letters folded; an absent opening tag leaves the reader where it was.
    QString ExtractTaggedValue(const QString& openTag, const QString& closeTag);
    // Convenience: the tags of a bare name, "<%%Name%%>" and "<%%/Name%%>".
    QString ExtractTaggedValue(const QString& tagName);

    const QString& Remaining() const { return FRemaining; }

private:
    QString FRemaining;
};

QString FormatTaggedLine(const QString& tagName, const QString& value);

#include "Captions.h"

QString PlainCaption(const QString& caption) {
    QString plain;
    plain.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&')) {
            if (i + 1 >= caption.size())
                break; // a lone "&" at the end marks nothing
            ++i;       // "&x" shows x; "&&" shows one "&"
        }
        plain.append(caption.at(i));
    }
    return plain;
}

QString LiteralCaption(const QString& text) {
    QString literal = text;
    return literal.replace(QLatin1Char('&'), QLatin1String("&&"));
}

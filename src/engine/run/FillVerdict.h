#pragma once
// What the sequence makes of a fill before it changes the page: a line for each fields entry
// that sets nothing, and a refusal when the page cannot take the article as the script says
// (its title or body has no field, the submit spec finds no form and no button). A refused send
// changes nothing on the page, so the directory ends red and the article never counts as sent.

#include "FormFiller.h"

#include <QString>
#include <QStringList>

enum class TFillPage { Login, Submission };

struct TFillVerdict {
    QStringList Lines; // NORMAL lines, in the order of the fields string
    QString Refusal;   // the red line that ends the directory; empty: send
};

TFillVerdict JudgeFill(const TFillReport& report, TFillPage page, const QString& submitSpec);

// "the article body", "the password", ...: what a placeholder fills, for the log.
QString FieldPurposeText(const QString& placeholder, TFillPage page);

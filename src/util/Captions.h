#pragma once
// Captions of buttons and labels: "&" marks the mnemonic letter, "&&" stands for one "&".

#include <QString>

// The caption as it reads, for accessible names: "S&top" gives "Stop", "Tips && tricks"
// gives "Tips & tricks".
QString PlainCaption(const QString& caption);

// A caption that comes from outside (a brand's setting), shown exactly as written: every
// "&" doubled so none becomes a mnemonic.
QString LiteralCaption(const QString& text);

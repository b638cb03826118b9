#pragma once
// A message box for tests: records what it was asked to show and answers every question OK.

#include "UserMessages.h"

#include <QStringList>

class TRecordedMessages : public TUserMessages {
public:
    QStringList Warnings; // warnings and information boxes, in order
    void Warning(const QString& text) override { Warnings.append(text); }
    void Information(const QString& text) override { Warnings.append(text); }
    bool Confirm(const QString&) override { return true; }
};

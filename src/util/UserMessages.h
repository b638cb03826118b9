#pragma once
// The message box the system speaks through (msgMain). Core code talks to this interface; the
// main window supplies the real box, and tests script the answers.

#include <QString>

class TUserMessages {
public:
    virtual ~TUserMessages() = default;
    // A warning with an OK button.
    virtual void Warning(const QString& text) = 0;
    // An information box with an OK button.
    virtual void Information(const QString& text) = 0;
    // An information box with OK and Cancel; true only for OK (closing the box is Cancel).
    virtual bool Confirm(const QString& text) = 0;
};

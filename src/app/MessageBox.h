#pragma once
// msgMain: the one message box the system speaks through. Tests script its answers through a
// process-wide seam, so no box waits for a person.

#include "UserMessages.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

enum class TMessageKind { Warning, Information, Confirm, Error, Question, YesNo };

class TMessageBox : public TUserMessages {
public:
    // Boxes are modal to parent and carry its caption.
    explicit TMessageBox(QWidget* parent);

    void Warning(const QString& text) override;
    void Information(const QString& text) override;
    bool Confirm(const QString& text) override;
    // The standard error display: a critical box with an OK button.
    void Error(const QString& text);
    // A question with two answers; true for the first, which is the default and also what
    // closing the box means.
    bool Question(const QString& text, const QString& firstCaption, const QString& secondCaption);
    // A question answered Yes or No, true for Yes. No is the default, and what Escape and
    // closing the box mean: a stray Enter never says yes.
    bool YesNo(const QString& text);

    // While set, every box of every TMessageBox goes to script instead of the screen; its
    // return value is the answer of a Confirm. An empty function restores the real boxes.
    using TScript = std::function<bool(TMessageKind kind, const QString& text)>;
    static void SetScriptForTesting(TScript script);

private:
    bool Show(TMessageKind kind, const QString& text);
    QPointer<QWidget> FParent;
};

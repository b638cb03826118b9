#include "MessageBox.h"

#include <QMessageBox>
#include <QPushButton>

namespace {
// Created on first use and shared by every TMessageBox, so a script set once applies to instances
// made before or after it.
TMessageBox::TScript& Script() {
    static TMessageBox::TScript script;
    return script;
}
} // namespace

TMessageBox::TMessageBox(QWidget* parent) : FParent(parent) {}

void TMessageBox::Warning(const QString& text) {
    Show(TMessageKind::Warning, text);
}

void TMessageBox::Information(const QString& text) {
    Show(TMessageKind::Information, text);
}

bool TMessageBox::Confirm(const QString& text) {
    return Show(TMessageKind::Confirm, text);
}

void TMessageBox::Error(const QString& text) {
    Show(TMessageKind::Error, text);
}

bool TMessageBox::Question(const QString& text, const QString& firstCaption,
                           const QString& secondCaption) {
    if (Script())
        return Script()(TMessageKind::Question, text);
    // FParent is a QPointer and turns null when the parent is destroyed; the box then has no
    // parent and an empty caption.
    QMessageBox box(QMessageBox::Question, FParent ? FParent->windowTitle() : QString(), text,
                    QMessageBox::NoButton, FParent);
    QPushButton* first = box.addButton(firstCaption, QMessageBox::AcceptRole);
    box.addButton(secondCaption, QMessageBox::RejectRole);
    box.setDefaultButton(first);
    // Without this Qt would take the only RejectRole button, the second, as the answer to Escape.
    box.setEscapeButton(first);
    box.exec();
    return box.clickedButton() == first;
}

bool TMessageBox::YesNo(const QString& text) {
    return Show(TMessageKind::YesNo, text);
}

void TMessageBox::SetScriptForTesting(TScript script) {
    Script() = std::move(script);
}

bool TMessageBox::Show(TMessageKind kind, const QString& text) {
    if (Script())
        return Script()(kind, text);
    const QString caption = FParent ? FParent->windowTitle() : QString();
    switch (kind) {
    case TMessageKind::Warning:
        QMessageBox::warning(FParent, caption, text, QMessageBox::Ok);
        return true;
    case TMessageKind::Information:
        QMessageBox::information(FParent, caption, text, QMessageBox::Ok);
        return true;
    case TMessageKind::Confirm:
        return QMessageBox::information(FParent, caption, text,
                                        QMessageBox::Ok | QMessageBox::Cancel,
                                        QMessageBox::Ok) == QMessageBox::Ok;
    case TMessageKind::Error:
        QMessageBox::critical(FParent, caption, text, QMessageBox::Ok);
        return true;
    case TMessageKind::YesNo:
        return QMessageBox::question(FParent, caption, text, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    case TMessageKind::Question:
        break; // Question() shows its own box
    }
    return false;
}

/*
 * Declares the modal about dialog and the plain texts it shows. The constructor puts the texts
 * into the controls, so the caller's TAboutTexts need not outlive that call.
 */
#pragma once
// The about window: product name, version, copyright line and the publisher's about text.

#include <QDialog>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

struct TAboutTexts {
    QString ApplicationName;
    QString AppVersion;
    QString CopyrightYears;
    QString CopyrightCompany;
    QString AboutText;
};

class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(const TAboutTexts& texts, QWidget* parent = nullptr);

    // The controls are children of the dialog, memAbout by way of frmMemo, so Qt deletes them with
    // it.
    QLabel* lblProductName = nullptr;
    QLabel* lblProductVersion = nullptr;
    QLabel* lblCopyright1 = nullptr;
    QFrame* frmMemo = nullptr;
    QPlainTextEdit* memAbout = nullptr;
    QPushButton* editAbout = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate(const TAboutTexts& texts);
    void editAboutClick();
};

/*
 * Builds the modal about window in code at fixed pixel positions and fills it with the texts it is
 * given. The constructor creates the controls before it calls FormCreate, which writes into them.
 * On a resize the memo's frame stretches with the window while the button follows the bottom edge,
 * both through margins derived from the design size. Showing the window centres it on the primary
 * screen.
 */
#include "FAbout.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace {
// The design size. The margins below repeat numbers from the constructor's setGeometry calls, so a
// control moved there needs the same change here.
constexpr int ClientWidth = 368;
constexpr int ClientHeight = 211;
// The memo's frame keeps these margins to the window's right and bottom edges.
constexpr int MemoRightMargin = ClientWidth - (8 + 348);
constexpr int MemoBottomMargin = ClientHeight - (88 + 71);
// The button keeps its distance to the bottom edge.
constexpr int ButtonBottomMargin = ClientHeight - 171;

QLabel* MakeLabel(QWidget* parent, const char* name, int left, int top) {
    // The parent owns the label and deletes it.
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    // Brand texts are shown as written, never read as markup.
    label->setTextFormat(Qt::PlainText);
    // Only the position is set here; the size follows in FormCreate once the text is known.
    label->move(left, top);
    return label;
}
} // namespace

TfrmAbout::TfrmAbout(const TAboutTexts& texts, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAbout"));
    // No title-bar buttons: the window closes with its button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowIcon(QIcon());
    setModal(true);
    resize(ClientWidth, ClientHeight);

    lblProductName = MakeLabel(this, "lblProductName", 9, 7);
    lblProductVersion = MakeLabel(this, "lblProductVersion", 9, 32);
    lblCopyright1 = MakeLabel(this, "lblCopyright1", 9, 57);

    frmMemo = new QFrame(this);
    frmMemo->setObjectName(QStringLiteral("frmMemo"));
    frmMemo->setFrameShape(QFrame::StyledPanel);
    frmMemo->setGeometry(8, 88, 348, 71);
    memAbout = new QPlainTextEdit(frmMemo);
    memAbout->setObjectName(QStringLiteral("memAbout"));
    memAbout->setReadOnly(true);
    memAbout->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memAbout->setAccessibleName(tr("About"));
    // The layout keeps the memo filling its frame, so resizeEvent has to place the frame alone.
    auto* memoLayout = new QVBoxLayout(frmMemo);
    memoLayout->setContentsMargins(0, 0, 0, 0);
    memoLayout->addWidget(memAbout);

    editAbout = new QPushButton(tr("Ok"), this);
    editAbout->setObjectName(QStringLiteral("editAbout"));
    editAbout->setAccessibleName(tr("Ok"));
    editAbout->setGeometry(129, 171, 87, 21);
    editAbout->setDefault(true);
    connect(editAbout, &QPushButton::clicked, this, &TfrmAbout::editAboutClick);

    FormCreate(texts);
}

void TfrmAbout::FormCreate(const TAboutTexts& texts) {
    // Arguments filled in one pass: a brand's text holding "%1" stays as it is.
    setWindowTitle(tr("About %1...").arg(texts.ApplicationName));
    lblProductName->setText(texts.ApplicationName);
    lblProductVersion->setText(tr("Product Version: %1").arg(texts.AppVersion));
    lblCopyright1->setText(
        tr("Copyright (c) %1 %2").arg(texts.CopyrightYears, texts.CopyrightCompany));
    memAbout->setPlainText(texts.AboutText);
    // Nothing to say is no empty box and no bare "Copyright (c)".
    frmMemo->setVisible(!texts.AboutText.trimmed().isEmpty());
    // Hidden only when years and company are both blank; either one is enough to show the line.
    lblCopyright1->setVisible(
        !(texts.CopyrightYears.trimmed().isEmpty() && texts.CopyrightCompany.trimmed().isEmpty()));
    // Must come after the texts are set, as both the accessible name and the size are taken from
    // them.
    for (QLabel* label : {lblProductName, lblProductVersion, lblCopyright1}) {
        label->setAccessibleName(label->text());
        label->adjustSize();
    }
}

void TfrmAbout::editAboutClick() {
    accept();
}

void TfrmAbout::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const QSize size = event->size();
    // At the design size this gives back the constructor's geometry: 368 - 8 - 12 = 348 wide and
    // 211 - 88 - 52 = 71 high.
    frmMemo->setGeometry(8, 88, size.width() - 8 - MemoRightMargin,
                         size.height() - 88 - MemoBottomMargin);
    // The left edge stays at 129 at any width; only the height moves the button.
    editAbout->move(129, size.height() - ButtonBottomMargin);
}

void TfrmAbout::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen) {
        // The frame's rectangle is used because move() places the top-left corner of the window
        // including its frame. Without a primary screen the window stays where it is.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

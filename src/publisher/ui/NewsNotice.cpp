/*
 * Shows a short text in a pop-up tied to a screen position and to the life of its owner window.
 * ShowAt stores the anchor, sizes the frame to its label and places it; later resizes place it
 * again from the same anchor. An event filter on the owner window hides it.
 */
#include "NewsNotice.h"

#include <QEvent>
#include <QLabel>
#include <QToolTip>
#include <QVBoxLayout>

TNewsNotice::TNewsNotice(QWidget* parent) : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint) {
    setFrameShape(QFrame::Box);
    // The window being used keeps the keyboard focus when the notice appears.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setPalette(QToolTip::palette());
    setAutoFillBackground(true);
    setFont(QToolTip::font());
    setAccessibleName(tr("News notice"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    lblText = new QLabel(this);
    // Without this QLabel would render a text that looks like HTML as markup.
    lblText->setTextFormat(Qt::PlainText);
    lblText->setForegroundRole(QPalette::ToolTipText);
    layout->addWidget(lblText);
    // A pop-up of its own stays on screen when its window goes: follow the window.
    if (parent) {
        FOwner = parent->window();
        FOwner->installEventFilter(this);
    }
}

void TNewsNotice::ShowAt(const QPoint& globalAnchor, const QString& text) {
    // Hiding first means the early return below leaves no older notice on screen, though Text()
    // already gives the new text.
    hide();
    FText = text;
    FAnchor = globalAnchor;
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lblText->setText(shown);
    lblText->setAccessibleName(shown);
    // Nothing to point at while the window is away.
    if (FOwner && (!FOwner->isVisible() || FOwner->isMinimized()))
        return;
    // The style (the window's style sheet) is applied before the size is taken.
    ensurePolished();
    lblText->ensurePolished();
    adjustSize();
    PlaceAtAnchor();
    show();
    raise();
}

void TNewsNotice::PlaceAtAnchor() {
    // With the anchor at x 500 and a width of 180 the left edge goes to 320.
    move(FAnchor.x() - width(), FAnchor.y());
}

void TNewsNotice::mousePressEvent(QMouseEvent*) {
    hide();
}

void TNewsNotice::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    PlaceAtAnchor();
}

bool TNewsNotice::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FOwner && isVisible()) {
        const QEvent::Type type = event->type();
        if (type == QEvent::Hide || type == QEvent::Close ||
            (type == QEvent::WindowStateChange && FOwner->isMinimized()))
            hide();
    }
    // The event is only observed; the owner window still handles it.
    return QFrame::eventFilter(watched, event);
}

// A widget 75 by 25 gives the local point (37, 12) before mapping.
QPoint NoticeAnchorOf(const QWidget* widget) {
    return widget->mapToGlobal(QPoint(widget->width() / 2, widget->height() / 2));
}

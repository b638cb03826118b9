#include "NewsNotice.h"

#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

TNewsNotice::TNewsNotice(QWidget* parent)
    : QFrame(parent ? parent->window() : nullptr,
             parent ? Qt::Widget : Qt::ToolTip | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("LMDMessageHint1"));
    setFrameShape(QFrame::Box);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setPalette(QToolTip::palette());
    setAutoFillBackground(true);
    setFont(QToolTip::font());
    setAccessibleName(tr("News notice"));
    setToolTip(tr("Click or press Escape to close"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    lblText = new QLabel(this);
    lblText->setTextFormat(Qt::PlainText);
    lblText->setForegroundRole(QPalette::ToolTipText);
    layout->addWidget(lblText);
    tmrLifetime = new QTimer(this);
    tmrLifetime->setSingleShot(true);
    tmrLifetime->setInterval(DefaultLifetimeMs);
    connect(tmrLifetime, &QTimer::timeout, this, &TNewsNotice::Dismiss);
    hide();
    if (parent) {
        FOwner = parent->window();
        FOwner->installEventFilter(this);
    }
}

void TNewsNotice::SetLifetime(int milliseconds) {
    tmrLifetime->setInterval(milliseconds);
}

void TNewsNotice::ShowAt(QWidget* anchor, const QString& text) {
    FAnchorWidget = anchor;
    FAnchor = anchor ? NoticeAnchorOf(anchor) : QPoint();
    Show(text);
}

void TNewsNotice::ShowAt(const QPoint& globalAnchor, const QString& text) {
    FAnchorWidget = nullptr;
    FAnchor = globalAnchor;
    Show(text);
}

void TNewsNotice::Show(const QString& text) {
    hide();
    tmrLifetime->stop();
    FText = text;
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
    tmrLifetime->start();
}

bool TNewsNotice::Dismiss() {
    tmrLifetime->stop();
    if (isHidden())
        return false;
    hide();
    return true;
}

void TNewsNotice::PlaceAtAnchor() {
    const QPoint anchor = FAnchorWidget ? NoticeAnchorOf(FAnchorWidget) : FAnchor;
    if (!parentWidget()) {
        move(anchor.x() - width(), anchor.y());
        return;
    }
    const QPoint local = parentWidget()->mapFromGlobal(anchor);
    const QRect inside = parentWidget()->rect();
    const int x = std::clamp(local.x() - width(), 0, std::max(0, inside.width() - width()));
    const int y = std::clamp(local.y(), 0, std::max(0, inside.height() - height()));
    move(x, y);
}

void TNewsNotice::mousePressEvent(QMouseEvent*) {
    Dismiss();
}

void TNewsNotice::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    PlaceAtAnchor();
}

bool TNewsNotice::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FOwner && !isHidden()) {
        const QEvent::Type type = event->type();
        if (type == QEvent::Hide || type == QEvent::Close ||
            (type == QEvent::WindowStateChange && FOwner->isMinimized()))
            Dismiss();
        else if (type == QEvent::Resize || type == QEvent::LayoutRequest)
            // The window's layout may have moved the anchor; the edges may have come closer.
            QTimer::singleShot(0, this, [this] {
                if (!isHidden())
                    PlaceAtAnchor();
            });
    }
    return QFrame::eventFilter(watched, event);
}

// A widget 75 by 25 gives the local point (37, 12) before mapping.
QPoint NoticeAnchorOf(const QWidget* widget) {
    return widget->mapToGlobal(QPoint(widget->width() / 2, widget->height() / 2));
}

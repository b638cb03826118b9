#include "NewsNotice.h"

#include <QLabel>
#include <QToolTip>
#include <QVBoxLayout>

TNewsNotice::TNewsNotice(QWidget* parent) : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint) {
    setFrameShape(QFrame::Box);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setPalette(QToolTip::palette());
    setAutoFillBackground(true);
    setFont(QToolTip::font());
    setAccessibleName(QStringLiteral("News notice"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    lblText = new QLabel(this);
    lblText->setTextFormat(Qt::PlainText);
    lblText->setForegroundRole(QPalette::ToolTipText);
    layout->addWidget(lblText);
}

void TNewsNotice::ShowAt(const QPoint& globalAnchor, const QString& text) {
    hide();
    FText = text;
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lblText->setText(shown);
    lblText->setAccessibleName(shown);
    adjustSize();
    move(globalAnchor.x() - width(), globalAnchor.y());
    show();
    raise();
}

void TNewsNotice::mousePressEvent(QMouseEvent*) {
    hide();
}

QPoint NoticeAnchorOf(const QWidget* widget) {
    return widget->mapToGlobal(QPoint(widget->width() / 2, widget->height() / 2));
}

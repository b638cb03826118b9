#pragma once
// The balloon that announces unread news (LMDMessageHint1): a small frameless pop-up placed
// below and to the left of an anchor point. A click hides it.

#include <QFrame>
#include <QString>

class QLabel;

class TNewsNotice : public QFrame {
    Q_OBJECT
public:
    explicit TNewsNotice(QWidget* parent = nullptr);

    // Replaces any notice still shown. The pop-up's top-right corner sits at globalAnchor.
    void ShowAt(const QPoint& globalAnchor, const QString& text);
    QString Text() const { return FText; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QLabel* lblText;
    QString FText;
};

// The centre of a widget (halves rounded toward zero) in screen coordinates.
QPoint NoticeAnchorOf(const QWidget* widget);

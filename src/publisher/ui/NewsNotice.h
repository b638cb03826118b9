#pragma once
// The balloon that announces unread news (LMDMessageHint1): a small frameless pop-up placed
// below and to the left of an anchor point. A click hides it, and so does hiding, minimising or
// closing the window it belongs to.

#include <QFrame>
#include <QPoint>
#include <QPointer>
#include <QString>

class QLabel;

class TNewsNotice : public QFrame {
    Q_OBJECT
public:
    explicit TNewsNotice(QWidget* parent = nullptr);

    // Replaces any notice still shown. The pop-up's top-right corner sits at globalAnchor, and
    // stays there when the style changes its size, so the anchor point itself is never covered.
    // While its window is hidden or minimised nothing shows.
    void ShowAt(const QPoint& globalAnchor, const QString& text);
    QString Text() const { return FText; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PlaceAtAnchor();

    QLabel* lblText;
    QString FText;
    QPoint FAnchor;
    QPointer<QWidget> FOwner; // the window whose hiding ends the notice
};

// The centre of a widget (halves rounded toward zero) in screen coordinates.
QPoint NoticeAnchorOf(const QWidget* widget);

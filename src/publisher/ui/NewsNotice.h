#pragma once
// The balloon that announces unread news (LMDMessageHint1): a small frame placed below and to
// the left of an anchor. It belongs to its window: drawn inside it (it moves with the window and
// is never over another application), kept inside its edges, and gone on a click, on Escape
// (see Dismiss), after its lifetime, and when the window hides, minimises or closes.

#include <QFrame>
#include <QPoint>
#include <QPointer>
#include <QString>

class QLabel;
class QTimer;

class TNewsNotice : public QFrame {
    Q_OBJECT
public:
    // A notice for parent's window; without a parent, a small window of its own.
    explicit TNewsNotice(QWidget* parent = nullptr);

    // Replaces any notice still shown. Its top-right corner sits at the anchor, which is the
    // centre of anchor (followed as the window's layout moves it) or the screen point
    // globalAnchor, so the anchor itself is never covered; the notice is then moved as little
    // as keeps it inside its window. While its window is hidden or minimised nothing shows.
    void ShowAt(QWidget* anchor, const QString& text);
    void ShowAt(const QPoint& globalAnchor, const QString& text);
    QString Text() const { return FText; }
    // Hides a notice shown; false when none was (so Escape can mean something else then).
    bool Dismiss();
    // How long a notice stays up unless dismissed (a minute unless set).
    void SetLifetime(int milliseconds);
    static constexpr int DefaultLifetimeMs = 60000;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Show(const QString& text);
    void PlaceAtAnchor();

    QLabel* lblText;
    QTimer* tmrLifetime;
    QString FText;
    QPoint FAnchor;                  // in screen coordinates, when no anchor widget is followed
    QPointer<QWidget> FAnchorWidget; // followed when set
    QPointer<QWidget> FOwner;        // the window the notice belongs to
};

// The centre of a widget (halves rounded toward zero) in screen coordinates.
QPoint NoticeAnchorOf(const QWidget* widget);

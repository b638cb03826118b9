#pragma once
// The browser panel: shows the view the run works in (a panel of a window, or a window of its
// own) and, while a directory waits for a person, the banner with "Continue" and "Skip". The
// view is only borrowed: it is moved here while shown and put back where it was parked, so
// showing it never changes the page or the run.

#include <QPointer>
#include <QRect>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWebEngineView;

class TfrmBrowser : public QWidget {
    Q_OBJECT
public:
    explicit TfrmBrowser(QWidget* parent = nullptr);
    ~TfrmBrowser() override;

    // Moves the view here; ReturnView puts it back in its parent, place, size and focus policy.
    void TakeView(QWebEngineView* view);
    void ReturnView();
    bool HoldsView() const { return !FView.isNull(); }

    // The banner of a directory that waits for a person (what: why, in a few words).
    void ShowPersonNeeded(const QString& directory, const QString& what);
    void HidePersonNeeded();
    bool PersonNeededShown() const;

    // Components, by the names the window and the tests use.
    // The page's title and address, above it.
    QWidget* panAddress = nullptr;
    QLabel* lblPageTitle = nullptr;
    QLineEdit* edtPageAddress = nullptr;
    // Over the view while it shows the blank page between directories.
    QLabel* lblWaiting = nullptr;
    QWidget* panPersonNeeded = nullptr;
    QLabel* lblPersonNeeded = nullptr;
    QLabel* lblPersonWhat = nullptr;
    QPushButton* btnContinue = nullptr;
    QPushButton* btnSkip = nullptr;

Q_SIGNALS:
    void ContinueClicked();
    void SkipClicked();
    // A window of its own was closed by the user.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The title and address of the view's page, and the waiting text while it is blank.
    void ShowPageState();
    void PlaceWaiting();

    QVBoxLayout* FLayout = nullptr;
    QPointer<QWebEngineView> FView;
    QList<QMetaObject::Connection> FViewConnections;
    QPointer<QWidget> FHome; // the view's parent while parked (none: a window of its own)
    QRect FHomeGeometry;
    Qt::FocusPolicy FHomeFocus = Qt::NoFocus;
    bool FHomeWindow = false; // parked as a window of its own
};

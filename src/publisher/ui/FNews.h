/*
 * Declares a dialog that keeps its own copy of the news records but borrows the client that
 * fetches their texts.
 */
#pragma once
// The news window: the items of NewsList and the text of the one selected.

#include <QDialog>
#include <QStringList>
#include <functional>

class QPushButton;
class QTreeWidget;
class TNewsClient;
class TGuardedSelectionModel;
class TOfflineTextBrowser;

class TfrmNews : public QDialog {
    Q_OBJECT
public:
    using TSaveLastNewsId = std::function<void(const QString& newsId)>;

    TfrmNews(const QStringList& newsList, TNewsClient& news, TSaveLastNewsId saveLastNewsId,
             QWidget* parent = nullptr);
    ~TfrmNews() override;

    bool Busy() const { return FBusy; }

    QTreeWidget* lvwItems;
    TOfflineTextBrowser* prfEditorNews;
    QPushButton* btnExit;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void lvwItemsChange();
    bool lvwItemsChanging() const;
    void btnExitClick();
    void SetWaitCursor(bool wait);

    QStringList FNewsList;
    // Held by reference, so the client must outlive the window.
    TNewsClient& FNews;
    // May be empty; then no id is reported.
    TSaveLastNewsId FSaveLastNewsId;
    // Owned by lvwItems, its QObject parent, so it is not deleted here.
    TGuardedSelectionModel* FSelectionGuard;
    // True only while lvwItemsChange handles a selected item.
    bool FBusy = false;
};

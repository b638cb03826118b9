#pragma once
// The History window: the runs, newest first; the directories of the run chosen with their
// outcome, time, step and success rate over their last runs; the chosen directory's log lines,
// screenshot and markup. "Retry Failed" and "Resume" close the window with a request that the
// main window runs; the window itself starts nothing.

#include "HistoryStore.h"
#include "RunSelection.h"
#include "UserMessages.h"

#include <QDialog>
#include <QFutureWatcher>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTextEdit;
class QTreeWidget;

// What the user asked the main window to run.
struct THistoryRequest {
    enum class TKind { None, Retry, Resume };
    TKind Kind = TKind::None;
    qint64 Run = 0;
    TRunPlan Plan;
};

class TfrmHistory : public QDialog {
    Q_OBJECT
public:
    // runInProgress: a run is going on in the main window, so none can be started from here.
    // messages: where errors go (the main window's message box).
    TfrmHistory(const THistoryStore& store, bool runInProgress, TUserMessages& messages,
                QWidget* parent = nullptr);

    const THistoryRequest& Request() const { return FRequest; }
    // Chooses a run by id; false when the list has none such.
    bool SelectRun(qint64 run);
    // The markup tab shows at most this many characters of a page, with a note when cut.
    static constexpr qsizetype MarkupShown = 1000 * 1000;
    // Writes the chosen run as a report; the format follows the file's ending (.html, .csv,
    // .json). Returns an error text, empty when written.
    QString ExportRun(const QString& path) const;
    // Saves the chosen directory's whole markup to path, read and written beside the window;
    // "Save Markup..." is off until it is done, and a failure comes as a warning.
    void SaveMarkup(const QString& path);

    QTreeWidget* lvwRuns;
    QTreeWidget* lvwDirectories;
    QTabWidget* pgcEvidence;
    QTextEdit* rchLines;
    QScrollArea* scbShot;
    QLabel* imgShot;
    QPlainTextEdit* memMarkup;
    QPushButton* btnRetryFailed;
    QPushButton* btnResume;
    QPushButton* btnExport;
    QPushButton* btnSaveMarkup;
    QPushButton* btnClose;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void lvwRunsChange();
    void lvwDirectoriesChange();
    void btnRetryFailedClick();
    void btnResumeClick();
    void btnExportClick();
    void btnSaveMarkupClick();

    const THistoryRun* ChosenRun() const;
    const THistoryDirectory* ChosenDirectory() const;

    // The chosen directory's markup, read, unpacked and cut on a thread of its own: a very
    // large page never holds up the window.
    struct TMarkupView {
        qint64 Directory = 0;
        QString Text;
    };
    void ShowMarkup(const THistoryDirectory& directory);
    void MarkupRead();
    void MarkupSaved();
    void EnableSaveMarkup();

    const THistoryStore& FStore;
    QFutureWatcher<TMarkupView> FMarkupRead;
    QFutureWatcher<QString> FMarkupSave; // its result: an error text, empty when saved
    bool FSavingMarkup = false;
    bool FRunInProgress;
    TUserMessages& FMessages;
    QList<THistoryRun> FRuns;
    THistoryRequest FRequest;
    bool FShown = false;
};

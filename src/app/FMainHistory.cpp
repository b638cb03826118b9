// The main window's run history: the recorder the engine tells, the History window, the
// duplicate guard before a run, and the runs the History window asks for.
#include "FMain.h"

#include "ArticleHash.h"
#include "FHistory.h"
#include "HistoryRecorder.h"
#include "HistorySettings.h"
#include "MessageBox.h"
#include "SubmitEngine.h"

void TfrmMain::OpenHistory() {
    // Without a history the window works as before; each run's log says why nothing is kept.
    THistoryOpen open = THistoryStore::Open(HistoryFolder(FFolders), true);
    FHistory = std::move(open.Store);
    if (FHistory)
        FHistory->SetEvidenceLimit(LoadHistorySettings(FFolders).EvidenceLimitBytes);
    FRecorder = std::make_unique<THistoryRecorder>(FHistory.get(), open.Error, RunSourceWindow);
}

QStringList TfrmMain::GuardDuplicates(const QStringList& urls) {
    if (!FHistory || urls.isEmpty())
        return urls;
    QString error;
    const std::optional<QStringList> accepted =
        FHistory->AcceptedBefore(ArticleHash(ArticleFromControls()), urls, &error);
    // A history that cannot be read does not keep the user from sending.
    if (!accepted || accepted->isEmpty())
        return urls;
    const bool skip = FMessageBox->Question(
        tr("These directories already accepted this article:\n\n%1\n\nSkip them, or send the "
           "article to them again?")
            .arg(accepted->join(QLatin1Char('\n'))),
        tr("&Skip Them"), tr("Send &Again"));
    return skip ? WithoutAccepted(urls, *accepted) : urls;
}

void TfrmMain::btnHistoryClick() {
    if (!FHistory) {
        ShowError(tr("The run history cannot be opened."));
        return;
    }
    TfrmHistory history(*FHistory, SubmitRunning(), *FMessageBox, this);
    history.exec();
    RunFromHistory(history.Request());
}

void TfrmMain::RunFromHistory(const THistoryRequest& request) {
    if (request.Kind == THistoryRequest::TKind::None || !FEngine || SubmitRunning())
        return;
    if (!ConfirmArticleGaps())
        return;
    if (!request.Plan.MaybeSent.isEmpty())
        FMessageBox->Information(
            tr("These directories may have received the article already; they are left out:\n\n"
               "%1")
                .arg(request.Plan.MaybeSent.join(QLatin1Char('\n'))));
    const QStringList urls = GuardDuplicates(request.Plan.Urls);
    if (urls.isEmpty())
        return;
    FRecorder->SetOrigin(request.Run, request.Kind == THistoryRequest::TKind::Retry
                                          ? RunOriginRetry
                                          : RunOriginResume);
    if (!StartRun(urls))
        FRecorder->SetOrigin(0, {}); // the next run is not this one's retry
}

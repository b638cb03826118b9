// The main window's run history: the recorder the engine tells, the History window, the
// duplicate guard before a run, and the runs the History window asks for.
#include "FMain.h"

#include "ArticleHash.h"
#include "FHistory.h"
#include "HistoryRecorder.h"
#include "HistorySettings.h"
#include "MessageBox.h"
#include "SubmitEngine.h"
#include "UnrecordedRuns.h"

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
    // A run another program could not record while this window was open is known from here.
    AddUnrecordedRuns(*FHistory);
    QString error;
    QStringList maybeSent;
    const std::optional<QStringList> accepted =
        FHistory->AcceptedBefore(ArticleHashes(ArticleFromControls()), urls, &error, &maybeSent);
    // A history that cannot be read does not keep the user from sending.
    if (!accepted || accepted->isEmpty())
        return urls;
    // Those that only may have it are named as such.
    const QStringList sure = WithoutAccepted(*accepted, maybeSent);
    QStringList parts;
    if (!sure.isEmpty())
        parts << tr("These directories already accepted this article:\n\n%1")
                     .arg(sure.join(QLatin1Char('\n')));
    if (!maybeSent.isEmpty())
        parts << tr("These directories may have been sent this article by a run whose record is "
                    "incomplete:\n\n%1")
                     .arg(maybeSent.join(QLatin1Char('\n')));
    const bool skip =
        FMessageBox->Question(tr("%1\n\nSkip them, or send the article to them again?")
                                  .arg(parts.join(QStringLiteral("\n\n"))),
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
    if (!ConfirmArticleGaps() || !HoldRunLock())
        return;
    // Decided again under the lock: another program may have run since the window read it.
    QString error;
    const std::optional<THistoryRun> run = FHistory->Run(request.Run, &error);
    if (!run) {
        FEngine->ReleaseRunLock();
        ShowError(error.isEmpty() ? tr("Run %1 is no longer in the history.").arg(request.Run)
                                  : error);
        return;
    }
    const bool retry = request.Kind == THistoryRequest::TKind::Retry;
    TRunPlan plan = retry ? RetryPlan(*run) : ResumePlan(*run);
    // A later run (another retry of this one, say) may have sent this article there.
    const std::optional<QStringList> elsewhere =
        FHistory->MayHaveBefore(ArticleHashes(ArticleFromControls()), plan.Urls, &error);
    if (!elsewhere) {
        FEngine->ReleaseRunLock();
        ShowError(error);
        return;
    }
    plan = WithMaybeSent(plan, *elsewhere, TSendAgain::No);
    if (!plan.MaybeSent.isEmpty() &&
        !FMessageBox->Question(
            tr("These directories may have received the article already:\n\n%1\n\nLeave them "
               "out, or send the article to them again?")
                .arg(plan.MaybeSent.join(QLatin1Char('\n'))),
            tr("&Leave Them Out"), tr("Send &Again")))
        plan = retry ? RetryPlan(*run, TSendAgain::Yes) : ResumePlan(*run, TSendAgain::Yes);
    const QStringList urls = GuardDuplicates(plan.Urls);
    if (urls.isEmpty()) {
        FEngine->ReleaseRunLock();
        return;
    }
    FRecorder->SetOrigin(request.Run, retry ? RunOriginRetry : RunOriginResume);
    if (!StartRun(urls))
        FRecorder->SetOrigin(0, {}); // the next run is not this one's retry
}

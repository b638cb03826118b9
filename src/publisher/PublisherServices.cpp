/*
 * Owns the HTTP client, the news client and the live update, and keeps their operations from
 * overlapping. Requests wait in nested event loops, so a click or timer can call in again while
 * one is running; the two busy flags catch that. A startup check that arrives meanwhile is
 * remembered and run when the news or update call ends. Disconnect cancels running requests and
 * bars further startup checks.
 */
#include "PublisherServices.h"

#include "UserMessages.h"

#include <QCoreApplication>
#include <QScopedValueRollback>

// FNews and FUpdate use FHttp and FCallbacks, so the class must declare those two ahead of them.
// The callbacks are read from the member because the parameter has been moved from.
TPublisherServices::TPublisherServices(TPublisherBrand brand, TLiveUpdateSettings update,
                                       TUserMessages& messages, TPublisherCallbacks callbacks)
    : FMessages(messages), FCallbacks(std::move(callbacks)), FHttp(std::make_unique<THttpClient>()),
      FNews(std::make_unique<TNewsClient>(*FHttp, messages, std::move(brand))),
      FUpdate(std::make_unique<TLiveUpdate>(*FHttp, messages, std::move(update),
                                            FCallbacks.CloseMainWindow, FCallbacks.StartProcess)) {}

TPublisherServices::~TPublisherServices() = default;

QString TPublisherServices::NoNewsMessage() {
    return QCoreApplication::translate("TPublisherServices",
                                       "There's no news for this application!");
}

QString TPublisherServices::NoticeText(const QString& title) {
    return QCoreApplication::translate("TPublisherServices", NewsNoticeHeading) +
           QStringLiteral("\r\n") + title;
}

void TPublisherServices::StartupCheck() {
    if (FDisconnected)
        return;
    if (FNewsBusy || FUpdateBusy) {
        // A flag, not a counter: several postponed checks become one.
        FStartupCheckPending = true;
        return;
    }
    {
        // Both flags are held because the check makes a news request and an update request; the
        // guards restore them on every way out.
        const QScopedValueRollback<bool> news(FNewsBusy, true);
        const QScopedValueRollback<bool> update(FUpdateBusy, true);
        RunStartupCheck();
    }
}

void TPublisherServices::RunStartupCheck() {
    QString newsId;
    QString title;
    if (FNews->GetBrandLastNewsCode(newsId, title, true)) {
        const QString stored = FCallbacks.ReadLastNewsId ? FCallbacks.ReadLastNewsId() : QString();
        // Compared as numbers, so "100" is newer than "99". A missing or invalid stored id counts
        // as 0, and a positive id then shows the notice.
        if (NewsIdValue(newsId) > NewsIdValue(stored) && FCallbacks.ShowNewsNotice)
            FCallbacks.ShowNewsNotice(NoticeText(title));
    }
    // The window may have closed during the news request; then nothing more is contacted.
    if (FNews->LastRequestAborted())
        return;
    FUpdate->CheckForUpdate(true);
}

void TPublisherServices::RunPendingStartupCheck() {
    if (!FStartupCheckPending || FNewsBusy || FUpdateBusy)
        return;
    // Cleared before the call, so that one postponed request runs once.
    FStartupCheckPending = false;
    StartupCheck();
}

void TPublisherServices::NewsButton() {
    if (FNewsBusy)
        return;
    {
        const QScopedValueRollback<bool> busy(FNewsBusy, true);
        // GetBrandNewsList appends, so the records of an earlier click would otherwise remain.
        FNewsList.clear();
        if (FNews->GetBrandNewsList(FNewsList) && !FNewsList.isEmpty()) {
            if (FCallbacks.ShowNewsWindow)
                FCallbacks.ShowNewsWindow();
        } else if (!FNews->LastRequestAborted()) {
            FMessages.Information(NoNewsMessage());
        }
    }
    // Called after the guard's block, because it returns at once while FNewsBusy is set.
    RunPendingStartupCheck();
}

TUpdateOutcome TPublisherServices::CheckForUpdate(bool silent) {
    if (FUpdateBusy)
        return TUpdateOutcome::Busy;
    TUpdateOutcome outcome;
    {
        const QScopedValueRollback<bool> busy(FUpdateBusy, true);
        outcome = FUpdate->CheckForUpdate(silent);
    }
    RunPendingStartupCheck();
    return outcome;
}

void TPublisherServices::Disconnect() {
    // Both flags are settled before the requests are aborted, so the waiting calls find no pending
    // startup check as they finish.
    FDisconnected = true;
    FStartupCheckPending = false;
    FHttp->Disconnect();
}

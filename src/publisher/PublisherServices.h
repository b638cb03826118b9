#pragma once
// The publisher's services the main window drives: the HTTP client IdHTTP1, NewsList, the start-up
// check, the news button and the update button. The window supplies what only it can do
// through callbacks.

#include "HttpClient.h"
#include "LiveUpdate.h"
#include "NewsClient.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TUserMessages;

struct TPublisherCallbacks {
    std::function<QString()> ReadLastNewsId;                 // empty when none stored
    std::function<void(const QString& text)> ShowNewsNotice; // balloon below-left of btnNews
    std::function<void()> ShowNewsWindow;                    // TfrmNews, modal, destroyed after
    std::function<void()> CloseMainWindow;                   // after the updater started
    TProcessStarter StartProcess;                            // empty: QProcess::startDetached
};

inline constexpr const char* NewsNoticeHeading =
    QT_TRANSLATE_NOOP("TPublisherServices", "You've Got A Message!");

// Each button runs one request at a time: while the news button's request and window run, a
// second press starts nothing; the same for the update check. The start-up check holds both,
// so neither button starts anything meanwhile (no second list, window or offer, no descriptor
// deleted under another download); when it falls due while one of them runs, it waits for that
// one to end.
class TPublisherServices {
public:
    TPublisherServices(TPublisherBrand brand, TLiveUpdateSettings update, TUserMessages& messages,
                       TPublisherCallbacks callbacks);
    ~TPublisherServices();

    // Timer1Timer once Timer1 is off: the silent news check, then the silent update check.
    void StartupCheck();
    // btnNewsClick.
    void NewsButton();
    // btnUpdateClick calls this with silent false. Busy while another update check runs.
    TUpdateOutcome CheckForUpdate(bool silent);
    // FormClose: ends any request under way at once; a start-up check still waiting never runs.
    void Disconnect();

    bool NewsBusy() const { return FNewsBusy; }
    bool UpdateBusy() const { return FUpdateBusy; }

    QStringList& NewsList() { return FNewsList; }
    THttpClient& Http() { return *FHttp; }
    TNewsClient& News() { return *FNews; }

    static QString NoNewsMessage();
    static QString NoticeText(const QString& title);

private:
    void RunStartupCheck();
    void RunPendingStartupCheck();

    TUserMessages& FMessages;
    TPublisherCallbacks FCallbacks;
    QStringList FNewsList;
    std::unique_ptr<THttpClient> FHttp;
    std::unique_ptr<TNewsClient> FNews;
    std::unique_ptr<TLiveUpdate> FUpdate;
    bool FNewsBusy = false;
    bool FUpdateBusy = false;
    bool FStartupCheckPending = false;
    bool FDisconnected = false;
};

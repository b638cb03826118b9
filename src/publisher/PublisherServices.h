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

inline constexpr const char* NewsNoticeHeading = "You've Got A Message!";

class TPublisherServices {
public:
    TPublisherServices(TPublisherBrand brand, TLiveUpdateSettings update, TUserMessages& messages,
                    TPublisherCallbacks callbacks);
    ~TPublisherServices();

    // Timer1Timer once Timer1 is off: the silent news check, then the silent update check.
    void StartupCheck();
    // btnNewsClick.
    void NewsButton();
    // btnUpdateClick calls this with silent false.
    TUpdateOutcome CheckForUpdate(bool silent);
    // FormClose: ends any request under way at once.
    void Disconnect();

    QStringList& NewsList() { return FNewsList; }
    THttpClient& Http() { return *FHttp; }
    TNewsClient& News() { return *FNews; }

    static QString NoNewsMessage();
    static QString NoticeText(const QString& title);

private:
    TUserMessages& FMessages;
    TPublisherCallbacks FCallbacks;
    QStringList FNewsList;
    std::unique_ptr<THttpClient> FHttp;
    std::unique_ptr<TNewsClient> FNews;
    std::unique_ptr<TLiveUpdate> FUpdate;
};

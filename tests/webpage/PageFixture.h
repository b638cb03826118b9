#pragma once
// The web page tests' set-up: one page of the real browser and a loopback server whose pages it
// loads, with waits for what the page sends.

#include "LoopbackHttpServer.h"
#include "WebPage.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <memory>

class TPageFixture : public QObject {
protected:
    // The server listening and the page shown; false when either cannot start.
    bool Start() {
        FServer = std::make_unique<TLoopbackHttpServer>();
        if (!FServer->Listen())
            return false;
        FPage = std::make_unique<TWebPage>();
        FPage->SetScriptTimeout(3000);
        return FPage->View()->isVisible();
    }

    // A test may end as soon as the server has a form it sent, with the answer page still on
    // its way; left alone, it would commit over the next test's page. Whether it arrived.
    bool Settled() {
        QWebEnginePage* page = FPage->View()->page();
        return QTest::qWaitFor([page] { return !page->isLoading(); }, 10000);
    }

    bool Load(const QString& path) {
        // Waits for this page's own load: a load still finishing from the previous test must
        // not count.
        const QUrl url(FServer->BaseUrl() + path);
        bool loaded = false;
        QMetaObject::Connection connection =
            connect(FPage->View()->page(), &QWebEnginePage::loadingChanged, this,
                    [&loaded, url](const QWebEngineLoadingInfo& info) {
                        if (info.url() == url &&
                            info.status() == QWebEngineLoadingInfo::LoadSucceededStatus)
                            loaded = true;
                    });
        FPage->Navigate(url);
        QElapsedTimer timer;
        timer.start();
        while (!loaded && timer.elapsed() < 15000)
            QTest::qWait(10);
        disconnect(connection);
        return loaded;
    }

    // Serves a page of this body at path (a path's first route answers) and loads it.
    bool LoadBody(const QString& path, const QByteArray& body) {
        FServer->Route(path, [body](const THttpRequest&) {
            return THttpResponse::Html("<!DOCTYPE html><html><body>" + body + "</body></html>");
        });
        return Load(path);
    }

    // Shows a page of the server in a page of its own and lets its scripts start.
    bool Show(TWebPage& page, const QString& path) {
        QSignalSpy loaded(page.View()->page(), &QWebEnginePage::loadFinished);
        page.Navigate(QUrl(FServer->BaseUrl() + path));
        if (!loaded.wait(15000))
            return false;
        QTest::qWait(300);
        return true;
    }

    const THttpRequest* WaitForRequest(const QString& path, int ms = 10000) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms) {
            for (const THttpRequest& request : FServer->Requests()) {
                if (request.Path == path)
                    return &request;
            }
            QTest::qWait(20);
        }
        return nullptr;
    }

    // Whether any request for a path starting so reached the server (the favicon aside).
    bool Received(const QString& path) const {
        for (const THttpRequest& request : FServer->Requests()) {
            if (request.Path.startsWith(path) && request.Path != "/favicon.ico")
                return true;
        }
        return false;
    }

    std::unique_ptr<TLoopbackHttpServer> FServer;
    std::unique_ptr<TWebPage> FPage;
};

#pragma once
// Fixtures of the publisher tests: a message box with scripted answers and a loopback server that
// plays the news service and the update server.

#include "LoopbackHttpServer.h"
#include "NewsProtocol.h"
#include "UserMessages.h"

#include <QStringList>
#include <QtTest>

// Records every box as "Kind: text"; Confirm takes its answers in order (Cancel when none left).
class TScriptedMessages : public TUserMessages {
public:
    void Warning(const QString& text) override { Shown.append(QStringLiteral("Warning: ") + text); }
    void Information(const QString& text) override {
        Shown.append(QStringLiteral("Information: ") + text);
    }
    bool Confirm(const QString& text) override {
        Shown.append(QStringLiteral("Confirm: ") + text);
        return Answers.isEmpty() ? false : Answers.takeFirst();
    }
    QStringList Shown;
    QList<bool> Answers;
};

// Serves /news/getlastnews.php, /news/getnewsdetails.php and /liveupdate/inkrider/ with
// whatever reply the test sets.
class TPublisherServer {
public:
    TPublisherServer() {
        QVERIFY(Server.Listen());
        Server.Route(QStringLiteral("/news/getlastnews.php"), [this](const THttpRequest& request) {
            return request.Field(QStringLiteral("conttype")) == "lastcode" ? LastCode : List;
        });
        Server.Route(QStringLiteral("/news/getnewsdetails.php"),
                     [this](const THttpRequest& request) {
                         const QByteArray id = request.Field(QStringLiteral("newsid"));
                         return Details.contains(id) ? Details.value(id) : DefaultDetails;
                     });
        Server.Route(QStringLiteral("/liveupdate/inkrider/"),
                     [this](const THttpRequest&) { return Descriptor; });
    }

    QString NewsUrl() const { return Server.BaseUrl() + QStringLiteral("/news/"); }
    QString UpdateUrl() const { return Server.BaseUrl() + QStringLiteral("/liveupdate/inkrider/"); }

    TPublisherBrand Brand(const QString& type = QStringLiteral("Master")) const {
        TPublisherBrand brand;
        brand.BranderType = type;
        brand.BranderCode = QStringLiteral("IR-100");
        brand.MasterPublID = QStringLiteral("master7");
        brand.PlatinumPublID = QStringLiteral("plat8");
        brand.GoldPublID = QStringLiteral("gold9");
        brand.MasterNewsBaseURL = NewsUrl();
        brand.PlatinumNewsBaseURL = NewsUrl();
        brand.GoldNewsBaseURL = NewsUrl();
        return brand;
    }

    QList<THttpRequest> RequestsTo(const QString& page) const {
        QList<THttpRequest> found;
        for (const THttpRequest& request : Server.Requests())
            if (request.Path.endsWith(page))
                found.append(request);
        return found;
    }

    TLoopbackHttpServer Server;
    THttpResponse List = THttpResponse::Text("OK");
    THttpResponse LastCode = THttpResponse::Text("OK");
    THttpResponse DefaultDetails = THttpResponse::Text("INVALIDNEWS");
    QHash<QByteArray, THttpResponse> Details;
    THttpResponse Descriptor = THttpResponse::Text("", 404);
};

// The success marker of the service: the byte 0xAF and "OK".
inline const QByteArray Ok = QByteArray("\xAF") + "OK";

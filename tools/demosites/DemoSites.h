#pragma once
// Demo article directories on the loopback HTTP server, each under its own base address
// (BaseUrl() + "/" + site): login, submission, pen-name and answer pages whose marker texts the
// demo site scripts name. Every request is recorded, so tests check what arrived.
//
// Sites: good (login, article accepted), nologin (no login page), penname (pen name missing,
// then added), pentaken (pen name used by another user), badlogin (login refused), refused
// (article refused), silent (never shows its markers), popup (opens a pop-up on load),
// memberarea (submission link in a list, page script submitArticle()), buttonentry ("add_new"
// input), captcha (a picture of a random code on the submission page; only the right code is
// accepted), question (an odd question on the submission page; only "blue" is accepted), member
// (its login sets a session cookie for the whole host, and a login page asked for with one
// shows "Welcome back" instead of its form), huge (its answer to the article holds some 50 MB of
// other articles before the acceptance), and the hostile pages of HostilePages.h, the web
// applications of AppPages.h and the editor pages of EditorPages.h. A site name followed by
// digits ("good7") plays the same site, for long runs. The sites of ShapeSites.h come with no
// demo script: they are there to be learned.

#include "LoopbackHttpServer.h"
#include "ShapeSites.h"

#include <QColor>
#include <QHash>
#include <QObject>
#include <QStringList>

inline constexpr quint16 DemoSitesDefaultPort = 8765;
// How much the huge site's answer holds before its acceptance.
inline constexpr qsizetype DemoHugeAnswerBytes = 50 << 20;
// The background of the answer to an accepted and to a refused article.
inline QColor DemoAcceptedColour() {
    return QColor(0xe8, 0xf5, 0xe9);
}
inline QColor DemoRefusedColour() {
    return QColor(0xff, 0xeb, 0xee);
}

class TDemoSites : public QObject {
    Q_OBJECT
public:
    explicit TDemoSites(QObject* parent = nullptr);

    bool Listen(quint16 port = 0);
    QString BaseUrl() const { return FServer.BaseUrl(); }
    TLoopbackHttpServer& Server() { return FServer; }

    // The login every demo site accepts (badlogin accepts none).
    static QString Login() { return QStringLiteral("writer@example.org"); }
    static QString Password() { return QStringLiteral("demo-pass"); }
    static QStringList SiteNames();

    // Requests received by one site (its base path), in order.
    QList<THttpRequest> RequestsOf(const QString& site) const;
    // The code the site's captcha picture shows now; empty before its submission page was
    // shown. Tests read it as a person reads the picture.
    QString CaptchaCode(const QString& site) const { return FCaptchaCodes.value(site); }
    // The sites of the shapes real directories have (ShapeSites.h).
    TShapeSites& Shapes() { return FShapes; }
    // Where the editor packages are (node_modules); the build folder's by default.
    void SetEditorPackages(const QString& folder) { FEditorPackages = folder; }
    const QString& EditorPackages() const { return FEditorPackages; }
    // Forgets the pen names added so far.
    void Reset() { FPenNames.clear(); }
    // Every site answers a sent article only after this long (0: at once), so a test can stop
    // a run between the send and the answer.
    void SetSubmissionDelay(int ms) { FSubmissionDelayMs = ms; }

private:
    THttpResponse Answer(const THttpRequest& request);
    THttpResponse SubmissionPage(const QString& site, const QString& kind);
    THttpResponse SubmissionAnswer(const THttpRequest& request, const QString& site,
                                   const QString& kind);

    TLoopbackHttpServer FServer;
    TShapeSites FShapes;
    QHash<QString, QStringList> FPenNames; // per site: pen names added to the account
    QHash<QString, QString> FCaptchaCodes; // per site: the code of the last picture
    int FSubmissionDelayMs = 0;
    QString FEditorPackages;
};

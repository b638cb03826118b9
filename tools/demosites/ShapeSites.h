#pragma once
// Demo directories of the shapes real ones have, for learning their scripts: each under its own
// base address (BaseUrl() + "/" + site), none of them with a script in the demo installation.
//   shapelabels        labels in table cells only, generic field names; a page between the
//                      login and the submission page; sent by a named button
//   shapeplaceholders  no login; placeholder texts only; a <button> sends it; answers by
//                      redirect
//   shapeformids       forms with ids only and unnamed buttons, a search form above each
//   shapelists         category, terms and pen-name lists; refuses an article in the wrong
//                      category
//   shaperefuse        shows the form again asking for the body, whatever is sent
//   shapeeditor        no login; the page's own editor (an editable region) over a hidden
//                      text area, copied into it when the form is sent
//   shapelate          no login; its editor (an editable region writing a hidden input) starts
//                      three seconds after the page's load
//   shapeframed        no login; its editor is a frame of another site (localhost instead of
//                      127.0.0.1) over a hidden text area: no page script can reach it
// The login is the demo sites' one; it sets a cookie that the submission page asks for. With a
// field renamed (SetRenamed), a site's body field has a new name, as after a site upgrade.

#include "LoopbackHttpServer.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class TShapeSites {
public:
    static QStringList SiteNames();
    // The answer when the request is for one of these sites.
    std::optional<THttpResponse> Answer(const THttpRequest& request);
    void SetRenamed(const QString& site, bool renamed);
    // The path the site's articles are sent to.
    static QString SendPath(const QString& site);

private:
    THttpResponse SubmissionPage(const QString& site) const;
    static THttpResponse FramedPage(const QByteArray& frameHost);
    THttpResponse Sent(const QString& site, const THttpRequest& request) const;
    QSet<QString> FRenamed;
};

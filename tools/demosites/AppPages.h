#pragma once
// The demo directories built the way web applications are, not the way directory scripts expect:
//   wiki      the article form and a search form above it carry ids only; the save is a
//             <button name="do[save]" value="1"> beside a preview button, and an edit sent
//             without do[save] saves nothing (the answer shows no marker)
//   idforms   the login and submission forms carry ids only, each below a search form
//   upgraded  a site upgrade renamed the summary to "abstract" and the body to "wpTextbox1"; the
//             article is refused without a body
// Each rewrites the demo's login and submission pages.

#include "LoopbackHttpServer.h"

#include <QString>
#include <QStringList>
#include <optional>

const QStringList& AppKinds();

// The page body as the kind builds it from the demo's own.
QString AppLoginPage(const QString& site, const QString& kind, QString body);
QString AppSubmissionPage(const QString& site, const QString& kind, QString body);

// The answer to a sent article: a refusal (a text that holds the refusal marker), "" when
// accepted, or nullopt when the kind saves nothing and answers with a page of its own (body).
std::optional<QString> AppRefusal(const QString& kind, const THttpRequest& request, QString* body);

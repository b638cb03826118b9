#pragma once
// The demo directories that behave like real directory pages at their worst:
//   dialogs     alert on loading the login page, confirm when the login form is sent, prompt on
//               loading the submission page, confirm on its send button, a leave-page question
//   dialogloop  the login page raises alerts in an endless loop
//   hung        the login page runs an endless script
//   httpauth    the login page asks for an HTTP login
//   handlers    the e-mail's change inserts a field before the password; the title's change
//               sends the submission form
//   validation  the submission form breaks the browser's own rules (required, url, pattern) as
//               filled
//   busy        the submission page keeps the browser busy for three seconds while it loads
//   framecaptcha  the submission page shows its captcha picture in a frame of its own
//   latecaptcha   the submission page's script puts up a captcha 300 ms after the page loaded
//   slowcaptcha   the same after 1.5 s
//   lateready     the submission page's script marks its form ready 1.5 s after the page loaded
//   readyatonce   the same as it loads, leaving nothing pending
// Each adds pieces to the demo's login and submission pages.

#include "LoopbackHttpServer.h"

#include <QString>
#include <QStringList>
#include <optional>

const QStringList& HostileKinds();

struct THostilePage {
    QString FormAttributes;   // on the page's form
    QString ExtraFields;      // inside the form, before its button
    QString ButtonAttributes; // on the form's submit button
    QString End;              // at the end of the body
};
THostilePage HostileLoginPage(const QString& kind);
THostilePage HostileSubmissionPage(const QString& kind);

// The answer that replaces the login page, if the kind has one.
std::optional<THttpResponse> HostileLoginAnswer(const QString& kind);
// Why the site refuses a sent article (a text that holds the refusal marker); empty: accepted.
QString HostileRefusal(const QString& kind, const THttpRequest& request);

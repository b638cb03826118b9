#include "DefaultBrowser.h"

#include <QDesktopServices>
#include <QUrl>

namespace {
std::function<bool(const QString&)>& Opener() {
    static std::function<bool(const QString&)> opener;
    return opener;
}
} // namespace

bool OpenInDefaultBrowser(const QString& url) {
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        parsed.host().isEmpty())
        return false;
    if (Opener())
        return Opener()(parsed.toString());
    return QDesktopServices::openUrl(parsed);
}

void SetBrowserOpenerForTesting(std::function<bool(const QString&)> opener) {
    Opener() = std::move(opener);
}

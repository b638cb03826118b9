#include "DefaultBrowser.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
std::function<bool(const QString&)>& Opener() {
    static std::function<bool(const QString&)> opener;
    return opener;
}

// The scheme written before the first ':', lower case; empty when the text starts with none.
QString SchemeOf(const QString& text) {
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    const QRegularExpressionMatch match = scheme.match(text);
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}
} // namespace

std::optional<QUrl> BrowserAddress(const QString& text) {
    QString address = text.trimmed();
    const QString scheme = SchemeOf(address);
    const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    if (!web && scheme != QLatin1String("mailto"))
        return std::nullopt;
    if (web) {
        // Browsers read a backslash in a web address as a slash, up to the query.
        const qsizetype query = address.indexOf(QLatin1Char('?'));
        for (qsizetype i = 0; i < (query < 0 ? address.size() : query); ++i)
            if (address[i] == QLatin1Char('\\'))
                address[i] = QLatin1Char('/');
    }
    // The tolerant reading encodes what a browser encodes; what is left invalid is refused.
    QUrl url(address, QUrl::TolerantMode);
    if (!url.isValid() || url.scheme() != scheme)
        return std::nullopt;
    if (web && url.host().isEmpty())
        return std::nullopt;
    if (!web && url.path().isEmpty())
        return std::nullopt;
    return url;
}

bool OpenInDefaultBrowser(const QString& url) {
    const std::optional<QUrl> address = BrowserAddress(url);
    if (!address)
        return false;
    if (Opener())
        return Opener()(QString::fromUtf8(address->toEncoded()));
    return QDesktopServices::openUrl(*address);
}

bool OpenLocalFile(const QString& path) {
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isFile())
        return false;
    const QUrl url = QUrl::fromLocalFile(file.absoluteFilePath());
    if (Opener())
        return Opener()(QString::fromUtf8(url.toEncoded()));
    return QDesktopServices::openUrl(url);
}

void SetBrowserOpenerForTesting(std::function<bool(const QString&)> opener) {
    Opener() = std::move(opener);
}

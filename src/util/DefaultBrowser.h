#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

// The address a browser would open for an http, https or mailto: text, written out the way a
// browser writes it (blanks, quotes, braces, "|", "^" and a stray "%" percent-encoded, "\" in
// a web address read as "/"). Nothing for any other text: a local file, a program path,
// another scheme such as javascript:, a web address without a host, an empty text.
std::optional<QUrl> BrowserAddress(const QString& text);

// Opens BrowserAddress(url) in the user's default browser or mail program. Anything else is
// refused: false, nothing started.
bool OpenInDefaultBrowser(const QString& url);

// Opens an existing local file (the program's own help page) in the desktop's viewer for it;
// false when it is missing or nothing opened it.
bool OpenLocalFile(const QString& path);

// Replaces the desktop call, for tests; an empty function restores it. The opener receives the
// address fully encoded (a file:// address for a local file).
void SetBrowserOpenerForTesting(std::function<bool(const QString&)> opener);

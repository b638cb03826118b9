#pragma once

#include <QString>
#include <functional>

// Opens an http or https address in the user's default browser. Anything else (a local file,
// a program, another scheme, an empty text) is refused: false, nothing started.
bool OpenInDefaultBrowser(const QString& url);

// Replaces the desktop call, for tests; an empty function restores it.
void SetBrowserOpenerForTesting(std::function<bool(const QString&)> opener);

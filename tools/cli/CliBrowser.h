#pragma once
// What the verbs that drive the browser check before they create it: Chromium ends the whole
// process when it cannot start, so the reason is said first.

#include <QString>
#include <optional>

// Chromium refuses to start as root with its sandbox. verb names the command in the advice.
std::optional<QString> BrowserSandboxProblem(const QString& verb);
// No browser process where Qt WebEngine looks for one.
std::optional<QString> BrowserMissing();

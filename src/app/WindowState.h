#pragma once
// What the main window remembers between sessions: its place and size and its splitters.
// Kept with the user's desktop settings ($XDG_CONFIG_HOME/inkrider/window.ini), not in the
// installation folder: it belongs to the user and the screen, not to the installation.

#include <QList>
#include <QRect>
#include <QString>
#include <optional>

struct TWindowState {
    std::optional<QRect> Geometry; // the normal (not maximised) client rectangle
    bool Maximized = false;
    QList<int> DirectorySizes; // splDirectories: article group, directory group
    QList<int> LogSizes;       // splLog: article and directories, log
    bool ShowBrowser = false;  // "Show Browser" was on
    QList<int> BrowserSizes;   // splBrowser: main page, browser
};

QString WindowStateFile();
// A missing or unreadable file, or a value that does not parse, gives the empty state.
TWindowState LoadWindowState(const QString& file);
// False with error filled when the file cannot be written.
bool SaveWindowState(const QString& file, const TWindowState& state, QString* error);

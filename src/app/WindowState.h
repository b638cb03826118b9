#pragma once
// What the main window remembers between sessions: its place and size and its splitters.
// Kept with the user's desktop settings ($XDG_CONFIG_HOME/inkrider/window.ini), not in the
// installation folder: it belongs to the user and the screen, not to the installation.

#include <QList>
#include <QRect>
#include <QString>
#include <optional>

class QSettings;

struct TWindowState {
    std::optional<QRect> Geometry; // the normal (not maximised) client rectangle
    bool Maximized = false;
    QList<int> DirectorySizes; // splDirectories: article group, directory group
    QList<int> LogSizes;       // splLog: article and directories, log
    bool ShowBrowser = false;  // "Show Browser" was on
    QList<int> BrowserSizes;   // splBrowser: main page, browser
};

// A file of the user's desktop settings: $XDG_CONFIG_HOME/inkrider/name.
QString UserSettingsFile(const QString& name);
// Writes out what settings holds; false with error filled ("Cannot write the what to file.").
bool SyncUserSettings(QSettings& settings, const QString& what, QString* error);

QString WindowStateFile();
// A missing or unreadable file, or a value that does not parse, gives the empty state.
TWindowState LoadWindowState(const QString& file);
// False with error filled when the file cannot be written.
bool SaveWindowState(const QString& file, const TWindowState& state, QString* error);

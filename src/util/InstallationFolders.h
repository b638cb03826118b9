#pragma once
// Where an installation's files are read and where the program writes. Every module and both
// programs receive this instead of looking for the program's folder themselves.
//
// A portable installation (the program with its files beside it, in a folder the user can
// write) keeps both in that one folder. An installed program (<prefix>/bin/inkrider with its
// files in <prefix>/share/inkrider) and an installation the user cannot write keep the
// installation's files as read-only defaults and write to the user's data folder
// ($XDG_DATA_HOME/inkrider).

#include <QString>
#include <functional>

struct TInstallationFolders {
    QString Installation; // the installation's files (read), with a trailing '/'
    QString Data;         // everything the program writes, with a trailing '/'

    QString InstallationFile(const QString& name) const { return Installation + name; }
    QString DataFile(const QString& name) const { return Data + name; }
    // True when the program writes apart from the installation's files.
    bool Separate() const { return Installation != Data; }
    // Makes the data folder when it is missing; false with *error when it cannot be made.
    bool MakeDataFolder(QString* error) const;

    // Both in folder, whatever its permissions.
    static TInstallationFolders Portable(const QString& folder);
    // The installation the running program belongs to.
    static TInstallationFolders ForProgram();
    // The installation whose files are in folder (a command line's --folder): written beside
    // them when the user can write there, in the user's data folder otherwise.
    static TInstallationFolders ForFolder(const QString& folder);

    // The rules themselves, with the facts a test may set.
    using TWritable = std::function<bool(const QString& folder)>;
    static TInstallationFolders Locate(const QString& programFolder, const QString& userDataFolder,
                                       const TWritable& writable);
    static TInstallationFolders ForFolder(const QString& folder, const QString& userDataFolder,
                                          const TWritable& writable);
};

// $XDG_DATA_HOME/inkrider/ (by default ~/.local/share/inkrider/).
QString UserDataFolder();
// Where an installed program's files lie, relative to the program's folder.
QString InstalledFilesFromProgram();
// True when the current user may create files in folder.
bool FolderWritable(const QString& folder);

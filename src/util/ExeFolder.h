#pragma once
// The running program's folder and file names within a folder. Which folder the files of an
// installation are in is TInstallationFolders' to say.

#include <QString>

// The running executable's folder with a trailing '/'.
QString ExeFolder();
// folder + name, folder given with or without a trailing separator.
QString InFolder(const QString& folder, const QString& name);

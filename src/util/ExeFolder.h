#pragma once
// The installation folder: every file the system uses is this folder plus a fixed name.

#include <QString>

// The running executable's folder with a trailing '/'.
QString ExeFolder();
// folder + name, folder given with or without a trailing separator.
QString InFolder(const QString& folder, const QString& name);

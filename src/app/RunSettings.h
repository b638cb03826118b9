#pragma once
// The run options the user picked in the window (pace, pages at once), kept with the user's
// desktop settings ($XDG_CONFIG_HOME/inkrider/run.ini) for the next start.

#include "RunOptions.h"

#include <QString>

QString RunSettingsFile();
// A missing file or a value that does not parse gives that value's default.
TRunOptions LoadRunOptions(const QString& file);
// False with error filled when the file cannot be written.
bool SaveRunOptions(const QString& file, const TRunOptions& options, QString* error);

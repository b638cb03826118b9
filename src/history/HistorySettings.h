#pragma once
// Where the run history lives and how much evidence it keeps.
//
// The history is part of what the program writes: a folder "history" in the installation's data
// folder (beside the program in a portable installation). The evidence limit is the key
// EvidenceLimitMB of the section [History] in inkrider.ini: the user's copy in the data folder
// first, then the installation's; 500 when neither names one, 0 keeps no evidence at all.

#include "InstallationFolders.h"

#include <QString>

inline constexpr qint64 DefaultEvidenceLimitMB = 500;

struct THistorySettings {
    qint64 EvidenceLimitBytes = DefaultEvidenceLimitMB * 1024 * 1024;
};

THistorySettings LoadHistorySettings(const TInstallationFolders& folders);
// Data folder + "history/".
QString HistoryFolder(const TInstallationFolders& folders);

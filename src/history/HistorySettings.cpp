/*
 * Reads the evidence limit from the settings files, falling back to the default, and builds the
 * path of the history folder.
 */
#include "HistorySettings.h"

#include "IniFile.h"
#include "InstallationSettings.h"

THistorySettings LoadHistorySettings(const TInstallationFolders& folders) {
    THistorySettings settings;
    const QString section = QStringLiteral("History");
    const QString key = QStringLiteral("EvidenceLimitMB");
    for (const QString& folder : {folders.Data, folders.Installation}) {
        const TIniFile ini = TIniFile::FromFile(folder + QString::fromLatin1(InstallationFileName));
        if (!ini.Contains(section, key))
            continue;
        bool ok = false;
        const qint64 megabytes = ini.Value(section, key).toLongLong(&ok);
        // A value that is not a size keeps the default rather than dropping the evidence.
        if (ok && megabytes >= 0 && megabytes <= 1024 * 1024)
            settings.EvidenceLimitBytes = megabytes * 1024 * 1024;
        // The first file that has the key decides, even with a value refused above: "abc" in the
        // data folder gives the default, not the installation's number.
        break;
    }
    return settings;
}

QString HistoryFolder(const TInstallationFolders& folders) {
    return folders.DataFile(QStringLiteral("history/"));
}

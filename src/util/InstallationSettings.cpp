/*
 * Reads the ini file of one folder and fills the settings from its [Installation] section. Texts
 * are taken as they stand, while the pause limit must also pass a number and range check.
 */
#include "InstallationSettings.h"

#include "ExeFolder.h"
#include "IniFile.h"

TInstallationSettings LoadInstallationSettings(const QString& folder) {
    const TIniFile ini =
        TIniFile::FromFile(InFolder(folder, QString::fromLatin1(InstallationFileName)));
    const QString section = QStringLiteral("Installation");
    // The fallback serves absent keys; a key with nothing after its "=" counts as given and yields
    // an empty text.
    auto text = [&](const char* key, const QString& fallback = QString()) {
        return ini.Value(section, QString::fromLatin1(key), fallback);
    };
    TInstallationSettings settings;
    settings.SettingsPassPhrase =
        text("SettingsPassPhrase", QString::fromLatin1(DefaultSettingsPassPhrase));
    settings.MemberAreaDirectoryUrl = text("MemberAreaDirectoryUrl");
    settings.MemberAreaSubmitUrl = text("MemberAreaSubmitUrl");
    settings.ButtonEntryDirectoryUrl = text("ButtonEntryDirectoryUrl");
    settings.NoAccountDirectoryURL = text("NoAccountDirectoryURL");
    settings.LiveUpdateBaseURL = text("LiveUpdateBaseURL");
    bool number = false;
    // An absent key, "ten" or "5 min" leaves number false; "0" and "1441" parse but fail the
    // range.
    const int minutes = text("PauseLimitMinutes").trimmed().toInt(&number);
    // A value out of range or not a number keeps the default rather than a pause of no length.
    if (number && minutes >= 1 && minutes <= 24 * 60)
        settings.PauseLimitMinutes = minutes;
    return settings;
}

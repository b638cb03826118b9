#include "InstallationSettings.h"

#include "ExeFolder.h"
#include "IniFile.h"

TInstallationSettings LoadInstallationSettings(const QString& folder) {
    const TIniFile ini =
        TIniFile::FromFile(InFolder(folder, QString::fromLatin1(InstallationFileName)));
    const QString section = QStringLiteral("Installation");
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
    return settings;
}

#pragma once
// Values an installation supplies in ExeFolder/inkrider.ini, section [Installation].

#include <QString>

inline constexpr int DefaultPauseLimitMinutes = 10;

struct TInstallationSettings {
    QString SettingsPassPhrase;
    QString MemberAreaDirectoryUrl;
    QString MemberAreaSubmitUrl;
    QString ButtonEntryDirectoryUrl;
    QString NoAccountDirectoryURL;
    QString LiveUpdateBaseURL;
    // How long a directory whose page needs a person waits for them (1 to 1440).
    int PauseLimitMinutes = DefaultPauseLimitMinutes;
};

inline constexpr const char* InstallationFileName = "inkrider.ini";
// Built-in pass phrase of the brand settings file, used when the installation names none.
inline constexpr const char* DefaultSettingsPassPhrase = "quillraven";

// Reads folder/inkrider.ini; a missing file or key gives the built-in default (empty where
// there is none).
TInstallationSettings LoadInstallationSettings(const QString& folder);

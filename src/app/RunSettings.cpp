/*
 * Keeps the run options in the Run group of an INI file. Loading starts from the defaults of
 * TRunOptions and replaces a value only when its parser accepts the stored text, so one bad entry
 * leaves the other intact. Saving ends in SyncUserSettings, which reports a failed write.
 */
#include "RunSettings.h"

#include "WindowState.h"

#include <QSettings>

namespace {
const QString Group = QStringLiteral("Run");
const QString PaceKey = QStringLiteral("Pace");
const QString JobsKey = QStringLiteral("Jobs");
} // namespace

QString RunSettingsFile() {
    return UserSettingsFile(QStringLiteral("run.ini"));
}

TRunOptions LoadRunOptions(const QString& file) {
    TRunOptions options;
    QSettings settings(file, QSettings::IniFormat);
    settings.beginGroup(Group);
    if (const std::optional<TRunPace> pace = ParseRunPace(settings.value(PaceKey).toString()))
        options.Pace = *pace;
    if (const std::optional<int> jobs = ParseRunJobs(settings.value(JobsKey).toString()))
        options.Jobs = *jobs;
    return options;
}

bool SaveRunOptions(const QString& file, const TRunOptions& options, QString* error) {
    QSettings settings(file, QSettings::IniFormat);
    settings.beginGroup(Group);
    // Pace is stored as a name, not a number, because loading reads it back through ParseRunPace.
    settings.setValue(PaceKey, RunPaceName(options.Pace));
    settings.setValue(JobsKey, options.Jobs);
    settings.endGroup();
    return SyncUserSettings(settings, QStringLiteral("run settings"), error);
}

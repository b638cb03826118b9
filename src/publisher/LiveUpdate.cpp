#include "LiveUpdate.h"

#include "HttpClient.h"
#include "IniFile.h"
#include "InstallationSettings.h"
#include "UserMessages.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <cmath>

QString UpdaterFileName() {
#ifdef Q_OS_WIN
    return QStringLiteral("Updater.exe");
#else
    return QStringLiteral("Updater");
#endif
}

bool DownloadToFile(THttpClient& http, const QString& url, const QString& fileName, qint64 maxBytes,
                    bool* aborted, int* status, QString* error) {
    if (aborted)
        *aborted = false;
    if (status)
        *status = 0;
    if (QFile::exists(fileName) && !QFile::remove(fileName))
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QCoreApplication::processEvents();
    const THttpResult result = http.GetToDevice(url, file, maxBytes);
    if (aborted)
        *aborted = result.Aborted;
    if (status)
        *status = result.Status;
    if (error)
        *error = result.Error;
    const bool flushed = result.Ok && file.flush();
    file.close();
    if (result.Ok && flushed && file.error() == QFileDevice::NoError)
        return true;
    QFile::remove(fileName);
    return false;
}

// The whole text is one decimal number, not dotted parts: "1.10" equals 1.1 and ranks below "1.9",
// while "1.2.3" gives nothing.
std::optional<double> ParseVersionNumber(const QString& text) {
    QLocale c = QLocale::c();
    // Without this option "1,234" would be read as 1234.
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = c.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

TLiveUpdateSettings LiveUpdateSettingsFor(const TInstallationFolders& folders,
                                          const QString& appVersion) {
    return {folders, LoadInstallationSettings(folders.Installation).LiveUpdateBaseURL, appVersion};
}

// The started program is independent of this process, so it keeps running after the application
// closes.
bool StartDetachedProcess(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}

// An empty starter falls back to StartDetachedProcess. closeMainWindow may be empty too, as it is
// tested before the call.
TLiveUpdate::TLiveUpdate(THttpClient& http, TUserMessages& messages, TLiveUpdateSettings settings,
                         std::function<void()> closeMainWindow, TProcessStarter starter)
    : FHttp(http), FMessages(messages), FSettings(std::move(settings)),
      FCloseMainWindow(std::move(closeMainWindow)),
      FStarter(starter ? std::move(starter) : TProcessStarter(StartDetachedProcess)) {}

QString TLiveUpdate::UnreachableMessage(const QString& reason) {
    return QCoreApplication::translate("TLiveUpdate",
                                       "Could not check for updates: the update server could not "
                                       "be reached (%1). Try again later.")
        .arg(reason);
}

QString TLiveUpdate::NoUpdatesMessage() {
    return QCoreApplication::translate("TLiveUpdate",
                                       "There's no new updates for this application!");
}

QString TLiveUpdate::UpdaterMissingMessage() {
    return QCoreApplication::translate(
        "TLiveUpdate",
        "The updater module is missing. Please reinstall again the current version!");
}

QString TLiveUpdate::UpdaterStartFailedMessage() {
    return QCoreApplication::translate("TLiveUpdate",
                                       "The updater module could not be started. Please "
                                       "reinstall again the current version!");
}

// The version appears as the descriptor spells it, not as the parsed number.
QString TLiveUpdate::OfferQuestion(const QString& version) {
    return QCoreApplication::translate("TLiveUpdate",
                                       "There is a new update: (version %1) available for your "
                                       "application!. Do you want download this update now?")
        .arg(version);
}

QString TLiveUpdate::HandOverQuestion() {
    return QCoreApplication::translate("TLiveUpdate",
                                       "To update your software the application will close to\n\r"
                                       "replace some files. Do you want to update now?");
}

TUpdateOutcome TLiveUpdate::CheckForUpdate(bool silent) {
    const QString descriptor =
        FSettings.Folders.DataFile(QString::fromLatin1(UpdateDescriptorName));
    // Without a configured server nothing is contacted; an old descriptor must not count.
    bool fetched = false;
    bool aborted = false;
    int status = 0;
    QString error;
    if (FSettings.LiveUpdateBaseURL.isEmpty()) {
        QFile::remove(descriptor);
    } else {
        fetched = DownloadToFile(
            FHttp, FSettings.LiveUpdateBaseURL + QString::fromLatin1(UpdateDescriptorName),
            descriptor, MaxDescriptorBytes, &aborted, &status, &error);
    }
    if (aborted)
        return TUpdateOutcome::Cancelled;
    // No answer, or the server failing, says nothing about updates: the user asked, so say so.
    // A missing descriptor (404, say) still means there is none.
    if (!fetched && !FSettings.LiveUpdateBaseURL.isEmpty() && (status == 0 || status >= 500)) {
        if (!silent)
            FMessages.Warning(UnreachableMessage(
                error.isEmpty()
                    ? QCoreApplication::translate("TLiveUpdate", "HTTP status %1").arg(status)
                    : error));
        return TUpdateOutcome::Unreachable;
    }
    if (!fetched || !QFile::exists(descriptor)) {
        if (!silent)
            FMessages.Information(NoUpdatesMessage());
        return TUpdateOutcome::NoUpdate;
    }

    const TIniFile ini = TIniFile::FromFile(descriptor);
    const QString version = ini.Value(QStringLiteral("APPLICATION"), QStringLiteral("Version"));
    const double newest = ParseVersionNumber(version).value_or(0.0);
    const double current = ParseVersionNumber(FSettings.AppVersion).value_or(0.0);
    if (current >= newest) {
        if (!silent)
            FMessages.Information(NoUpdatesMessage());
        return TUpdateOutcome::NoUpdate;
    }

    if (!FMessages.Confirm(OfferQuestion(version)))
        return TUpdateOutcome::Declined;
    const QString updater = FSettings.Folders.InstallationFile(UpdaterFileName());
    if (!QFile::exists(updater)) {
        FMessages.Warning(UpdaterMissingMessage());
        return TUpdateOutcome::UpdaterMissing;
    }
    if (!FMessages.Confirm(HandOverQuestion()))
        return TUpdateOutcome::Postponed;
    if (!FStarter(updater,
                  {FSettings.LiveUpdateBaseURL, FSettings.AppVersion, QStringLiteral("A")})) {
        FMessages.Warning(UpdaterStartFailedMessage());
        return TUpdateOutcome::StartFailed;
    }
    if (FCloseMainWindow)
        FCloseMainWindow();
    return TUpdateOutcome::UpdaterStarted;
}

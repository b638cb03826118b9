#pragma once
// The live update: fetch the publisher's update descriptor, compare versions, ask the user twice
// and hand over to the separate updater program.

#include "InstallationFolders.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class THttpClient;
class TUserMessages;

inline constexpr const char* UpdateDescriptorName = "mainappupdate.inf";
// Largest descriptor accepted; the real one is a few lines.
inline constexpr qint64 MaxDescriptorBytes = 64 * 1024;

// The updater's file name on this platform, expected among the installation's files.
QString UpdaterFileName();

// HTTP GET of url into fileName. Any earlier file of that name is removed first, and a failed
// download leaves no file behind. At most maxBytes are accepted (< 0: no limit); *aborted
// tells whether THttpClient::Disconnect ended it; *status is the HTTP status (0: none arrived) and
// *error why it failed.
bool DownloadToFile(THttpClient& http, const QString& url, const QString& fileName,
                    qint64 maxBytes = -1, bool* aborted = nullptr, int* status = nullptr,
                    QString* error = nullptr);

// A version text as a decimal number with a point, whatever the user's locale; nothing for
// an empty or malformed text.
std::optional<double> ParseVersionNumber(const QString& text);

struct TLiveUpdateSettings {
    TInstallationFolders Folders; // the updater is read from the installation, the descriptor
                                  // written to the data folder
    QString LiveUpdateBaseURL;    // empty: no update server configured
    QString AppVersion;
};
// Settings for an installation: the base URL from its inkrider.ini.
TLiveUpdateSettings LiveUpdateSettingsFor(const TInstallationFolders& folders,
                                          const QString& appVersion);

// Starts a program with an argument list, no shell; true when it started.
using TProcessStarter = std::function<bool(const QString& program, const QStringList& arguments)>;
bool StartDetachedProcess(const QString& program, const QStringList& arguments);

enum class TUpdateOutcome {
    NoUpdate,    // no descriptor, no usable version, or not newer
    Unreachable, // the server did not answer, or answered with a server error: nothing known
    Declined,    // the user declined the offer
    UpdaterMissing,
    Postponed,      // the user cancelled the hand-over question
    StartFailed,    // the updater did not start; the application goes on
    UpdaterStarted, // the updater runs and the main window was asked to close
    Cancelled,      // the download was ended by Disconnect (the window is closing)
    Busy,           // another update check is under way: nothing was started
};

class TLiveUpdate {
public:
    TLiveUpdate(THttpClient& http, TUserMessages& messages, TLiveUpdateSettings settings,
                std::function<void()> closeMainWindow, TProcessStarter starter = {});

    TUpdateOutcome CheckForUpdate(bool silent);

    static QString NoUpdatesMessage();
    // The check asked for could not learn anything: reason says why.
    static QString UnreachableMessage(const QString& reason);
    static QString UpdaterMissingMessage();
    static QString UpdaterStartFailedMessage();
    static QString OfferQuestion(const QString& version);
    static QString HandOverQuestion();

private:
    THttpClient& FHttp;
    TUserMessages& FMessages;
    TLiveUpdateSettings FSettings;
    std::function<void()> FCloseMainWindow;
    TProcessStarter FStarter;
};

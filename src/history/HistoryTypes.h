#pragma once
// What the run history holds: runs, the directories of each run with their outcomes, and each
// directory's log lines. Times are UTC.

#include <QDateTime>
#include <QList>
#include <QString>

// How a run ended. Running: not ended and its process is still at it; Interrupted: not ended
// and nobody is at it any more (the program was closed or killed during the run).
enum class TRunEnd { Running, Completed, Stopped, Interrupted };

// "Running", "Completed", "Stopped", "Interrupted".
QString RunEndText(TRunEnd end);

struct THistoryLine {
    QString Kind; // "OK", "BAD" or "NORMAL", as the log colours it
    QString Text; // the log line as the log showed it
};

struct THistoryDirectory {
    qint64 Id = 0;
    qint64 RunId = 0;
    int Position = 0; // 1-based place in the run's order
    QString Url;
    QString Outcome;          // "OK", "BAD", "TimeOut", "Stopped"; empty until the directory ended
    QDateTime Started, Ended; // invalid until then
    int Step = 0;             // the last step of the sequence reached; 0 before the first
    bool Sending = false;     // the article's form was about to be sent, or was sent
    // How the last pause for a person on its page ended ("continued", "skipped", "limit",
    // "unattended", "stopped"); empty when its pages never needed one.
    QString Person;
    // What its page said around the failure marker at login or submission (one line, at most
    // 200 characters); empty otherwise.
    QString PageSays;
    QString MarkupFile, ShotFile; // evidence file names; empty when none is kept
    qint64 EvidenceBytes = 0;
    // The run's record is incomplete and its recorder had seen this directory start, though
    // the start never reached the database.
    bool StartUnrecorded = false;

    bool Reached() const { return Started.isValid(); }
    bool Accepted() const { return Outcome == QLatin1String("OK"); }
};

struct THistoryRun {
    qint64 Id = 0;
    QDateTime Started, Ended;
    TRunEnd End = TRunEnd::Running;
    QString Title;      // the article's title when the run started
    QString Hash;       // ArticleHash() of the article when the run started
    QString Source;     // "window" or "command line"
    qint64 Origin = 0;  // the run this one retried or resumed; 0 when none
    QString OriginKind; // "retry", "resume" or empty
    // Some of what the run did never reached the database (it refused writes until the run's
    // program ended): its directories may have done more than their rows say.
    bool Incomplete = false;
    QList<THistoryDirectory> Directories; // in run order

    int AcceptedCount() const;
};

// Where a directory stands: it has its outcome, or the run never reached it, is still at it, or
// was cut off at it (before its article was sent, or when it may have been sent).
enum class TDirectoryState { Ended, NotReached, InProgress, Interrupted, MaybeSent };
TDirectoryState StateOf(const THistoryDirectory& directory, TRunEnd runEnd);
// Its outcome word, or "Not reached", "In progress", "Interrupted", "May have been sent".
QString DirectoryState(const THistoryDirectory& directory, TRunEnd runEnd);

// A directory's record over its last runs.
struct TSuccessRate {
    int Accepted = 0;
    int Ended = 0; // directories that reached an outcome
};

inline const QString RunSourceWindow = QStringLiteral("window");
inline const QString RunSourceCommandLine = QStringLiteral("command line");
inline const QString RunOriginRetry = QStringLiteral("retry");
inline const QString RunOriginResume = QStringLiteral("resume");

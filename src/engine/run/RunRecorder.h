#pragma once
// What a run tells whoever keeps its record (the run history). Every event names its directory
// by address, so the same recorder serves one page or several pages side by side. The engine
// neither owns the recorder nor waits for it beyond the call: each call does a bounded amount of
// work and returns an error text (empty when it went well); the engine reports a failure as one
// red log line per run and goes on.

#include "ArticleFields.h"

#include <QString>
#include <QStringList>

class TPage;

class TRunRecorder {
public:
    virtual ~TRunRecorder() = default;

    // A run begins over these directories, in the order they will be started.
    virtual QString RunStarted(const QStringList& urls, const TArticleFields& article) = 0;
    virtual QString DirectoryStarted(const QString& url) = 0;
    // The login and submit sequence moved to step (1 to 5).
    virtual QString StepReached(const QString& url, int step) = 0;
    // The article's form is about to be sent: from here on the directory may have it.
    virtual QString ArticleSending(const QString& url) = 0;
    // One log line as the log shows it, with its kind ("OK", "BAD", "NORMAL").
    virtual QString LineWritten(const QString& url, const QString& kind, const QString& line) = 0;
    // The page still shows what the directory ended on; it is blanked after this returns. Called
    // at most once per directory, and not at all for a directory that never had a page.
    virtual QString CaptureEvidence(const QString& url, TPage& page) = 0;
    // The directory's page needed a person and the pause ended this way: one of PersonChoice
    // ("continued", "skipped", "limit", "unattended", "stopped"). A directory continued by the
    // person may come back here later in the same directory.
    virtual QString PersonAnswered(const QString& url, const QString& choice) = 0;
    // What the page said around the failure marker the directory is about to end on (one
    // line, at most 200 characters).
    virtual QString PageSaid(const QString& url, const QString& text) {
        Q_UNUSED(url);
        Q_UNUSED(text);
        return {};
    }
    // The directory's final outcome: "OK", "BAD", "TimeOut" or "Stopped".
    virtual QString DirectoryEnded(const QString& url, const QString& outcome) = 0;
    virtual QString RunEnded(bool stopped) = 0;
};

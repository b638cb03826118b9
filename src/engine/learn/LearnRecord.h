#pragma once
// The one send of a learning, kept in the run history as a run of that one directory: its
// start, the moment the article goes out, its line, the page it ended on and its outcome.

#include "ArticleFields.h"
#include "Page.h"
#include "RunRecorder.h"

#include <QString>
#include <QStringList>

class TLearnRecord {
public:
    // recorder may be null (nothing is kept); it must outlive this record.
    TLearnRecord(TRunRecorder* recorder, QString url, const TArticleFields& article);
    // Just before the article goes out.
    void Sending();
    // The answer was read (accepted or not, with the line that says so), on this page.
    void Ended(TPage& page, bool accepted, const QString& line);
    // What the recorder could not keep; empty when everything went well.
    const QStringList& Errors() const { return FErrors; }

private:
    void Note(const QString& error);
    TRunRecorder* FRecorder;
    QString FUrl;
    QStringList FErrors;
};

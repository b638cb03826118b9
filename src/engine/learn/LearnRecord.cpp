/*
 * Passes the stages of one send to the run recorder under a single address and collects the error
 * texts it returns, so a failed recording never interrupts the learning itself.
 */
#include "LearnRecord.h"

TLearnRecord::TLearnRecord(TRunRecorder* recorder, QString url, const TArticleFields& article)
    : FRecorder(recorder), FUrl(std::move(url)) {
    if (!FRecorder)
        return;
    Note(FRecorder->RunStarted({FUrl}, article));
    Note(FRecorder->DirectoryStarted(FUrl));
    // The submission page: the step a run sends from.
    Note(FRecorder->StepReached(FUrl, 3));
}

void TLearnRecord::Sending() {
    if (FRecorder)
        Note(FRecorder->ArticleSending(FUrl));
}

void TLearnRecord::Ended(TPage& page, bool accepted, const QString& line) {
    if (!FRecorder)
        return;
    const QString kind = accepted ? QStringLiteral("OK") : QStringLiteral("BAD");
    Note(FRecorder->LineWritten(FUrl, kind, line));
    // Captured while the directory's entry is still open, before DirectoryEnded and RunEnded close
    // it.
    Note(FRecorder->CaptureEvidence(FUrl, page));
    Note(FRecorder->DirectoryEnded(FUrl, kind));
    Note(FRecorder->RunEnded(false));
}

// An empty text means success; failures add up in call order.
void TLearnRecord::Note(const QString& error) {
    if (!error.isEmpty())
        FErrors << error;
}

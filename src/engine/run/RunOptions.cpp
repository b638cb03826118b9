/*
 * Converts the run options to and from text; parsing compares against RunPaceName, so both
 * directions share one spelling.
 */
#include "RunOptions.h"

QString RunPaceName(TRunPace pace) {
    return pace == TRunPace::Fast ? QStringLiteral("fast") : QStringLiteral("paced");
}

std::optional<TRunPace> ParseRunPace(const QString& name) {
    for (TRunPace pace : {TRunPace::Paced, TRunPace::Fast})
        if (name == RunPaceName(pace))
            return pace;
    return std::nullopt;
}

std::optional<int> ParseRunJobs(const QString& text) {
    // toInt alone would accept a sign or outer blanks, so "+4" and " 4" are refused here; empty
    // text passes this loop and fails in toInt.
    for (QChar c : text)
        if (!c.isDigit() || c.unicode() > 0x7f)
            return std::nullopt;
    bool ok = false;
    const int jobs = text.toInt(&ok);
    if (!ok || jobs < 1 || jobs > TRunOptions::MaxJobs)
        return std::nullopt;
    return jobs;
}

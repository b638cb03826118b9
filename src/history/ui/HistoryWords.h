#pragma once
// The history's words as the window shows them: run ends, directory states and success rates,
// translated.

#include "HistoryTypes.h"

#include <QString>

QString RunEndCaption(TRunEnd end);
QString DirectoryStateCaption(const THistoryDirectory& directory, TRunEnd runEnd);
QString SuccessRateCaption(const TSuccessRate& rate);
// How a pause for a person on the directory's page ended; empty when there was none.
QString PersonCaption(const QString& choice);
// "window", "command line", with what it retried or resumed.
QString RunSourceCaption(const THistoryRun& run);

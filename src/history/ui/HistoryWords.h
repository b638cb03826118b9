#pragma once
// The history's words as the window shows them: run ends, directory states and success rates,
// translated.

#include "HistoryTypes.h"

#include <QString>

QString RunEndCaption(TRunEnd end);
QString DirectoryStateCaption(const THistoryDirectory& directory, TRunEnd runEnd);
QString SuccessRateCaption(const TSuccessRate& rate);
// "window", "command line", with what it retried or resumed.
QString RunSourceCaption(const THistoryRun& run);

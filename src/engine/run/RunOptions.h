#pragma once
// How a run works through its directories: the pace of its steps and how many directories it
// works at once. The defaults are the classic run: one page, one step a second.

#include <QString>
#include <optional>

enum class TRunPace {
    Paced, // a step at each tick of the step timer, a fixed wait after the login
    Fast   // a step as soon as the page has loaded (or at a short poll)
};

struct TRunOptions {
    TRunPace Pace = TRunPace::Paced;
    int Jobs = 1; // directories at once, each in its own page
    static constexpr int MaxJobs = 8;
};

// "paced" or "fast", as the command line and the settings file spell them.
QString RunPaceName(TRunPace pace);
std::optional<TRunPace> ParseRunPace(const QString& name);
// A whole decimal number from 1 to MaxJobs.
std::optional<int> ParseRunJobs(const QString& text);

#pragma once
// The start-up runs as named steps. A step that fails is reported and the later steps still
// run, because later handlers rely on what they create (lists, database, directory list).

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

struct TStepResult {
    bool Ok = true;
    QString Error; // shown to the user when Ok is false

    static TStepResult Failed(const QString& error) { return {false, error}; }
};

struct TStartupStep {
    QString Name;
    std::function<TStepResult()> Run;
};

// Runs every step in order; each failure goes to report at once. Returns the failed steps' names.
QStringList RunStartupSteps(const QList<TStartupStep>& steps,
                            const std::function<void(const QString& error)>& report);

// Makes the step with this name fail with error instead of running, for tests; an empty name
// restores normal runs.
void FailStartupStepForTesting(const QString& name, const QString& error);

/*
 * Runs the start-up steps in list order, reporting a failure and carrying on, with a process-wide
 * slot that can replace one named step by an error.
 */
#include "StartupSteps.h"

namespace {
struct TInjectedFault {
    QString Step;
    QString Error;
};

TInjectedFault& InjectedFault() {
    static TInjectedFault fault;
    return fault;
}
} // namespace

QStringList RunStartupSteps(const QList<TStartupStep>& steps,
                            const std::function<void(const QString& error)>& report) {
    QStringList failed;
    for (const TStartupStep& step : steps) {
        const TInjectedFault& fault = InjectedFault();
        // On a match Run is not called at all, so nothing the step would create exists afterwards.
        const TStepResult result = !fault.Step.isEmpty() && fault.Step == step.Name
                                       ? TStepResult::Failed(fault.Error)
                                       : step.Run();
        if (result.Ok)
            continue;
        failed.append(step.Name);
        // The callback may be empty; failures are then only in the returned list.
        if (report)
            report(result.Error);
    }
    return failed;
}

void FailStartupStepForTesting(const QString& name, const QString& error) {
    InjectedFault() = {name, error};
}

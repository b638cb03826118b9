#pragma once
// Runs inkrider-cli from an end-to-end test whose demo sites answer from this process's event
// loop, so waiting for the program keeps that loop running.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

inline bool Finished(QProcess& process, int timeoutMs) {
    return QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, timeoutMs);
}

struct TCliRun {
    int ExitCode = -1; // -1: it did not end within the limit, or it crashed
    QByteArray Out, Err;
};

// The program run to its end on the installation in folder.
inline TCliRun RunCli(const QString& program, const QString& folder, const QStringList& args) {
    QProcess cli;
    cli.start(program, args + QStringList{QStringLiteral("--folder"), folder});
    TCliRun result;
    if (!Finished(cli, 120000)) {
        cli.kill();
        cli.waitForFinished();
        return result;
    }
    result.ExitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    result.Out = cli.readAllStandardOutput();
    result.Err = cli.readAllStandardError();
    return result;
}

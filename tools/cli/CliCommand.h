#pragma once
// Commands of inkrider-cli register themselves here; main() dispatches on the first argument.

#include <QStringList>
#include <functional>

struct TCliCommand {
    const char* Name;    // first argument, e.g. "brand"
    const char* Usage;   // one or more lines for the help text
    std::function<int(const QStringList& args)> Run; // args after the name; returns the exit code
    bool Gui = false; // drives the browser: runs under a QApplication (offscreen without a display)
};

// Exit codes shared by the commands.
inline constexpr int CliOk = 0;
inline constexpr int CliFault = 1;
inline constexpr int CliUsage = 2;

bool RegisterCliCommand(TCliCommand command);

// Value of "--name VALUE" in args (removed from args); fallback when absent.
QString TakeOption(QStringList& args, const QString& name, const QString& fallback = QString());

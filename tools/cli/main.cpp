// inkrider-cli: the command-line companion of Inkrider for installers and unattended runs.

#include "CliCommand.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>
#include <vector>

namespace {
std::vector<TCliCommand>& Commands() {
    static std::vector<TCliCommand> commands;
    return commands;
}

int Usage() {
    QTextStream err(stderr);
    err << "usage: inkrider-cli COMMAND [ARGS]\n";
    for (const TCliCommand& command : Commands())
        err << "  " << command.Usage << "\n";
    return CliUsage;
}
} // namespace

bool RegisterCliCommand(TCliCommand command) {
    Commands().push_back(std::move(command));
    return true;
}

QString TakeOption(QStringList& args, const QString& name, const QString& fallback) {
    const qsizetype at = args.indexOf(name);
    if (at < 0 || at + 1 >= args.size())
        return fallback;
    const QString value = args.at(at + 1);
    args.remove(at, 2);
    return value;
}

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const QString name = args.isEmpty() ? QString() : args.takeFirst();
    for (const TCliCommand& command : Commands()) {
        if (name != QLatin1String(command.Name))
            continue;
        if (!command.Gui) {
            QCoreApplication app(argc, argv);
            return command.Run(args);
        }
        if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
            qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        QApplication app(argc, argv);
        return command.Run(args);
    }
    QCoreApplication app(argc, argv);
    return Usage();
}

// inkrider-cli: the command-line companion of Inkrider for installers and unattended runs.
// Parses the command line, prints help and usage errors and hands each verb what it was given.

#include "AppVersion.h"
#include "CliCommand.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>
#include <algorithm>
#include <vector>

namespace {
const QString Program = QStringLiteral("inkrider-cli");

std::vector<TCliCommand>& Commands() {
    // A function-local static is built on first use. Commands register while other files' globals
    // are being initialised, possibly before this file's own, so a plain global vector might not
    // exist yet.
    static std::vector<TCliCommand> commands;
    return commands;
}

const TCliCommand* FindCommand(const QString& name) {
    // The pointer returned points into the vector, and a later RegisterCliCommand could move the
    // elements. The lookup in main comes after the registrations made during start-up.
    for (const TCliCommand& command : Commands())
        if (command.Name == name)
            return &command;
    return nullptr;
}

const QCommandLineOption HelpOption({QStringLiteral("h"), QStringLiteral("help")},
                                    QStringLiteral("Show this help and exit."));
const QCommandLineOption VersionOption(QStringLiteral("version"),
                                       QStringLiteral("Show the program's version and exit."));
const QCommandLineOption FolderOption(
    QStringLiteral("folder"),
    QStringLiteral("The installation folder. Default: the installation the program belongs to."),
    QStringLiteral("DIR"));

int PrintVersion() {
    QTextStream(stdout) << Program << " " << AppVersion << "\n";
    return CliOk;
}

QString TopUsage() {
    return QStringLiteral("Usage: %1 COMMAND [options] [ARGUMENTS]").arg(Program);
}

QString TopHelp() {
    QString text =
        TopUsage() + QStringLiteral("\nThe command-line companion of Inkrider: checks an "
                                    "installation, makes brand settings and\nsubmits the article "
                                    "without the window.\n\nCommands:\n");
    // The longest name sets the column: with names of 3 and 7 characters width becomes 7, and the
    // short one is padded with 4 spaces so the summaries line up.
    qsizetype width = 0;
    for (const TCliCommand& command : Commands())
        width = std::max(width, command.Name.size());
    for (const TCliCommand& command : Commands())
        text +=
            QStringLiteral("  %1  %2\n").arg(command.Name.leftJustified(width), command.Summary);
    // The arg overload with several strings replaces all markers in one pass, so a percent sign
    // inside a description is not taken for a marker.
    text += QStringLiteral("\nOptions:\n  -h, --help  %1\n  --version   %2\n\nRun '%3 COMMAND "
                           "--help' for a command's options and arguments.\n")
                .arg(HelpOption.description(), VersionOption.description(), Program);
    return text;
}

int TopUsageError(const QString& message) {
    QTextStream(stderr) << Program << ": " << message << "\n"
                        << TopUsage() << "\nRun '" << Program << " --help' for the commands.\n";
    return CliUsage;
}

// Without a verb only --help and --version mean something.
int RunWithoutVerb(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.addOption(HelpOption);
    parser.addOption(VersionOption);
    // Parsing stops at the first word that is not an option. For "bogus --force" the parser then
    // takes both as positional arguments, and the message names the unknown command "bogus"
    // instead of complaining about --force.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    // parse() only reports a failure, where process() would print Qt's own message and exit; this
    // way the text and exit code stay those of TopUsageError.
    if (!parser.parse(arguments))
        return TopUsageError(parser.errorText());
    if (parser.isSet(HelpOption)) {
        QTextStream(stdout) << TopHelp();
        return CliOk;
    }
    if (parser.isSet(VersionOption))
        return PrintVersion();
    if (parser.positionalArguments().isEmpty())
        return TopUsageError(QStringLiteral("missing command"));
    return TopUsageError(
        QStringLiteral("unknown command \"%1\"").arg(parser.positionalArguments().first()));
}

QString VerbUsage(const TCliCommand& command) {
    QString usage = QStringLiteral("Usage: %1 %2 [options]").arg(Program, command.Name);
    // Argument names go in as registered, so any brackets that mark one as optional must be part
    // of its Name.
    for (const TCliArgument& argument : command.Arguments)
        usage += QLatin1Char(' ') + argument.Name;
    return usage;
}

// Help and version are answered before the folder is looked at, so both work without a readable
// installation. After that the folder is resolved and checked, and the verb's own function decides
// the exit code.
int RunVerb(const TCliCommand& command, const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(command.Description);
    parser.addOptions(command.Options);
    parser.addOption(FolderOption);
    parser.addOption(HelpOption);
    parser.addOption(VersionOption);
    for (const TCliArgument& argument : command.Arguments)
        parser.addPositionalArgument(argument.Name, argument.Description);
    const QString usage = VerbUsage(command);
    const TInstallationFolders noFolders;
    // The parser skips the first entry as the program's name; the verb stands there instead.
    const bool parsed = parser.parse(arguments);
    // This invocation exists for its UsageError alone, which needs the verb and usage text but no
    // folders. The verb gets a second one, made once the folders are known.
    const TCliInvocation unresolved(parser, command.Name, usage, noFolders);
    if (!parsed)
        return unresolved.UsageError(parser.errorText());
    if (parser.isSet(HelpOption)) {
        // Qt's usage line names no verb: ours replaces it.
        const QString help = parser.helpText();
        // Everything from the first line break on is kept, which drops Qt's usage line and leaves
        // the description, options and arguments.
        QTextStream(stdout) << usage << help.mid(help.indexOf(QLatin1Char('\n')));
        return CliOk;
    }
    if (parser.isSet(VersionOption))
        return PrintVersion();

    TInstallationFolders folders;
    if (parser.isSet(FolderOption)) {
        const QString folder = parser.value(FolderOption);
        // An empty value, such as an unset shell variable leaves behind, is refused rather than
        // passed to ForFolder.
        if (folder.isEmpty())
            return unresolved.UsageError(QStringLiteral("--folder needs a folder"));
        folders = TInstallationFolders::ForFolder(folder);
    } else {
        folders = TInstallationFolders::ForProgram();
    }
    const QFileInfo installation(folders.Installation);
    // Checked here once, so a verb starts with an installation folder that exists and can be read.
    // The message repeats the folder as typed when there was one.
    if (!installation.isDir() || !installation.isReadable())
        return unresolved.UsageError(QStringLiteral("cannot read the installation folder \"%1\"")
                                         .arg(parser.isSet(FolderOption)
                                                  ? parser.value(FolderOption)
                                                  : folders.Installation));
    return command.Run(TCliInvocation(parser, command.Name, usage, folders));
}
} // namespace

// QCommandLineParser cannot be copied, so FParser refers to the caller's parser, which must
// outlive the invocation. RunVerb meets this by keeping its parser on the stack until the verb
// returns.
TCliInvocation::TCliInvocation(const QCommandLineParser& parser, QString verb, QString usage,
                               TInstallationFolders folders)
    : FParser(parser), FVerb(std::move(verb)), FUsage(std::move(usage)),
      FFolders(std::move(folders)) {}

QStringList TCliInvocation::Arguments() const {
    return FParser.positionalArguments();
}

bool TCliInvocation::IsSet(const QString& option) const {
    return FParser.isSet(option);
}

// When an option is given more than once Qt returns the last value here; Values returns them all
// in order.
QString TCliInvocation::Value(const QString& option) const {
    return FParser.value(option);
}

QStringList TCliInvocation::Values(const QString& option) const {
    return FParser.values(option);
}

// For a wrong command line: adds the usage and a pointer to --help. Fail prints the message alone,
// for errors that the usage text would not explain.
int TCliInvocation::UsageError(const QString& message) const {
    QTextStream(stderr) << Program << " " << FVerb << ": " << message << "\n"
                        << FUsage << "\nRun '" << Program << " " << FVerb
                        << " --help' for its options.\n";
    return CliUsage;
}

// Hands the code back so that a caller can report and return in one statement.
int TCliInvocation::Fail(int code, const QString& message) const {
    QTextStream(stderr) << Program << " " << FVerb << ": " << message << Qt::endl;
    return code;
}

// Returns a value so that a verb's file can call it from the initialiser of a global, before main
// starts.
bool RegisterCliCommand(TCliCommand command) {
    std::vector<TCliCommand>& commands = Commands();
    // Keeps the list sorted by name, because the order in which files initialise their globals is
    // not fixed. With "history" and "run" present, "check" is inserted in front, and the help
    // lists the three alphabetically.
    const auto at = std::lower_bound(
        commands.begin(), commands.end(), command,
        [](const TCliCommand& a, const TCliCommand& b) { return a.Name < b.Name; });
    commands.insert(at, std::move(command));
    return true;
}

int main(int argc, char** argv) {
    // The verb decides which application object it needs, so it is looked at before one exists.
    const TCliCommand* command = argc > 1 ? FindCommand(QString::fromLocal8Bit(argv[1])) : nullptr;
    if (command && command->Gui) {
        // Without a display or a chosen platform QApplication would abort at start, so the
        // offscreen platform is picked. The variable must be set before the object below is made,
        // since that loads the platform.
        if (qEnvironmentVariableIsEmpty("DISPLAY") &&
            qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
            qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // Qt honours this attribute only when it is set before the application object exists.
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        QApplication app(argc, argv);
        QCoreApplication::setApplicationName(Program);
        // mid(1) drops the program's name, so the verb becomes the entry that the parser in
        // RunVerb skips.
        return RunVerb(*command, app.arguments().mid(1));
    }
    // A verb without Gui gets the core application, which needs no display at all.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(Program);
    if (command)
        return RunVerb(*command, app.arguments().mid(1));
    return RunWithoutVerb(app.arguments());
}

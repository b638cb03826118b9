// inkrider-cli learn: learns a directory's site script from its pages in the real browser, as a
// run works them, prints it with why each part was chosen and, with --save, adds the directory.
//
// Exit 0 when a complete script was learned (it logs in, fills the title and the body, sends,
// and with --send the article was accepted); 1 when it is incomplete or the login failed, with
// what is missing, and nothing saved; 2 for a usage or installation error.

#include "ArticleFile.h"
#include "ArticleHash.h"
#include "CliBrowser.h"
#include "CliCommand.h"
#include "CliRunHistory.h"
#include "DirectoryStore.h"
#include "DocumentText.h"
#include "LearnRecord.h"
#include "LearnSession.h"
#include "SequenceText.h"
#include "TextHelpers.h"
#include "WebPage.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

namespace {
// Works out how one directory's site is logged in to, filled and sent by driving its pages in a
// browser, and prints the resulting script. The registered lambda checks the command line and
// hands over to Learn, which first does whatever can refuse without a browser: password, store,
// article and duplicate check. A TLearnSession then works on a TWebPage, and a callback given to
// it opens the history record for a send. The script is printed whether or not the learning
// succeeded; saving comes last and needs a complete script.
int Fail(int code, QString message) {
    // Messages from other parts may span lines; flattened, each failure stays one line on stderr.
    message.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QTextStream(stderr) << "inkrider-cli learn: " << message << Qt::endl;
    return code;
}

// The password given on the first line of standard input, without its line end; nullopt when
// standard input ends before anything is read.
std::optional<QString> PasswordFromStdin() {
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray line = input.readLine(64 * 1024);
    // A blank first line still holds its line end here, so it gives an empty password and not
    // nullopt.
    if (line.isEmpty())
        return std::nullopt;
    // The line feed has to go before the carriage return, which it hides: "abc\r\n" becomes
    // "abc\r" and then "abc". At most one of each is removed, and blanks in the password are kept.
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

// Writes the script as tab-separated lines led by their column name, then the reason for each
// entry, then what is missing. Learn calls it before it judges the result, so an incomplete script
// can be studied too.
void PrintScript(QTextStream& out, const QString& url, const TLearnedScript& script) {
    out << "Site script for " << url << ":\n";
    out << "scrlogfields\t" << script.scrlogfields << "\n";
    out << "scrlogflags\t" << script.scrlogflags << "\n";
    out << "scrsubmfields\t" << script.scrsubmfields << "\n";
    out << "scrsubmflags\t" << script.scrsubmflags << "\n";
    for (const QString& line : script.CategoryLines)
        out << "categories.dat\t" << line << "\n";
    out << "Why:\n";
    for (const TLearnedItem& item : script.Items)
        out << "  " << item.Column << "\t" << item.Entry << "\t" << item.Reason << "\n";
    // Fields that were given no role are listed with the reason; an element without a name is
    // shown by its id.
    for (const TFieldBinding& binding : std::as_const(script.Unbound))
        out << "  unbound\t" << binding.Field.Tag << " "
            << (binding.ElementName.isEmpty() ? binding.Field.Id : binding.ElementName) << "\t"
            << binding.Reason << "\n";
    if (!script.Missing.isEmpty()) {
        out << "Missing:\n";
        for (const QString& missing : script.Missing)
            out << "  " << missing << "\n";
    }
    // Learn may write a failure to stderr right after this, through another stream. Without the
    // flush that line could appear ahead of the script.
    out.flush();
}

// Carries out the verb once the lambda has accepted the options. The order matters: refusals come
// before the browser, the history record is closed before the result is judged, and the directory
// is saved only after both the last step and the script have passed.
int Learn(const TCliInvocation& cli) {
    const QString url = cli.Value(QStringLiteral("directory"));
    const QString loginPath = cli.Value(QStringLiteral("login"));
    const QString submitPath = cli.Value(QStringLiteral("submit"));
    const bool send = cli.IsSet(QStringLiteral("send"));
    const bool save = cli.IsSet(QStringLiteral("save"));
    const TInstallationFolders& folders = cli.Folders();

    // Read first: the one who pipes it in is told at once when it is missing.
    QString password = cli.Value(QStringLiteral("password"));
    // Takes the place of the --password value; the lambda has already refused the two together.
    if (cli.IsSet(QStringLiteral("password-stdin"))) {
        const std::optional<QString> given = PasswordFromStdin();
        if (!given)
            return Fail(CliUsage, QStringLiteral("--password-stdin: standard input holds no "
                                                 "password line"));
        password = *given;
    }
    QString error;
    // Happens without --save as well. The category lines saved at the end go to a file in this
    // folder.
    if (!folders.MakeDataFolder(&error))
        return Fail(CliUsage, error);
    const std::unique_ptr<TDirectoryStore> store = TDirectoryStore::Open(folders, &error);
    if (!store)
        return Fail(CliUsage, error);
    const QString articlePath = ArticleFileToRead(folders);
    // A missing article stops only a send; without --send the learning goes on with the fields
    // this load left. An article that is there but cannot be loaded stops both.
    TArticleLoad article = LoadArticle(articlePath);
    if (send && article.Missing)
        return Fail(CliUsage, QStringLiteral("no article to send: %1 is missing").arg(articlePath));
    if (!article.Ok && !article.Missing)
        return Fail(CliUsage, article.Error);
    // One gap is enough to refuse, so a title without a body stops here. Without --send the gaps
    // do not matter.
    if (send && ArticleGaps(article.Fields).Any())
        return Fail(CliUsage, QStringLiteral("the article has no title or no body: nothing is "
                                             "sent"));
    // The run's duplicate guard leaves out a directory that took this article; learning sends
    // it no second copy either.
    if (send) {
        // Local to this check and gone before the browser starts; the history that records the
        // send is opened separately, in the callback below.
        const TCliHistory history = OpenCliHistory(folders);
        QStringList maybeSent;
        // Only this address is asked about, so an entry in the answer means this very directory.
        // maybeSent is filled alongside and only chooses the wording of the refusal.
        const std::optional<QStringList> accepted =
            history.Open.Store ? history.Open.Store->AcceptedBefore(ArticleHashes(article.Fields),
                                                                    {url}, &error, &maybeSent)
                               : std::nullopt;
        if (accepted && !accepted->isEmpty())
            return Fail(CliUsage,
                        (maybeSent.isEmpty()
                             ? QStringLiteral("the directory already accepted this article")
                             : QStringLiteral("a run whose record is incomplete may have sent "
                                              "this article to the directory")) +
                            QStringLiteral(": nothing is sent (learn with another article)"));
    }
    // This check and the next must stay above the TWebPage, or the message and exit code 2 would
    // be lost with the process.
    if (const std::optional<QString> problem = BrowserSandboxProblem(QStringLiteral("learn")))
        return Fail(CliUsage, *problem);
    if (const std::optional<QString> problem = BrowserMissing())
        return Fail(CliUsage, *problem);

    // With cookies of its own the page does not start out logged in from earlier work, so the
    // login form is there to be learned. Declared before the session that works on it, it is also
    // destroyed after it.
    TWebPage page(nullptr, TCookieStore::OwnPage);
    if (!page.Started())
        return Fail(CliUsage, QStringLiteral("the browser did not start"));

    // The lambda has made sure that the login name and the password are either both given or both
    // left out.
    TLearnRequest request;
    request.Url = url;
    request.LoginPath = loginPath;
    request.SubmitPath = submitPath;
    request.Login = cli.Value(QStringLiteral("user"));
    request.Password = password;
    request.Article = article.Fields;
    request.Categories = ArticleCategories();
    TLearnSession session(page, request);

    // The send is kept in the history as a run of this one directory.
    TCliHistory history;
    // Stays null unless the callback runs, and that is how the code after LearnAll knows whether
    // there is a send to close. It is declared after history so that it is destroyed first: it is
    // built on a pointer to the recorder that history owns.
    std::unique_ptr<TLearnRecord> record;
    const TLearnStep step = session.LearnAll(send, [&] {
        history = OpenCliHistory(folders);
        // A history that cannot record is reported but does not hold the send back; the record is
        // then made with a null recorder.
        if (!history.Recorder)
            QTextStream(stderr) << "inkrider-cli learn: history: " << history.Open.Error
                                << Qt::endl;
        record = std::make_unique<TLearnRecord>(history.Recorder.get(), url, article.Fields);
        record->Sending();
    });
    // Done before the result is judged, so that a failed send gets its end in the history too,
    // with the step's error as its text.
    if (record) {
        record->Ended(page, step.Ok,
                      step.Ok ? QStringLiteral("Article submitted for review") : step.Error);
        for (const QString& problem : record->Errors())
            QTextStream(stderr) << "inkrider-cli learn: history: " << problem << Qt::endl;
    }
    const TLearnedScript script = session.Script();
    QTextStream out(stdout);
    PrintScript(out, url, script);
    // There are two ways to fail: a step that went wrong, which has its own message, and steps
    // that all went through but left the script with gaps. Both exit with CliFault and leave the
    // directory unsaved.
    if (!step.Ok)
        return Fail(CliFault, step.Error);
    if (!script.Complete())
        return Fail(CliFault, QStringLiteral("the script is incomplete: nothing saved"));
    if (!save)
        return CliOk;

    // From here on the installation's directory data changes, which is why the checks above come
    // first.
    TDirectoryRow row;
    row.accurl = url;
    row.accemail = request.Login.trimmed();
    // The code names the script this row will use, so it has to be settled before the store is
    // asked who else uses it.
    row.scrcode = cli.IsSet(QStringLiteral("code")) ? cli.Value(QStringLiteral("code"))
                                                    : ScriptCodeFromAddress(url);
    row.scrlogfields = script.scrlogfields;
    row.scrlogflags = script.scrlogflags;
    row.scrsubmfields = script.scrsubmfields;
    row.scrsubmflags = script.scrsubmflags;
    // A script shared with other directories is theirs too: never changed from here.
    const std::optional<QStringList> others = store->OtherUsersOfScript(row.scrcode, url, &error);
    // A failed query must not pass for an empty list, or a script in use elsewhere could be
    // overwritten.
    if (!others)
        return Fail(CliUsage, error);
    // One other directory is enough to refuse. An empty list lets the script under this code be
    // written or replaced.
    if (!others->isEmpty())
        return Fail(CliUsage, QStringLiteral("the script code \"%1\" serves %2 as well: choose "
                                             "another with --code")
                                  .arg(row.scrcode, others->join(QStringLiteral(", "))));
    // Asked before the save: afterwards the directory would be found in either case, and the
    // closing message could no longer tell a replaced one from a new one.
    const bool listed = store->DirectoryRow(url).Found;
    if (!store->SaveDirectory(row, request.Password.trimmed(), &error))
        return Fail(CliUsage, error);
    // The category lines live in a file apart from the store, so this is a second write. When it
    // fails, the directory is already saved and the verb still exits with CliUsage.
    const QString categoriesError = SaveCategoryLines(
        folders.DataFile(QStringLiteral("categories.dat")), url, script.CategoryLines);
    if (!categoriesError.isEmpty())
        return Fail(CliUsage, categoriesError);
    out << (listed ? "Replaced" : "Saved") << " the directory " << url << " with the script "
        << row.scrcode << Qt::endl;
    return CliOk;
}

// The lambda holds the checks that need nothing but the command line, so they refuse before
// standard input is read or the store is opened. The closing true sets Gui, because the learning
// drives a browser.
const bool Registered = RegisterCliCommand({
    QStringLiteral("learn"),
    QStringLiteral("Learn a directory's site script from its pages, and add the directory."),
    QStringLiteral(
        "Opens the directory's pages in the browser as a run does (URL followed by the PATHs),\n"
        "logs in with the given account, and proposes the whole site script: which field takes\n"
        "what, how each form is sent, the texts that identify each page, each with why it was\n"
        "chosen. With --send the installation's article is sent once (a real submission, kept\n"
        "in the history) and the answer teaches what means accepted; without it the script\n"
        "stays incomplete. --save writes the script and the account (the password protected)\n"
        "and the category lines; an address already in the list is replaced.\n"
        "Give the password with --password-stdin (echo ... | inkrider-cli learn ...): what\n"
        "--password holds shows in the process list to every user of the machine.\n"
        "Exit code 0: a complete script was learned; 1: it is incomplete or the login failed\n"
        "(nothing saved); 2: usage or installation error."),
    QList<QCommandLineOption>{
        {QStringLiteral("directory"),
         QStringLiteral("The directory's address, as the account will hold it."),
         QStringLiteral("URL")},
        {QStringLiteral("login"),
         QStringLiteral("The login page's path. Without it the directory has no login step."),
         QStringLiteral("PATH")},
        {QStringLiteral("submit"), QStringLiteral("The submission page's path."),
         QStringLiteral("PATH")},
        {QStringLiteral("user"), QStringLiteral("The account's login name."),
         QStringLiteral("LOGIN")},
        {QStringLiteral("password-stdin"),
         QStringLiteral("Read the account's password from the first line of standard input "
                        "(preferred).")},
        {QStringLiteral("password"),
         QStringLiteral("The account's password. It shows in the process list: prefer "
                        "--password-stdin."),
         QStringLiteral("PASSWORD")},
        {QStringLiteral("send"),
         QStringLiteral("Send the installation's article once to learn the answer.")},
        {QStringLiteral("save"),
         QStringLiteral("Add the directory with the learned script when it is complete.")},
        {QStringLiteral("code"),
         QStringLiteral("The script's code. Default: made from the address."),
         QStringLiteral("NAME")},
    },
    {},
    [](const TCliInvocation& cli) {
        if (!cli.Arguments().isEmpty())
            return cli.UsageError(
                QStringLiteral("unexpected argument \"%1\"").arg(cli.Arguments().first()));
        const QString url = cli.Value(QStringLiteral("directory"));
        if (url.trimmed().isEmpty())
            return cli.UsageError(QStringLiteral("--directory URL is needed"));
        // The address is joined to the paths by plain concatenation: with a trailing slash,
        // "/submit" would turn into "//submit". It is refused and not corrected, so the address is
        // stored as it was typed.
        if (url != url.trimmed() || url.endsWith(QLatin1Char('/')))
            return cli.UsageError(
                QStringLiteral("--directory must be the address without blanks around it or a "
                               "trailing slash"));
        // Only the presence of the option counts. An empty PATH passes and leaves the bare address
        // to be tested next.
        if (!cli.IsSet(QStringLiteral("submit")))
            return cli.UsageError(QStringLiteral("--submit PATH is needed"));
        // Tests the address together with the path, since that is the page to be opened.
        if (!DirectoryPageUrl(url + cli.Value(QStringLiteral("submit"))))
            return cli.UsageError(UnsupportedAddressText(url));
        const bool user = cli.IsSet(QStringLiteral("user"));
        const bool fromStdin = cli.IsSet(QStringLiteral("password-stdin"));
        if (fromStdin && cli.IsSet(QStringLiteral("password")))
            return cli.UsageError(
                QStringLiteral("--password and --password-stdin exclude each other"));
        const bool password = fromStdin || cli.IsSet(QStringLiteral("password"));
        // Unequal flags mean half an account: --user alone or a password alone is refused, while
        // both or neither pass.
        if (user != password)
            return cli.UsageError(
                QStringLiteral("--user and --password-stdin (or --password) go together"));
        // A login page is of no use without an account. The reverse is allowed: an account given
        // without --login passes.
        if (cli.IsSet(QStringLiteral("login")) && !user)
            return cli.UsageError(
                QStringLiteral("--login needs --user and --password-stdin (or --password)"));
        // Checked only when given, since Learn makes a code from the address otherwise. "abc"
        // passes; " abc" and a blank name do not.
        if (cli.IsSet(QStringLiteral("code"))) {
            const QString code = cli.Value(QStringLiteral("code"));
            if (code.trimmed().isEmpty() || code != code.trimmed())
                return cli.UsageError(QStringLiteral("--code needs a name without blanks around "
                                                     "it"));
        }
        return Learn(cli);
    },
    true,
});
} // namespace

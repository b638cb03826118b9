// The real program as a screen reader meets it: its tree read from the accessibility bus
// (AT-SPI, under a private X server and session bus) while it starts, runs and stops a run.
#include "LoopbackHttpServer.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

namespace {
// The one directory of the test installation: its login page never shows the login form's
// marker, so the run waits on it until "Stop".
QByteArray Seed(const QString& url) {
    const QString seed = QStringLiteral(
        "CREATE TABLE scripts (scrcode TEXT PRIMARY KEY, scrlogfields TEXT, scrlogflags TEXT, "
        "scrsubmfields TEXT, scrsubmflags TEXT, scrregflags TEXT);\n"
        "CREATE TABLE accounts (acccode INTEGER PRIMARY KEY, accurl TEXT NOT NULL UNIQUE, "
        "accemail TEXT, accpassword TEXT, scrcode TEXT);\n"
        "INSERT INTO scripts VALUES ('waits', 'email=%edtemail%', "
        "'flgurlweblog\u00ac/login\u00a7flgstartweblog\u00acNever shown\u00a7"
        "flgendweblog\u00acNor this', '', '', '');\n"
        "INSERT INTO accounts VALUES (1, '%1', 'writer@example.org', 'pass', 'waits');\n");
    return seed.arg(url).toUtf8();
}

using TNode = QJsonObject;

// Every node of a reading, depth first.
void Walk(const TNode& node, const std::function<void(const TNode&)>& visit) {
    visit(node);
    for (const QJsonValue& child : node.value(QLatin1String("children")).toArray())
        Walk(child.toObject(), visit);
}

QList<TNode> FindAll(const TNode& root, const QString& role, const QString& name = QString()) {
    QList<TNode> found;
    Walk(root, [&](const TNode& node) {
        if (node.value(QLatin1String("role")).toString() == role &&
            (name.isNull() || node.value(QLatin1String("name")).toString() == name))
            found << node;
    });
    return found;
}

QString Text(const TNode& node, const char* key);

// The labels that say what they are in their description (their name is what they show).
QList<TNode> Described(const TNode& root, const QString& description) {
    QList<TNode> found;
    Walk(root, [&](const TNode& node) {
        if (node.value(QLatin1String("role")).toString() == QLatin1String("label") &&
            node.value(QLatin1String("description")).toString() == description)
            found << node;
    });
    return found;
}

QString Text(const TNode& node, const char* key) {
    return node.value(QLatin1String(key)).toString();
}

QStringList Strings(const TNode& node, const char* key) {
    QStringList list;
    for (const QJsonValue& value : node.value(QLatin1String(key)).toArray())
        list << value.toString();
    return list;
}
} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void treeAtStart();
    void pendingCounterWhileRunning();
    void statusTextWhenStopped();

private:
    QJsonObject FReadings;
};

void TestAccessibility::initTestCase() {
    const QString busRunner = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    if (busRunner.isEmpty())
        QSKIP("dbus-run-session is not installed: no session bus can start here");
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        QSKIP("Xvfb is not installed: no display for the program here");
    // Debian's own interpreter, where python3-pyatspi lives, before any other on the path.
    QString python = QStringLiteral("/usr/bin/python3");
    if (!QFileInfo(python).isExecutable())
        python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    QVERIFY2(!python.isEmpty(), "python3 is missing (./dev test installs python3-pyatspi)");

    TLoopbackHttpServer server;
    QVERIFY(server.Listen());
    server.SetFallback([](const THttpRequest&) {
        return THttpResponse::Html("<html><body><p>Please wait.</p></body></html>");
    });
    // An installation of its own: the program, and one directory on the loopback server.
    QTemporaryDir installation;
    QTemporaryDir home;
    QVERIFY(installation.isValid() && home.isValid());
    const QString program = installation.filePath(QStringLiteral("inkrider"));
    QVERIFY(QFile::copy(QStringLiteral(INKRIDER_PROGRAM), program));
    WriteFile(installation.filePath(QStringLiteral("DB/directory.sql")), Seed(server.BaseUrl()));
    // An article with a title and a body: Submit asks nothing first.
    WriteFile(installation.filePath(QStringLiteral("article.dat")),
              "<%%Title%%>Read aloud<%%/Title%%>\r\n<%%Body%%>A body.<%%/Body%%>\r\n");

    QProcess reader;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    reader.setProcessEnvironment(env);
    const QString log = home.filePath(QStringLiteral("inkrider.log"));
    const QString out = home.filePath(QStringLiteral("readings.json"));
    reader.start(busRunner, {QStringLiteral("--"), python, QStringLiteral(A11Y_TREE_SCRIPT),
                             QStringLiteral("--program"), program, QStringLiteral("--log"), log,
                             QStringLiteral("--out"), out});
    QVERIFY2(reader.waitForStarted(10000), qPrintable(reader.errorString()));
    // The loopback server answers the program's browser meanwhile.
    const bool finished =
        QTest::qWaitFor([&] { return reader.state() == QProcess::NotRunning; }, 300000);
    if (!finished) {
        reader.kill();
        reader.waitForFinished(10000);
    }
    const QString errors = QString::fromLocal8Bit(reader.readAllStandardError());
    if (reader.exitCode() == 77)
        QSKIP(qPrintable(errors.trimmed()));
    QVERIFY2(finished && reader.exitStatus() == QProcess::NormalExit && reader.exitCode() == 0,
             qPrintable(errors + QStringLiteral("\nprogram's output:\n") +
                        QString::fromLocal8Bit(ReadFile(log)).right(3000)));
    QJsonParseError parse;
    const QJsonDocument readings = QJsonDocument::fromJson(ReadFile(out), &parse);
    QVERIFY2(readings.isObject(), qPrintable(parse.errorString()));
    FReadings = readings.object();
}

void TestAccessibility::treeAtStart() {
    const TNode app = FReadings.value(QLatin1String("start")).toObject();
    // One window, offered as a window: the browser's off-screen surface is none of the user's.
    const QJsonArray windows = app.value(QLatin1String("children")).toArray();
    QCOMPARE(windows.size(), 1);
    const TNode window = windows.first().toObject();
    QCOMPARE(Text(window, "role"), QStringLiteral("frame"));
    QCOMPARE(Text(window, "name"), QStringLiteral("Inkrider"));
    QVERIFY(Strings(window, "states").contains(QStringLiteral("showing")));

    // The buttons by their plain captions, without the mnemonic mark.
    for (const char* caption :
         {"Submit", "Stop", "Make Money", "About", "Check News", "Check Updates", "Help",
          "Select All", "Clear Selection", "Edit Accounts"})
        QVERIFY2(FindAll(window, QStringLiteral("push button"), QLatin1String(caption)).size() == 1,
                 caption);
    Walk(window, [](const TNode& node) {
        if (Text(node, "role") == QLatin1String("push button"))
            QVERIFY2(!Text(node, "name").contains(QLatin1Char('&')),
                     qPrintable(Text(node, "name")));
    });

    // Every article field is labelled by the label the user reads beside it.
    const QList<QPair<QString, QString>> fields = {
        {"text", "ArticleTitle:"}, {"text", "Keywords:"}, {"text", "Author:"},
        {"text", "URL:"},          {"text", "Summary:"},  {"text", "Body:"},
        {"text", "Resource Box:"}, {"text", "Email:"},    {"combo box", QString()}};
    for (const auto& [role, name] : fields) {
        const QString label = name.isNull() ? QStringLiteral("Category:") : name;
        QList<TNode> found = FindAll(window, role, name);
        if (name.isNull()) // a combo box is named by its current entry: find it by its label
            found.removeIf(
                [&](const TNode& n) { return !Strings(n, "labelledBy").contains(label); });
        QVERIFY2(found.size() == 1, qPrintable(label));
        QVERIFY2(Strings(found.first(), "labelledBy").contains(label), qPrintable(label));
    }
    // The log takes the keyboard.
    const QList<TNode> log = FindAll(window, QStringLiteral("text"), QStringLiteral("Log"));
    QCOMPARE(log.size(), 1);
    QVERIFY(Strings(log.first(), "states").contains(QStringLiteral("focusable")));

    // Status and counter: their name is what they show (nothing yet), which a screen reader
    // speaks; their description says what they are.
    for (const char* what : {"Status", "Pending items"}) {
        const QList<TNode> label = Described(window, QLatin1String(what));
        QVERIFY2(label.size() == 1, what);
        QCOMPARE(Text(label.first(), "name"), QString());
    }
}

void TestAccessibility::pendingCounterWhileRunning() {
    const TNode app = FReadings.value(QLatin1String("running")).toObject();
    const QList<TNode> counter = Described(app, QStringLiteral("Pending items"));
    QCOMPARE(counter.size(), 1);
    QCOMPARE(Text(counter.first(), "name"), QStringLiteral("1 pending item(s)"));
}

void TestAccessibility::statusTextWhenStopped() {
    const TNode app = FReadings.value(QLatin1String("stopped")).toObject();
    const QList<TNode> status = Described(app, QStringLiteral("Status"));
    QCOMPARE(status.size(), 1);
    QCOMPARE(Text(status.first(), "name"), QStringLiteral("Process aborted by user"));
    const QList<TNode> counter = Described(app, QStringLiteral("Pending items"));
    QCOMPARE(counter.size(), 1);
    QCOMPARE(Text(counter.first(), "name"), QString());
    // After the run: its summary reads as its text, and the directory says how it ended.
    const QList<TNode> summary =
        Described(app, QStringLiteral("Directories that accepted the article"));
    QCOMPARE(summary.size(), 1);
    QCOMPARE(Text(summary.first(), "name"), QStringLiteral("0 of 1 accepted"));
    QList<TNode> marked;
    Walk(app, [&](const TNode& node) {
        if (Text(node, "role") == QLatin1String("list item") &&
            Text(node, "description") == QLatin1String("Stopped"))
            marked << node;
    });
    QCOMPARE(marked.size(), 1);
    // Still one window after a run: the browser's pages never surface as windows of their own.
    QCOMPARE(app.value(QLatin1String("children")).toArray().size(), 1);
}

INKRIDER_TEST_MAIN(TestAccessibility, QCoreApplication)
#include "tst_accessibility.moc"

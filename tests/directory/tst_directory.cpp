// The directory store on real SQLite files, its seed, and the password vault.
#include "DirectoryFixture.h"
#include "DirectoryStore.h"
#include "PasswordVault.h"
#include "SqlScript.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

namespace {
// The accounts are inserted in the order 3, 1, 2, 4, so a listing that merely followed insertion
// order would fail the order tests. Accounts 1, 3 and 4 share script S1. Account 2 names S9, which
// has no script row, and its login and password are NULL. The doubled quotes in account 4 are SQL
// escaping: the stored address ends in ?a='1'.
const QStringList SampleRows = {
    QStringLiteral(
        "INSERT INTO scripts VALUES ('S1', 'user=%accemail%', 'flgurlweblog\u00ac/login', "
        "'', '', 'flgurlwebreg\u00ac/register.php')"),
    QStringLiteral("INSERT INTO accounts VALUES ('3', 'http://c.example', 'c@x', '', 'S1')"),
    QStringLiteral("INSERT INTO accounts VALUES ('1', 'http://b.example', 'b@x', 'clearpw', 'S1')"),
    QStringLiteral("INSERT INTO accounts VALUES ('2', 'http://a.example', NULL, NULL, 'S9')"),
    QStringLiteral("INSERT INTO accounts VALUES ('4', 'http://q.example/?a=''1''', 'q', '', 'S1')"),
};

// Hidden entries are included so that a leftover journal or temporary file shows up too. QDir
// sorts by name by default, which lets callers compare the result with a fixed list.
QStringList FolderEntries(const QString& path) {
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// An installation's tables as a database file or as the seed it is made from.
QString MakeInstallation(const QString& kind, const QString& folder, const QStringList& rows) {
    // An installation can be made twice in the same folder, as installationUpdate does. The old
    // database has to go first, because the store prefers an existing database to a seed and would
    // never look at the new rows.
    QFile::remove(folder + QStringLiteral("/DB/directory.db"));
    // Both kinds report the same way: an empty string is success, anything else is the error text.
    if (kind == QLatin1String("database"))
        return MakeDirectoryDatabase(folder, rows);
    // The schema goes before the rows, since the INSERT statements need their tables.
    QStringList statements;
    for (const char* statement : DirectorySchema)
        statements << QString::fromLatin1(statement);
    statements << rows;
    QDir().mkpath(folder + QStringLiteral("/DB"));
    // WriteOnly truncates, so a second call replaces the earlier seed instead of adding to it. The
    // join puts a semicolon between statements and the last one gets its own; the file is closed
    // when seed goes out of scope.
    QFile seed(folder + QStringLiteral("/DB/directory.sql"));
    if (!seed.open(QIODevice::WriteOnly) ||
        seed.write((statements.join(QStringLiteral(";\n")) + QStringLiteral(";\n")).toUtf8()) < 0)
        return seed.errorString();
    return {};
}

// Every file of a folder tree with its bytes, to show that nothing in it changed.
QMap<QString, QByteArray> TreeSnapshot(const QString& root) {
    // Keys are paths relative to the root, so comparing two snapshots reveals added, removed and
    // changed files alike. Folders are not recorded: a new empty folder leaves the snapshot equal.
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(root).relativeFilePath(path), ReadFileBytes(path));
    }
    return files;
}
} // namespace

// Qt Test runs the private slots in declaration order, and a slot ending in _data supplies the
// rows for the test of the same name. No test relies on another's files: init() gives every run
// new folders, and the tests then build an installation in Folder(), open a store on it, and
// compare what the store says with what is on disk.
class TestDirectory : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before every test function and again before every data row, so rows
    // cannot see each other's files or vault key.
    void init();

    void vaultRoundTrip_data();
    void vaultRoundTrip();
    void vaultKeyFile();
    void vaultKeyFileOthersCanReadIsRefused_data();
    void vaultKeyFileOthersCanReadIsRefused();
    void vaultClearAndEmptyValues();
    void vaultRejects_data();
    void vaultRejects();
    void vaultOtherUsersKey();
    void vaultUnusableKeyFolder();

    void runSqlScript_data();
    void runSqlScript();

    void listsInAcccodeOrder();
    void codesSortAsNumbers_data();
    void codesSortAsNumbers();
    void emptyTable();
    void joinedRow();
    void addressIsData_data();
    void addressIsData();
    void saveProtectsPassword();
    void sharedScriptKeepsOwnLogins();
    void saveWithoutRowWritesNothing();
    void saveNeverStoresClearWhenVaultFails();
    void twoStoresOnOneFile();

    void openFailures_data();
    void openFailures();
    void missingDatabaseCreatesNothing();
    void createsFromSeed();
    void badSeedLeavesNoDatabase_data();
    void badSeedLeavesNoDatabase();
    void seedFromSqliteDump();
    void seedReachesNothingOutside_data();
    void seedReachesNothingOutside();
    void readOnlyOpenChangesNoFile();

    void separateInstallation_data();
    void separateInstallation();
    void installationUpdate_data();
    void installationUpdate();
    void saveLearnedDirectory_data();
    void saveLearnedDirectory();

private:
    // Stands in for the user's configuration folder, where the vault keeps its key. It is held by
    // pointer so that init() can swap in a new folder.
    std::unique_ptr<QTemporaryDir> FConfig;
    // Holds the installation under test, with its database or seed in the subfolder DB.
    std::unique_ptr<QTemporaryDir> FFolder;
    QString Folder() const { return FFolder->path(); }
    // Not a slot, so Qt Test does not run it as a test.
    std::unique_ptr<TDirectoryStore> OpenSample();
};

void TestDirectory::init() {
    // Assigning a new folder destroys the previous one, which also deletes its files from disk.
    FConfig = std::make_unique<QTemporaryDir>();
    FFolder = std::make_unique<QTemporaryDir>();
    QVERIFY(FConfig->isValid() && FFolder->isValid());
    // The vault finds its key through this variable. Setting it on every run keeps the tests away
    // from the real user's key, starts them without a key, and undoes the change
    // vaultOtherUsersKey makes.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(FConfig->path()));
}

// Makes the sample database in Folder() and opens it. QVERIFY can only be used in functions
// returning void, so failures are printed as warnings and reported as null; callers must verify
// the pointer before using it.
std::unique_ptr<TDirectoryStore> TestDirectory::OpenSample() {
    const QString made = MakeDirectoryDatabase(Folder(), SampleRows);
    if (!made.isEmpty()) {
        qWarning("%s", qPrintable(made));
        return nullptr;
    }
    QString error;
    auto store = TDirectoryStore::Open(Folder(), &error);
    if (!store)
        qWarning("%s", qPrintable(error));
    return store;
}

// The values are ones that careless handling would alter: outer blanks, quotes, SQL wildcards, and
// characters beyond Latin-1, including U+1F511, which takes two QChars.
void TestDirectory::vaultRoundTrip_data() {
    QTest::addColumn<QString>("password");
    QTest::newRow("plain") << "secret";
    QTest::newRow("blanks and symbols") << " p@ss w0rd;'\"%_ ";
    QTest::newRow("non-ASCII") << QString::fromUtf8("p\u00e4ss\u20ac\u4f60\U0001F511");
    // A typed password may itself begin with the vault's prefix. It must be sealed like any other,
    // not mistaken for one that is already protected.
    QTest::newRow("looks protected") << "vault1:not-really";
    QTest::newRow("long") << QString(1000, QLatin1Char('k'));
}

void TestDirectory::vaultRoundTrip() {
    QFETCH(QString, password);
    QString error;
    const std::optional<QString> stored = ProtectPassword(password, &error);
    QVERIFY2(stored, qPrintable(error));
    QVERIFY(stored->startsWith(QStringLiteral("vault1:")));
    // The whole password is looked for, so the row starting with vault1: passes although the
    // stored text begins with the same prefix.
    QVERIFY(!stored->contains(password));
    QVERIFY(IsProtectedPassword(*stored));
    // A failed unprotect returns an empty string, so the error text is compared as well.
    QCOMPARE(UnprotectPassword(*stored, &error), password);
    QCOMPARE(error, QString());
    // A fresh nonce each time: equal passwords do not give equal stored texts.
    QVERIFY(*ProtectPassword(password) != *stored);
}

void TestDirectory::vaultKeyFile() {
    const QString keyPath = FConfig->path() + QStringLiteral("/inkrider/vault.key");
    QCOMPARE(VaultKeyPath(), keyPath);
    // Asking for the path does not make the key; the first ProtectPassword below does.
    QVERIFY(!QFileInfo::exists(keyPath));
    QVERIFY(ProtectPassword(QStringLiteral("a")));
    struct stat info {};
    // The file's mode is read through stat() so that the exact permission bits can be compared.
    // The mask 0777 drops the file type bits, leaving 0600: read and write for the owner, nothing
    // for anyone else.
    QCOMPARE(stat(QFile::encodeName(keyPath).constData(), &info), 0);
    QCOMPARE(int(info.st_mode & 0777), 0600);
    // The key file holds 32 bytes, that is 256 bits, with no header or line end around them.
    QCOMPARE(int(info.st_size), 32);
    const QByteArray key = ReadFileBytes(keyPath);
    // Later protects reuse the key; nothing else is left in the folder.
    const std::optional<QString> second = ProtectPassword(QStringLiteral("b"));
    QVERIFY(second);
    QCOMPARE(ReadFileBytes(keyPath), key);
    // The folder listing includes hidden files, so a temporary file left over from writing the key
    // would fail here.
    QCOMPARE(FolderEntries(FConfig->path() + QStringLiteral("/inkrider")),
             QStringList{QStringLiteral("vault.key")});
    QCOMPARE(UnprotectPassword(*second), QStringLiteral("b"));
}

// Every mode keeps the owner's 0600 and adds at least one bit for group or others. 0610 gives the
// group neither reading nor writing, yet it must be refused too: any bit within 0077 is too many.
void TestDirectory::vaultKeyFileOthersCanReadIsRefused_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("readable by all") << 0644;
    QTest::newRow("readable by the group") << 0640;
    QTest::newRow("writable by others") << 0602;
    QTest::newRow("group may only enter") << 0610;
}

// Neither used nor replaced: the passwords protected with it must stay readable once it is
// made private again.
void TestDirectory::vaultKeyFileOthersCanReadIsRefused() {
    QFETCH(int, mode);
    // The key is made with private permissions here and loosened afterwards, so the stored value
    // is a good one and the mode alone causes the refusal.
    const std::optional<QString> stored = ProtectPassword(QStringLiteral("secret"));
    QVERIFY(stored);
    const QByteArray key = ReadFileBytes(VaultKeyPath());
    QCOMPARE(chmod(QFile::encodeName(VaultKeyPath()).constData(), mode_t(mode)), 0);
    QString error;
    QCOMPARE(UnprotectPassword(*stored, &error), QString());
    // The mode is formatted in base 8, so 0644, which is 420 in decimal, must appear in the
    // message as 644.
    QVERIFY2(error.contains(
                 QStringLiteral("can be read or changed by other users (mode %1)").arg(mode, 0, 8)),
             qPrintable(error));
    QVERIFY(error.contains(VaultKeyPath()));
    // Protecting is refused as well. A new password sealed with an exposed key would be no better
    // off than the old ones, and the message tells the user which command helps.
    QVERIFY(!ProtectPassword(QStringLiteral("other"), &error));
    QVERIFY(error.contains(QStringLiteral("chmod 600")));
    // The key file must not be regenerated in answer to the wrong mode: a new key would make every
    // stored password unreadable.
    QCOMPARE(ReadFileBytes(VaultKeyPath()), key);
    QCOMPARE(chmod(QFile::encodeName(VaultKeyPath()).constData(), 0600), 0);
    QCOMPARE(UnprotectPassword(*stored, &error), QStringLiteral("secret"));
}

void TestDirectory::vaultClearAndEmptyValues() {
    QString error;
    // The result is an optional that holds an empty string, not an empty optional. The first means
    // there is nothing to protect, the second that protecting failed.
    QCOMPARE(ProtectPassword(QString(), &error), std::optional<QString>(QString()));
    QCOMPARE(UnprotectPassword(QString(), &error), QString());
    // A value without the vault1: prefix is taken as clear text and returned unchanged, so
    // databases with unprotected passwords keep working.
    QCOMPARE(UnprotectPassword(QStringLiteral("stored in clear"), &error),
             QStringLiteral("stored in clear"));
    QCOMPARE(error, QString());
    // Neither an empty password nor a clear one needs a key.
    QVERIFY(!QFileInfo::exists(VaultKeyPath()));
}

// Each row turns a good protected value into a bad one.
void TestDirectory::vaultRejects_data() {
    // The column holds a keyword, not the damaged text, because the good value differs on every
    // run. vaultRejects() turns the keyword into the actual damage.
    QTest::addColumn<QString>("damage");
    QTest::newRow("prefix only") << "prefix";
    QTest::newRow("not base64") << "base64";
    QTest::newRow("truncated") << "truncate";
    QTest::newRow("flipped ciphertext byte") << "flip";
    QTest::newRow("flipped tag byte") << "tag";
}

void TestDirectory::vaultRejects() {
    QFETCH(QString, damage);
    const std::optional<QString> stored = ProtectPassword(QStringLiteral("secret"));
    QVERIFY(stored);
    // Seven is the length of the prefix vault1:, and the base64 text of the sealed bytes follows
    // it.
    QByteArray sealed = QByteArray::fromBase64(stored->mid(7).toLatin1());
    QString bad;
    if (damage == QLatin1String("prefix")) {
        bad = QStringLiteral("vault1:");
    } else if (damage == QLatin1String("base64")) {
        // Asterisks are outside the base64 alphabet. QByteArray::fromBase64 skips such characters
        // by default, so a lenient decoder would see empty data here instead of an error.
        bad = QStringLiteral("vault1:***");
    } else if (damage == QLatin1String("truncate")) {
        // Cutting the raw bytes and encoding them again keeps the base64 valid, so the length of
        // the sealed data is what has to be noticed.
        bad = QStringLiteral("vault1:") + QString::fromLatin1(sealed.left(20).toBase64());
    } else if (damage == QLatin1String("flip")) {
        // One flipped bit is enough. The vault must reject the value as a whole and not return a
        // password with one wrong character. The XOR yields an int, hence the cast back to char.
        sealed[13] = char(sealed[13] ^ 1);
        bad = QStringLiteral("vault1:") + QString::fromLatin1(sealed.toBase64());
    } else {
        // The end of the sealed data belongs to the tag, so here the ciphertext is intact and the
        // tag alone no longer matches.
        sealed[sealed.size() - 1] = char(sealed[sealed.size() - 1] ^ 0x80);
        bad = QStringLiteral("vault1:") + QString::fromLatin1(sealed.toBase64());
    }
    QString error;
    // An empty return could also be a genuine empty password. The error text tells the two apart,
    // which is why both are checked.
    QCOMPARE(UnprotectPassword(bad, &error), QString());
    QVERIFY(!error.isEmpty());
}

// Another configuration folder stands for another user. The same stored value is tried first with
// no key there and then with a different key, and the two cases give different errors.
void TestDirectory::vaultOtherUsersKey() {
    const std::optional<QString> stored = ProtectPassword(QStringLiteral("secret"));
    QVERIFY(stored);
    QTemporaryDir other;
    // The vault looks the variable up again on later calls, so changing it within the process is
    // enough to change users. The folder is deleted at the end of the test and the next init()
    // sets the variable anew.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(other.path()));
    QString error;
    QCOMPARE(UnprotectPassword(*stored, &error), QString()); // no key at all
    QVERIFY(error.contains(QStringLiteral("key")));
    QVERIFY(ProtectPassword(QStringLiteral("other"))); // makes the other user's key
    // The new key is well formed but is not the one that sealed the value, so the attempt fails at
    // unprotecting and not at finding a key.
    QCOMPARE(UnprotectPassword(*stored, &error), QString());
    QVERIFY(error.contains(QStringLiteral("cannot be unprotected")));
}

void TestDirectory::vaultUnusableKeyFolder() {
    // A file where the key's folder should be: no key can be made or read.
    QFile blocker(FConfig->path() + QStringLiteral("/inkrider"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString error;
    QVERIFY(!ProtectPassword(QStringLiteral("secret"), &error));
    QVERIFY(!error.isEmpty());

    // A key of the wrong size is reported, not used.
    QVERIFY(QFile::remove(blocker.fileName()));
    // The blocking file is now replaced by a real folder, so the next failure comes from the key
    // file itself.
    QVERIFY(QDir().mkpath(blocker.fileName()));
    QFile shortKey(VaultKeyPath());
    QVERIFY(shortKey.open(QIODevice::WriteOnly));
    shortKey.write("short");
    shortKey.close();
    // The file must be private, 0600, or the vault would refuse it for its mode before its size
    // came into question.
    QVERIFY(shortKey.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QVERIFY(!ProtectPassword(QStringLiteral("secret"), &error));
    QVERIFY(error.contains(QStringLiteral("damaged")));
}

// Each row: a script, run on an empty database; the statement that fails (0: none) and a word of
// its error.
void TestDirectory::runSqlScript_data() {
    // Statements are counted from 1, and a script's own BEGIN counts as one. The expected error is
    // matched as a part of the message, so an empty word fits any text.
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("failing");
    QTest::addColumn<QString>("error");
    const QString table = QStringLiteral("CREATE TABLE t (a);\n");
    QTest::newRow("two statements") << table + "INSERT INTO t VALUES (1);\n" << 0 << "";
    QTest::newRow("last without semicolon") << table + "SELECT 1; SELECT 2" << 0 << "";
    // Semicolons and comment marks inside quotes must not split or shorten a statement. The
    // doubled quote in it''s is the hard part: it does not end the string, so the semicolon after
    // it is still text.
    QTest::newRow("semicolons in quotes")
        << "CREATE TABLE t (a, b, c, d); INSERT INTO t VALUES ('a;b', \"c;d\", 'it''s; ok', "
           "'--x /*y*/');"
        << 0 << "";
    // The trigger contains three semicolons, two of them inside its body, but is one statement.
    // Cutting at the first would hand SQLite an unfinished CREATE TRIGGER.
    QTest::newRow("trigger body with semicolons")
        << table + "CREATE TRIGGER g AFTER INSERT ON t BEGIN UPDATE t SET a = a + 1; "
                   "DELETE FROM t WHERE a > 9; END; INSERT INTO t VALUES (1);"
        << 0 << "";
    // Semicolons in comments do not end statements, and a stretch holding nothing but blanks or
    // comments is no error. The script also ends in a comment, with no statement after it.
    QTest::newRow("comments and empty statements")
        << "-- seed; of the demo\n" + table + "SELECT 1; /* a; b */ ; ;\n-- end;" << 0 << "";
    QTest::newRow("transaction of its own")
        << "BEGIN TRANSACTION;\n" + table + "COMMIT;" << 0 << "";
    // BEGIN is statement 1, CREATE TABLE 2, the good INSERT 3 and the broken one 4. The script's
    // transaction is still open at that point and has to be closed for it.
    QTest::newRow("error late, its transaction rolled back")
        << "BEGIN;\n" + table + "INSERT INTO t VALUES (1);\nINSERT INTO;\nCOMMIT;" << 4
        << "syntax error";
    // The quote runs to the end of the text, so the second SELECT is part of the string and the
    // failure belongs to statement 1.
    QTest::newRow("unclosed quote") << "SELECT 'a; SELECT 2;" << 1 << "unrecognized token";
    QTest::newRow("attach") << "ATTACH DATABASE ':memory:' AS other;" << 1 << "not authorized";
    QTest::newRow("detach") << "DETACH DATABASE main;" << 1 << "not authorized";
    // CREATE TABLE is statement 1, so the refusal falls on statement 2. The message for VACUUM is
    // worded differently from the one for ATTACH, hence the other search word.
    QTest::newRow("vacuum, which works on an attached copy")
        << table + "VACUUM;" << 2 << "authorization";
    QTest::newRow("vacuum into") << table + "VACUUM INTO ':memory:';" << 2 << "authorization";
    QTest::newRow("pragma beyond the database")
        << "PRAGMA foreign_keys=OFF; PRAGMA journal_mode=WAL;" << 2 << "not authorized";
    QTest::newRow("extension") << "SELECT load_extension('libevil');" << 1 << "not authorized";
}

void TestDirectory::runSqlScript() {
    QFETCH(QString, script);
    QFETCH(int, failing);
    QFETCH(QString, error);
    // Qt keeps connections in a list by name for the whole process, so a unique name keeps this
    // one from replacing another.
    const QString name = QUuid::createUuid().toString();
    {
        // The inner block destroys the connection object and its query before removeDatabase()
        // below. Qt warns that the connection is still in use if either outlives it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        const TSqlScriptResult result = RunSqlScript(db, script);
        QCOMPARE(result.Ok, failing == 0);
        // A script that succeeds reports statement 0, the same value the rows use for no failure.
        QCOMPARE(result.Statement, failing);
        QVERIFY2(result.Error.contains(error), qPrintable(result.Error));
        // The connection is left as it was found: no transaction open, no authorizer in the way.
        QSqlQuery query(db);
        QVERIFY2(query.exec(QStringLiteral("PRAGMA journal_mode")),
                 qPrintable(query.lastError().text()));
        // SQLite does not nest transactions: BEGIN fails if the script left one open.
        QVERIFY(query.exec(QStringLiteral("BEGIN")));
        QVERIFY(query.exec(QStringLiteral("ROLLBACK")));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void TestDirectory::listsInAcccodeOrder() {
    auto store = OpenSample();
    QVERIFY(store);
    QString error;
    const std::optional<QStringList> urls = store->DirectoryUrls(&error);
    QVERIFY2(urls, qPrintable(error));
    // By code the order is 1, 2, 3, 4, which gives b, a, c, q. The address a.example is listed
    // although its script S9 does not exist.
    QCOMPARE(*urls, (QStringList{"http://b.example", "http://a.example", "http://c.example",
                                 "http://q.example/?a='1'"}));
}

void TestDirectory::codesSortAsNumbers_data() {
    QTest::addColumn<QString>("kind");  // the installation as a database file or as its seed
    QTest::addColumn<bool>("separate"); // read through the user's copy of the accounts
    // Two kinds times two layouts make four rows, named for example "seed" and "seed, user's
    // copy".
    for (const char* kind : {"database", "seed"})
        for (const bool separate : {false, true})
            QTest::addRow("%s%s", kind, separate ? ", user's copy" : "") << kind << separate;
}

// Codes that are numbers sort as numbers, text or integer, in the installation's tables and in
// the user's copy alike; other codes come after them, as text.
void TestDirectory::codesSortAsNumbers() {
    QFETCH(QString, kind);
    QFETCH(bool, separate);
    QStringList rows = {QStringLiteral("INSERT INTO scripts VALUES ('S1', '', '', '', '', '')")};
    // Quoted codes are text literals and 11 is an integer literal. ' 3 ' has blanks around the
    // digit and must still count as a number. The rows are deliberately out of order.
    for (const QString code : {"'10'", "'2'", "'b'", "11", "' 3 '", "'1'", "'a'", "'20'"})
        rows << QStringLiteral("INSERT INTO accounts VALUES (%1, 'http://%2.example', '', '', "
                               "'S1')")
                    .arg(code, QString(code).remove(QLatin1Char('\'')).trimmed());
    const QString installation = Folder() + QStringLiteral("/share/inkrider");
    QVERIFY(MakeInstallation(kind, installation, rows).isEmpty());
    // Portable() describes an installation that is used in place. Pointing Data elsewhere makes
    // the store keep the user's accounts in that folder and leave the installation as it is.
    TInstallationFolders folders = TInstallationFolders::Portable(installation);
    if (separate)
        folders.Data = Folder() + QStringLiteral("/data/inkrider/");
    QString error;
    auto store = TDirectoryStore::Open(folders, &error);
    QVERIFY2(store, qPrintable(error));
    // Sorted as text, 10 and 11 would come before 2. As numbers they follow 3, and the codes a and
    // b come last.
    const QStringList expected = {"http://1.example",  "http://2.example",  "http://3.example",
                                  "http://10.example", "http://11.example", "http://20.example",
                                  "http://a.example",  "http://b.example"};
    QCOMPARE(*store->DirectoryUrls(&error), expected);
    const std::optional<QList<TAccountRow>> accounts = store->Accounts(&error);
    QVERIFY2(accounts, qPrintable(error));
    QStringList listed;
    for (const TAccountRow& row : *accounts)
        listed << row.accurl;
    QCOMPARE(listed, expected);
    // A directory added now goes after the last number, not among them.
    TDirectoryRow row;
    row.accurl = QStringLiteral("http://21.example");
    row.scrcode = QStringLiteral("S21");
    QVERIFY2(store->SaveDirectory(row, QString(), &error), qPrintable(error));
    QStringList withNew = expected;
    // Six numeric codes, 1, 2, 3, 10, 11 and 20, fill positions 0 to 5, so the new directory
    // belongs at position 6, just before a.
    withNew.insert(6, QStringLiteral("http://21.example"));
    QCOMPARE(*store->DirectoryUrls(&error), withNew);
    // Opened again, as at the next start.
    store.reset();
    store = TDirectoryStore::Open(folders, &error);
    QVERIFY2(store, qPrintable(error));
    QCOMPARE(*store->DirectoryUrls(&error), withNew);
}

void TestDirectory::emptyTable() {
    QCOMPARE(MakeDirectoryDatabase(Folder(), {}), QString());
    QString error;
    auto store = TDirectoryStore::Open(Folder(), &error);
    QVERIFY2(store, qPrintable(error));
    const std::optional<QStringList> urls = store->DirectoryUrls(&error);
    // An empty table gives a list without entries. An empty optional would mean that the query
    // failed, so the two are checked separately.
    QVERIFY(urls);
    QVERIFY(urls->isEmpty());
    QVERIFY(!store->DirectoryRow(QStringLiteral("http://b.example")).Found);
}

void TestDirectory::joinedRow() {
    auto store = OpenSample();
    QVERIFY(store);
    // The row joins the account with its script through scrcode, so one lookup brings the login
    // data and the script fields together.
    const TDirectoryRowResult row = store->DirectoryRow(QStringLiteral("http://b.example"));
    QCOMPARE(row.Error, QString());
    QVERIFY(row.Found);
    QCOMPARE(row.Row.acccode, QStringLiteral("1"));
    QCOMPARE(row.Row.accurl, QStringLiteral("http://b.example"));
    QCOMPARE(row.Row.accemail, QStringLiteral("b@x"));
    // The password comes back exactly as stored; the store does not unprotect it. That is left to
    // the caller, who uses UnprotectPassword.
    QCOMPARE(row.Row.accpassword, QStringLiteral("clearpw"));
    QCOMPARE(row.Row.scrcode, QStringLiteral("S1"));
    QCOMPARE(row.Row.scrlogfields, QStringLiteral("user=%accemail%"));
    QCOMPARE(row.Row.scrlogflags, QString::fromUtf8("flgurlweblog\u00ac/login"));
    QCOMPARE(row.Row.scrsubmfields, QString());
    QCOMPARE(row.Row.scrregflags, QString::fromUtf8("flgurlwebreg\u00ac/register.php"));

    // Listed, but without a script row the join finds nothing.
    const TDirectoryRowResult orphan = store->DirectoryRow(QStringLiteral("http://a.example"));
    // A missing row is an ordinary result: Found is false and Error stays empty.
    QCOMPARE(orphan.Error, QString());
    QVERIFY(!orphan.Found);

    QString error;
    const auto scripts = store->Scripts(&error);
    QVERIFY(scripts);
    // S1 is listed once although three accounts use it, since scripts are read from their own
    // table and not through the join.
    QCOMPARE(scripts->size(), 1);
    QCOMPARE(scripts->first().scrregflags, QString::fromUtf8("flgurlwebreg\u00ac/register.php"));
}

// Each row: an address looked up, and whether it must find a row.
void TestDirectory::addressIsData_data() {
    // The address has to reach SQLite as a value and be compared exactly. Spliced into the SQL
    // text, the first two rows would match everything or delete the accounts; compared with LIKE,
    // the wildcard and the case rows would match as well.
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("found");
    QTest::newRow("quote trick") << "x' OR '1'='1" << false;
    QTest::newRow("statement break") << "'; DELETE FROM accounts; --" << false;
    QTest::newRow("LIKE wildcards") << "http://%" << false;
    QTest::newRow("case differs") << "HTTP://B.EXAMPLE" << false;
    QTest::newRow("trailing blank") << "http://b.example " << false;
    QTest::newRow("quotes in a stored address") << "http://q.example/?a='1'" << true;
}

void TestDirectory::addressIsData() {
    QFETCH(QString, address);
    QFETCH(bool, found);
    auto store = OpenSample();
    QVERIFY(store);
    const TDirectoryRowResult row = store->DirectoryRow(address);
    QCOMPARE(row.Error, QString());
    QCOMPARE(row.Found, found);
    // Starts as true so that the store has to write false itself when no row matches.
    bool updated = true;
    QString error;
    QVERIFY2(store->UpdateAccount(address, QStringLiteral("new"), QString(), &updated, &error),
             qPrintable(error));
    QCOMPARE(updated, found);
    // Nothing else was touched, and every row is still there.
    QCOMPARE(store->DirectoryUrls(&error)->size(), 4);
    // The address b.example resembles several of the tried ones, so a loose comparison in the
    // update would show here as a changed login.
    QCOMPARE(
        ReadAccountColumn(Folder(), QStringLiteral("http://b.example"), QStringLiteral("accemail")),
        QStringLiteral("b@x"));
}

void TestDirectory::saveProtectsPassword() {
    auto store = OpenSample();
    QVERIFY(store);
    // Stored in clear, read unchanged.
    QCOMPARE(
        UnprotectPassword(store->DirectoryRow(QStringLiteral("http://b.example")).Row.accpassword),
        QStringLiteral("clearpw"));

    bool found = false;
    QString error;
    QVERIFY(store->UpdateAccount(QStringLiteral("http://b.example"), QStringLiteral("me@x"),
                                 QStringLiteral("n3w-secret"), &found, &error));
    QVERIFY(found);
    // Reads the column from the database file directly, so the check does not depend on how the
    // store presents the row.
    const QString stored = ReadAccountColumn(Folder(), QStringLiteral("http://b.example"),
                                             QStringLiteral("accpassword"));
    QVERIFY(IsProtectedPassword(stored));
    QCOMPARE(UnprotectPassword(stored), QStringLiteral("n3w-secret"));
    const TDirectoryRowResult row = store->DirectoryRow(QStringLiteral("http://b.example"));
    QCOMPARE(row.Row.accemail, QStringLiteral("me@x"));
    QCOMPARE(UnprotectPassword(row.Row.accpassword), QStringLiteral("n3w-secret"));
    // The store is closed first so that everything it wrote is in the file when its raw bytes are
    // searched.
    store.reset();
    QVERIFY(!ReadFileBytes(Folder() + QStringLiteral("/DB/directory.db")).contains("n3w-secret"));

    // An empty password stays empty.
    store = TDirectoryStore::Open(Folder(), &error);
    // Saving an empty password replaces the protected one from above with an empty value; it does
    // not mean keep the old one.
    QVERIFY(store->UpdateAccount(QStringLiteral("http://b.example"), QStringLiteral("me@x"),
                                 QString(), &found, &error));
    QCOMPARE(store->DirectoryRow(QStringLiteral("http://b.example")).Row.accpassword, QString());
}

// b.example and c.example both use script S1. Logins belong to the account row, so saving one
// directory's login must not reach the other through the shared script.
void TestDirectory::sharedScriptKeepsOwnLogins() {
    auto store = OpenSample();
    QVERIFY(store);
    bool found = false;
    QString error;
    QVERIFY(store->UpdateAccount(QStringLiteral("http://c.example"), QStringLiteral("c-login"),
                                 QStringLiteral("c-pass"), &found, &error));
    const TDirectoryRowResult b = store->DirectoryRow(QStringLiteral("http://b.example"));
    const TDirectoryRowResult c = store->DirectoryRow(QStringLiteral("http://c.example"));
    QVERIFY(b.Found && c.Found);
    QCOMPARE(b.Row.scrcode, c.Row.scrcode);
    QCOMPARE(b.Row.accemail, QStringLiteral("b@x"));
    QCOMPARE(UnprotectPassword(b.Row.accpassword), QStringLiteral("clearpw"));
    QCOMPARE(c.Row.accemail, QStringLiteral("c-login"));
    QCOMPARE(UnprotectPassword(c.Row.accpassword), QStringLiteral("c-pass"));
}

void TestDirectory::saveWithoutRowWritesNothing() {
    auto store = OpenSample();
    QVERIFY(store);
    const QByteArray before = ReadFileBytes(Folder() + QStringLiteral("/DB/directory.db"));
    // Set to true beforehand, so the later check proves that the store cleared it.
    bool found = true;
    QString error;
    // Finding no row is not a failure: the call returns true, and found is what tells the caller
    // that nothing was saved.
    QVERIFY(store->UpdateAccount(QStringLiteral("http://nowhere.example"), QStringLiteral("x"),
                                 QStringLiteral("y"), &found, &error));
    QVERIFY(!found);
    QCOMPARE(error, QString());
    // Comparing the whole file shows that an update without a match leaves even SQLite's own
    // header fields alone.
    QCOMPARE(ReadFileBytes(Folder() + QStringLiteral("/DB/directory.db")), before);

    // An account without a script row is still saved: the update needs no join.
    QVERIFY(store->UpdateAccount(QStringLiteral("http://a.example"), QStringLiteral("a-login"),
                                 QString(), &found, &error));
    QVERIFY(found);
    QCOMPARE(
        ReadAccountColumn(Folder(), QStringLiteral("http://a.example"), QStringLiteral("accemail")),
        QStringLiteral("a-login"));
}

void TestDirectory::saveNeverStoresClearWhenVaultFails() {
    auto store = OpenSample();
    QVERIFY(store);
    // The same obstacle as in vaultUnusableKeyFolder(): with a file in place of the key's folder,
    // no key can be made. None exists yet either, as the sample's passwords are in clear.
    QFile blocker(FConfig->path() + QStringLiteral("/inkrider"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    bool found = true;
    QString error;
    QVERIFY(!store->UpdateAccount(QStringLiteral("http://b.example"), QStringLiteral("new"),
                                  QStringLiteral("typed-secret"), &found, &error));
    QVERIFY(error.contains(QStringLiteral("http://b.example")));
    // Error texts may end up in logs or on screen, so they name the address but must not repeat
    // the typed password.
    QVERIFY(!error.contains(QStringLiteral("typed-secret")));
    // The old password and the old login both stay. Saving the new login alone would leave a pair
    // that never belonged together.
    QCOMPARE(ReadAccountColumn(Folder(), QStringLiteral("http://b.example"),
                               QStringLiteral("accpassword")),
             QStringLiteral("clearpw"));
    QCOMPARE(
        ReadAccountColumn(Folder(), QStringLiteral("http://b.example"), QStringLiteral("accemail")),
        QStringLiteral("b@x"));
}

// Each store must have a connection of its own. If they shared one, closing the second would cut
// off the first, and the last comparison would fail.
void TestDirectory::twoStoresOnOneFile() {
    auto first = OpenSample();
    QVERIFY(first);
    QString error;
    auto second = TDirectoryStore::Open(Folder(), &error);
    QVERIFY2(second, qPrintable(error));
    bool found = false;
    QVERIFY(second->UpdateAccount(QStringLiteral("http://c.example"), QStringLiteral("two"),
                                  QString(), &found, &error));
    second.reset(); // closing one leaves the other working
    // The first store sees a change made through the second after it was opened, so it reads the
    // file on demand and not from a copy taken at opening.
    QCOMPARE(first->DirectoryRow(QStringLiteral("http://c.example")).Row.accemail,
             QStringLiteral("two"));
}

// Each row: what stands at DB/directory.db, and a word the error must contain.
void TestDirectory::openFailures_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("separate"); // the user's data apart from the installation
    // Every kind of damage is tried with both layouts, which makes eight rows, since reading an
    // installation apart from the user's data must report the same faults.
    for (const bool separate : {false, true}) {
        const char* apart = separate ? ", data apart" : "";
        QTest::addRow("not a database%s", apart) << "garbage"
                                                 << "Cannot read" << separate;
        QTest::addRow("a folder%s", apart) << "folder"
                                           << "not a file" << separate;
        QTest::addRow("no scripts table%s", apart) << "noscripts"
                                                   << "no table scripts" << separate;
        QTest::addRow("column missing%s", apart) << "nocolumn"
                                                 << "no column accpassword" << separate;
    }
}

void TestDirectory::openFailures() {
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    const QString dbPath = Folder() + QStringLiteral("/DB/directory.db");
    QVERIFY(QDir().mkpath(Folder() + QStringLiteral("/DB")));
    if (kind == QLatin1String("garbage")) {
        QFile file(dbPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 4096 bytes of text fill a page of common size but lack SQLite's file header. SQLite
        // opens files lazily, so such damage may not show until the first read.
        file.write(QByteArray(4096, 'z'));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(dbPath));
    } else if (kind == QLatin1String("noscripts")) {
        // The final false makes the given statements the whole database. The table accounts is
        // there, and scripts is left out.
        QCOMPARE(MakeDirectoryDatabase(Folder(), {QString::fromLatin1(DirectorySchema[0])}, false),
                 QString());
    } else {
        QCOMPARE(MakeDirectoryDatabase(
                     Folder(),
                     {QStringLiteral("CREATE TABLE accounts (acccode, accurl, accemail, scrcode)"),
                      QString::fromLatin1(DirectorySchema[1])},
                     false),
                 QString());
    }
    QFETCH(bool, separate);
    TInstallationFolders folders = TInstallationFolders::Portable(Folder());
    // Declared outside the if so that the folder lasts until the end of the test; a QTemporaryDir
    // deletes its folder when destroyed.
    QTemporaryDir data;
    if (separate)
        folders.Data = data.path() + QStringLiteral("/");
    QString error;
    QVERIFY(!TDirectoryStore::Open(folders, &error));
    QVERIFY2(error.contains(expected), qPrintable(error));
    // The message names the installation's database in both layouts, since that is the damaged
    // file, not the user's copy.
    QVERIFY(error.contains(dbPath));
}

void TestDirectory::missingDatabaseCreatesNothing() {
    QString error;
    QVERIFY(!TDirectoryStore::Open(Folder(), &error));
    QVERIFY(error.contains(QStringLiteral("missing")));
    // SQLite makes a missing file when it opens one for writing, so the store has to look for the
    // file first. Neither the folder DB nor an empty database may appear.
    QVERIFY(FolderEntries(Folder()).isEmpty());

    QVERIFY(QDir().mkpath(Folder() + QStringLiteral("/DB")));
    // Now the folder exists but holds neither database nor seed, which must fail just as cleanly.
    QVERIFY(!TDirectoryStore::Open(Folder(), &error));
    QVERIFY(FolderEntries(Folder() + QStringLiteral("/DB")).isEmpty());
}

void TestDirectory::createsFromSeed() {
    QVERIFY(QDir().mkpath(Folder() + QStringLiteral("/DB")));
    // Windows-1252 bytes for the separators, a comment and a quoted semicolon.
    const QByteArray seed =
        "-- demo directories\r\n"
        "CREATE TABLE accounts (acccode TEXT, accurl TEXT, accemail TEXT, accpassword TEXT, "
        "scrcode TEXT);\r\n"
        "CREATE TABLE scripts (scrcode TEXT, scrlogfields TEXT, scrlogflags TEXT, "
        "scrsubmfields TEXT, scrsubmflags TEXT, scrregflags TEXT);\r\n"
        "INSERT INTO scripts VALUES ('S1', 'a=%x%\xa7"
        "b=%y%', 'flgokweblog\xacWelcome; back', "
        "'', '', 'flgurlwebreg\xac/join');\r\n"
        "INSERT INTO accounts VALUES ('2', 'http://two.example', '', '', 'S1');\r\n"
        "INSERT INTO accounts VALUES ('1', 'http://one.example', 'me', 'pw', 'S1');\r\n";
    QFile file(Folder() + QStringLiteral("/DB/directory.sql"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(seed);
    file.close();

    QString error;
    auto store = TDirectoryStore::Open(Folder(), &error);
    QVERIFY2(store, qPrintable(error));
    // The seed inserts code 2 before code 1, so the order shown comes from sorting.
    QCOMPARE(*store->DirectoryUrls(&error),
             (QStringList{"http://one.example", "http://two.example"}));
    const TDirectoryRowResult row = store->DirectoryRow(QStringLiteral("http://one.example"));
    QVERIFY(row.Found);
    QCOMPARE(row.Row.scrlogfields, QString::fromUtf8("a=%x%\u00a7b=%y%"));
    QCOMPARE(row.Row.scrlogflags, QString::fromUtf8("flgokweblog\u00acWelcome; back"));
    // The database now stands beside the seed, and no journal or temporary file from building it
    // remains.
    QCOMPARE(FolderEntries(Folder() + QStringLiteral("/DB")),
             (QStringList{"directory.db", "directory.sql"}));

    // From now on the database is used as it is; the seed no longer matters.
    bool found = false;
    QVERIFY(store->UpdateAccount(QStringLiteral("http://two.example"), QStringLiteral("kept"),
                                 QString(), &found, &error));
    store.reset();
    // If the store rebuilt the database from the seed at each start, the login saved above would
    // be lost here.
    store = TDirectoryStore::Open(Folder(), &error);
    QVERIFY(store);
    QCOMPARE(store->DirectoryRow(QStringLiteral("http://two.example")).Row.accemail,
             QStringLiteral("kept"));
}

void TestDirectory::badSeedLeavesNoDatabase_data() {
    QTest::addColumn<QByteArray>("seed");
    QTest::addColumn<QString>("expected");
    // Two CREATE TABLE statements and a good INSERT come first, so the broken INSERT is statement
    // 4. By then the tables and a row exist and must be discarded.
    QTest::newRow("syntax error late")
        << QByteArray(QByteArray(DirectorySchema[0]) + ";\n" + DirectorySchema[1] +
                      ";\nINSERT INTO accounts VALUES ('1', 'u', '', '', 'S');\nINSERT INTO;\n")
        << "statement 4";
    // All of the SQL in this row is valid; what fails is the check of the finished tables. The
    // empty seed fails the same way, at accounts, the first table looked for.
    QTest::newRow("missing table")
        << QByteArray(QByteArray(DirectorySchema[0]) + ";\n") << "no table scripts";
    QTest::newRow("empty seed") << QByteArray() << "no table accounts";
}

void TestDirectory::badSeedLeavesNoDatabase() {
    QFETCH(QByteArray, seed);
    QFETCH(QString, expected);
    QVERIFY(QDir().mkpath(Folder() + QStringLiteral("/DB")));
    QFile file(Folder() + QStringLiteral("/DB/directory.sql"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(seed);
    file.close();
    QString error;
    QVERIFY(!TDirectoryStore::Open(Folder(), &error));
    QVERIFY2(error.contains(expected), qPrintable(error));
    // A half-made database left here would be taken as it is at the next start, and the seed, even
    // once corrected, would be ignored.
    QCOMPARE(FolderEntries(Folder() + QStringLiteral("/DB")),
             QStringList{QStringLiteral("directory.sql")});
}

void TestDirectory::separateInstallation_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("database") << "database";
    QTest::newRow("seed") << "seed";
}

// The installation's files are read and never written; the user's logins go to the data folder.
void TestDirectory::separateInstallation() {
    QFETCH(QString, kind);
    const QString installation = Folder() + QStringLiteral("/share/inkrider");
    QVERIFY2(MakeInstallation(kind, installation, SampleRows).isEmpty(), "installation");
    // Taken before the first open, so anything that opening alone might write is covered too.
    const QMap<QString, QByteArray> before = TreeSnapshot(installation);
    TInstallationFolders folders = TInstallationFolders::Portable(installation);
    folders.Data = Folder() + QStringLiteral("/data/inkrider/");

    QString error;
    auto store = TDirectoryStore::Open(folders, &error);
    QVERIFY2(store, qPrintable(error));
    QCOMPARE(*store->DirectoryUrls(&error),
             (QStringList{"http://b.example", "http://a.example", "http://c.example",
                          "http://q.example/?a='1'"}));
    QCOMPARE(store->DirectoryRow(QStringLiteral("http://b.example")).Row.accpassword,
             QStringLiteral("clearpw"));
    QVERIFY(!store->DirectoryRow(QStringLiteral("http://a.example")).Found); // no script S9
    bool found = false;
    QVERIFY2(store->UpdateAccount(QStringLiteral("http://b.example"), QStringLiteral("new@x"),
                                  QStringLiteral("newpw"), &found, &error),
             qPrintable(error));
    QVERIFY(found);
    // Closing and opening again makes the store bring the installation and the user's copy
    // together a second time, which must not overwrite the saved login.
    store.reset();

    store = TDirectoryStore::Open(folders, &error);
    QVERIFY2(store, qPrintable(error));
    const TDirectoryRowResult row = store->DirectoryRow(QStringLiteral("http://b.example"));
    QVERIFY(row.Found);
    QCOMPARE(row.Row.accemail, QStringLiteral("new@x"));
    QCOMPARE(UnprotectPassword(row.Row.accpassword), QStringLiteral("newpw"));
    QCOMPARE(row.Row.scrlogfields, QStringLiteral("user=%accemail%"));
    // Looks in the data folder's own database, which shows where the update went.
    QCOMPARE(ReadAccountColumn(folders.Data, QStringLiteral("http://b.example"),
                               QStringLiteral("accemail")),
             QStringLiteral("new@x"));
    QCOMPARE(TreeSnapshot(installation), before);
}

void TestDirectory::installationUpdate_data() {
    // The same two kinds of installation apply, so the rows are shared.
    separateInstallation_data();
}

// A new version of the installation brings its scripts, directories and order; the logins the
// user saved stay.
void TestDirectory::installationUpdate() {
    QFETCH(QString, kind);
    const QString installation = Folder() + QStringLiteral("/share/inkrider");
    QVERIFY2(MakeInstallation(kind, installation, SampleRows).isEmpty(), "installation");
    TInstallationFolders folders = TInstallationFolders::Portable(installation);
    folders.Data = Folder() + QStringLiteral("/data/inkrider/");
    QString error;
    bool found = false;
    {
        // The block closes the store before the installation's files are replaced. Saving a login
        // for c.example makes it differ from both the old and the new installation.
        auto store = TDirectoryStore::Open(folders, &error);
        QVERIFY2(store, qPrintable(error));
        QVERIFY(store->UpdateAccount(QStringLiteral("http://c.example"), QStringLiteral("mine"),
                                     QString(), &found, &error));
    }
    const QStringList updated = {
        QStringLiteral("INSERT INTO scripts VALUES ('S1', 'login=%accemail%', "
                       "'flgurlweblog\u00ac/signin', '', '', '')"),
        QStringLiteral("INSERT INTO scripts VALUES ('S2', 'name=%accemail%', '', '', '', '')"),
        QStringLiteral("INSERT INTO accounts VALUES ('0', 'http://c.example', '', '', 'S1')"),
        QStringLiteral("INSERT INTO accounts VALUES ('1', 'http://b.example', '', '', 'S2')"),
        QStringLiteral("INSERT INTO accounts VALUES ('5', 'http://d.example', 'd@x', '', 'S1')"),
    };
    QVERIFY2(MakeInstallation(kind, installation, updated).isEmpty(), "update");

    auto store = TDirectoryStore::Open(folders, &error);
    QVERIFY2(store, qPrintable(error));
    // Directories the update no longer lists keep their place and login in the user's copy.
    QCOMPARE(*store->DirectoryUrls(&error),
             (QStringList{"http://c.example", "http://b.example", "http://a.example",
                          "http://q.example/?a='1'", "http://d.example"}));
    const TDirectoryRowResult c = store->DirectoryRow(QStringLiteral("http://c.example"));
    // The update ships an empty login for c.example, and the user's own wins. The script fields
    // come from the new S1.
    QCOMPARE(c.Row.accemail, QStringLiteral("mine"));
    QCOMPARE(c.Row.scrlogfields, QStringLiteral("login=%accemail%"));
    QCOMPARE(c.Row.scrlogflags, QString::fromUtf8("flgurlweblog\u00ac/signin"));
    const TDirectoryRowResult b = store->DirectoryRow(QStringLiteral("http://b.example"));
    // The user never saved a login for b.example, but b@x was already in the user's copy, so the
    // update's empty value does not replace it. Its script code does move from S1 to S2.
    QCOMPARE(b.Row.accemail, QStringLiteral("b@x"));
    QCOMPARE(b.Row.scrcode, QStringLiteral("S2"));
    QCOMPARE(b.Row.scrlogfields, QStringLiteral("name=%accemail%"));
    // A directory that is new to the user's copy arrives with the login the installation gives it.
    QCOMPARE(store->DirectoryRow(QStringLiteral("http://d.example")).Row.accemail,
             QStringLiteral("d@x"));
}

void TestDirectory::seedFromSqliteDump() {
    // Made by the sqlite3 shell's .dump: a pragma, its own transaction, a trigger and a view.
    QVERIFY(QDir().mkpath(Folder() + QStringLiteral("/DB")));
    // INKRIDER_TEST_DATA is a string macro, so it joins with the literal next to it into one path.
    QVERIFY(QFile::copy(QStringLiteral(INKRIDER_TEST_DATA "/seeds/sqlite-dump.sql"),
                        Folder() + QStringLiteral("/DB/directory.sql")));
    QString error;
    auto store = TDirectoryStore::Open(Folder(), &error);
    QVERIFY2(store, qPrintable(error));
    QCOMPARE(*store->DirectoryUrls(&error),
             (QStringList{"http://one.example/?a='1'", "http://two.example"}));
    const TDirectoryRowResult row = store->DirectoryRow(QStringLiteral("http://two.example"));
    QVERIFY(row.Found);
    QCOMPARE(row.Row.scrlogflags, QString::fromUtf8("flgurlweblog\u00ac/login.php\u00a7flgokweblog"
                                                    "\u00acWelcome; back"));
    bool found = false;
    QVERIFY(store->UpdateAccount(QStringLiteral("http://two.example"), QStringLiteral("me"),
                                 QString(), &found, &error));
    store.reset();
    // The trigger came in whole: the update above went through it.
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(Folder() + QStringLiteral("/DB/directory.db"));
        QVERIFY(db.open());
        QSqlQuery query(db);
        // The table changes comes from the dump and is filled by its trigger, so the order by id
        // shows the seed's row first and then the update made above.
        QVERIFY(query.exec(QStringLiteral("SELECT accurl, at FROM changes ORDER BY id")));
        QStringList changes;
        while (query.next())
            changes << query.value(0).toString() + QLatin1Char('|') + query.value(1).toString();
        // Both texts hold characters a careless splitter would trip over: comment marks in the
        // seed's row and a semicolon in the one written by the trigger.
        QCOMPARE(changes, (QStringList{"seed|made -- here /* not a comment */",
                                       "http://two.example|updated; once"}));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Each row: statements after the schema that would touch a file outside the database.
void TestDirectory::seedReachesNothingOutside_data() {
    QTest::addColumn<QString>("statements");
    // The %1 is replaced by a path in a separate temporary folder, which the test then looks at.
    QTest::newRow("attach") << "ATTACH DATABASE '%1' AS o; CREATE TABLE o.t (a);";
    QTest::newRow("vacuum into") << "VACUUM INTO '%1';";
    QTest::newRow("pragma naming a folder") << "PRAGMA temp_store_directory = '%1';";
}

void TestDirectory::seedReachesNothingOutside() {
    QFETCH(QString, statements);
    QTemporaryDir outside;
    const QString target = outside.filePath(QStringLiteral("taken.db"));
    QVERIFY(QDir().mkpath(Folder() + QStringLiteral("/DB")));
    WriteFile(Folder() + QStringLiteral("/DB/directory.sql"),
              QByteArray(DirectorySchema[0]) + ";\n" + DirectorySchema[1] + ";\n" +
                  "PRAGMA foreign_keys=OFF;\n" + statements.arg(target).toUtf8());
    QString error;
    QVERIFY(!TDirectoryStore::Open(Folder(), &error));
    // The stem authoriz covers both wordings SQLite uses, not authorized and authorization denied.
    QVERIFY2(error.contains(QStringLiteral("statement 4 failed:")) &&
                 error.contains(QStringLiteral("authoriz")),
             qPrintable(error));
    // The error alone would not prove that the statement had no effect, so the target path is
    // checked as well.
    QVERIFY(!QFileInfo::exists(target));
    QCOMPARE(FolderEntries(Folder() + QStringLiteral("/DB")),
             QStringList{QStringLiteral("directory.sql")});
}

void TestDirectory::readOnlyOpenChangesNoFile() {
    // Only a seed: its rows in memory, nothing written next to it.
    QVERIFY(QDir().mkpath(Folder() + QStringLiteral("/DB")));
    QVERIFY(QFile::copy(QStringLiteral(INKRIDER_TEST_DATA "/seeds/sqlite-dump.sql"),
                        Folder() + QStringLiteral("/DB/directory.sql")));
    QString error;
    // Open() would build directory.db from this seed. The read-only variant serves the same data
    // without leaving a file.
    auto store = TDirectoryStore::OpenReadOnly(Folder(), &error);
    QVERIFY2(store, qPrintable(error));
    QCOMPARE(store->Accounts(&error)->size(), 2);
    QCOMPARE(store->Scripts(&error)->first().scrcode, QStringLiteral("S1"));
    store.reset();
    QCOMPARE(FolderEntries(Folder() + QStringLiteral("/DB")),
             QStringList{QStringLiteral("directory.sql")});

    // A database: read as it stands, not written, not even its journal.
    QVERIFY(MakeDirectoryDatabase(Folder(), SampleRows).isEmpty());
    const QString dbPath = Folder() + QStringLiteral("/DB/directory.db");
    const QByteArray before = ReadFileBytes(dbPath);
    store = TDirectoryStore::OpenReadOnly(Folder(), &error);
    QVERIFY2(store, qPrintable(error));
    const QList<TAccountRow> accounts = *store->Accounts(&error);
    QCOMPARE(accounts.size(), 4);
    // Position 1 is code 2, whose script is missing. Accounts() lists it all the same, because it
    // does not join with the scripts.
    QCOMPARE(accounts.at(1).accurl, QStringLiteral("http://a.example"));
    QCOMPARE(accounts.at(1).scrcode, QStringLiteral("S9"));
    bool found = false;
    // Saving on a read-only store must return false, and the byte comparison below confirms that
    // nothing reached the file.
    QVERIFY(!store->UpdateAccount(QStringLiteral("http://b.example"), QStringLiteral("x"),
                                  QString(), &found, &error));
    store.reset();
    QCOMPARE(ReadFileBytes(dbPath), before);
    QCOMPARE(FolderEntries(Folder() + QStringLiteral("/DB")),
             (QStringList{"directory.db", "directory.sql"}));
}

// The class has Q_OBJECT and is declared in a .cpp file, so the moc file must be included here for
// its slots to be known. Members defined further down belong to the class all the same.
INKRIDER_TEST_MAIN(TestDirectory, QCoreApplication)
#include "tst_directory.moc"

void TestDirectory::saveLearnedDirectory_data() {
    QTest::addColumn<bool>("separate");
    QTest::newRow("written in place") << false;
    QTest::newRow("installation read-only, user's data apart") << true;
}

// A learned directory joins the list with its script, its password protected; learning an
// address again replaces its rows and keeps its place; the user's scripts survive a reopen.
void TestDirectory::saveLearnedDirectory() {
    QFETCH(bool, separate);
    const QString installation = Folder() + QStringLiteral("/share/inkrider");
    // The seed kind is used in both rows. Written in place, opening turns it into a database; with
    // data apart, the seed must stay the sole file.
    QVERIFY(MakeInstallation(QStringLiteral("seed"), installation, SampleRows).isEmpty());
    TInstallationFolders folders = TInstallationFolders::Portable(installation);
    if (separate)
        folders.Data = Folder() + QStringLiteral("/data/inkrider/");
    // Compared at the end for the separate layout alone, since in the other one the installation
    // folder is where the store writes.
    const QMap<QString, QByteArray> before = TreeSnapshot(installation);
    QString error;
    auto store = TDirectoryStore::Open(folders, &error);
    QVERIFY2(store, qPrintable(error));
    TDirectoryRow row;
    row.accurl = QStringLiteral("http://new.example");
    row.accemail = QStringLiteral("me@x");
    row.scrcode = QStringLiteral("new-example");
    row.scrlogfields = QStringLiteral("u=%edtemail%");
    row.scrsubmflags = QStringLiteral("flgurlwebsubm\u00ac/submit");
    // The password is passed beside the row and not in row.accpassword, so that SaveDirectory
    // protects it before storing.
    QVERIFY2(store->SaveDirectory(row, QStringLiteral("s3cret"), &error), qPrintable(error));
    // Learned again, with another script code: its rows are replaced, its place kept.
    row.accurl = QStringLiteral("http://c.example");
    row.scrcode = QStringLiteral("c-example");
    QVERIFY2(store->SaveDirectory(row, QStringLiteral("other"), &error), qPrintable(error));
    store.reset();

    store = TDirectoryStore::Open(folders, &error);
    QVERIFY2(store, qPrintable(error));
    // c.example is still third, as code 3 puts it, and new.example comes after code 4.
    QCOMPARE(*store->DirectoryUrls(&error),
             (QStringList{"http://b.example", "http://a.example", "http://c.example",
                          "http://q.example/?a='1'", "http://new.example"}));
    const TDirectoryRowResult learned = store->DirectoryRow(QStringLiteral("http://new.example"));
    QVERIFY(learned.Found);
    QCOMPARE(learned.Row.scrcode, QStringLiteral("new-example"));
    QCOMPARE(learned.Row.scrlogfields, QStringLiteral("u=%edtemail%"));
    QCOMPARE(learned.Row.accemail, QStringLiteral("me@x"));
    QVERIFY(IsProtectedPassword(learned.Row.accpassword));
    QCOMPARE(UnprotectPassword(learned.Row.accpassword), QStringLiteral("s3cret"));
    const TDirectoryRowResult replaced = store->DirectoryRow(QStringLiteral("http://c.example"));
    QCOMPARE(replaced.Row.scrcode, QStringLiteral("c-example"));
    QCOMPARE(UnprotectPassword(replaced.Row.accpassword), QStringLiteral("other"));
    // Four sample accounts plus new.example make five. A sixth would mean that c.example was added
    // again and not replaced.
    QCOMPARE(store->Accounts(&error)->size(), 5);
    // The sample's script S1 serves three directories; a learned one serves its own.
    QCOMPARE(*store->OtherUsersOfScript(QStringLiteral("S1"), QStringLiteral("http://b.example"),
                                        &error),
             (QStringList{"http://q.example/?a='1'"}));
    QCOMPARE(*store->OtherUsersOfScript(QStringLiteral("new-example"),
                                        QStringLiteral("http://new.example"), &error),
             QStringList{});
    store.reset();
    // The database with the new rows is in the user's data folder or in the installation,
    // depending on the layout, and the clear password must not be found in its bytes.
    const QString written = separate ? folders.Data : installation;
    QVERIFY(!ReadFileBytes(written + QStringLiteral("/DB/directory.db")).contains("s3cret"));
    if (separate)
        QCOMPARE(TreeSnapshot(installation), before);
}

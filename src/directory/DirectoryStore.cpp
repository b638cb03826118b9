#include "DirectoryStore.h"

#include "DocumentText.h"
#include "ExeFolder.h"
#include "PasswordVault.h"
#include "SqlConnection.h"
#include "SqlScript.h"
#include "Windows1252.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryFile>
#include <QUrl>
#include <QVariant>
#include <functional>

namespace {
// A column that a query here reads from accounts must be listed, or its absence would show only as
// empty values.
const QStringList AccountColumns = {QStringLiteral("acccode"), QStringLiteral("accurl"),
                                    QStringLiteral("accemail"), QStringLiteral("accpassword"),
                                    QStringLiteral("scrcode")};
const QStringList ScriptColumns = {QStringLiteral("scrcode"),      QStringLiteral("scrlogfields"),
                                   QStringLiteral("scrlogflags"),  QStringLiteral("scrsubmfields"),
                                   QStringLiteral("scrsubmflags"), QStringLiteral("scrregflags")};

// What the user reads when the database cannot be opened: %1 its path, %2 the driver's reason.
QString OpenFailure() {
    return QCoreApplication::translate("TDirectoryStore",
                                       "Cannot open the directory database \"%1\": %2");
}

// The table must exist with every column the system reads. schema: empty for the main
// database, else an attached one's name and a point.
bool CheckTable(const QSqlDatabase& db, const QString& path, const QString& schema,
                const QString& table, const QStringList& columns, QString* error) {
    // QSqlDatabase::record gives an empty record for a table that does not exist. Columns beyond
    // the listed ones are accepted.
    const QSqlRecord record = db.record(schema + table);
    if (record.isEmpty()) {
        *error = QCoreApplication::translate("TDirectoryStore",
                                             "The directory database \"%1\" has no table %2.")
                     .arg(path, table);
        return false;
    }
    for (const QString& column : columns)
        if (record.indexOf(column) < 0) {
            *error = QCoreApplication::translate(
                         "TDirectoryStore", "The table %1 of the directory database \"%2\" has no "
                                            "column %3.")
                         .arg(table, path, column);
            return false;
        }
    return true;
}

// The file must be a database holding both tables with every column the system reads.
bool CheckSchema(const QSqlDatabase& db, const QString& path, QString* error,
                 const QString& schema = QString()) {
    // SQLite does not read a file when it opens it, so a file that is no database is noticed only
    // by a first query. Counting sqlite_master forces that read and gives a clearer message than a
    // missing table would. With schema "installation." the query reads installation.sqlite_master.
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM %1sqlite_master").arg(schema))) {
        *error = QCoreApplication::translate("TDirectoryStore",
                                             "Cannot read the directory database \"%1\": %2")
                     .arg(path, probe.lastError().text());
        return false;
    }
    return CheckTable(db, path, schema, QStringLiteral("accounts"), AccountColumns, error) &&
           CheckTable(db, path, schema, QStringLiteral("scripts"), ScriptColumns, error);
}

QString Text(const QSqlQuery& query, const QString& column) {
    // A null or empty value reads as the empty text.
    return query.value(column).toString();
}

// Runs work in one transaction: all its changes or none.
bool InTransaction(QSqlDatabase db, const QString& path, const std::function<bool()>& work,
                   QString* error) {
    // QSqlDatabase is a handle to a shared connection, so the copy in db and the one used inside
    // work take part in the same transaction.
    if (!db.transaction()) {
        *error = QCoreApplication::translate("TDirectoryStore",
                                             "Cannot write the directory database \"%1\": %2")
                     .arg(path, db.lastError().text());
        return false;
    }
    // No error is set here: work is expected to have filled in its own reason, which a general
    // message would hide.
    if (!work()) {
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        *error = QCoreApplication::translate("TDirectoryStore",
                                             "Cannot write the directory database \"%1\": %2")
                     .arg(path, db.lastError().text());
        // A failed commit can leave the transaction open, which would make the next one on this
        // connection fail to start.
        db.rollback();
        return false;
    }
    return true;
}

// Runs the seed (SQLite splits it, and keeps it inside db) and checks that it made both
// tables. A seed that fails leaves db to be thrown away.
bool RunSeed(QSqlDatabase db, const QString& seedPath, QString* error) {
    QFile seed(seedPath);
    if (!seed.open(QIODevice::ReadOnly)) {
        *error = QCoreApplication::translate("TDirectoryStore",
                                             "Cannot read the directory seed \"%1\": %2")
                     .arg(seedPath, seed.errorString());
        return false;
    }
    // The whole script is decoded before it runs. On failure the message carries the statement's
    // number and text, so that the seed's author can find it.
    const TSqlScriptResult run = RunSqlScript(db, DecodeUtf8OrWindows1252(seed.readAll()));
    if (!run.Ok) {
        *error = QCoreApplication::translate(
                     "TDirectoryStore",
                     "The directory seed \"%1\" is not valid: statement %2 failed: %3\n%4")
                     .arg(seedPath)
                     .arg(run.Statement)
                     .arg(run.Error, run.StatementText);
        return false;
    }
    return CheckSchema(db, seedPath, error);
}

// Builds the database from the seed under a temporary name and moves it into place only when
// every statement ran, so a bad seed leaves no half-made database behind.
bool CreateFromSeed(const QString& seedPath, const QString& dbPath, QString* error) {
    // The temporary file lies beside the final one, for example directory.db.Ab12Cd, so the later
    // rename stays within one folder. Each early return below leaves auto-removal on, and the
    // unfinished file is deleted when temp goes out of scope.
    QTemporaryFile temp(dbPath + QStringLiteral(".XXXXXX"));
    if (!temp.open()) {
        *error = QCoreApplication::translate("TDirectoryStore",
                                             "Cannot create the directory database \"%1\": %2")
                     .arg(dbPath, temp.errorString());
        return false;
    }
    temp.close(); // an empty file is an empty SQLite database
    {
        // The inner block destroys the connection before the rename, since Windows can refuse to
        // rename a file that is still open.
        QString openError;
        TSqlConnection connection(temp.fileName(), OpenFailure(), &openError);
        // The constructor reports failure only through this text, so it must start empty and be
        // tested before the connection is used.
        if (!openError.isEmpty()) {
            *error = openError;
            return false;
        }
        // The file is thrown away unless the whole seed ran: no journal on disk, and no waiting
        // for the disk after each statement, which a seed without a transaction of its own would
        // otherwise pay for every row.
        QSqlQuery setup(connection.Database());
        if (!setup.exec(QStringLiteral("PRAGMA journal_mode=MEMORY")) ||
            !setup.exec(QStringLiteral("PRAGMA synchronous=OFF"))) {
            *error = QCoreApplication::translate("TDirectoryStore",
                                                 "Cannot create the directory database \"%1\": %2")
                         .arg(dbPath, setup.lastError().text());
            return false;
        }
        setup.finish();
        if (!RunSeed(connection.Database(), seedPath, error))
            return false;
    }
    // A database that appeared meanwhile (another start at the same moment) is kept.
    if (QFile::exists(dbPath))
        return true;
    if (!temp.rename(dbPath)) {
        *error = QCoreApplication::translate("TDirectoryStore",
                                             "Cannot create the directory database \"%1\": %2")
                     .arg(dbPath, temp.errorString());
        return false;
    }
    // Auto-removal follows the renamed file, so without this line the destructor of temp would
    // delete the finished database.
    temp.setAutoRemove(false); // the file now carries the database's name
    return true;
}
// Runs statements in order with values bound by name; the first failure stops them.
bool Execute(QSqlDatabase db, const QStringList& statements, const QVariantMap& values,
             const QString& path, QString* error) {
    // Each statement gets a query of its own, which is destroyed before the next begins. That
    // matters for DETACH, which SQLite refuses while a statement is still using the attached
    // database.
    for (const QString& statement : statements) {
        QSqlQuery query(db);
        query.prepare(statement);
        // One map serves the whole list, so only names that occur in this statement are bound. For
        // the user's accounts, ATTACH uses :path while the CREATE TABLE after it has no
        // placeholder.
        for (auto value = values.begin(); value != values.end(); ++value)
            if (statement.contains(value.key()))
                query.bindValue(value.key(), value.value());
        if (!query.exec()) {
            *error = QCoreApplication::translate("TDirectoryStore",
                                                 "Cannot read the directory database \"%1\": %2")
                         .arg(path, query.lastError().text());
            return false;
        }
    }
    return true;
}

// The installation's tables, opened read-only (or made from its seed), as main.accounts and
// main.scripts of an in-memory database.
bool LoadInstallationTables(QSqlDatabase db, const QString& dbPath, const QString& seedPath,
                            QString* error) {
    // An existing database wins over the seed. With the seed alone, the tables are made directly
    // in memory and nothing is written to the installation folder.
    if (!QFileInfo::exists(dbPath)) {
        if (!QFileInfo::exists(seedPath)) {
            *error = QCoreApplication::translate("TDirectoryStore",
                                                 "The directory database \"%1\" is missing.")
                         .arg(dbPath);
            return false;
        }
        return RunSeed(db, seedPath, error);
    }
    if (!QFileInfo(dbPath).isFile()) {
        *error = QCoreApplication::translate("TDirectoryStore",
                                             "The directory database \"%1\" is not a file.")
                     .arg(dbPath);
        return false;
    }
    const QVariantMap uri = {
        {QStringLiteral(":uri"),
         QUrl::fromLocalFile(dbPath).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=ro")}};
    if (!Execute(db, {QStringLiteral("ATTACH DATABASE :uri AS installation")}, uri, dbPath, error))
        return false;
    // Takes the detach's message, so that it cannot replace the reason a failed check or copy has
    // already put in error.
    QString copyError;
    // Checked first, so a missing table or column is named as such.
    const bool copied =
        CheckSchema(db, dbPath, error, QStringLiteral("installation.")) &&
        Execute(
            db,
            {QStringLiteral("CREATE TABLE main.accounts AS SELECT * FROM installation.accounts"),
             QStringLiteral("CREATE TABLE main.scripts AS SELECT * FROM installation.scripts")},
            {}, dbPath, error);
    // The detach stands first in the condition so that it runs even when the copy failed. After it
    // the store no longer holds the installation's file, and later queries work on the copies in
    // main.
    return Execute(db, {QStringLiteral("DETACH DATABASE installation")}, {}, dbPath, &copyError) &&
           copied;
}

// The user's copy of the accounts beside the installation's tables. Directories the
// installation added join it, and the installation's sort key and script code win (unless the
// user learned a script of their own for it); the login and password stay the user's.
bool AttachUserAccounts(QSqlDatabase db, const QString& path, QString* error) {
    if (!Execute(db,
                 {QStringLiteral("ATTACH DATABASE :path AS userdata"),
                  QStringLiteral("CREATE TABLE IF NOT EXISTS userdata.accounts (acccode TEXT, "
                                 "accurl TEXT, accemail TEXT, accpassword TEXT, scrcode TEXT)"),
                  QStringLiteral("CREATE TABLE IF NOT EXISTS userdata.scripts (scrcode TEXT "
                                 "PRIMARY KEY, scrlogfields TEXT, scrlogflags TEXT, scrsubmfields "
                                 "TEXT, scrsubmflags TEXT, scrregflags TEXT)")},
                 {{QStringLiteral(":path"), path}}, path, error) ||
        !CheckTable(db, path, QStringLiteral("userdata."), QStringLiteral("accounts"),
                    AccountColumns, error) ||
        !CheckTable(db, path, QStringLiteral("userdata."), QStringLiteral("scripts"), ScriptColumns,
                    error))
        return false;
    const QStringList merge = {
        QStringLiteral("UPDATE userdata.accounts SET "
                       "acccode = (SELECT i.acccode FROM main.accounts AS i "
                       "WHERE i.accurl = accounts.accurl LIMIT 1), "
                       "scrcode = CASE WHEN scrcode IN (SELECT scrcode FROM userdata.scripts) "
                       "THEN scrcode ELSE (SELECT i.scrcode FROM main.accounts AS i "
                       "WHERE i.accurl = accounts.accurl LIMIT 1) END "
                       "WHERE accurl IN (SELECT accurl FROM main.accounts)"),
        QStringLiteral("INSERT INTO userdata.accounts (acccode, accurl, accemail, accpassword, "
                       "scrcode) SELECT acccode, accurl, accemail, accpassword, scrcode FROM "
                       "main.accounts WHERE accurl NOT IN (SELECT accurl FROM userdata.accounts "
                       "WHERE accurl IS NOT NULL)")};
    if (!InTransaction(
            db, path, [&] { return Execute(db, merge, {}, path, error); }, error))
        return false;
    // Scripts the user learned join the installation's, and replace one of the same code.
    const QStringList scripts = {
        QStringLiteral("DELETE FROM main.scripts WHERE scrcode IN (SELECT scrcode FROM "
                       "userdata.scripts)"),
        QStringLiteral("INSERT INTO main.scripts (scrcode, scrlogfields, scrlogflags, "
                       "scrsubmfields, scrsubmflags, scrregflags) SELECT scrcode, scrlogfields, "
                       "scrlogflags, scrsubmfields, scrsubmflags, scrregflags FROM "
                       "userdata.scripts")};
    if (!Execute(db, scripts, {}, path, error) ||
        !CheckTable(db, path, QStringLiteral("userdata."), QStringLiteral("scripts"), ScriptColumns,
                    error))
        return false;
    // From here on "accounts" names the user's table and "scripts" the installation's.
    return Execute(db, {QStringLiteral("DROP TABLE main.accounts")}, {}, path, error);
}
} // namespace

namespace {
// A folder's database and the seed it is made from.
std::pair<QString, QString> DatabaseFiles(const QString& folder) {
    // For folder F these are F/DB/directory.db and F/DB/directory.sql.
    const QString dbFolder = InFolder(folder, QStringLiteral("DB"));
    return {InFolder(dbFolder, QStringLiteral("directory.db")),
            InFolder(dbFolder, QStringLiteral("directory.sql"))};
}
} // namespace

struct TDirectoryStore::TImpl {
    QString Path;
    bool UserScripts = false; // the user's own scripts are kept apart (userdata.scripts)
    std::unique_ptr<TSqlConnection> Connection;
    QSqlDatabase Database() const { return Connection->Database(); }
    QString QueryError(const QSqlQuery& query) const {
        return QCoreApplication::translate("TDirectoryStore", "Directory database error (%1): %2")
            .arg(Path, query.lastError().text());
    }
    // Every row of a select, each made into a T by read, in the order the statement gives.
    template <typename T>
    std::optional<QList<T>> SelectAll(const QString& statement,
                                      const std::function<T(const QSqlQuery&)>& read,
                                      QString* error) const {
        QSqlQuery query(Database());
        query.setForwardOnly(true);
        if (!query.exec(statement)) {
            if (error)
                *error = QueryError(query);
            return std::nullopt;
        }
        QList<T> rows;
        while (query.next())
            rows.append(read(query));
        return rows;
    }
};

TDirectoryStore::TDirectoryStore() : FImpl(std::make_unique<TImpl>()) {}
// Defined here, where TImpl is complete, because destroying the pointer to it needs the full type.
TDirectoryStore::~TDirectoryStore() = default;

// Opens the folder's database for reading and writing, first making it from the seed when only the
// seed exists. A null result comes with a reason in error.
std::unique_ptr<TDirectoryStore> TDirectoryStore::Open(const QString& folder, QString* error) {
    // Gives the rest of the function a text to write to even when the caller passed null. It is
    // cleared because an empty err is later taken as success.
    QString ignored;
    QString& err = error ? *error : ignored;
    err.clear();
    const auto [dbPath, seedPath] = DatabaseFiles(folder);

    const QFileInfo dbInfo(dbPath);
    if (!dbInfo.exists()) {
        // Opening a missing file would create an empty database: only a seed may make one.
        if (!QFileInfo::exists(seedPath)) {
            err = QCoreApplication::translate("TDirectoryStore",
                                              "The directory database \"%1\" is missing.")
                      .arg(dbPath);
            return nullptr;
        }
        if (!CreateFromSeed(seedPath, dbPath, &err))
            return nullptr;
    } else if (!dbInfo.isFile()) {
        err = QCoreApplication::translate("TDirectoryStore",
                                          "The directory database \"%1\" is not a file.")
                  .arg(dbPath);
        return nullptr;
    }

    // The store is built step by step, and a return on failure destroys it together with its
    // connection.
    std::unique_ptr<TDirectoryStore> store(new TDirectoryStore());
    store->FImpl->Path = dbPath;
    store->FImpl->Connection = std::make_unique<TSqlConnection>(dbPath, OpenFailure(), &err);
    if (!err.isEmpty())
        return nullptr;
    // A database just made from the seed was checked already; this also covers one that was on
    // disk before or that another start put in place.
    if (!CheckSchema(store->FImpl->Database(), dbPath, &err))
        return nullptr;
    return store;
}

std::unique_ptr<TDirectoryStore> TDirectoryStore::Open(const TInstallationFolders& folders,
                                                       QString* error) {
    if (!folders.Separate())
        return Open(folders.Installation, error);
    QString ignored;
    QString& err = error ? *error : ignored;
    err.clear();
    const QString installationFolder = folders.InstallationFile(QStringLiteral("DB"));
    const QString userFolder = folders.DataFile(QStringLiteral("DB"));
    const QString userPath = InFolder(userFolder, QStringLiteral("directory.db"));
    if (!QDir().mkpath(userFolder)) {
        err = QCoreApplication::translate("TDirectoryStore",
                                          "Cannot create the folder \"%1\" for your accounts.")
                  .arg(userFolder);
        return nullptr;
    }
    std::unique_ptr<TDirectoryStore> store(new TDirectoryStore());
    store->FImpl->Path = userPath;
    store->FImpl->Connection = std::make_unique<TSqlConnection>(
        QStringLiteral(":memory:"), OpenFailure(), &err, QStringLiteral("QSQLITE_OPEN_URI"));
    if (!err.isEmpty())
        return nullptr;
    const QSqlDatabase db = store->FImpl->Database();
    if (!LoadInstallationTables(db, InFolder(installationFolder, QStringLiteral("directory.db")),
                                InFolder(installationFolder, QStringLiteral("directory.sql")),
                                &err) ||
        !AttachUserAccounts(db, userPath, &err))
        return nullptr;
    store->FImpl->UserScripts = true;
    return store;
}

// Opens a folder's directory without writing to it. An existing database is opened read-only;
// otherwise the seed is run in memory, where changes vanish with the store.
std::unique_ptr<TDirectoryStore> TDirectoryStore::OpenReadOnly(const QString& folder,
                                                               QString* error) {
    QString ignored;
    QString& err = error ? *error : ignored;
    err.clear();
    const auto [dbPath, seedPath] = DatabaseFiles(folder);
    const QFileInfo dbInfo(dbPath);
    std::unique_ptr<TDirectoryStore> store(new TDirectoryStore());
    // Unlike Open, this does not turn a seed into a database file, so a folder that may not be
    // written to can be read as well.
    if (dbInfo.exists()) {
        if (!dbInfo.isFile()) {
            err = QCoreApplication::translate("TDirectoryStore",
                                              "The directory database \"%1\" is not a file.")
                      .arg(dbPath);
            return nullptr;
        }
        store->FImpl->Path = dbPath;
        // The driver option makes SQLite itself refuse writes, so an UpdateAccount on this store
        // fails with a query error.
        store->FImpl->Connection = std::make_unique<TSqlConnection>(
            dbPath, OpenFailure(), &err, QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!err.isEmpty() || !CheckSchema(store->FImpl->Database(), dbPath, &err))
            return nullptr;
        return store;
    }
    if (!QFileInfo::exists(seedPath)) {
        err = QCoreApplication::translate("TDirectoryStore",
                                          "The directory database \"%1\" is missing.")
                  .arg(dbPath);
        return nullptr;
    }
    // Only the seed: its rows are built in memory, nothing next to it on disk.
    store->FImpl->Path = seedPath;
    // No file name is involved, so each such store has its own private database, filled anew from
    // the seed.
    store->FImpl->Connection =
        std::make_unique<TSqlConnection>(QStringLiteral(":memory:"), OpenFailure(), &err);
    if (!err.isEmpty() || !RunSeed(store->FImpl->Database(), seedPath, &err))
        return nullptr;
    return store;
}

namespace {
// Directory codes in the order a person reads them: numbers by value (a TEXT column holds
// "10" as text, which would come before "2"), then the other codes as text; the row order breaks
// ties.
QString AccountsInCodeOrder() {
    return QStringLiteral(
        "SELECT * FROM accounts ORDER BY "
        "CASE WHEN typeof(acccode) IN ('integer', 'real') OR (trim(acccode) <> '' AND "
        "trim(acccode) NOT GLOB '*[^0-9]*') THEN 0 ELSE 1 END, "
        "CASE WHEN typeof(acccode) IN ('integer', 'real') THEN acccode "
        "ELSE CAST(trim(acccode) AS REAL) END, acccode, rowid");
}
} // namespace

std::optional<QList<TAccountRow>> TDirectoryStore::Accounts(QString* error) const {
    return FImpl->SelectAll<TAccountRow>(
        AccountsInCodeOrder(),
        [](const QSqlQuery& query) {
            return TAccountRow{Text(query, QStringLiteral("acccode")),
                               Text(query, QStringLiteral("accurl")),
                               Text(query, QStringLiteral("scrcode"))};
        },
        error);
}

std::optional<QStringList> TDirectoryStore::DirectoryUrls(QString* error) const {
    return FImpl->SelectAll<QString>(
        AccountsInCodeOrder(),
        [](const QSqlQuery& query) { return Text(query, QStringLiteral("accurl")); }, error);
}

// The script columns, shared by a joined directory row and a scripts row.
template <typename TRow> static void ReadScriptColumns(const QSqlQuery& query, TRow& row) {
    // A joined row has two scrcode columns, and a lookup by name takes the first. Either would do,
    // since the join requires them to be equal.
    row.scrcode = Text(query, QStringLiteral("scrcode"));
    row.scrlogfields = Text(query, QStringLiteral("scrlogfields"));
    row.scrlogflags = Text(query, QStringLiteral("scrlogflags"));
    row.scrsubmfields = Text(query, QStringLiteral("scrsubmfields"));
    row.scrsubmflags = Text(query, QStringLiteral("scrsubmflags"));
    row.scrregflags = Text(query, QStringLiteral("scrregflags"));
}

// The result has three outcomes: Found with a filled row, not Found with an Error when the query
// failed, and not Found with an empty Error when nothing matched.
TDirectoryRowResult TDirectoryStore::DirectoryRow(const QString& url) const {
    TDirectoryRowResult result;
    QSqlQuery query(FImpl->Database());
    query.setForwardOnly(true);
    // The inner join also drops an account whose scrcode has no row in scripts, so such an address
    // counts as not found.
    query.prepare(QStringLiteral("SELECT * FROM accounts INNER JOIN scripts ON accounts.scrcode = "
                                 "scripts.scrcode WHERE accurl = :url"));
    query.bindValue(QStringLiteral(":url"), url);
    if (!query.exec()) {
        result.Error = FImpl->QueryError(query);
        return result;
    }
    // Only the first match is read; further rows with the same address are ignored.
    if (!query.next())
        return result;
    TDirectoryRow& row = result.Row;
    row.acccode = Text(query, QStringLiteral("acccode"));
    row.accurl = Text(query, QStringLiteral("accurl"));
    row.accemail = Text(query, QStringLiteral("accemail"));
    // This is the stored form of the password, passed on without being turned back into clear text
    // here.
    row.accpassword = Text(query, QStringLiteral("accpassword"));
    ReadScriptColumns(query, row);
    result.Found = true;
    return result;
}

// Stores a login and a protected password for one address. The password is protected before any
// SQL runs, so a failure there leaves the old login and password in place.
bool TDirectoryStore::UpdateAccount(const QString& url, const QString& login,
                                    const QString& clearPassword, bool* found, QString* error) {
    // Set before anything can fail, so each early return leaves it false.
    if (found)
        *found = false;
    QString protectError;
    const std::optional<QString> stored = ProtectPassword(clearPassword, &protectError);
    if (!stored) {
        // Never fall back to storing the password in clear.
        if (error)
            *error = QCoreApplication::translate("TDirectoryStore",
                                                 "The account of %1 was not saved: %2")
                         .arg(url, protectError);
        return false;
    }
    // With separate folders main has no accounts table any more, so the plain name reaches the
    // user's attached file and the installation is not written to.
    QSqlQuery query(FImpl->Database());
    // Only the first row with this address, as a lookup by address finds it.
    query.prepare(QStringLiteral("UPDATE accounts SET accemail = :login, accpassword = :password "
                                 "WHERE rowid = (SELECT rowid FROM accounts WHERE accurl = :url "
                                 "LIMIT 1)"));
    // Binding the values keeps quotes in a login or an address from being read as SQL.
    query.bindValue(QStringLiteral(":login"), login);
    query.bindValue(QStringLiteral(":password"), *stored);
    query.bindValue(QStringLiteral(":url"), url);
    if (!query.exec()) {
        if (error)
            *error = FImpl->QueryError(query);
        return false;
    }
    // An unknown address changes no row, yet the function still returns true; only found tells the
    // caller that nothing was stored. SQLite counts a matched row even when the new values equal
    // the old ones.
    if (found)
        *found = query.numRowsAffected() > 0;
    return true;
}

// Lists the scripts in scrcode order, including those that no account refers to.
std::optional<QList<TScriptRow>> TDirectoryStore::Scripts(QString* error) const {
    return FImpl->SelectAll<TScriptRow>(
        QStringLiteral("SELECT * FROM scripts ORDER BY scrcode"),
        [](const QSqlQuery& query) {
            TScriptRow row;
            ReadScriptColumns(query, row);
            return row;
        },
        error);
}

bool TDirectoryStore::SaveDirectory(const TDirectoryRow& row, const QString& clearPassword,
                                    QString* error) {
    QString protectError;
    const std::optional<QString> stored = ProtectPassword(clearPassword, &protectError);
    if (!stored) {
        // Never fall back to storing the password in clear.
        if (error)
            *error = QCoreApplication::translate("TDirectoryStore",
                                                 "The account of %1 was not saved: %2")
                         .arg(row.accurl, protectError);
        return false;
    }
    const QVariantMap values = {
        {QStringLiteral(":url"), row.accurl},
        {QStringLiteral(":email"), row.accemail},
        {QStringLiteral(":password"), *stored},
        {QStringLiteral(":code"), row.scrcode},
        {QStringLiteral(":logfields"), row.scrlogfields},
        {QStringLiteral(":logflags"), row.scrlogflags},
        {QStringLiteral(":submfields"), row.scrsubmfields},
        {QStringLiteral(":submflags"), row.scrsubmflags},
        {QStringLiteral(":regflags"), row.scrregflags},
    };
    const auto scriptRow = [](const QString& table) {
        return QStringList{
            QStringLiteral("DELETE FROM %1 WHERE scrcode = :code").arg(table),
            QStringLiteral("INSERT INTO %1 (scrcode, scrlogfields, scrlogflags, scrsubmfields, "
                           "scrsubmflags, scrregflags) VALUES (:code, :logfields, :logflags, "
                           ":submfields, :submflags, :regflags)")
                .arg(table)};
    };
    // A directory already listed keeps its place in the list; a new one goes after the last
    // numbered one (a TEXT column's MAX would take "9" for more than "10").
    QStringList statements = scriptRow(QStringLiteral("main.scripts"));
    if (FImpl->UserScripts)
        statements << scriptRow(QStringLiteral("userdata.scripts"));
    statements << QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS learned_place (acccode)")
               << QStringLiteral("DELETE FROM learned_place")
               << QStringLiteral("INSERT INTO learned_place SELECT COALESCE((SELECT acccode FROM "
                                 "accounts WHERE accurl = :url LIMIT 1), (SELECT "
                                 "COALESCE(MAX(CAST(trim(acccode) AS INTEGER)), 0) + 1 FROM "
                                 "accounts WHERE typeof(acccode) IN ('integer', 'real') OR "
                                 "(trim(acccode) <> '' AND trim(acccode) NOT GLOB '*[^0-9]*')))")
               << QStringLiteral("DELETE FROM accounts WHERE accurl = :url")
               << QStringLiteral("INSERT INTO accounts (acccode, accurl, accemail, accpassword, "
                                 "scrcode) SELECT acccode, :url, :email, :password, :code FROM "
                                 "learned_place");
    QString err;
    const QSqlDatabase db = FImpl->Database();
    const bool ok = InTransaction(
        db, FImpl->Path, [&] { return Execute(db, statements, values, FImpl->Path, &err); }, &err);
    if (!ok && error)
        *error = err;
    return ok;
}

std::optional<QStringList> TDirectoryStore::OtherUsersOfScript(const QString& scrcode,
                                                               const QString& url,
                                                               QString* error) const {
    const std::optional<QList<TAccountRow>> accounts = Accounts(error);
    if (!accounts)
        return std::nullopt;
    QStringList others;
    for (const TAccountRow& account : *accounts)
        if (account.scrcode == scrcode && account.accurl != url)
            others << account.accurl;
    return others;
}

#pragma once
// The directory database: one SQLite file DB/directory.db in the installation folder with the
// tables accounts and scripts. Statements use bound parameters only. A seed (DB/directory.sql)
// may only build its own database: see RunSqlScript.
//
// When the program writes apart from the installation, the installation's database (or its
// seed) is only read, and DB/directory.db in the data folder holds the user's copy of the
// accounts table: the scripts come from the installation, so a new version brings new ones,
// while the logins stay the user's.

#include "InstallationFolders.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// One row of accounts joined with its scripts row. accpassword is the stored (protected) form.
struct TDirectoryRow {
    QString acccode, accurl, accemail, accpassword, scrcode;
    QString scrlogfields, scrlogflags, scrsubmfields, scrsubmflags, scrregflags;
};

struct TScriptRow {
    QString scrcode, scrlogfields, scrlogflags, scrsubmfields, scrsubmflags, scrregflags;
};

// The columns of an account row that say which script serves it.
struct TAccountRow {
    QString acccode, accurl, scrcode;
};

struct TDirectoryRowResult {
    bool Found = false; // false: no account row with this address joined to a script row
    TDirectoryRow Row;
    QString Error; // database error, empty when the query ran
};

class TDirectoryStore {
public:
    ~TDirectoryStore();
    // Opens folder/DB/directory.db. When it is missing and folder/DB/directory.sql exists, the
    // database is created from that seed. Nothing is created in a folder without either.
    static std::unique_ptr<TDirectoryStore> Open(const QString& folder, QString* error);
    // The database of an installation: Open(folder) when it is written in place; otherwise the
    // installation's tables with the user's copy of the accounts, made at the first open and
    // brought up to date with the installation's directories at every open.
    static std::unique_ptr<TDirectoryStore> Open(const TInstallationFolders& folders,
                                                 QString* error);
    // For looking only: opens folder/DB/directory.db read-only, or, when there is only the seed,
    // builds the seed's rows in memory. No file is created or changed either way.
    static std::unique_ptr<TDirectoryStore> OpenReadOnly(const QString& folder, QString* error);

    // accurl of every account row, ordered by acccode.
    std::optional<QStringList> DirectoryUrls(QString* error) const;
    // The joined row for an address, compared exactly; the first row when several match.
    TDirectoryRowResult DirectoryRow(const QString& url) const;
    // Sets accemail and accpassword (protected here) of the row whose accurl equals url exactly.
    // Returns false with an error text on a database error; a missing row writes nothing and
    // is not an error (*found tells).
    bool UpdateAccount(const QString& url, const QString& login, const QString& clearPassword,
                       bool* found, QString* error);
    // Writes a directory learned from its pages: its script row (replacing the row of the same
    // scrcode) and its account row (replacing the rows of the same accurl, whose place in the
    // list it keeps), the password protected. In one transaction: nothing is written on an
    // error. row.accpassword is not used.
    bool SaveDirectory(const TDirectoryRow& row, const QString& clearPassword, QString* error);
    // The addresses of the directories other than url whose script is scrcode (a script that
    // serves them would change with theirs); nullopt on a database error.
    std::optional<QStringList> OtherUsersOfScript(const QString& scrcode, const QString& url,
                                                  QString* error) const;
    // Every scripts row and every account row, for the checker.
    std::optional<QList<TScriptRow>> Scripts(QString* error) const;
    std::optional<QList<TAccountRow>> Accounts(QString* error) const;

private:
    TDirectoryStore();
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

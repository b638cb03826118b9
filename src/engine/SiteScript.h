#pragma once
// A directory's site script and account, as the engine uses them while it works the directory.

#include "InstallationFolders.h"
#include "ScriptFlags.h"

#include <QList>
#include <QString>

struct TDirectoryRow;
struct TDirectoryRowResult;

struct TSiteScript {
    QString accurl, accemail, accpassword; // password in clear text
    QString scrlogfields, scrlogflags, scrsubmfields, scrsubmflags;
    QString flgurlweblog; // the login page path; empty: the directory starts on its submission page
    QString flgstartweblog, flgendweblog, flgfrmweblog, flgbadweblog, flgokweblog;
    QString flgstartwebsubm, flgendwebsubm, flgfrmwebsubm, flgurlwebsubm, flgaddpenurlwebsubm,
        flgaddpenokwebsubm, flgaddpenalreadyusedwebsubm, flgartsentokwebsubm, flgartsentbadwebsubm;
    // Optional: a text whose presence on the login / submission page means a person is needed
    // (a captcha, a question the script cannot answer).
    QString flgcaptchaweblog, flgcaptchawebsubm;
    bool HavePenName = false;
    QString PenName;
    QString DirectoryCategory;
};

// Element name bound to a placeholder in a fields string ("name=%placeholder%§..."); the last
// matching entry wins; empty when none.
QString FieldForPlaceholder(const QString& fields, const QString& placeholder);
// The directory's own label for a category from folder/categories.dat (read afresh each call);
// empty when the file or the line is missing.
QString LookupDirectoryCategory(const QString& folder, const QString& url, const QString& category);
// The same over an installation: the user's own categories.dat (kept with their data, where the
// lines of directories they added go) first, then the installation's.
QString LookupDirectoryCategory(const TInstallationFolders& folders, const QString& url,
                                const QString& category);

struct TScriptFault {
    QString ScrCode; // the script's code, or the file name for categories.dat
    QString Column;  // scrlogfields, ..., or "line N" for categories.dat
    QString Entry;   // the malformed entry as stored
    QString Problem; // what is wrong, in words
    QString Describe() const;
};

QList<TScriptFault> CheckFieldsString(const QString& scrcode, const QString& column,
                                      const QString& text);
QList<TScriptFault> CheckFlagsString(const QString& scrcode, const QString& column,
                                     const QString& text);
QList<TScriptFault> CheckCategoriesFile(const QString& path);

struct TSiteScriptLoad {
    bool Ok = false;
    TSiteScript Script;
    QString Error; // why the directory cannot be worked (no script row, malformed data)
};

// Builds the site script of a joined row: trims the columns, unprotects the password, looks up
// every marker, the pen name and the directory's category; checks the script data first.
TSiteScriptLoad ReadSiteScript(const TDirectoryRow& row, const QString& penName,
                               const QString& categoryName, const QString& folder);
// The same for the store's answer: a database error or a row without a script is a failed
// directory, never a run on the previous directory's script.
TSiteScriptLoad ReadSiteScript(const TDirectoryRowResult& result, const QString& penName,
                               const QString& categoryName, const QString& folder);

// Where a loaded directory starts: accurl + the login page path (step 1), or accurl + the
// submission page path when the script names no login page (step 3).
QString DirectoryStartAddress(const TSiteScript& script, int* submitStep);

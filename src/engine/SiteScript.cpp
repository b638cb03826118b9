/*
 * Turns a directory's stored row into the script the engine runs and reports malformed script data
 * as faults. The full ReadSiteScript trims the columns, checks them together with categories.dat,
 * unprotects the password, and only then picks out the markers and the category label. A failure
 * on the way returns early with Ok still false and Error filled, so the order decides which
 * problem is told. Nothing is kept between calls: categories.dat is read again for the check and
 * for the lookup.
 */
#include "SiteScript.h"

#include "DirectoryStore.h"
#include "DocumentText.h"
#include "PasswordVault.h"
#include "TextHelpers.h"

#include <QCoreApplication>
#include <QDir>

namespace {
const QString CategoriesFileName = QStringLiteral("categories.dat");

QString CategoriesPath(const QString& folder) {
    return QDir(folder).filePath(CategoriesFileName);
}

// The lines of categories.dat; nullopt when the file is absent or unreadable.
std::optional<QStringList> CategoryLines(const QString& path, QString* error) {
    const TFileText file = ReadDocumentFile(path);
    if (!file.Error.isEmpty()) {
        // A missing file leaves error untouched, and CheckCategoriesFile relies on that to give no
        // fault when there is no categories.dat.
        if (error && !file.Missing)
            *error = file.Error;
        return std::nullopt;
    }
    return SplitDocumentLines(file.Text);
}

// Why a categories.dat line cannot be used; empty when it is sound.
QString CategoryLineProblem(const QStringList& pieces) {
    // Only the first three pieces count: address, category and label. Further pieces are ignored.
    if (pieces.size() < 3)
        return QStringLiteral("line with fewer than three fields");
    for (int i = 0; i < 3; ++i) {
        if (pieces.at(i).isEmpty())
            return QStringLiteral("line with an empty field");
    }
    return {};
}
} // namespace

QString FieldForPlaceholder(const QString& fields, const QString& placeholder) {
    QString result;
    // The loop does not stop at a match: for "a=%x%§b=%x%" the result is first a, then b. The
    // placeholder is compared exactly, so a space beside it or another letter case is no match.
    for (const QString& entry : SplitToList(Separator::Section, fields)) {
        const QStringList pieces = SplitToList(Separator::Equals, entry);
        if (pieces.size() >= 2 && pieces.at(1) == placeholder)
            result = pieces.first();
    }
    return result;
}

QString LookupDirectoryCategory(const QString& folder, const QString& url,
                                const QString& category) {
    // The reason for an unreadable file is dropped here, so it looks like a missing line;
    // CheckCategoriesFile is what reports it.
    const std::optional<QStringList> lines = CategoryLines(CategoriesPath(folder), nullptr);
    if (!lines)
        return {};
    for (const QString& line : *lines) {
        const QStringList pieces = SplitToList(Separator::Yen, line);
        // The first matching line wins, unlike in FieldForPlaceholder. A line of only two pieces
        // gives an empty label, which reads as not found.
        if (pieces.size() >= 2 && pieces.at(0) == url && pieces.at(1) == category)
            return pieces.value(2);
    }
    return {};
}

QString LookupDirectoryCategory(const TInstallationFolders& folders, const QString& url,
                                const QString& category) {
    if (folders.Separate()) {
        const QString mine = LookupDirectoryCategory(folders.Data, url, category);
        // An empty label in the user's own file does not hide the installation's: the second
        // lookup still runs.
        if (!mine.isEmpty())
            return mine;
    }
    return LookupDirectoryCategory(folders.Installation, url, category);
}

QString TScriptFault::Describe() const {
    // One arg call with all four texts fills the marks in a single pass, so a "%1" inside a stored
    // entry is printed as it stands and not replaced.
    return QStringLiteral("%1 %2: %3: \"%4\"").arg(ScrCode, Column, Problem, Entry);
}

QList<TScriptFault> CheckFieldsString(const QString& scrcode, const QString& column,
                                      const QString& text) {
    QList<TScriptFault> faults;
    // Only the shape is tested: any text after the = will do, and whether it is a known
    // placeholder is left to CheckPlaceholders.
    for (const QString& entry : SplitToList(Separator::Section, TrimText(text))) {
        if (entry.isEmpty())
            faults.append({scrcode, column, entry, QStringLiteral("empty entry")});
        else if (SplitToList(Separator::Equals, entry).size() < 2)
            faults.append({scrcode, column, entry, QStringLiteral("entry without a placeholder")});
    }
    return faults;
}

QList<TScriptFault> CheckFlagsString(const QString& scrcode, const QString& column,
                                     const QString& text) {
    QList<TScriptFault> faults;
    // Stricter than the fields check, as the value must not be empty. value(1) is also empty when
    // the separator is missing, so one test covers both "name" and "name¬".
    for (const QString& entry : SplitToList(Separator::Section, TrimText(text))) {
        if (entry.isEmpty())
            faults.append({scrcode, column, entry, QStringLiteral("empty entry")});
        else if (SplitToList(Separator::NotSign, entry).value(1).isEmpty()) // "name¬¬x" too
            faults.append({scrcode, column, entry, QStringLiteral("entry without a value")});
    }
    return faults;
}

QList<TScriptFault> CheckCategoriesFile(const QString& path) {
    QList<TScriptFault> faults;
    QString error;
    const std::optional<QStringList> lines = CategoryLines(path, &error);
    if (!lines) {
        // A fault of the whole file has an empty Column; ReadSiteScript tells it from a single bad
        // line by that.
        if (!error.isEmpty())
            faults.append({CategoriesFileName, QString(), QString(), error});
        return faults;
    }
    for (qsizetype i = 0; i < lines->size(); ++i) {
        const QString problem = CategoryLineProblem(SplitToList(Separator::Yen, lines->at(i)));
        if (!problem.isEmpty())
            faults.append(
                {CategoriesFileName, QStringLiteral("line %1").arg(i + 1), lines->at(i), problem});
    }
    return faults;
}

TSiteScriptLoad ReadSiteScript(const TDirectoryRow& row, const QString& penName,
                               const QString& categoryName, const QString& folder) {
    TSiteScriptLoad load;
    // s refers into load, so a failed load can carry a partly filled Script. Callers must look at
    // Ok before they use it.
    TSiteScript& s = load.Script;
    s.accurl = TrimText(row.accurl);
    s.accemail = TrimText(row.accemail);
    s.scrlogfields = TrimText(row.scrlogfields);
    s.scrlogflags = TrimText(row.scrlogflags);
    s.scrsubmfields = TrimText(row.scrsubmfields);
    s.scrsubmflags = TrimText(row.scrsubmflags);

    // Reading a malformed entry cannot yield its missing part: refuse the directory rather than
    // send a half-filled form.
    QList<TScriptFault> faults;
    faults << CheckFieldsString(row.scrcode, QStringLiteral("scrlogfields"), s.scrlogfields)
           << CheckFlagsString(row.scrcode, QStringLiteral("scrlogflags"), s.scrlogflags)
           << CheckFieldsString(row.scrcode, QStringLiteral("scrsubmfields"), s.scrsubmfields)
           << CheckFlagsString(row.scrcode, QStringLiteral("scrsubmflags"), s.scrsubmflags);
    // Only a broken line that names this directory could have been its category line.
    for (const TScriptFault& fault : CheckCategoriesFile(CategoriesPath(folder))) {
        // An unreadable file stops every directory, a bad line only the one whose address it
        // starts with. The untrimmed address is compared because the category lookup below uses
        // the same key.
        if (fault.Column.isEmpty() ||
            SplitToList(Separator::Yen, fault.Entry).value(0) == row.accurl)
            faults.append(fault);
    }
    if (!faults.isEmpty()) {
        QStringList texts;
        for (const TScriptFault& fault : faults)
            texts << fault.Describe();
        load.Error = QCoreApplication::translate("TSiteScript", "Malformed site script: %1")
                         .arg(texts.join(QStringLiteral("; ")));
        return load;
    }

    QString vaultError;
    s.accpassword = UnprotectPassword(TrimText(row.accpassword), &vaultError);
    // Failure is judged by vaultError alone; an empty password that comes without an error goes
    // through.
    if (!vaultError.isEmpty()) {
        load.Error =
            QCoreApplication::translate("TSiteScript", "The stored password cannot be read: %1")
                .arg(vaultError);
        return load;
    }
    s.PenName = penName;

    // Login markers are read from scrlogflags and submission markers from scrsubmflags, so a
    // marker stored in the other column has no effect here.
    s.flgurlweblog = GetScriptFlag(s.scrlogflags, QStringLiteral("flgurlweblog"));
    s.flgstartweblog = GetScriptFlag(s.scrlogflags, QStringLiteral("flgstartweblog"));
    s.flgendweblog = GetScriptFlag(s.scrlogflags, QStringLiteral("flgendweblog"));
    s.flgfrmweblog = GetScriptFlag(s.scrlogflags, QStringLiteral("flgfrmweblog"));
    s.flgbadweblog = GetScriptFlag(s.scrlogflags, QStringLiteral("flgbadweblog"));
    s.flgokweblog = GetScriptFlag(s.scrlogflags, QStringLiteral("flgokweblog"));
    s.flgcaptchaweblog = GetScriptFlag(s.scrlogflags, QStringLiteral("flgcaptchaweblog"));

    // The value must be exactly "true"; a value of "True" or "1" leaves HavePenName false.
    s.HavePenName = GetScriptFlag(s.scrsubmflags, QStringLiteral("flghavepennamesubm")) ==
                    QLatin1String("true");
    s.flgstartwebsubm = GetScriptFlag(s.scrsubmflags, QStringLiteral("flgstartwebsubm"));
    s.flgendwebsubm = GetScriptFlag(s.scrsubmflags, QStringLiteral("flgendwebsubm"));
    s.flgfrmwebsubm = GetScriptFlag(s.scrsubmflags, QStringLiteral("flgfrmwebsubm"));
    s.flgurlwebsubm = GetScriptFlag(s.scrsubmflags, QStringLiteral("flgurlwebsubm"));
    s.flgaddpenurlwebsubm = GetScriptFlag(s.scrsubmflags, QStringLiteral("flgaddpenurlwebsubm"));
    s.flgaddpenokwebsubm = GetScriptFlag(s.scrsubmflags, QStringLiteral("flgaddpenokwebsubm"));
    s.flgaddpenalreadyusedwebsubm =
        GetScriptFlag(s.scrsubmflags, QStringLiteral("flgaddpenalreadyusedwebsubm"));
    s.flgartsentokwebsubm = GetScriptFlag(s.scrsubmflags, QStringLiteral("flgartsentokwebsubm"));
    s.flgartsentbadwebsubm = GetScriptFlag(s.scrsubmflags, QStringLiteral("flgartsentbadwebsubm"));
    s.flgcaptchawebsubm = GetScriptFlag(s.scrsubmflags, QStringLiteral("flgcaptchawebsubm"));

    // The category label is looked up with the address as listed (the row's own, untrimmed).
    s.DirectoryCategory = LookupDirectoryCategory(folder, row.accurl, categoryName);
    // An empty DirectoryCategory does not fail the load, so whoever needs the label must test for
    // it.
    load.Ok = true;
    return load;
}

TSiteScriptLoad ReadSiteScript(const TDirectoryRowResult& result, const QString& penName,
                               const QString& categoryName, const QString& folder) {
    // The error is tested before Found, so a failed database read is not reported as a directory
    // without a script.
    if (!result.Error.isEmpty()) {
        TSiteScriptLoad load;
        load.Error =
            QCoreApplication::translate("TSiteScript", "Cannot read the directory database: %1")
                .arg(result.Error);
        return load;
    }
    if (!result.Found) {
        // Never fall back on the previous directory's script: its login would go to this site.
        TSiteScriptLoad load;
        load.Error =
            QCoreApplication::translate("TSiteScript", "No site script for this directory");
        return load;
    }
    return ReadSiteScript(result.Row, penName, categoryName, folder);
}

QString DirectoryStartAddress(const TSiteScript& script, int* submitStep) {
    // The parts are joined as they are, with no slash added. An accurl "site" with login path
    // "/login" gives "site/login" and step 1; with no login path and submission path "/new" it
    // gives "site/new" and step 3.
    const bool login = !script.flgurlweblog.isEmpty();
    if (submitStep)
        *submitStep = login ? 1 : 3;
    return script.accurl + (login ? script.flgurlweblog : script.flgurlwebsubm);
}

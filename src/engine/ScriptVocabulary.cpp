/*
 * Compares the names used in script rows with fixed lists kept here, one per column, and returns
 * whatever does not fit as a list of faults. CheckScriptRow runs the whole check of one row,
 * adding for each column the format faults and then the name faults. Both name checks go through
 * NameFaults and leave malformed entries to the format checks, so one mistake is not reported
 * twice. CheckAccountScripts stands apart and matches accounts to scripts by code. Nothing here
 * changes a row or keeps state between calls.
 */
#include "ScriptVocabulary.h"

#include "DirectoryStore.h"
#include "TextHelpers.h"

#include <QSet>

namespace {
const QString LogFlags = QStringLiteral("scrlogflags");
const QString SubmFlags = QStringLiteral("scrsubmflags");
const QString RegFlags = QStringLiteral("scrregflags");
const QString LogFields = QStringLiteral("scrlogfields");
const QString SubmFields = QStringLiteral("scrsubmfields");

using TNames = QStringList (*)(const QString& column);

// The faults of one kind of name in a script column: each entry's name (the piece at `at` when
// split at separator) must be one that column knows; a name another column knows is misplaced.
// Malformed entries, which lack the piece, are reported as such elsewhere.
QList<TScriptFault> NameFaults(const QString& scrcode, const QString& column, const QString& text,
                               QChar separator, int at, const QStringList& columns, TNames names,
                               const QString& kind) {
    QList<TScriptFault> faults;
    // A column without a list gives an empty one, and then every entry that has a name is
    // reported.
    const QStringList known = names(column);
    for (const QString& entry : SplitToList(Separator::Section, TrimText(text))) {
        const QStringList pieces = SplitToList(separator, entry);
        // The size test must come first, since at() needs a valid index. With `at` 1, "title" has
        // one piece and is skipped, while "title=%edturl%" is looked up by "%edturl%".
        if (pieces.size() <= at || known.contains(pieces.at(at)))
            continue;
        const QString& name = pieces.at(at);
        QString other;
        // Runs only for names this column lacks: "%edtpassword%" in scrsubmfields is found in
        // scrlogfields and reported as belonging there.
        for (const QString& candidate : columns)
            if (candidate != column && names(candidate).contains(name))
                other = candidate;
        faults.append({scrcode, column, entry,
                       other.isEmpty() ? QStringLiteral("unknown %1").arg(kind)
                                       : QStringLiteral("%1 that belongs in %2").arg(kind, other)});
    }
    return faults;
}
} // namespace

// Each marker that ReadSiteScript looks up is listed here; one added there alone would be reported
// as unknown.
QStringList ScriptMarkers(const QString& column) {
    if (column == LogFlags)
        return {"flgurlweblog", "flgstartweblog", "flgendweblog",    "flgfrmweblog",
                "flgbadweblog", "flgokweblog",    "flgcaptchaweblog"};
    if (column == SubmFlags)
        return {"flghavepennamesubm",  "flgstartwebsubm",
                "flgendwebsubm",       "flgfrmwebsubm",
                "flgurlwebsubm",       "flgaddpenurlwebsubm",
                "flgaddpenokwebsubm",  "flgaddpenalreadyusedwebsubm",
                "flgartsentokwebsubm", "flgartsentbadwebsubm",
                "flgcaptchawebsubm"};
    if (column == RegFlags)
        return {"flgurlwebreg"};
    return {};
}

// Names are compared with their percent signs and in exact case. "%edtemail%" is in both lists, so
// either column may use it.
QStringList ScriptPlaceholders(const QString& column) {
    if (column == LogFields)
        return {"%edtemail%", "%edtpassword%"};
    if (column == SubmFields)
        return {"%cbxpenname%",  "%cbxcategory%", "%edtarttitle%",   "%edtauthor%",
                "%edturl%",      "%edtemail%",    "%edtartsummary%", "%edtartbody%",
                "%edtresource%", "%edtkeywords%", "%chkterms%",      "%cbxterms1%"};
    return {};
}

QList<TScriptFault> CheckMarkerNames(const QString& scrcode, const QString& column,
                                     const QString& text) {
    // "name¬" has no value: malformed, not misspelt.
    QList<TScriptFault> faults;
    // CheckFlagsString already reports an entry without a value, so its name fault is dropped:
    // "flgx¬" gives no fault here, "flgx¬abc" gives one.
    for (const TScriptFault& fault :
         NameFaults(scrcode, column, text, Separator::NotSign, 0, {LogFlags, SubmFlags, RegFlags},
                    ScriptMarkers, QStringLiteral("marker")))
        if (!SplitToList(Separator::NotSign, fault.Entry).value(1).isEmpty())
            faults.append(fault);
    return faults;
}

QList<TScriptFault> CheckPlaceholders(const QString& scrcode, const QString& column,
                                      const QString& text) {
    // Only the piece after the equals sign is checked; the element name before it depends on the
    // site's page.
    return NameFaults(scrcode, column, text, Separator::Equals, 1, {LogFields, SubmFields},
                      ScriptPlaceholders, QStringLiteral("placeholder"));
}

QList<TScriptFault> CheckScriptRow(const TScriptRow& row) {
    QList<TScriptFault> faults;
    auto fields = [&](const QString& column, const QString& text) {
        faults << CheckFieldsString(row.scrcode, column, text)
               << CheckPlaceholders(row.scrcode, column, text);
    };
    auto flags = [&](const QString& column, const QString& text) {
        faults << CheckFlagsString(row.scrcode, column, text)
               << CheckMarkerNames(row.scrcode, column, text);
    };
    fields(LogFields, row.scrlogfields);
    flags(LogFlags, row.scrlogflags);
    fields(SubmFields, row.scrsubmfields);
    flags(SubmFlags, row.scrsubmflags);
    // ReadSiteScript does not check this column, so a fault in it is reported here but does not
    // stop a directory from loading.
    flags(RegFlags, row.scrregflags);
    return faults;
}

QList<TScriptFault> CheckAccountScripts(const QList<TAccountRow>& accounts,
                                        const QList<TScriptRow>& scripts) {
    QSet<QString> codes;
    for (const TScriptRow& script : scripts)
        codes.insert(script.scrcode);
    QList<TScriptFault> faults;
    // The fault's slots are reused: "accounts" stands in for the script code, the account's
    // address for the column, and the unmatched code is the entry.
    for (const TAccountRow& account : accounts)
        if (!codes.contains(account.scrcode))
            faults.append({QStringLiteral("accounts"), account.accurl, account.scrcode,
                           QStringLiteral("no script row for its scrcode")});
    return faults;
}

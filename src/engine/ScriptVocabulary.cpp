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

// The column other than `column` that holds `name`; empty when none does.
QString OtherColumnFor(const QString& name, const QString& column, const QStringList& columns,
                       QStringList (*names)(const QString&)) {
    for (const QString& other : columns)
        if (other != column && names(other).contains(name))
            return other;
    return {};
}
} // namespace

QStringList ScriptMarkers(const QString& column) {
    if (column == LogFlags)
        return {"flgurlweblog", "flgstartweblog", "flgendweblog",
                "flgfrmweblog", "flgbadweblog",   "flgokweblog"};
    if (column == SubmFlags)
        return {"flghavepennamesubm",  "flgstartwebsubm",
                "flgendwebsubm",       "flgfrmwebsubm",
                "flgurlwebsubm",       "flgaddpenurlwebsubm",
                "flgaddpenokwebsubm",  "flgaddpenalreadyusedwebsubm",
                "flgartsentokwebsubm", "flgartsentbadwebsubm"};
    if (column == RegFlags)
        return {"flgurlwebreg"};
    return {};
}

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
    QList<TScriptFault> faults;
    const QStringList known = ScriptMarkers(column);
    for (const QString& entry : SplitToList(Separator::Section, TrimText(text))) {
        const QStringList pieces = SplitToList(Separator::NotSign, entry);
        if (pieces.value(1).isEmpty() || known.contains(pieces.first()))
            continue; // malformed entries are reported as such
        const QString other =
            OtherColumnFor(pieces.first(), column, {LogFlags, SubmFlags, RegFlags}, ScriptMarkers);
        faults.append({scrcode, column, entry,
                       other.isEmpty() ? QStringLiteral("unknown marker")
                                       : QStringLiteral("marker that belongs in %1").arg(other)});
    }
    return faults;
}

QList<TScriptFault> CheckPlaceholders(const QString& scrcode, const QString& column,
                                      const QString& text) {
    QList<TScriptFault> faults;
    const QStringList known = ScriptPlaceholders(column);
    for (const QString& entry : SplitToList(Separator::Section, TrimText(text))) {
        const QStringList pieces = SplitToList(Separator::Equals, entry);
        if (pieces.size() < 2 || known.contains(pieces.at(1)))
            continue; // malformed entries are reported as such
        const QString other =
            OtherColumnFor(pieces.at(1), column, {LogFields, SubmFields}, ScriptPlaceholders);
        faults.append({scrcode, column, entry,
                       other.isEmpty()
                           ? QStringLiteral("unknown placeholder")
                           : QStringLiteral("placeholder that belongs in %1").arg(other)});
    }
    return faults;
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
    flags(RegFlags, row.scrregflags);
    return faults;
}

QList<TScriptFault> CheckAccountScripts(const QList<TAccountRow>& accounts,
                                        const QList<TScriptRow>& scripts) {
    QSet<QString> codes;
    for (const TScriptRow& script : scripts)
        codes.insert(script.scrcode);
    QList<TScriptFault> faults;
    for (const TAccountRow& account : accounts)
        if (!codes.contains(account.scrcode))
            faults.append({QStringLiteral("accounts"), account.accurl, account.scrcode,
                           QStringLiteral("no script row for its scrcode")});
    return faults;
}

#pragma once
// The names a site script may use: the markers of each flags column and the placeholders of each
// fields column. The engine passes over any other name without notice; the checker reports it,
// so a misspelt marker or placeholder is found before a run quietly leaves a field empty.

#include "SiteScript.h"

#include <QList>
#include <QString>
#include <QStringList>

struct TAccountRow;
struct TScriptRow;

// The markers read from a flags column (scrlogflags, scrsubmflags, scrregflags).
QStringList ScriptMarkers(const QString& column);
// The placeholders that mean something in a fields column (scrlogfields, scrsubmfields).
QStringList ScriptPlaceholders(const QString& column);

// Marker names no flags column knows, or that belong in another one.
QList<TScriptFault> CheckMarkerNames(const QString& scrcode, const QString& column,
                                     const QString& text);
// Placeholders no fields column knows, or that belong in the other one.
QList<TScriptFault> CheckPlaceholders(const QString& scrcode, const QString& column,
                                      const QString& text);

// Every fault of one scripts row: malformed entries, then unknown or misplaced names, column by
// column.
QList<TScriptFault> CheckScriptRow(const TScriptRow& row);
// Account rows whose scrcode names no script row.
QList<TScriptFault> CheckAccountScripts(const QList<TAccountRow>& accounts,
                                        const QList<TScriptRow>& scripts);

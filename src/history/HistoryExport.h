#pragma once
// A run as CSV, JSON and a self-contained HTML report (screenshots embedded, nothing loaded
// from anywhere), and the run list as JSON. Times are UTC in ISO 8601 in CSV and JSON, local
// in the HTML report.

#include "HistoryStore.h"

#include <QJsonArray>
#include <QJsonObject>

struct TRunReport {
    THistoryRun Run;
    QList<QList<THistoryLine>> Lines; // per directory, in run order
    QList<QByteArray> Shots;          // per directory: the PNG, empty when none is kept
};

// Reads what a report shows; nullopt with an empty *error when there is no such run.
std::optional<TRunReport> LoadRunReport(const THistoryStore& store, qint64 run, bool withShots,
                                        QString* error);

// One run (its lines too when given, one list per directory).
QJsonObject RunJson(const THistoryRun& run, const QList<QList<THistoryLine>>* lines = nullptr);
QJsonArray RunsJson(const QList<THistoryRun>& runs);

QByteArray ReportCsv(const TRunReport& report);
QByteArray ReportJson(const TRunReport& report);
QByteArray ReportHtml(const TRunReport& report);

using TReportWriter = QByteArray (*)(const TRunReport& report);
// The report of a kind, as a file suffix or option names it ("html" or "htm", "csv", "json");
// null for any other.
TReportWriter ReportWriter(const QString& kind);

#include "HistoryExport.h"

#include "SequenceText.h"
#include "TextHelpers.h"

#include <QJsonDocument>

namespace {
QString IsoTime(const QDateTime& when) {
    return when.isValid() ? when.toUTC().toString(Qt::ISODateWithMs) : QString();
}

// A missing time becomes JSON null, not the empty string IsoTime gives, so a reader can tell "not
// reached" from text.
QJsonValue JsonTime(const QDateTime& when) {
    return when.isValid() ? QJsonValue(IsoTime(when)) : QJsonValue();
}

QString LocalTime(const QDateTime& when) {
    return when.isValid() ? when.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                          : QString();
}

// Empty unless both ends are known, so a directory without an end shows no duration. Otherwise one
// decimal: 12340 ms gives "12.3".
QString Seconds(const THistoryDirectory& directory) {
    if (!directory.Started.isValid() || !directory.Ended.isValid())
        return {};
    return QString::number(double(directory.Started.msecsTo(directory.Ended)) / 1000.0, 'f', 1);
}

// RFC 4180: a field with a separator, a quote or a line break is quoted, quotes doubled. A
// field a spreadsheet would take for a formula (it starts with "=", "+", "-", "@", a tab or a
// carriage return) is quoted with a "'" before it, so it shows as the text it is (OWASP's rule
// against CSV injection).
QString CsvField(const QString& text) {
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    const bool formula = !text.isEmpty() && formulaStarts.contains(text.front());
    if (!formula && !text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + (formula ? QStringLiteral("'") : QString()) + quoted +
           QLatin1Char('"');
}

// A log line as a report shows it: lines kept before page texts lost their bidirectional
// controls lose them here.
QString LineText(const THistoryLine& line) {
    return SafeQuotedText(line.Text);
}

// Escapes &, <, > and the double quote, but not the single quote, so attributes that take such
// text must stand in double quotes, as the alt text in ReportHtml does.
QString Html(const QString& text) {
    return text.toHtmlEscaped();
}

// The names returned here are the style classes ReportHtml defines; a new one needs its colour
// rule there. A kind other than OK and BAD falls back to "normal".
QString KindClass(const QString& kind) {
    if (kind == QLatin1String("OK"))
        return QStringLiteral("ok");
    if (kind == QLatin1String("BAD"))
        return QStringLiteral("bad");
    return QStringLiteral("normal");
}
} // namespace

std::optional<TRunReport> LoadRunReport(const THistoryStore& store, qint64 run, bool withShots,
                                        QString* error) {
    std::optional<THistoryRun> found = store.Run(run, error);
    if (!found)
        return std::nullopt;
    TRunReport report;
    report.Run = *found;
    // Each pass appends exactly one entry to Lines and one to Shots, even when there is nothing to
    // show, which keeps their indexes in step with Directories.
    for (const THistoryDirectory& directory : report.Run.Directories) {
        // Unlike a missing screenshot, whose error is not even asked for, log lines that cannot be
        // read fail the whole report.
        const std::optional<QList<THistoryLine>> lines = store.Lines(directory.Id, error);
        if (!lines)
            return std::nullopt;
        report.Lines << *lines;
        // A screenshot dropped by the size limit (or gone) leaves its place empty.
        report.Shots << (withShots && !directory.ShotFile.isEmpty()
                             ? store.Screenshot(directory, nullptr).value_or(QByteArray())
                             : QByteArray());
    }
    return report;
}

QJsonObject RunJson(const THistoryRun& run, const QList<QList<THistoryLine>>* lines) {
    QJsonArray directories;
    for (qsizetype i = 0; i < run.Directories.size(); ++i) {
        const THistoryDirectory& d = run.Directories.at(i);
        QJsonObject directory{
            {QStringLiteral("position"), d.Position},
            {QStringLiteral("url"), d.Url},
            {QStringLiteral("outcome"), d.Outcome.isEmpty() ? QJsonValue() : QJsonValue(d.Outcome)},
            {QStringLiteral("state"), DirectoryState(d, run.End)},
            {QStringLiteral("started"), JsonTime(d.Started)},
            {QStringLiteral("ended"), JsonTime(d.Ended)},
            {QStringLiteral("step"), d.Step},
            {QStringLiteral("sent"), d.Sending},
            {QStringLiteral("person"), d.Person.isEmpty() ? QJsonValue() : QJsonValue(d.Person)},
            {QStringLiteral("pageSays"),
             d.PageSays.isEmpty() ? QJsonValue() : QJsonValue(d.PageSays)},
            {QStringLiteral("markup"), !d.MarkupFile.isEmpty()},
            {QStringLiteral("screenshot"), !d.ShotFile.isEmpty()},
        };
        if (lines) {
            QJsonArray texts;
            for (const THistoryLine& line : lines->value(i))
                texts.append(QJsonObject{{QStringLiteral("kind"), line.Kind},
                                         {QStringLiteral("text"), LineText(line)}});
            directory.insert(QStringLiteral("lines"), texts);
        }
        directories.append(directory);
    }
    return QJsonObject{
        {QStringLiteral("id"), run.Id},
        {QStringLiteral("started"), JsonTime(run.Started)},
        {QStringLiteral("ended"), JsonTime(run.Ended)},
        {QStringLiteral("end"), RunEndText(run.End)},
        {QStringLiteral("incomplete"), run.Incomplete},
        {QStringLiteral("title"), run.Title},
        {QStringLiteral("articleHash"), run.Hash},
        {QStringLiteral("source"), run.Source},
        {QStringLiteral("origin"), run.Origin > 0 ? QJsonValue(run.Origin) : QJsonValue()},
        {QStringLiteral("originKind"),
         run.OriginKind.isEmpty() ? QJsonValue() : QJsonValue(run.OriginKind)},
        {QStringLiteral("accepted"), run.AcceptedCount()},
        {QStringLiteral("directories"), directories},
    };
}

QJsonArray RunsJson(const QList<THistoryRun>& runs) {
    QJsonArray array;
    // Runs go in without their lines, which keeps the list small.
    for (const THistoryRun& run : runs)
        array.append(RunJson(run));
    return array;
}

QByteArray ReportJson(const TRunReport& report) {
    return QJsonDocument(RunJson(report.Run, &report.Lines)).toJson(QJsonDocument::Indented);
}

QByteArray ReportCsv(const TRunReport& report) {
    QStringList rows{QStringLiteral(
        "run,position,directory,outcome,started,ended,seconds,step,sent,person,lines")};
    const THistoryRun& run = report.Run;
    for (qsizetype i = 0; i < run.Directories.size(); ++i) {
        const THistoryDirectory& d = run.Directories.at(i);
        QStringList lines;
        for (const THistoryLine& line : report.Lines.value(i))
            lines << line.Kind + QLatin1Char('\t') + LineText(line);
        rows << QStringList{QString::number(run.Id),
                            QString::number(d.Position),
                            CsvField(d.Url),
                            CsvField(DirectoryState(d, run.End)),
                            IsoTime(d.Started),
                            IsoTime(d.Ended),
                            Seconds(d),
                            QString::number(d.Step),
                            d.Sending ? QStringLiteral("yes") : QStringLiteral("no"),
                            CsvField(d.Person),
                            CsvField(lines.join(QLatin1Char('\n')))}
                    .join(QLatin1Char(','));
    }
    return (rows.join(QLatin1String("\r\n")) + QLatin1String("\r\n")).toUtf8();
}

QByteArray ReportHtml(const TRunReport& report) {
    const THistoryRun& run = report.Run;
    QString html;
    html +=
        QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
                       // Everything the report shows is in the file; it asks nothing of any server.
                       "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                       "img-src data:; style-src 'unsafe-inline'\">\n");
    html += QStringLiteral("<title>Inkrider run %1</title>\n").arg(run.Id);
    html += QStringLiteral(
                "<style>body{font-family:sans-serif;margin:2em}table{border-collapse:collapse}"
                "th,td{border:1px solid #bbb;padding:.3em .6em;text-align:left;vertical-align:top}"
                "pre{white-space:pre-wrap}.ok{color:%1}.bad{color:%2}.normal{color:%3}"
                "img{max-width:100%;border:1px solid #bbb}section{margin-top:2em}</style>\n"
                "</head><body>\n")
                .arg(LogKindColor(QStringLiteral("OK")).name(),
                     LogKindColor(QStringLiteral("BAD")).name(),
                     LogKindColor(QStringLiteral("NORMAL")).name());
    html += QStringLiteral("<h1>Run %1: %2</h1>\n").arg(run.Id).arg(Html(run.Title));
    html += QStringLiteral("<table><tbody>\n");
    const QList<QPair<QString, QString>> summary{
        {QStringLiteral("Started"), LocalTime(run.Started)},
        {QStringLiteral("Ended"), LocalTime(run.Ended)},
        {QStringLiteral("How it ended"),
         RunEndText(run.End) +
             (run.Incomplete ? QStringLiteral(" (record incomplete)") : QString())},
        {QStringLiteral("Started from"), run.Source},
        {QStringLiteral("Accepted"),
         QStringLiteral("%1 of %2").arg(run.AcceptedCount()).arg(run.Directories.size())},
        {QStringLiteral("Article fingerprint"), run.Hash}};
    for (const auto& [name, value] : summary)
        html += QStringLiteral("<tr><th>%1</th><td>%2</td></tr>\n").arg(name, Html(value));
    html += QStringLiteral("</tbody></table>\n<h2>Directories</h2>\n<table><thead><tr>"
                           "<th>#</th><th>Directory</th><th>Outcome</th><th>Started</th>"
                           "<th>Ended</th><th>Seconds</th><th>Step</th><th>Person</th>"
                           "<th>What the page said</th></tr></thead><tbody>\n");
    for (const THistoryDirectory& d : run.Directories)
        html += QStringLiteral("<tr><td><a href=\"#d%1\">%1</a></td><td>%2</td><td>%3</td>"
                               "<td>%4</td><td>%5</td><td>%6</td><td>%7</td><td>%8</td>"
                               "<td>%9</td></tr>\n")
                    // One pass: a URL's own "%5B" must not be taken for a place holder. The
                    // page's words are quoted as its log lines are.
                    .arg(QString::number(d.Position), Html(d.Url), Html(DirectoryState(d, run.End)),
                         LocalTime(d.Started), LocalTime(d.Ended), Seconds(d),
                         QString::number(d.Step), Html(d.Person), Html(SafeQuotedText(d.PageSays)));
    html += QStringLiteral("</tbody></table>\n");
    for (qsizetype i = 0; i < run.Directories.size(); ++i) {
        const THistoryDirectory& d = run.Directories.at(i);
        html += QStringLiteral("<section id=\"d%1\"><h2>%1. %2: %3</h2>\n<pre>")
                    .arg(d.Position)
                    .arg(Html(d.Url), Html(DirectoryState(d, run.End)));
        for (const THistoryLine& line : report.Lines.value(i))
            html += QStringLiteral("<span class=\"%1\">%2</span>\n")
                        .arg(KindClass(line.Kind), Html(LineText(line)));
        html += QStringLiteral("</pre>\n");
        const QByteArray shot = report.Shots.value(i);
        if (!shot.isEmpty())
            html += QStringLiteral("<img alt=\"The page %1 showed at its end\" "
                                   "src=\"data:image/png;base64,%2\">\n")
                        .arg(Html(d.Url), QString::fromLatin1(shot.toBase64()));
        html += QStringLiteral("</section>\n");
    }
    html += QStringLiteral("</body></html>\n");
    return html.toUtf8();
}

// Upper and lower case count the same, so "HTML" finds ReportHtml. Callers must test the result
// before calling it, since an unknown kind gives a null pointer.
TReportWriter ReportWriter(const QString& kind) {
    const QString name = kind.toLower();
    if (name == QLatin1String("html") || name == QLatin1String("htm"))
        return ReportHtml;
    if (name == QLatin1String("csv"))
        return ReportCsv;
    if (name == QLatin1String("json"))
        return ReportJson;
    return nullptr;
}

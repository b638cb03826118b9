#include "PageWait.h"

#include "Delay.h"
#include "FormFiller.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace {
// What two surveys of a settling page must agree on: its fields and what they look like.
QString Shape(const TPageSurvey& survey) {
    QString shape = survey.Url;
    for (const TSurveyField& field : survey.Fields)
        shape += QStringLiteral("|%1:%2:%3:%4:%5")
                     .arg(field.Tag, field.Name, field.Id)
                     .arg(field.Visible)
                     .arg(field.Editor);
    return shape;
}
} // namespace

bool WaitForLoad(TPage& page, int ms) {
    QEventLoop loop;
    bool ended = false;
    QObject::connect(&page, &TPage::LoadFinished, &loop, [&] {
        ended = true;
        loop.quit();
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return ended;
}

bool WaitForAnswer(TPage& page, const TPageWaits& waits, bool* navigated) {
    bool started = page.Loading();
    if (!started) {
        QEventLoop loop;
        QObject::connect(&page, &TPage::NavigationStarted, &loop, [&] {
            started = true;
            loop.quit();
        });
        QTimer::singleShot(waits.AnswerStartMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (navigated)
        *navigated = started;
    return !(started && page.Loading() && !WaitForLoad(page, waits.PageTimeoutMs));
}

QString OpenPage(TPage& page, const QUrl& url, const TPageWaits& waits) {
    page.Navigate(url);
    if (!WaitForLoad(page, waits.PageTimeoutMs))
        return QCoreApplication::translate("TLearnSession", "\"%1\" did not load within %2 s")
            .arg(url.toString())
            .arg(waits.PageTimeoutMs / 1000);
    return {};
}

std::optional<TPageSurvey> SettledSurvey(TPage& page, const TPageWaits& waits, bool settle) {
    const QDeadlineTimer deadline(waits.PageTimeoutMs);
    std::optional<TPageSurvey> last;
    while (!deadline.hasExpired()) {
        if (page.Loading()) {
            WaitForLoad(page, int(std::max<qint64>(1, deadline.remainingTime())));
            continue;
        }
        const std::optional<QVariant> answer = page.ReadScript(SurveyScript());
        std::optional<TPageSurvey> survey = answer ? SurveyFromAnswer(*answer) : std::nullopt;
        if (survey && (!settle || (last && Shape(*survey) == Shape(*last))))
            return survey;
        if (survey)
            last = survey;
        DelayWithMessages(waits.SettleMs);
    }
    return last;
}

bool WaitForEditors(TPage& page, const QString& fields, const TPageWaits& waits) {
    const QDeadlineTimer deadline(waits.EditorWaitMs);
    for (;;) {
        // A quiet page starts no editor later (asked first: the page read is then the one that
        // stays).
        const int startMs =
            page.Quiet(waits.EditorStartMs).value_or(false) ? 0 : waits.EditorStartMs;
        const std::optional<TPageSnapshot> snapshot = page.Snapshot();
        if (snapshot && EditorsStarted(*snapshot, fields, startMs))
            return true;
        if (deadline.hasExpired())
            return false;
        DelayWithMessages(100);
    }
}

bool BrowserErrorPage(const TPageSurvey& survey) {
    return survey.Url.startsWith(QLatin1String("chrome-error:")) ||
           survey.Url.startsWith(QLatin1String("about:"));
}

#include "DirectoryWorker.h"

#include "SequenceText.h"
#include "SubmitEngine.h"

#include <utility>

// The directory's page needs a person: what asks for one, the pause and how it ends.
namespace {
const QString KindBad = QStringLiteral("BAD");
const QString KindNormal = QStringLiteral("NORMAL");
} // namespace

const QString& TDirectoryWorker::PersonMarker() const {
    return FSubmitStep == 1 ? FSiteScript.flgcaptchaweblog : FSiteScript.flgcaptchawebsubm;
}

std::optional<QString> TDirectoryWorker::PersonNeededOn(quint64 generation, bool markerShown) {
    if (FPersonActed)
        return QString();
    if (markerShown)
        return PersonMarkerText(PersonMarker());
    const std::optional<QString> widget = FPage->CaptchaWidget();
    if (!widget || !StillWorking(generation))
        return std::nullopt;
    return widget->isEmpty() ? QString() : CaptchaWidgetText(*widget);
}

bool TDirectoryWorker::ClearToSend(quint64 generation) {
    if (!StillWorking(generation))
        return false;
    // The page as it is now, not as the tick read it: a captcha or a question may have come
    // since.
    const QString& marker = PersonMarker();
    const std::optional<TPageText> page = FPage->PageText({marker});
    if (!page || !StillWorking(generation))
        return false;
    const bool shown = page->Shown.value(0) || page->ShownInFrames.value(0);
    const std::optional<QString> what = PersonNeededOn(generation, shown);
    if (!what || !StillWorking(generation))
        return false;
    FPersonBeforeSend = *what;
    return what->isEmpty();
}

bool TDirectoryWorker::PageSettled(quint64 generation) {
    const int settle = FRun.FDeps.Timings.PersonSettleMs;
    if (settle <= 0 || FPersonActed)
        return true;
    if (!FPageStill.isValid())
        return false;
    const qint64 left = settle - FPageStill.elapsed();
    if (left <= 0)
        return true;
    // Sooner on a page with nothing pending that could put something up before the time is up.
    const std::optional<bool> quiet = FPage->Quiet(int(left));
    return StillWorking(generation) && quiet.value_or(false);
}

TDirectoryWorker::TFlow TDirectoryWorker::NeedPerson(const QString& what) {
    const QString url = FSiteScript.accurl;
    if (FRun.FDeps.Attendance == TAttendance::Unattended) {
        emit FRun.PersonNeeded(url, what);
        AnswerPerson(PersonChoice::Unattended);
        EndDirectory(KindBad, KindBad, TSubmitEngine::tr("A person is needed: ") + what,
                     TPageAfter::Blank);
        return TFlow::Left;
    }
    // The directory's waits stop while the person works; the pause has its own limit. The
    // other pages go on.
    FSubmit.stop();
    StopTimeOut();
    FPaused = true;
    FPauseWhat = what;
    FPauseLimit.start(FRun.FDeps.Timings.PauseLimitMs);
    WriteLog(KindNormal, TSubmitEngine::tr("Waiting for you: ") + what, url);
    emit FRun.PersonNeeded(url, what);
    return TFlow::Left;
}

void TDirectoryWorker::EndPause(const QString& choice) {
    if (!FPaused)
        return;
    FPaused = false;
    FPauseWhat.clear();
    FPauseLimit.stop();
    AnswerPerson(choice);
}

void TDirectoryWorker::AnswerPerson(const QString& choice) {
    const QString url = FSiteScript.accurl;
    FRun.Record(url, [&](TRunRecorder& recorder) { return recorder.PersonAnswered(url, choice); });
    emit FRun.PersonAnswered(url, choice);
}

bool TDirectoryWorker::ContinueDirectory() {
    if (!FPaused)
        return false;
    EndPause(PersonChoice::Continued);
    FPersonActed = true;
    WriteLog(KindNormal, TSubmitEngine::tr("Continued by you"), FSiteScript.accurl);
    // The same step again, on the page as the person left it; its time-out starts afresh.
    GoToStep(FSubmitStep);
    return true;
}

bool TDirectoryWorker::SkipDirectory() {
    if (!FPaused)
        return false;
    EndPause(PersonChoice::Skipped);
    EndDirectory(KindBad, KindBad, TSubmitEngine::tr("Skipped by you: the page needed a person"),
                 TPageAfter::Blank);
    return true;
}

void TDirectoryWorker::tmrPauseLimitTimer() {
    if (!FPaused)
        return;
    EndPause(PersonChoice::Limit);
    EndDirectory(KindBad, KindBad,
                 TSubmitEngine::tr("Nobody took over the page within the pause limit"),
                 TPageAfter::Blank);
}

#include "WebPage.h"

#include "PageReading.h"
#include "PageScripts.h"
#include "QuietScripts.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <algorithm>
#include <csignal>
#include <utility>

namespace {
const QUrl BlankUrl(QStringLiteral("about:blank"));

struct TAnswer {
    bool Arrived = false;
    QVariant Value;
};
} // namespace

// The page object of the view: no page ever opens a new window, and every dialog a page raises
// is answered at once (alert dismissed, confirm accepted, prompt cancelled, leaving allowed), so
// no modal window waits for a person inside a page call.
class TBridgePage : public QWebEnginePage {
    Q_OBJECT
public:
    using QWebEnginePage::QWebEnginePage;

Q_SIGNALS:
    void DialogAnswered(TPageDialog kind, const QString& text);

protected:
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
    void javaScriptAlert(const QUrl&, const QString& text) override {
        Q_EMIT DialogAnswered(TPageDialog::Alert, text);
    }
    bool javaScriptConfirm(const QUrl&, const QString& text) override {
        // Qt asks its leave-page question through this call, in its own words.
        const bool leaving = text == QCoreApplication::translate(
                                         "QWebEnginePage", "Are you sure you want to leave this "
                                                           "page? Changes that you made may not "
                                                           "be saved.");
        Q_EMIT DialogAnswered(leaving ? TPageDialog::LeavePage : TPageDialog::Confirm, text);
        return true;
    }
    bool javaScriptPrompt(const QUrl&, const QString& text, const QString&, QString*) override {
        Q_EMIT DialogAnswered(TPageDialog::Prompt, text);
        return false;
    }
};

TWebPage::TWebPage(QWebEngineView* view, QObject* parent, TCookieStore store) : TPage(parent) {
    Attach(view, store);
}

TWebPage::TWebPage(QObject* parent, TCookieStore store)
    : TPage(parent), FOwnView(std::make_unique<QWebEngineView>()) {
    FOwnView->setAttribute(Qt::WA_ShowWithoutActivating);
    FOwnView->setWindowFlag(Qt::Tool);
    FOwnView->setGeometry(-3000, -3000, 1024, 768);
    Attach(FOwnView.get(), store);
    FOwnView->show();
}

TWebPage::~TWebPage() {
    if (FPage)
        FPage->disconnect(this);
    // A page of its own profile goes first; a view that outlives this shows no page then.
    if (FOwnProfile)
        delete FPage.data();
}

void TWebPage::Attach(QWebEngineView* view, TCookieStore store) {
    FHangGrace.setSingleShot(true);
    connect(&FHangGrace, &QTimer::timeout, this, &TWebPage::DiscardSuspect);
    FView = view;
    if (view)
        MakePage(store);
}

void TWebPage::UseCookieStore(TCookieStore store) {
    if (!FView || (store == TCookieStore::Shared && !FOwnProfile))
        return;
    // The old page goes before its profile; nothing it still answers reaches this object.
    const QPointer<TBridgePage> old = FPage;
    std::unique_ptr<QWebEngineProfile> oldProfile = std::move(FOwnProfile);
    if (old)
        old->disconnect(this);
    Acquit(); // its renderer goes with it
    ++FGeneration;
    FRendererGone = false;
    FLoading = false;
    FSnapshotToken = 0;
    MakePage(store);
    delete old.data();
}

void TWebPage::MakePage(TCookieStore store) {
    QWebEngineView* view = FView;
    // A profile without a storage name keeps everything in memory, for this page alone.
    if (store == TCookieStore::OwnPage)
        FOwnProfile = std::make_unique<QWebEngineProfile>();
    // The view owns the page: both go together when the window closes.
    auto* page = FOwnProfile ? new TBridgePage(FOwnProfile.get(), view) : new TBridgePage(view);
    FPage = page;
    view->setPage(page);
    // Counts what each document of the page has pending, from before its own scripts run.
    QWebEngineScript tracker;
    tracker.setName(QStringLiteral("inkrider-quiet"));
    tracker.setSourceCode(QuietTrackerSource());
    tracker.setInjectionPoint(QWebEngineScript::DocumentCreation);
    tracker.setWorldId(QWebEngineScript::MainWorld);
    tracker.setRunsOnSubFrames(true);
    page->scripts().insert(tracker);

    connect(page, &QWebEnginePage::loadProgress, this,
            [this](int progress) { Q_EMIT ProgressChanged(progress, 100); });
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
            ++FGeneration;
            FRendererGone = false;
            FLoading = true;
            Q_EMIT NavigationStarted(info.url());
        } else {
            FLoading = false;
            Q_EMIT LoadFinished();
        }
    });
    connect(page, &QWebEnginePage::renderProcessTerminated, this, [this] {
        ++FGeneration;
        FRendererGone = true;
        Q_EMIT RendererLost();
        if (std::exchange(FLoading, false))
            Q_EMIT LoadFinished();
    });
    connect(page, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest& request) {
                // Not opened: createWindow() then refuses it as well.
                Q_EMIT NewWindowBlocked(request.requestedUrl());
            });
    connect(page, &TBridgePage::DialogAnswered, this, [this] { ++FDialogs; });
    connect(page, &TBridgePage::DialogAnswered, this, &TPage::DialogAnswered);
    // No login is given on the user's behalf. An authenticator left empty cancels the request
    // once; without an answer Chromium asks again at once, dozens of times.
    connect(page, &QWebEnginePage::authenticationRequired, this,
            [this](const QUrl& url, QAuthenticator* authenticator) {
                *authenticator = QAuthenticator();
                Q_EMIT AuthenticationCancelled(url);
            });
    connect(page, &QWebEnginePage::proxyAuthenticationRequired, this,
            [this](const QUrl& url, QAuthenticator* authenticator, const QString&) {
                *authenticator = QAuthenticator();
                Q_EMIT AuthenticationCancelled(url);
            });
}

void TWebPage::Navigate(const QUrl& url) {
    // A new page of the same host would land in a hung renderer.
    DiscardSuspect();
    if (FPage)
        FPage->load(url);
}

void TWebPage::BlankPage() {
    DiscardSuspect();
    if (!FPage || LoadBlank())
        return;
    // A hung renderer never lets go of its page; a fresh one shows the blank page at once.
    DiscardRenderer(FPage->renderProcessPid());
    LoadBlank();
}

bool TWebPage::LoadBlank() {
    QEventLoop loop;
    bool done = false;
    // Done when the blank page is complete, or when a newer navigation replaces it (the run may
    // start the next directory while this waits). A navigation that replaces one still loading
    // may report no start of its own, only its end.
    const QPointer<TBridgePage> page = FPage;
    const auto finish = [&loop, &done] {
        done = true;
        loop.quit();
    };
    connect(FPage, &QWebEnginePage::loadingChanged, &loop,
            [finish, page](const QWebEngineLoadingInfo& info) {
                if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
                    if (info.url() != BlankUrl)
                        finish();
                } else if (info.url() == BlankUrl || !page || !page->isLoading()) {
                    finish();
                }
            });
    connect(FPage, &QObject::destroyed, &loop, finish);
    QTimer::singleShot(FBlankPageTimeoutMs, &loop, &QEventLoop::quit);
    FPage->load(BlankUrl);
    if (!done)
        loop.exec();
    return done;
}

void TWebPage::DiscardRenderer(qint64 pid) {
    if (pid == FSuspectPid)
        Acquit();
    // Only the process the page still shows: after a navigation to another process the old
    // one is Chromium's to end.
    if (!FPage || FRendererGone || pid <= 0 || FPage->renderProcessPid() != pid)
        return;
    QEventLoop loop;
    connect(this, &TWebPage::RendererLost, &loop, &QEventLoop::quit);
    connect(FPage, &QObject::destroyed, &loop, &QEventLoop::quit);
    QTimer::singleShot(FScriptTimeoutMs, &loop, &QEventLoop::quit);
    // The renderer is a child process of this program; ending it is what a crash would do, and
    // the page goes on with a new one at its next load.
    if (::kill(pid_t(pid), SIGKILL) != 0)
        return;
    // The page's own report of the loss, before anything else is asked of it.
    if (!FRendererGone)
        loop.exec();
}

void TWebPage::Suspect(qint64 pid) {
    FSuspectPid = pid;
    FHangGrace.start(FHangGraceMs);
}

void TWebPage::Acquit() {
    FSuspectPid = 0;
    FHangGrace.stop();
}

void TWebPage::DiscardSuspect() {
    if (FSuspectPid != 0)
        DiscardRenderer(FSuspectPid);
    Acquit();
}

void TWebPage::Interrupt() {
    Q_EMIT CallsInterrupted();
}

std::optional<QVariant> TWebPage::Evaluate(const QString& script, bool pageWorld, TCall call) {
    if (!FPage || FRendererGone)
        return std::nullopt;
    QPointer<TWebPage> self(this);
    const quint64 generation = FGeneration;
    const quint64 dialogs = FDialogs;
    const qint64 pid = FPage->renderProcessPid();
    auto answer = std::make_shared<TAnswer>();
    QEventLoop loop;
    QPointer<QEventLoop> waiting(&loop);
    // The callback may come after this call has given up (or never): it only touches the shared
    // answer and a guarded loop.
    FPage->runJavaScript(
        script, pageWorld ? QWebEngineScript::MainWorld : QWebEngineScript::ApplicationWorld,
        [answer, waiting, self, pid](const QVariant& value) {
            answer->Arrived = true;
            answer->Value = value;
            if (waiting)
                waiting->quit();
            // Late or not, the renderer answered: it is busy, not hung.
            if (self && self->FSuspectPid == pid)
                self->Acquit();
        });
    bool lost = false, interrupted = false;
    if (!answer->Arrived) {
        connect(this, &TWebPage::RendererLost, &loop, [&loop, &lost] {
            lost = true;
            loop.quit();
        });
        connect(this, &TWebPage::CallsInterrupted, &loop, [&loop, &interrupted] {
            interrupted = true;
            loop.quit();
        });
        connect(FPage, &QObject::destroyed, &loop, &QEventLoop::quit);
        QTimer::singleShot(FScriptTimeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!self)
        return std::nullopt;
    // Whatever kept the call waiting (a script that never ends, a page raising dialogs in a
    // loop) keeps its renderer busy for good, and a new page on the same host would land in it.
    // A call cut short by Stop counts too: the page is blanked next, and must let go at once.
    // A page still loading may only be laying out a great deal (a page of 50 MB takes seconds):
    // unless it raised dialogs meanwhile, its renderer has until the hang grace ends to answer,
    // late, any call.
    if (!answer->Arrived && !lost) {
        if (interrupted || !FLoading || FDialogs != dialogs)
            DiscardRenderer(pid);
        else if (FSuspectPid != pid)
            Suspect(pid);
    }
    if (!answer->Arrived || generation != FGeneration)
        return std::nullopt;
    if (call == TCall::Read && FDialogs != dialogs && FLoading)
        return std::nullopt;
    return answer->Value;
}

std::optional<bool> TWebPage::Quiet(int ms) {
    if (FLoading)
        return false;
    const std::optional<QVariant> answer =
        Evaluate(QuietQueryScript(std::max(0, ms)), true, TCall::Read);
    if (!answer)
        return std::nullopt;
    return answer->toBool();
}

std::optional<QString> TWebPage::PageMarkup() {
    std::optional<TPageText> text = PageText({});
    if (!text)
        return std::nullopt;
    return std::move(text->Markup);
}

std::optional<TPageText> TWebPage::PageText(const QStringList& markers) {
    // The markers are looked for in the page: a huge page's markup never has to cross over.
    const std::optional<QVariant> answer =
        Evaluate(PageTextScript(markers, MarkupLimit), false, TCall::Read);
    if (!answer)
        return std::nullopt;
    return PageTextFromAnswer(*answer, markers.size());
}

std::optional<QString> TWebPage::CaptchaWidget() {
    const std::optional<QVariant> answer = Evaluate(CaptchaScript(), false, TCall::Read);
    if (!answer || answer->typeId() != QMetaType::QString)
        return std::nullopt;
    return answer->toString();
}

std::optional<TPageSnapshot> TWebPage::Snapshot() {
    const quint64 token = ++FNextToken;
    const std::optional<QVariant> answer = Evaluate(SnapshotScript(token), false, TCall::Read);
    if (!answer)
        return std::nullopt;
    std::optional<TPageSnapshot> snapshot = SnapshotFromAnswer(*answer);
    if (snapshot)
        FSnapshotToken = token;
    return snapshot;
}

TPageResult TWebPage::Apply(const QList<TPageAction>& actions) {
    if (FSnapshotToken == 0)
        return {false, tr("The page has not been read")};
    const std::optional<QVariant> answer = Evaluate(ApplyScript(FSnapshotToken, actions), false);
    if (!answer)
        return {false, tr("The page is not readable")};
    return ApplyResultFromAnswer(*answer);
}

TEditorsTyped TWebPage::EditorsTyped() {
    if (FSnapshotToken == 0)
        return {true, {false, tr("The page has not been read")}};
    const std::optional<QVariant> answer = Evaluate(EditorsTypedScript(FSnapshotToken), false);
    if (!answer)
        return {true, {false, tr("The page is not readable")}};
    return EditorsTypedFromAnswer(*answer);
}

TPageResult TWebPage::RunScript(const QString& script) {
    // The page's own function: it runs in the page's world, and its errors are ignored.
    if (!Evaluate(script, true))
        return {false, tr("The page is not readable")};
    return {true, {}};
}

bool TWebPage::Started() {
    BlankPage();
    return PageMarkup().has_value();
}

std::optional<QImage> TWebPage::Screenshot() {
    // The view paints the renderer's last frame; this works without a GPU and under the offscreen
    // platform as well.
    if (!FView || FRendererGone || FView->size().isEmpty())
        return std::nullopt;
    QImage image = FView->grab().toImage();
    if (image.isNull())
        return std::nullopt;
    return image;
}

QWebEngineView* TWebPage::View() const {
    return FView;
}

QUrl TWebPage::CurrentUrl() const {
    return FPage ? FPage->url() : QUrl();
}

#include "WebPage.moc"

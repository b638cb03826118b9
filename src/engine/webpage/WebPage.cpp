#include "WebPage.h"

#include "PageScripts.h"

#include <QEventLoop>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

namespace {
const QUrl BlankUrl(QStringLiteral("about:blank"));

struct TAnswer {
    bool Arrived = false;
    QVariant Value;
};
} // namespace

// The page object of the view: no page ever opens a new window.
class TBridgePage : public QWebEnginePage {
    Q_OBJECT
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
};

TWebPage::TWebPage(QWebEngineView* view, QObject* parent) : TPage(parent) {
    Attach(view);
}

TWebPage::TWebPage(QObject* parent) : TPage(parent), FOwnView(std::make_unique<QWebEngineView>()) {
    FOwnView->setAttribute(Qt::WA_ShowWithoutActivating);
    FOwnView->setWindowFlag(Qt::Tool);
    FOwnView->setGeometry(-3000, -3000, 1024, 768);
    Attach(FOwnView.get());
    FOwnView->show();
}

TWebPage::~TWebPage() {
    if (FPage)
        FPage->disconnect(this);
}

void TWebPage::Attach(QWebEngineView* view) {
    FView = view;
    if (!view)
        return;
    // The view owns the page: both go together when the window closes.
    auto* page = new TBridgePage(view);
    FPage = page;
    view->setPage(page);

    connect(page, &QWebEnginePage::loadProgress, this,
            [this](int progress) { Q_EMIT ProgressChanged(progress, 100); });
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
            ++FGeneration;
            FRendererGone = false;
            Q_EMIT NavigationStarted(info.url());
        }
    });
    connect(page, &QWebEnginePage::renderProcessTerminated, this, [this] {
        ++FGeneration;
        FRendererGone = true;
        Q_EMIT RendererLost();
    });
    connect(page, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest& request) {
                // Not opened: createWindow() then refuses it as well.
                Q_EMIT NewWindowBlocked(request.requestedUrl());
            });
}

void TWebPage::Navigate(const QUrl& url) {
    if (FPage)
        FPage->load(url);
}

void TWebPage::BlankPage() {
    if (!FPage)
        return;
    QEventLoop loop;
    // Done when the blank page is complete, or when a newer navigation replaces it (the run may
    // start the next directory while this waits). A navigation that replaces one still loading
    // may report no start of its own, only its end.
    const QPointer<TBridgePage> page = FPage;
    connect(FPage, &QWebEnginePage::loadingChanged, &loop,
            [&loop, page](const QWebEngineLoadingInfo& info) {
                if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
                    if (info.url() != BlankUrl)
                        loop.quit();
                } else if (info.url() == BlankUrl || !page || !page->isLoading()) {
                    loop.quit();
                }
            });
    connect(FPage, &QObject::destroyed, &loop, &QEventLoop::quit);
    QTimer::singleShot(FBlankPageTimeoutMs, &loop, &QEventLoop::quit);
    FPage->load(BlankUrl);
    loop.exec();
}

std::optional<QVariant> TWebPage::Evaluate(const QString& script, bool pageWorld) {
    if (!FPage || FRendererGone)
        return std::nullopt;
    QPointer<TWebPage> self(this);
    const quint64 generation = FGeneration;
    auto answer = std::make_shared<TAnswer>();
    QEventLoop loop;
    QPointer<QEventLoop> waiting(&loop);
    // The callback may come after this call has given up (or never): it only touches the shared
    // answer and a guarded loop.
    FPage->runJavaScript(
        script, pageWorld ? QWebEngineScript::MainWorld : QWebEngineScript::ApplicationWorld,
        [answer, waiting](const QVariant& value) {
            answer->Arrived = true;
            answer->Value = value;
            if (waiting)
                waiting->quit();
        });
    if (!answer->Arrived) {
        connect(this, &TWebPage::RendererLost, &loop, &QEventLoop::quit);
        connect(FPage, &QObject::destroyed, &loop, &QEventLoop::quit);
        QTimer::singleShot(FScriptTimeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!self || !answer->Arrived || generation != FGeneration)
        return std::nullopt;
    return answer->Value;
}

std::optional<QString> TWebPage::PageMarkup() {
    const std::optional<QVariant> answer = Evaluate(MarkupScript(), false);
    if (!answer)
        return std::nullopt;
    const QVariant markup = answer->toMap().value(QStringLiteral("markup"));
    if (markup.typeId() != QMetaType::QString)
        return std::nullopt;
    return markup.toString();
}

std::optional<TPageSnapshot> TWebPage::Snapshot() {
    const quint64 token = ++FNextToken;
    const std::optional<QVariant> answer = Evaluate(SnapshotScript(token), false);
    if (!answer)
        return std::nullopt;
    std::optional<TPageSnapshot> snapshot = SnapshotFromAnswer(*answer);
    if (snapshot)
        FSnapshotToken = token;
    return snapshot;
}

TPageResult TWebPage::Apply(const QList<TPageAction>& actions) {
    if (FSnapshotToken == 0)
        return {false, QStringLiteral("The page has not been read")};
    const std::optional<QVariant> answer = Evaluate(ApplyScript(FSnapshotToken, actions), false);
    if (!answer)
        return {false, QStringLiteral("The page is not readable")};
    return ApplyResultFromAnswer(*answer);
}

TPageResult TWebPage::RunScript(const QString& script) {
    // The page's own function: it runs in the page's world, and its errors are ignored.
    if (!Evaluate(script, true))
        return {false, QStringLiteral("The page is not readable")};
    return {true, {}};
}

QWebEngineView* TWebPage::View() const {
    return FView;
}

QUrl TWebPage::CurrentUrl() const {
    return FPage ? FPage->url() : QUrl();
}

#include "WebPage.moc"

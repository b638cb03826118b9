#pragma once
// The page bridge on Qt WebEngine: TPage over a QWebEngineView. Every script call waits for its
// answer in a local event loop with its own time-out; an answer that comes from a page other than
// the one asked about is dropped, so a replaced page, a hung script or a renderer crash reads as
// "not readable".

#include "Page.h"

#include <QPointer>
#include <QVariant>
#include <memory>

class QWebEngineView;
class TBridgePage;

class TWebPage : public TPage {
    Q_OBJECT
public:
    // Drives a view of the window (it must stay shown; off-screen is fine: a hidden view is
    // throttled). The view keeps ownership of itself.
    TWebPage(QWebEngineView* view, QObject* parent = nullptr);
    // Creates and shows its own view, off-screen.
    explicit TWebPage(QObject* parent = nullptr);
    ~TWebPage() override;

    void Navigate(const QUrl& url) override;
    void BlankPage() override;
    std::optional<QString> PageMarkup() override;
    std::optional<TPageSnapshot> Snapshot() override;
    TPageResult Apply(const QList<TPageAction>& actions) override;
    TPageResult RunScript(const QString& script) override;
    QUrl CurrentUrl() const override;

    QWebEngineView* View() const;

    // Time-outs: each script call, and the blank-page wait (a safety net only; it normally
    // returns as soon as the blank page is complete).
    void SetScriptTimeout(int ms) { FScriptTimeoutMs = ms; }
    void SetBlankPageTimeout(int ms) { FBlankPageTimeoutMs = ms; }

Q_SIGNALS:
    // Internal: wakes every waiting call when the page's renderer is gone.
    void RendererLost();

private:
    void Attach(QWebEngineView* view);
    // Runs a script and waits for its answer; nullopt when it did not come in time, or came from
    // a page other than the one shown when the call began.
    std::optional<QVariant> Evaluate(const QString& script, bool pageWorld);

    std::unique_ptr<QWebEngineView> FOwnView;
    QPointer<QWebEngineView> FView;
    QPointer<TBridgePage> FPage;
    quint64 FGeneration = 0;    // counts page loads and renderer losses
    quint64 FSnapshotToken = 0; // stamped on the document by the last snapshot
    quint64 FNextToken = 0;
    bool FRendererGone = false;
    int FScriptTimeoutMs = 5000;
    int FBlankPageTimeoutMs = 30000;
};

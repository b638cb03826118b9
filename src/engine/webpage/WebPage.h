#pragma once
// The page bridge on Qt WebEngine: TPage over a QWebEngineView. Every script call waits for its
// answer in a local event loop with its own time-out; an answer that comes from a page other than
// the one asked about is dropped, so a replaced page, a hung script or a renderer crash reads as
// "not readable". A renderer that lets a call wait out its time-out is hung: it is discarded (as
// if it had crashed), so it burns no CPU and the next page, even on the same host, gets a fresh
// one. Dialogs and HTTP logins that pages ask for are answered here, never by a modal window.

#include "Page.h"

#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <memory>

class QWebEngineProfile;
class QWebEngineView;
class TBridgePage;

class TWebPage : public TPage {
    Q_OBJECT
public:
    // Drives a view of the window (it must stay shown; off-screen is fine: a hidden view is
    // throttled). The view keeps ownership of itself.
    TWebPage(QWebEngineView* view, QObject* parent = nullptr,
             TCookieStore store = TCookieStore::Shared);
    // Creates and shows its own view, off-screen.
    explicit TWebPage(QObject* parent = nullptr, TCookieStore store = TCookieStore::Shared);
    ~TWebPage() override;

    void Navigate(const QUrl& url) override;
    void BlankPage() override;
    // At most MarkupLimit characters of it.
    std::optional<QString> PageMarkup() override;
    std::optional<TPageText> PageText(const QStringList& markers) override;
    std::optional<TPageSnapshot> Snapshot() override;
    TPageResult Apply(const QList<TPageAction>& actions) override;
    TEditorsTyped EditorsTyped() override;
    TPageResult RunScript(const QString& script) override;
    std::optional<QVariant> ReadScript(const QString& script) override {
        return Evaluate(script, false, TCall::Read);
    }
    std::optional<bool> Quiet(int ms) override;
    std::optional<QString> CaptchaWidget() override;
    QUrl CurrentUrl() const override;
    void Interrupt() override;
    bool Loading() const override { return FLoading; }
    std::optional<QImage> Screenshot() override;
    void UseCookieStore(TCookieStore store) override;

    // The most of a page's markup that PageMarkup() and PageText() give, in characters: a page
    // of 50 MB would take seconds to cross over and keep at every step.
    static constexpr qsizetype MarkupLimit = 4 << 20;

    QWebEngineView* View() const;
    // Shows the blank page and tells whether the browser showed it: a browser that cannot start
    // never does.
    bool Started();

    // Time-outs: each script call, and each try of the blank-page wait (it normally returns as
    // soon as the blank page is complete; a page that holds it is discarded and tried once more).
    void SetScriptTimeout(int ms) { FScriptTimeoutMs = ms; }
    void SetBlankPageTimeout(int ms) { FBlankPageTimeoutMs = ms; }
    // How long a renderer whose page is still loading has to answer a call late, before it
    // counts as hung.
    void SetHangGrace(int ms) { FHangGraceMs = ms; }

Q_SIGNALS:
    // Internal: wakes every waiting call when the page's renderer is gone.
    void RendererLost();
    // Internal: wakes every waiting call on Interrupt().
    void CallsInterrupted();

private:
    // A read only looks at the page; a change acts on it, and its answer is always taken.
    enum class TCall { Read, Change };
    void Attach(QWebEngineView* view, TCookieStore store);
    // Puts a new page object, in a profile of the store given, into the view.
    void MakePage(TCookieStore store);
    // Runs a script and waits for its answer; nullopt when it did not come in time, or came from
    // a page other than the one shown when the call began. A read that a dialog of the page held
    // while the page was loading (and still is) gives nullopt too: the load goes on past the
    // dialog, so what it saw is about to change.
    std::optional<QVariant> Evaluate(const QString& script, bool pageWorld,
                                     TCall call = TCall::Change);
    // Shows about:blank; false when the page did not let go within the time-out.
    bool LoadBlank();
    // Ends the renderer of the shown page if it is still the process given, and waits (briefly)
    // until the page has taken note.
    void DiscardRenderer(qint64 pid);
    // A call on a page still loading waited out its time-out: the renderer is discarded unless
    // it answers within the hang grace, and before the page is navigated or blanked.
    void Suspect(qint64 pid);
    void Acquit();
    void DiscardSuspect();

    // Before the view: the page, the view's child, must go before its profile.
    std::unique_ptr<QWebEngineProfile> FOwnProfile;
    std::unique_ptr<QWebEngineView> FOwnView;
    QPointer<QWebEngineView> FView;
    QPointer<TBridgePage> FPage;
    quint64 FGeneration = 0;    // counts page loads and renderer losses
    quint64 FSnapshotToken = 0; // stamped on the document by the last snapshot
    quint64 FNextToken = 0;
    bool FRendererGone = false;
    bool FLoading = false;
    quint64 FDialogs = 0; // dialogs the page raised and the bridge answered
    int FScriptTimeoutMs = 5000;
    int FBlankPageTimeoutMs = 1000;
    int FHangGraceMs = 20000;
    qint64 FSuspectPid = 0; // see Suspect()
    QTimer FHangGrace;
};

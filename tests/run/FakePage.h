#pragma once
// A page without a browser: screens by address, each with its markup and form elements; sending
// a form or clicking a button moves to the screen the test names. Every call can run a hook, as
// the real page lets events run while it waits for an answer.

#include "Page.h"

#include <QColor>
#include <QElapsedTimer>
#include <QHash>
#include <functional>

struct TFakeScreen {
    QString Markup;
    TPageSnapshot Snapshot;
    QString OnSubmit;          // address shown after a form is sent or a button clicked
    int ReadyAfterMs = 0;      // markup reads empty until this long after the screen was shown
    QString Captcha;           // what CaptchaWidget() finds on it
    QColor Colour = Qt::white; // what a screenshot shows
};

class TFakePage : public TPage {
    Q_OBJECT
public:
    QHash<QString, TFakeScreen> Screens;
    QStringList Navigations;
    QList<QList<TPageAction>> Applied;
    QStringList Scripts;
    int BlankCount = 0;
    int MarkupReads = 0;
    int Interrupts = 0;
    bool Readable = true;
    bool FailApply = false;
    QString LastCall; // "markup", "snapshot", "apply", "script", "captcha", "quiet" or "blank": the
                      // call OnCall is in
    std::function<void()> OnCall;
    std::function<void(const QString& address)> OnShow;

    void Navigate(const QUrl& url) override {
        Navigations << url.toString(QUrl::FullyEncoded);
        emit NavigationStarted(url);
        Show(url.toString(QUrl::FullyEncoded));
    }
    void BlankPage() override {
        ++BlankCount;
        Show(QStringLiteral("about:blank"));
        Call(QStringLiteral("blank"));
    }
    std::optional<QString> PageMarkup() override {
        ++MarkupReads;
        Call(QStringLiteral("markup"));
        if (!Readable)
            return std::nullopt;
        const TFakeScreen screen = Screens.value(FCurrent);
        if (FShown.elapsed() < screen.ReadyAfterMs)
            return QString();
        return screen.Markup;
    }
    std::optional<TPageSnapshot> Snapshot() override {
        Call(QStringLiteral("snapshot"));
        if (!Readable)
            return std::nullopt;
        return Screens.value(FCurrent).Snapshot;
    }
    TEditorsTyped Typing{true, {true, {}}}; // what EditorsTyped() answers
    TEditorsTyped EditorsTyped() override { return Typing; }
    TPageResult Apply(const QList<TPageAction>& actions) override {
        Call(QStringLiteral("apply"));
        if (FailApply)
            return {false, QStringLiteral("refused")};
        Applied << actions;
        for (const TPageAction& action : actions) {
            if (action.Kind == TPageAction::TKind::SubmitForm ||
                action.Kind == TPageAction::TKind::ClickInput ||
                action.Kind == TPageAction::TKind::ClickButton) {
                Show(Screens.value(FCurrent).OnSubmit);
                break;
            }
        }
        return {true, {}};
    }
    TPageResult RunScript(const QString& script) override {
        Call(QStringLiteral("script"));
        Scripts << script;
        Show(Screens.value(FCurrent).OnSubmit);
        return {true, {}};
    }
    // What Quiet() answers (nullopt: the page gives no answer), and the windows it was asked
    // about, in order.
    std::optional<bool> QuietAnswer;
    QList<int> QuietAsked;
    std::optional<bool> Quiet(int ms) override {
        QuietAsked << ms;
        Call(QStringLiteral("quiet"));
        return Readable ? QuietAnswer : std::nullopt;
    }
    std::optional<QString> CaptchaWidget() override {
        Call(QStringLiteral("captcha"));
        if (!Readable)
            return std::nullopt;
        return Screens.value(FCurrent).Captcha;
    }
    QUrl CurrentUrl() const override { return QUrl(FCurrent); }
    void Interrupt() override { ++Interrupts; }
    bool Loading() const override { return FLoading; }
    std::optional<QImage> Screenshot() override {
        if (!Readable)
            return std::nullopt;
        QImage image(ShotSize, QImage::Format_RGB32);
        image.fill(Screens.value(FCurrent).Colour);
        return image;
    }
    static constexpr QSize ShotSize{64, 48};
    QString Current() const { return FCurrent; }

private:
    void Show(const QString& address) {
        FCurrent = address;
        FShown.start();
        // The load ends once events run, as a real page's would, after the call that began it.
        FLoading = true;
        QMetaObject::invokeMethod(
            this,
            [this, load = ++FLoads] {
                if (load != FLoads)
                    return;
                FLoading = false;
                emit LoadFinished();
            },
            Qt::QueuedConnection);
        if (OnShow)
            OnShow(address);
    }
    void Call(const QString& kind) {
        LastCall = kind;
        if (OnCall)
            OnCall();
    }
    QString FCurrent;
    QElapsedTimer FShown;
    bool FLoading = false;
    quint64 FLoads = 0;
};

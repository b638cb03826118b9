#pragma once
// What the engine needs of the embedded browser: one narrow interface. The Qt WebEngine page
// bridge implements it for the application; a fake serves fast tests of the sequence and run.
//
// Calls that read or change the page wait for the answer in a local event loop (the window
// keeps painting and timers keep firing), each with its own time-out. A page that cannot answer
// (loading, replaced meanwhile, renderer gone, hung script) gives "not readable", never a hang.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

// One INPUT, TEXTAREA or SELECT of the top document; Index is its position in the document's
// collection of elements with the same tag, in document order.
struct TPageElement {
    int Index = -1;
    QString Name;
    QString Id;
    QString Type;             // INPUT only: the type attribute as the page reports it
    QStringList OptionTexts;  // SELECT only: option.text of each option in order
};

struct TPageSnapshot {
    QList<TPageElement> Inputs;
    QList<TPageElement> TextAreas;
    QList<TPageElement> Selects;
    QStringList FormNames; // name of each form in document order ("" when unnamed)
};

// One change of the page, addressed by index into the snapshot it was computed from.
struct TPageAction {
    enum class TKind { SetInputValue, SetTextAreaValue, SetChecked, SelectOption, ClickInput, SubmitForm };
    TKind Kind = TKind::SetInputValue;
    int Element = -1;   // index among the elements of its tag (inputs, text areas or selects)
    int Option = -1;    // SelectOption: index of the option inside the list
    int Form = -1;      // SubmitForm: index in the forms collection
    QString Value;      // SetInputValue / SetTextAreaValue
    bool Checked = false;
};

struct TPageResult {
    bool Ok = false;
    QString Error; // why the page did not answer or refused, empty when Ok
};

class TPage : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~TPage() override = default;

    // Starts loading; returns at once.
    virtual void Navigate(const QUrl& url) = 0;
    // Shows "about:blank" and returns when it is complete, processing events meanwhile.
    virtual void BlankPage() = 0;
    // body.outerHTML of the shown page; nullopt when the page is not readable.
    virtual std::optional<QString> PageMarkup() = 0;
    // The INPUT, TEXTAREA, SELECT elements and forms of the shown top document.
    virtual std::optional<TPageSnapshot> Snapshot() = 0;
    // Applies the actions in order to the page the snapshot came from. Setting a value fires the
    // element's input and change events. Fails as a whole when that page is gone.
    virtual TPageResult Apply(const QList<TPageAction>& actions) = 0;
    // Runs a script of the page; its own errors are ignored.
    virtual TPageResult RunScript(const QString& script) = 0;
    // The address of the page shown now.
    virtual QUrl CurrentUrl() const = 0;

Q_SIGNALS:
    void NavigationStarted(const QUrl& url);
    void ProgressChanged(int progress, int progressMax);
    void NewWindowBlocked(const QUrl& url);
};

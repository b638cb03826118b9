#pragma once
// What the engine needs of the embedded browser: one narrow interface. The Qt WebEngine page
// bridge implements it for the application; a fake serves fast tests of the sequence and run.
//
// Calls that read or change the page wait for the answer in a local event loop (the window
// keeps painting and timers keep firing), each with its own time-out. A page that cannot answer
// (loading, replaced meanwhile, renderer gone, hung script) gives "not readable", never a hang.

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <limits>
#include <optional>

// Whether a rich-text editor stands over a text area or input: the field is hidden (a hidden
// input, a text area not shown) and an editable region that is shown goes with it (named after
// it, or the nearest in its container). Starting: the field is hidden and no editable region goes
// with it yet, as while an editor starts.
enum class TEditorState { None, Ready, Starting };

// One INPUT, TEXTAREA or SELECT of the top document; Index is its position in the document's
// collection of elements with the same tag, in document order.
struct TPageElement {
    int Index = -1;
    QString Name;
    QString Id;
    QString Type;            // INPUT only: the type attribute as the page reports it
    QStringList OptionTexts; // SELECT only: option.text of each option in order
    // Its value, check mark or choice is no longer the one the page came with: someone typed
    // or chose there (a text must also be non-empty).
    bool Edited = false;
    TEditorState Editor = TEditorState::None; // INPUT and TEXTAREA only
};

struct TPageSnapshot {
    QList<TPageElement> Inputs;
    QList<TPageElement> TextAreas;
    QList<TPageElement> Selects;
    QList<TPageElement> Buttons; // BUTTON elements; Type is the button's type ("submit", ...)
    QStringList FormNames;       // name of each form in document order ("" when unnamed)
    QStringList FormIds;         // id of each form in the same order ("" when none)
    // How long ago the page's load ended, in ms; -1 while it is still loading. A snapshot that
    // does not say counts as loaded long ago.
    int LoadedMs = std::numeric_limits<int>::max();
    // The page has scripts of its own (an editor can start only where a script runs).
    bool Scripted = true;
};

// One change of the page, addressed by index into the snapshot it was computed from. The
// target's name and id as the snapshot saw them go along, so the page can tell that the element
// at that index is still the one the fill was computed for.
struct TPageAction {
    enum class TKind {
        SetInputValue,
        SetTextAreaValue,
        SetChecked,
        SelectOption,
        ClickInput,
        ClickButton,
        SubmitForm,
        // The text goes into the editor over the text area (or input, OnInput) as typing puts
        // it there: each line a paragraph of the editor's own, every character literal.
        TypeIntoEditor
    };
    TKind Kind = TKind::SetInputValue;
    int Element = -1; // index among the elements of its tag (inputs, text areas, selects, buttons)
    int Option = -1;  // SelectOption: index of the option inside the list
    int Form = -1;    // SubmitForm: index in the forms collection
    QString Value;    // SetInputValue / SetTextAreaValue
    bool Checked = false;
    QString Name, Id; // the target as the snapshot saw it
    // ClickInput or ClickButton that sends the form: the browser's own validation of that form
    // is skipped, as the directories' own browser never validated a form.
    bool SendsForm = false;
    bool OnInput = false; // TypeIntoEditor: Element indexes the inputs, not the text areas
};

// A dialog a page raised; the bridge answers each one itself (Qt's default would run a modal
// dialog inside the page call and hold the run).
enum class TPageDialog {
    Alert,    // dismissed
    Confirm,  // accepted
    Prompt,   // cancelled
    LeavePage // leaving allowed
};

// Where a page keeps its cookies and cache (and the rest of what sites keep in a browser): with
// the browser's other pages, or on its own (in memory, gone with the page), so one site's login
// never reaches another page.
enum class TCookieStore { Shared, OwnPage };

struct TPageResult {
    bool Ok = false;
    QString Error; // why the page did not answer or refused, empty when Ok
    // The page took the change but not as it was meant (an editor that does not show the text
    // typed into it): the same again would fail alike.
    bool Lasting = false;
};

// How the typing of the last Apply into editors went.
struct TEditorsTyped {
    bool Done = false;  // every editor has had its text
    TPageResult Result; // Ok when each editor shows its text as typed; else why not
};

// What a step reads of the shown page: its markup, cut at a length that stays quick to move and
// keep, and which of the markers asked about the page shows. A page shows a marker when the
// marker is not empty and occurs in the whole markup, letters A to Z compared without case. The
// page's frames of its own origin (frames inside them too) are tested apart.
struct TPageText {
    QString Markup;
    bool Cut = false;          // the page's markup goes on after Markup
    QList<bool> Shown;         // per marker asked: the top document shows it
    QList<bool> ShownInFrames; // per marker asked: one of the same-origin frames shows it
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
    // body.outerHTML of the shown page (a bridge may cut a huge one, as PageText does); nullopt
    // when the page is not readable.
    virtual std::optional<QString> PageMarkup() = 0;
    // The shown page's markup and markers (see TPageText); nullopt when it is not readable.
    // This one reads PageMarkup() whole and sees no frames.
    virtual std::optional<TPageText> PageText(const QStringList& markers);
    // The INPUT, TEXTAREA, SELECT elements and forms of the shown top document.
    virtual std::optional<TPageSnapshot> Snapshot() = 0;
    // Applies the actions to the page the last snapshot came from. Every target is resolved
    // first and checked against that snapshot (same tag, same name and id at that index); when
    // one differs, or the page is gone, nothing is done and the result says so. Then every
    // value, check mark and option is set; then the input and change events of the elements
    // whose value was set go out, in order; clicks and form sends come last, in order. So a
    // page's handler that inserts fields or sends the form sees the whole fill.
    virtual TPageResult Apply(const QList<TPageAction>& actions) = 0;
    // Editors take typed text a keystroke at a time: Apply starts the typing into them, and this
    // tells when it is over and whether each editor shows the text it was given.
    virtual TEditorsTyped EditorsTyped() { return {true, {true, {}}}; }
    // Runs a script of the page; its own errors are ignored.
    virtual TPageResult RunScript(const QString& script) = 0;
    // Runs a reading script apart from the page's own scripts and gives its answer; nullopt
    // when the page did not answer (or cannot run scripts at all).
    virtual std::optional<QVariant> ReadScript(const QString& script) {
        Q_UNUSED(script);
        return std::nullopt;
    }
    // Whether the shown page is quiet: loaded, with no request, script or frame load in flight,
    // no timer due within ms, no animation frame asked for, and no change of its document in the
    // last 100 ms, in its frames of the same origin too. nullopt when the page did not answer or
    // cannot tell; a caller takes that as not quiet.
    virtual std::optional<bool> Quiet(int ms) {
        Q_UNUSED(ms);
        return std::nullopt;
    }
    // What on the shown page, or in one of its frames of the same origin, asks for a person:
    // "image" or "input" (an img, or an input that is not hidden, whose name, id, alt or src says
    // captcha), "frame" (a frame of a captcha service), empty when none; nullopt when the page is
    // not readable.
    virtual std::optional<QString> CaptchaWidget() = 0;
    // The address of the page shown now.
    virtual QUrl CurrentUrl() const = 0;
    // Stop: every call waiting for the page returns at once as not readable. A page that was
    // keeping a call waiting may be hung, so its renderer is discarded.
    virtual void Interrupt() = 0;
    // A load of the shown page has started and not ended yet.
    virtual bool Loading() const { return false; }
    // The page as it is rendered now (the visible part); nullopt when nothing can be rendered.
    virtual std::optional<QImage> Screenshot() = 0;
    // Where the pages it loads from now on keep their cookies: OwnPage starts a new, empty store
    // every time; Shared goes back to the browser's shared one (nothing changes when it uses it
    // already). What the page showed is gone.
    virtual void UseCookieStore(TCookieStore store) { Q_UNUSED(store); }

Q_SIGNALS:
    void NavigationStarted(const QUrl& url);
    // A load of the page ended: loaded, failed or stopped.
    void LoadFinished();
    void ProgressChanged(int progress, int progressMax);
    void NewWindowBlocked(const QUrl& url);
    // The page raised a dialog and the bridge answered it (see TPageDialog).
    void DialogAnswered(TPageDialog kind, const QString& text);
    // The page asked for an HTTP or proxy login; the bridge cancelled it.
    void AuthenticationCancelled(const QUrl& url);
};

/*
 * Builds the scripts that read a page's form elements, fill and send them, and ask whether the
 * typing into editors is over, and converts their answers to C++ values. A snapshot stamps its
 * token on the document; the other two scripts refuse to work when the document no longer carries
 * that token. Elements are addressed by their position among those of the same tag, with name and
 * id as a cross-check. When a fill types into editors, EditorsTypedScript has to report done
 * before a further ApplyScript sends the form. That later call can use the same token, since the
 * stamp stays on the document.
 */
#include "PageScripts.h"

#include "EditorScripts.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// The scripts run in an isolated world: the page's own scripts cannot replace the DOM methods
// they use, and the token they stamp on the document stays invisible to the page. DOM methods
// are called through their prototypes because a named element (an input called "submit", a
// form called "forms") shadows the property of the same name.
namespace {
// Edited is judged against the defaults in the markup: checked state for boxes and radios, the
// value for other inputs and text areas, where an emptied field does not count. For a select the
// starting choice is the last option marked selected, or else the first one, or none in a multiple
// list. So with options A, B, C and B marked, the start is 1, and choosing C gives index 2 and
// counts as edited. loadedMs stays -1 until the load event has ended, and is then the time passed
// since.
const char* const SnapshotSource = R"JS(
(function (token) {
    var doc = document;
    var byTag = Document.prototype.getElementsByTagName;
    var byTagIn = Element.prototype.getElementsByTagName;
    var attr = Element.prototype.getAttribute;
    var formsOf = Object.getOwnPropertyDescriptor(Document.prototype, 'forms').get;
    function text(el, name) { var v = attr.call(el, name); return v === null ? '' : String(v); }
    function element(el) { return { name: text(el, 'name'), id: text(el, 'id') }; }
    doc.__inkriderToken = token;
    var editors = inkriderEditors(doc);
    var result = { inputs: [], textareas: [], selects: [], buttons: [], forms: [], formIds: [],
                   loadedMs: -1 };
    var load = performance.getEntriesByType('navigation')[0];
    if (doc.readyState === 'complete' && load && load.loadEventEnd > 0)
        result.loadedMs = Math.max(0, Math.round(performance.now() - load.loadEventEnd));
    result.scripted = byTag.call(doc, 'script').length > 0;
    // Edited: what a person typed or chose differs from what the page came with.
    function typed(el) { var v = String(el.value); return v !== '' && v !== String(el.defaultValue); }
    var inputs = byTag.call(doc, 'input');
    for (var i = 0; i < inputs.length; ++i) {
        var input = element(inputs[i]);
        input.type = String(inputs[i].type || '');
        var box = input.type === 'checkbox' || input.type === 'radio';
        input.edited = box ? inputs[i].checked !== inputs[i].defaultChecked : typed(inputs[i]);
        input.editor = editors.state(inputs[i]);
        result.inputs.push(input);
    }
    var areas = byTag.call(doc, 'textarea');
    for (var i = 0; i < areas.length; ++i) {
        var area = element(areas[i]);
        area.edited = typed(areas[i]);
        area.editor = editors.state(areas[i]);
        result.textareas.push(area);
    }
    var selects = byTag.call(doc, 'select');
    for (var i = 0; i < selects.length; ++i) {
        var list = element(selects[i]);
        list.options = [];
        var options = byTagIn.call(selects[i], 'option');
        var initial = selects[i].multiple ? -1 : 0;
        for (var j = 0; j < options.length; ++j) {
            list.options.push(String(options[j].text));
            if (options[j].defaultSelected)
                initial = j;
        }
        list.edited = selects[i].selectedIndex !== initial && selects[i].selectedIndex >= 0;
        result.selects.push(list);
    }
    var buttons = byTag.call(doc, 'button');
    for (var i = 0; i < buttons.length; ++i) {
        var button = element(buttons[i]);
        button.type = String(buttons[i].type || '');
        result.buttons.push(button);
    }
    var forms = formsOf.call(doc);
    for (var i = 0; i < forms.length; ++i) {
        result.forms.push(text(forms[i], 'name'));
        result.formIds.push(text(forms[i], 'id'));
    }
    return result;
})
)JS";

// A replaced document has lost both the token and the typing jobs. It answers done with an error,
// since answering not done would keep a caller asking about typing that can no longer finish.
const char* const EditorsTypedSource = R"JS(
(function (token) {
    var doc = document;
    if (doc.__inkriderToken !== token)
        return { done: true, ok: false, error: 'The page was replaced' };
    return inkriderEditors(doc).typed();
})
)JS";

// Targets are kept as elements because the tag collections are live: a handler that inserts an
// input during the fill would shift the later positions. A failed check there leaves the page
// untouched, but an error reported further on can leave values already filled in. The job list is
// emptied before the first editor is typed into, so typed() speaks of this fill alone. Clicks and
// submits run last, after fields and editors. Each puts the form's noValidate setting back in a
// finally block, so it is restored even if the call throws.
const char* const ApplySource = R"JS(
(function (token, actions) {
    var doc = document;
    if (doc.__inkriderToken !== token)
        return { ok: false, error: 'The page was replaced' };
    var byTag = Document.prototype.getElementsByTagName;
    var byTagIn = Element.prototype.getElementsByTagName;
    var attr = Element.prototype.getAttribute;
    var noValidate = Object.getOwnPropertyDescriptor(HTMLFormElement.prototype, 'noValidate');
    var inputFormOf = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'form').get;
    var buttonFormOf = Object.getOwnPropertyDescriptor(HTMLButtonElement.prototype, 'form').get;
    var forms = Object.getOwnPropertyDescriptor(Document.prototype, 'forms').get.call(doc);
    var inputs = byTag.call(doc, 'input');
    var areas = byTag.call(doc, 'textarea');
    var selects = byTag.call(doc, 'select');
    var buttons = byTag.call(doc, 'button');
    function text(el, name) { var v = attr.call(el, name); return v === null ? '' : String(v); }
    // Every target first, each checked against the snapshot: a page that changed since it was
    // read gets nothing at all.
    var targets = [];
    for (var i = 0; i < actions.length; ++i) {
        var a = actions[i];
        var el = null;
        if (a.kind === 'input' || a.kind === 'checked' || a.kind === 'click') el = inputs[a.element];
        else if (a.kind === 'textarea') el = areas[a.element];
        else if (a.kind === 'editor') el = a.onInput ? inputs[a.element] : areas[a.element];
        else if (a.kind === 'select') el = selects[a.element];
        else if (a.kind === 'button') el = buttons[a.element];
        else if (a.kind === 'submit') el = forms[a.form];
        var same = !!el && text(el, 'name') === a.name && text(el, 'id') === a.id;
        if (same && a.kind === 'select') {
            el = byTagIn.call(el, 'option')[a.option];
            same = !!el;
        }
        if (!same)
            return { ok: false, error: 'The page changed since it was read (element ' + i + ' of the fill)' };
        targets.push(el);
    }
    var i = 0;
    try {
        // Values first; the events of the filled elements only once every value is in place, so
        // a handler that moves fields or sends the form sees the whole fill.
        var filled = [];
        for (i = 0; i < actions.length; ++i) {
            var a = actions[i], el = targets[i];
            if (a.kind === 'input' || a.kind === 'textarea') {
                el.value = a.value;
                if (filled.indexOf(el) < 0)
                    filled.push(el);
            } else if (a.kind === 'checked') {
                el.checked = a.checked;
            } else if (a.kind === 'select') {
                el.selected = true;
            }
        }
        for (var j = 0; j < filled.length; ++j) {
            filled[j].dispatchEvent(new Event('input', { bubbles: true }));
            filled[j].dispatchEvent(new Event('change', { bubbles: true }));
        }
        // A handler that took a filled field away (removed or disabled it) would have the form
        // sent without it.
        for (var j = 0; j < filled.length; ++j) {
            if (!filled[j].isConnected || filled[j].disabled)
                return { ok: false, lasting: true,
                         error: 'The page took the field "' + (text(filled[j], 'name') ||
                                text(filled[j], 'id')) + '" out of the form as it was filled' };
        }
        // Editors are typed into last of the fill; the typing goes on after this script, and
        // nothing in the same call sends the form (see EditorsTypedScript).
        var editors = null;
        for (i = 0; i < actions.length; ++i) {
            if (actions[i].kind !== 'editor')
                continue;
            if (!editors) {
                doc.__inkriderTyping = [];
                editors = inkriderEditors(doc);
            }
            if (!editors.type(targets[i], actions[i].value))
                return { ok: false, error: 'No editor over the field "' + actions[i].name + '" any more' };
        }
        for (i = 0; i < actions.length; ++i) {
            var a = actions[i], el = targets[i];
            if (a.kind === 'click' || a.kind === 'button') {
                // A button that sends its form: without the browser's own validation, as the
                // directories' browser sent it; the form's setting is put back afterwards. A
                // click sends the button's own name and value along, as a person's does.
                var formOf = a.kind === 'button' ? buttonFormOf : inputFormOf;
                var form = a.sendsForm ? formOf.call(el) : null;
                var kept = form ? noValidate.get.call(form) : false;
                if (form)
                    noValidate.set.call(form, true);
                try {
                    HTMLElement.prototype.click.call(el);
                } finally {
                    if (form)
                        noValidate.set.call(form, kept);
                }
            } else if (a.kind === 'submit') {
                // Sent as pressing Enter in the form sends it: the page's submit handlers run (an
                // editor copies its text into its field there, a handler may send the form
                // itself or keep it), but no button goes along and the browser's own
                // validation stays off.
                var kept = noValidate.get.call(el);
                noValidate.set.call(el, true);
                try {
                    HTMLFormElement.prototype.requestSubmit.call(el);
                } finally {
                    noValidate.set.call(el, kept);
                }
            }
        }
    } catch (e) {
        return { ok: false, error: 'Step ' + i + ' of the fill failed: ' + String(e) };
    }
    return { ok: true };
})
)JS";

// These words are the ones ApplySource compares with a.kind, so the two must change together. A
// new kind needs a case here as well as a branch in the script that picks its element.
QString KindName(TPageAction::TKind kind) {
    switch (kind) {
    case TPageAction::TKind::SetInputValue:
        return QStringLiteral("input");
    case TPageAction::TKind::SetTextAreaValue:
        return QStringLiteral("textarea");
    case TPageAction::TKind::SetChecked:
        return QStringLiteral("checked");
    case TPageAction::TKind::SelectOption:
        return QStringLiteral("select");
    case TPageAction::TKind::ClickInput:
        return QStringLiteral("click");
    case TPageAction::TKind::ClickButton:
        return QStringLiteral("button");
    case TPageAction::TKind::SubmitForm:
        return QStringLiteral("submit");
    case TPageAction::TKind::TypeIntoEditor:
        return QStringLiteral("editor");
    }
    // Reached only by a value outside the listed kinds. The empty word matches no branch in the
    // script, so no target is found and the whole fill is refused before it changes anything.
    return {};
}

// One converter serves inputs, text areas, selects and buttons. Keys that a kind of element does
// not report, such as options on an input or type on a text area, are absent from the map and
// become an empty text, an empty list or false.
TPageElement ElementFromAnswer(const QVariant& value, int index) {
    const QVariantMap map = value.toMap();
    TPageElement element;
    // The position within the list of its own tag: input 0 and textarea 0 are different elements.
    // ApplySource looks up the element number of an action in the same per-tag collections.
    element.Index = index;
    element.Name = map.value(QStringLiteral("name")).toString();
    element.Id = map.value(QStringLiteral("id")).toString();
    element.Type = map.value(QStringLiteral("type")).toString();
    element.OptionTexts = map.value(QStringLiteral("options")).toStringList();
    element.Edited = map.value(QStringLiteral("edited")).toBool();
    const QString editor = map.value(QStringLiteral("editor")).toString();
    // Selects and buttons carry no editor entry, so they fall through to None, as does any word
    // other than the two tested.
    element.Editor = editor == QLatin1String("ready")      ? TEditorState::Ready
                     : editor == QLatin1String("starting") ? TEditorState::Starting
                                                           : TEditorState::None;
    return element;
}

// Keeps the order of the answer, which is document order, and numbers the elements from 0. Leaving
// out or sorting entries would break the match between an element's index and the page's
// collections.
QList<TPageElement> ElementsFromAnswer(const QVariant& value) {
    QList<TPageElement> elements;
    const QVariantList list = value.toList();
    for (qsizetype i = 0; i < list.size(); ++i)
        elements.append(ElementFromAnswer(list.at(i), int(i)));
    return elements;
}
} // namespace

QString SnapshotScript(quint64 token) {
    // The snapshot source is a function in parentheses, and the appended argument list calls it,
    // so its return value becomes the result of the whole script. With token 42 the text ends in
    // "(42)". The placeholder is filled in that short tail alone, leaving the JavaScript before it
    // untouched by arg.
    return EditorsSource() + QString::fromUtf8(SnapshotSource) + QStringLiteral("(%1)").arg(token);
}

// Meant to be run repeatedly after a fill that typed into editors. It takes the token of the
// snapshot the fill was based on, and it changes nothing in the page's fields, so asking early or
// often is harmless to the typing.
QString EditorsTypedScript(quint64 token) {
    return EditorsSource() + QString::fromUtf8(EditorsTypedSource) +
           QStringLiteral("(%1)").arg(token);
}

// The order of the actions matters within each phase of the script, not between phases: a click
// listed before a value still runs after it. Two values for one field leave the later one in
// place, and its input and change events are sent once.
QString ApplyScript(quint64 token, const QList<TPageAction>& actions) {
    QJsonArray list;
    for (const TPageAction& action : actions) {
        QJsonObject item;
        // Each action carries the full set of keys, and the script reads those its kind needs. A
        // select uses element and option, a submit uses form, and the name and id are compared for
        // every kind, since they guard against a page whose elements have moved.
        item.insert(QStringLiteral("kind"), KindName(action.Kind));
        item.insert(QStringLiteral("element"), action.Element);
        item.insert(QStringLiteral("option"), action.Option);
        item.insert(QStringLiteral("form"), action.Form);
        item.insert(QStringLiteral("value"), action.Value);
        item.insert(QStringLiteral("checked"), action.Checked);
        item.insert(QStringLiteral("name"), action.Name);
        item.insert(QStringLiteral("id"), action.Id);
        item.insert(QStringLiteral("sendsForm"), action.SendsForm);
        item.insert(QStringLiteral("onInput"), action.OnInput);
        list.append(item);
    }
    // JSON is a JavaScript literal: the values reach the page exactly, whatever they hold.
    const QString json = QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
    // The token goes in first and the JSON last, and this order matters: a field value containing
    // "%1" is inserted after the last substitution and stays as written. The other way round, the
    // token would be put into the user's text.
    return EditorsSource() + QString::fromUtf8(ApplySource) +
           QStringLiteral("(%1, %2)").arg(token).arg(json);
}

std::optional<TPageSnapshot> SnapshotFromAnswer(const QVariant& answer) {
    // The script returns an object, which arrives as a map. Anything else means that it did not
    // run to its end, and nullopt keeps that apart from a page that has no form elements.
    if (answer.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = answer.toMap();
    TPageSnapshot snapshot;
    snapshot.Inputs = ElementsFromAnswer(map.value(QStringLiteral("inputs")));
    snapshot.TextAreas = ElementsFromAnswer(map.value(QStringLiteral("textareas")));
    snapshot.Selects = ElementsFromAnswer(map.value(QStringLiteral("selects")));
    snapshot.Buttons = ElementsFromAnswer(map.value(QStringLiteral("buttons")));
    snapshot.FormNames = map.value(QStringLiteral("forms")).toStringList();
    snapshot.FormIds = map.value(QStringLiteral("formIds")).toStringList();
    // A missing time is read as -1, the same value the script gives while the page has not
    // finished loading, so 0 keeps its meaning of just loaded.
    snapshot.LoadedMs = map.value(QStringLiteral("loadedMs"), -1).toInt();
    // Without an answer on this point the page is taken to have scripts, so that it is not
    // mistaken for a static one.
    snapshot.Scripted = map.value(QStringLiteral("scripted"), true).toBool();
    return snapshot;
}

// Success means that the script ran through its actions. It does not say that a form reached the
// server, nor that text going into editors has arrived, for which EditorsTypedFromAnswer has the
// answer.
TPageResult ApplyResultFromAnswer(const QVariant& answer) {
    if (answer.typeId() != QMetaType::QVariantMap)
        return {false,
                QCoreApplication::translate("TWebPage", "The page gave no answer to the fill")};
    const QVariantMap map = answer.toMap();
    if (map.value(QStringLiteral("ok")).toBool())
        return {true, {}};
    // The script sets lasting in one case, when a handler removed or disabled a field that had
    // just been filled. In its other failures the key is absent and reads as false.
    return {false, map.value(QStringLiteral("error")).toString(),
            map.value(QStringLiteral("lasting")).toBool()};
}

TEditorsTyped EditorsTypedFromAnswer(const QVariant& answer) {
    // No answer counts as over and failed, not as still typing; otherwise a caller waiting for
    // done could wait without end.
    if (answer.typeId() != QMetaType::QVariantMap)
        return {true,
                {false,
                 QCoreApplication::translate("TWebPage", "The page gave no answer to the fill")}};
    const QVariantMap map = answer.toMap();
    // While typing goes on, the result beside the flag is an empty filler and has no meaning; look
    // at it only once the first member is true.
    if (!map.value(QStringLiteral("done")).toBool())
        return {false, {}};
    if (map.value(QStringLiteral("ok")).toBool())
        return {true, {true, {}}};
    // The message names the field and, when the text differs, quotes at most 80 characters of what
    // the editor shows, with its lines joined by " / ".
    return {true, {false, map.value(QStringLiteral("error")).toString()}};
}

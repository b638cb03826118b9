#include "PageSurvey.h"

#include <QRegularExpression>
#include <QVariantList>
#include <QVariantMap>

namespace {
// Runs apart from the page's scripts (like the snapshot); DOM methods through their prototypes,
// since a named element can shadow a property of its form or of the document. The number of
// tokens is bounded, so a huge page gives a survey of bounded size.
const char* const SurveySource = R"JS(
(function () {
    var doc = document;
    var byTag = Document.prototype.getElementsByTagName;
    var attr = Element.prototype.getAttribute;
    var forms = Object.getOwnPropertyDescriptor(Document.prototype, 'forms').get.call(doc);
    var formList = Array.prototype.slice.call(forms);
    function text(el, name) { var v = attr.call(el, name); return v === null ? '' : String(v); }
    function squash(s) { return String(s || '').replace(/\s+/g, ' ').trim(); }
    function shown(el) {
        if (!el.getClientRects || !el.getClientRects().length) return false;
        var style = getComputedStyle(el);
        return style.visibility !== 'hidden' && style.display !== 'none';
    }
    function formIndex(el) { return el.form ? formList.indexOf(el.form) : -1; }
    var controls = 'input, select, textarea, button';
    // A label's words without the options or values of the controls inside it.
    function ownText(el) {
        var copy = el.cloneNode(true);
        var inner = copy.querySelectorAll('select, textarea, option, script, style');
        for (var i = 0; i < inner.length; ++i) inner[i].remove();
        return squash(copy.textContent);
    }
    // The text just before a field, for pages without labels: a table's previous cell, the
    // words before it in its paragraph.
    function before(el) {
        var node = el;
        for (var level = 0; level < 3 && node && node !== doc.body; ++level) {
            for (var sib = node.previousSibling; sib; sib = sib.previousSibling) {
                if (sib.nodeType === 1 && (sib.matches(controls) || sib.querySelector(controls))) return '';
                if (sib.nodeType === 1 && /^(script|style)$/i.test(sib.tagName)) continue;
                var t = squash(sib.textContent);
                if (t) return t.slice(-80);
            }
            node = node.parentNode;
            if (node && /^(form|fieldset)$/i.test(node.tagName)) break;
        }
        return '';
    }
    function labelOf(el) {
        var parts = [];
        if (el.labels) for (var i = 0; i < el.labels.length; ++i) parts.push(ownText(el.labels[i]));
        var aria = text(el, 'aria-label');
        if (aria) parts.push(aria);
        text(el, 'aria-labelledby').split(/\s+/).forEach(function (id) {
            var t = id && doc.getElementById(id);
            if (t) parts.push(squash(t.textContent));
        });
        var label = squash(parts.join(' '));
        return label || before(el);
    }
    // A hidden field that a visible rich-text editor of the same form (or nearby) writes.
    var editorSelector = '[contenteditable=""], [contenteditable="true"], iframe, trix-editor, ' +
        '.ql-editor, .tox-tinymce, .ck-editor, .note-editor, .jodit-container, .cke';
    function editorFor(el) {
        if (shown(el)) return false;
        var id = text(el, 'id');
        if (id && doc.querySelector('trix-editor[input="' + CSS.escape(id) + '"]')) return true;
        var scope = el.form || el.parentNode;
        for (var level = 0; scope && level < 3; ++level) {
            var found = scope.querySelectorAll(editorSelector);
            for (var i = 0; i < found.length; ++i)
                if (shown(found[i])) return true;
            if (scope === el.form) break;
            scope = scope.parentNode;
        }
        return false;
    }
    var result = { url: String(location.href), fields: [], forms: [], buttons: [], tokens: [],
                   markup: doc.body ? String(doc.body.outerHTML) : '' };
    ['input', 'textarea', 'select'].forEach(function (tag) {
        var list = byTag.call(doc, tag);
        for (var i = 0; i < list.length; ++i) {
            var el = list[i];
            var field = { tag: tag, index: i, name: text(el, 'name'), id: text(el, 'id'),
                          type: tag === 'input' ? String(el.type || '') : tag,
                          label: labelOf(el),
                          placeholder: squash(text(el, 'placeholder') || text(el, 'title')),
                          options: [], form: formIndex(el), visible: shown(el), editor: false };
            if (tag === 'select')
                for (var j = 0; j < el.options.length; ++j) field.options.push(String(el.options[j].text));
            if (tag === 'textarea' || (tag === 'input' && field.type === 'hidden'))
                field.editor = editorFor(el);
            result.fields.push(field);
            if (tag === 'input' && /^(submit|image|button)$/.test(field.type))
                result.buttons.push({ tag: 'input', name: field.name, id: field.id, type: field.type,
                                      text: squash(el.value || text(el, 'alt')), form: field.form,
                                      visible: field.visible });
        }
    });
    var buttons = byTag.call(doc, 'button');
    for (var i = 0; i < buttons.length; ++i) {
        var b = buttons[i];
        result.buttons.push({ tag: 'button', name: text(b, 'name'), id: text(b, 'id'),
                              type: String(b.type || ''), text: squash(b.textContent),
                              form: formIndex(b), visible: shown(b) });
    }
    for (var i = 0; i < formList.length; ++i) {
        var f = formList[i];
        result.forms.push({ index: i, name: text(f, 'name'), id: text(f, 'id'),
                            action: text(f, 'action'),
                            password: !!f.querySelector('input[type="password"]') });
    }
    if (!doc.body) return result;
    function context(el) {
        var parts = [];
        for (var level = 0; el && el !== doc.body && level < 5; ++level, el = el.parentElement)
            parts.push(el.tagName.toLowerCase() + ' ' + text(el, 'id') + ' ' + text(el, 'class') +
                       ' ' + text(el, 'role'));
        return parts.join(' | ').toLowerCase();
    }
    var headings = /^(h1|h2|h3|h4|h5|h6|label|legend|caption|th|button|title)$/i;
    var all = doc.body.querySelectorAll('*');
    for (var i = 0; i < all.length && result.tokens.length < 4000; ++i) {
        var el = all[i];
        if (/^(script|style|noscript|template|option|textarea|select)$/i.test(el.tagName)) continue;
        var vis = shown(el);
        var id = text(el, 'id'), cls = text(el, 'class');
        if (id) result.tokens.push({ kind: 'id', value: id, context: context(el), visible: vis, heading: false });
        if (cls) result.tokens.push({ kind: 'class', value: cls, context: context(el), visible: vis, heading: false });
        if (/^(form|input|textarea|select|button)$/i.test(el.tagName) && text(el, 'name'))
            result.tokens.push({ kind: 'name', value: text(el, 'name'), context: context(el), visible: vis, heading: false });
        if (/^input$/i.test(el.tagName) && /^(submit|button)$/i.test(String(el.type)) && text(el, 'value'))
            result.tokens.push({ kind: 'value', value: text(el, 'value'), context: context(el), visible: vis, heading: true });
        for (var node = el.firstChild; node; node = node.nextSibling) {
            if (node.nodeType !== 3) continue;
            // The text as the markup holds it: pieces between line breaks and runs of blanks.
            var pieces = String(node.nodeValue).split(/[\r\n\t]+| {2,}/);
            for (var k = 0; k < pieces.length; ++k) {
                var piece = pieces[k].trim();
                if (piece.length >= 3 && piece.length <= 80)
                    result.tokens.push({ kind: 'text', value: piece, context: context(el),
                                         visible: vis, heading: headings.test(el.tagName) });
            }
        }
    }
    return result;
})()
)JS";

QString Str(const QVariantMap& map, const char* key) {
    return map.value(QLatin1String(key)).toString();
}

TSurveyToken::TKind TokenKind(const QString& kind) {
    if (kind == QLatin1String("id"))
        return TSurveyToken::TKind::Id;
    if (kind == QLatin1String("class"))
        return TSurveyToken::TKind::Class;
    if (kind == QLatin1String("name"))
        return TSurveyToken::TKind::Name;
    if (kind == QLatin1String("value"))
        return TSurveyToken::TKind::Value;
    return TSurveyToken::TKind::Text;
}
} // namespace

QList<TSurveyField> TPageSurvey::FieldsOf(int form) const {
    QList<TSurveyField> result;
    for (const TSurveyField& field : Fields)
        if (form == -2 || field.Form == form)
            result << field;
    return result;
}

QString SurveyScript() {
    return QString::fromUtf8(SurveySource);
}

std::optional<TPageSurvey> SurveyFromAnswer(const QVariant& answer) {
    if (answer.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = answer.toMap();
    if (!map.contains(QStringLiteral("fields")) || !map.contains(QStringLiteral("markup")))
        return std::nullopt;
    TPageSurvey survey;
    survey.Url = Str(map, "url");
    survey.Markup = Str(map, "markup");
    for (const QVariant& item : map.value(QStringLiteral("fields")).toList()) {
        const QVariantMap f = item.toMap();
        TSurveyField field;
        field.Tag = Str(f, "tag");
        field.Index = f.value(QStringLiteral("index")).toInt();
        field.Name = Str(f, "name");
        field.Id = Str(f, "id");
        field.Type = Str(f, "type").toLower();
        field.Label = Str(f, "label");
        field.Placeholder = Str(f, "placeholder");
        field.OptionTexts = f.value(QStringLiteral("options")).toStringList();
        field.Form = f.value(QStringLiteral("form")).toInt();
        field.Visible = f.value(QStringLiteral("visible")).toBool();
        field.Editor = f.value(QStringLiteral("editor")).toBool();
        survey.Fields << field;
    }
    for (const QVariant& item : map.value(QStringLiteral("forms")).toList()) {
        const QVariantMap f = item.toMap();
        survey.Forms << TSurveyForm{f.value(QStringLiteral("index")).toInt(), Str(f, "name"),
                                    Str(f, "id"), Str(f, "action"),
                                    f.value(QStringLiteral("password")).toBool()};
    }
    for (const QVariant& item : map.value(QStringLiteral("buttons")).toList()) {
        const QVariantMap b = item.toMap();
        survey.Buttons << TSurveyButton{Str(b, "tag"),
                                        Str(b, "name"),
                                        Str(b, "id"),
                                        Str(b, "type").toLower(),
                                        Str(b, "text"),
                                        b.value(QStringLiteral("form")).toInt(),
                                        b.value(QStringLiteral("visible")).toBool()};
    }
    for (const QVariant& item : map.value(QStringLiteral("tokens")).toList()) {
        const QVariantMap t = item.toMap();
        survey.Tokens << TSurveyToken{TokenKind(Str(t, "kind")), Str(t, "value"), Str(t, "context"),
                                      t.value(QStringLiteral("visible")).toBool(),
                                      t.value(QStringLiteral("heading")).toBool()};
    }
    return survey;
}

QString TokenMarker(const TSurveyToken& token) {
    const QString value = token.Value;
    if (value.trimmed().size() < 3 || value.size() > 80)
        return {};
    // The markup escapes these (and a no-break blank); the script's separators cannot stand in
    // a marker; the script is 8-bit text.
    static const QRegularExpression unfit(QStringLiteral("[&<>\"\\x{a0}\\x{a7}\\x{ac}\\x{a5}]"));
    if (value.contains(unfit))
        return {};
    for (const QChar c : value)
        if (c.unicode() < 0x20 || c.unicode() > 0xff)
            return {};
    // Numbers, dates and long codes change from page to page (a post's id, a session).
    static const QRegularExpression changing(QStringLiteral("\\d{3,}|[0-9a-f]{8,}|\\d+[:/.-]\\d+"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (value.contains(changing))
        return {};
    switch (token.Kind) {
    case TSurveyToken::TKind::Id:
        return QStringLiteral("id=\"%1\"").arg(value);
    case TSurveyToken::TKind::Class:
        return QStringLiteral("class=\"%1\"").arg(value);
    case TSurveyToken::TKind::Name:
        return QStringLiteral("name=\"%1\"").arg(value);
    case TSurveyToken::TKind::Value:
        return QStringLiteral("value=\"%1\"").arg(value);
    case TSurveyToken::TKind::Text:
        break;
    }
    return value;
}

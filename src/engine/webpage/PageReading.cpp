/*
 * Builds two self-contained script expressions, one reading the page's markup and looking for
 * markers in it, the other looking for a captcha, and turns the answer of the first into a
 * TPageText. Both get the same frame-walking helper pasted in at %1, so a change to that helper
 * affects both. The marker answers come back as bare lists of flags in the order of the markers,
 * without their texts. The caller must therefore give PageTextFromAnswer the count of the very
 * list it gave PageTextScript.
 */
#include "PageReading.h"

#include "TextHelpers.h"

#include <QJsonArray>
#include <QJsonDocument>

// Like the bridge's other scripts, these run in an isolated world, and reach DOM methods through
// their prototypes. A frame of another origin has no document to read: it is left out.
namespace {
// Appends each readable frame document to found before going into that document's own frames. The
// walk starts at depth 0 and a call at depth 9 returns at once, so frames nested up to nine deep
// are collected and the recursion stays bounded. The getters are taken from the prototypes, one
// per element type, because iframe and frame each have their own.
const char* const OwnFramesSource = R"JS(
    var byTag = Document.prototype.getElementsByTagName;
    var frameDocument =
        Object.getOwnPropertyDescriptor(HTMLIFrameElement.prototype, 'contentDocument').get;
    var oldFrameDocument =
        Object.getOwnPropertyDescriptor(HTMLFrameElement.prototype, 'contentDocument').get;
    // The documents of the frames of the page's own origin, frames inside frames too.
    function ownFrames(doc, depth, found) {
        if (depth > 8)
            return found;
        var tags = [['iframe', frameDocument], ['frame', oldFrameDocument]];
        for (var t = 0; t < tags.length; ++t) {
            var frames = byTag.call(doc, tags[t][0]);
            for (var i = 0; i < frames.length; ++i) {
                var inner = null;
                try { inner = tags[t][1].call(frames[i]); } catch (e) { inner = null; }
                if (inner) {
                    found.push(inner);
                    ownFrames(inner, depth + 1, found);
                }
            }
        }
        return found;
    }
)JS";

// Only A to Z are folded; the markers come folded the same way.
const char* const PageTextSource = R"JS(
(function (markers, limit) {
%1
    function lower(text) { return text.replace(/[A-Z]+/g, function (s) { return s.toLowerCase(); }); }
    function markupOf(doc) { var b = doc.body; return b ? String(b.outerHTML) : null; }
    function shows(markup, marker) { return marker !== '' && markup.indexOf(marker) >= 0; }
    var markup = markupOf(document);
    if (markup === null)
        return { markup: null };
    var top = lower(markup);
    var frames = [];
    if (markers.length > 0) {
        var inner = ownFrames(document, 0, []);
        for (var i = 0; i < inner.length; ++i) {
            var text = markupOf(inner[i]);
            if (text !== null)
                frames.push(lower(text));
        }
    }
    var shown = [], inFrames = [];
    for (var m = 0; m < markers.length; ++m) {
        shown.push(shows(top, markers[m]));
        var found = false;
        for (var f = 0; f < frames.length && !found; ++f)
            found = shows(frames[f], markers[m]);
        inFrames.push(found);
    }
    var cut = markup.length > limit;
    if (cut) {
        // Never half a surrogate pair.
        var end = limit;
        var last = markup.charCodeAt(end - 1);
        if (last >= 0xd800 && last < 0xdc00)
            --end;
        markup = markup.slice(0, end);
    }
    return { markup: markup, cut: cut, shown: shown, frames: inFrames };
})(%2, %3)
)JS";

// Common captcha widgets: a picture or field named for a captcha, a frame of a captcha service.
// A hidden field is left out: a page fills such a token itself.
const char* const CaptchaSource = R"JS(
(function () {
%1
    var attr = Element.prototype.getAttribute;
    function text(el, name) { var v = attr.call(el, name); return v === null ? '' : String(v); }
    function named(el) {
        return /captcha/i.test(text(el, 'name') + ' ' + text(el, 'id') + ' ' + text(el, 'alt') +
                               ' ' + text(el, 'src'));
    }
    function widget(doc) {
        var images = byTag.call(doc, 'img');
        for (var i = 0; i < images.length; ++i)
            if (named(images[i]))
                return 'image';
        var inputs = byTag.call(doc, 'input');
        for (var i = 0; i < inputs.length; ++i)
            if (String(inputs[i].type).toLowerCase() !== 'hidden' && named(inputs[i]))
                return 'input';
        var frames = byTag.call(doc, 'iframe');
        for (var i = 0; i < frames.length; ++i) {
            var address;
            try { address = new URL(text(frames[i], 'src'), doc.baseURI); } catch (e) { continue; }
            var where = (address.hostname + address.pathname).toLowerCase();
            if (/recaptcha|hcaptcha|turnstile/.test(where) ||
                address.hostname.toLowerCase() === 'challenges.cloudflare.com')
                return 'frame';
        }
        return '';
    }
    var docs = [document].concat(ownFrames(document, 0, []));
    for (var d = 0; d < docs.length; ++d) {
        var found = widget(docs[d]);
        if (found !== '')
            return found;
    }
    return '';
})()
)JS";

// Makes the list exactly count long whatever the page answered: missing entries become false and
// surplus ones are dropped. With count 3 and an answer of one true, the result is true, false,
// false, so callers can index it by marker.
QList<bool> Flags(const QVariant& value, qsizetype count) {
    QList<bool> flags;
    const QVariantList list = value.toList();
    for (qsizetype i = 0; i < count; ++i)
        flags << (i < list.size() && list.at(i).toBool());
    return flags;
}
} // namespace

// Markers are searched in the full markup before it is cut, so one beyond the limit is still
// found. An empty marker counts as not shown. The cut moves back by one where it would split a
// surrogate pair: with limit 5 and a pair at indexes 4 and 5, four units are returned.
QString PageTextScript(const QStringList& markers, qsizetype limit) {
    QJsonArray folded;
    for (const QString& marker : markers)
        folded.append(AsciiLower(marker));
    // All three texts go into one arg call, which replaces the placeholders in a single pass; a
    // marker that itself contains "%2" stays as it is. Chained calls would substitute inside it.
    // The limit is raised to at least 1 because the script looks at the character just before the
    // cut.
    return QString::fromUtf8(PageTextSource)
        .arg(QString::fromUtf8(OwnFramesSource),
             QString::fromUtf8(QJsonDocument(folded).toJson(QJsonDocument::Compact)),
             QString::number(std::max<qsizetype>(limit, 1)));
}

std::optional<TPageText> PageTextFromAnswer(const QVariant& answer, qsizetype markers) {
    const QVariantMap map = answer.toMap();
    const QVariant markup = map.value(QStringLiteral("markup"));
    // A document without a body answers with a null markup, and a script that gave no answer
    // leaves the map empty. Neither is a string, so both mean that no text was read, which differs
    // from a page whose text lacks the markers.
    if (markup.typeId() != QMetaType::QString)
        return std::nullopt;
    TPageText text;
    text.Markup = markup.toString();
    text.Cut = map.value(QStringLiteral("cut")).toBool();
    text.Shown = Flags(map.value(QStringLiteral("shown")), markers);
    text.ShownInFrames = Flags(map.value(QStringLiteral("frames")), markers);
    return text;
}

// The page itself is searched first, then its frames, and the first find ends the search. Within a
// document, images come before inputs and inputs before frames, so a page with both a captcha
// picture and its text field answers "image". A frame whose address cannot be parsed is skipped.
QString CaptchaScript() {
    return QString::fromUtf8(CaptchaSource).arg(QString::fromUtf8(OwnFramesSource));
}

/*
 * Supplies, as JavaScript text, the code that finds the rich-text region belonging to a hidden
 * form field and types text into it. A page script that includes the text calls
 * inkriderEditors(document) and gets three functions sharing one list of typing jobs. That list
 * lives on the document, not in the returned object, so a script run later on the same document
 * can ask about typing begun by an earlier one. type() starts a job and returns while keystrokes
 * are still pending. typed() must therefore be asked again until it says done, and nothing that
 * depends on the editor's text should run before that.
 */
#include "EditorScripts.h"

namespace {
// Pairing needs a hidden field: state() is "none" for other fields, "starting" while no region
// matches, which an ordinary hidden input on a page without editors gets too. With regions R1 and
// R2 around the field in the same box, a text area takes R2 and a hidden input R1. type() drops
// blank lines, so "One", an empty line and "Two" make three keystrokes: insert, Enter, insert. The
// whole content is selected beforehand, so the first insert replaces it; an empty text sends a
// single delete instead. typed() compares the lines shown with those wanted, blanks collapsed on
// both sides.
const char* const Source = R"JS(
function inkriderEditors(doc) {
    var attr = Element.prototype.getAttribute;
    function text(el, name) { var v = attr.call(el, name); return v === null ? '' : String(v); }
    function shown(el) {
        if (!el.getClientRects().length)
            return false;
        var style = el.ownerDocument.defaultView.getComputedStyle(el);
        if (style.visibility === 'hidden' || style.visibility === 'collapse')
            return false;
        var box = el.getBoundingClientRect();
        return box.width > 1 && box.height > 1;
    }
    // Out of a person's sight: not shown, or moved off the page, transparent or clipped away
    // (the ways editors hide the text area they replace besides display and visibility).
    function unseen(el) {
        if (!shown(el))
            return true;
        var win = el.ownerDocument.defaultView;
        var style = win.getComputedStyle(el);
        var box = el.getBoundingClientRect();
        return box.right + win.scrollX <= 0 || box.bottom + win.scrollY <= 0 ||
               Number(style.opacity) === 0 || (style.clip !== 'auto' && style.clip !== '') ||
               (style.clipPath !== 'none' && style.clipPath !== '');
    }
    function hiddenField(field) {
        if (field.tagName === 'INPUT')
            return String(field.type).toLowerCase() === 'hidden';
        return field.tagName === 'TEXTAREA' && unseen(field);
    }
    // The shown editable regions, in document order: roots of contenteditable content, and the
    // bodies of same-origin frames in design mode or editable.
    function regions() {
        var found = [];
        var all = Document.prototype.getElementsByTagName.call(doc, '*');
        for (var i = 0; i < all.length; ++i) {
            var el = all[i];
            if (el.tagName === 'IFRAME') {
                var inner = null;
                try { inner = el.contentDocument; } catch (e) {}
                if (inner && inner.body && shown(el) &&
                    (inner.designMode === 'on' || inner.body.isContentEditable))
                    found.push({ place: el, root: inner.body, doc: inner, frame: el });
            } else if (el.isContentEditable &&
                       !(el.parentElement && el.parentElement.isContentEditable) &&
                       el.tagName !== 'INPUT' && el.tagName !== 'TEXTAREA' && shown(el)) {
                found.push({ place: el, root: el, doc: doc, frame: null });
            }
        }
        return found;
    }
    function formOf(el) { return el.closest('form'); }
    function follows(a, b) { return !!(a.compareDocumentPosition(b) & Node.DOCUMENT_POSITION_FOLLOWING); }
    var links = ['input', 'data-input', 'data-target', 'data-field', 'data-name', 'aria-controls'];
    // Named after the field: an attribute of the region or of a box around it holds the field's
    // id (or name), or the box's id is built from it ("body_ifr", "cke_body").
    function named(field, found) {
        var keys = [text(field, 'id'), text(field, 'name')].filter(function (k) { return k !== ''; });
        for (var i = 0; i < found.length; ++i) {
            for (var el = found[i].place; el && el !== doc.body; el = el.parentElement) {
                for (var j = 0; j < links.length; ++j)
                    if (keys.indexOf(text(el, links[j]).replace(/^#/, '')) >= 0)
                        return found[i];
                var id = text(el, 'id');
                for (var j = 0; j < keys.length; ++j)
                    if (id === keys[j] + '_ifr' || id === 'cke_' + keys[j])
                        return found[i];
            }
        }
        return null;
    }
    // The nearest: editors that replace a text area put their region after it; a hidden input
    // is mostly written by the region before it.
    function nearest(field, found) {
        var form = formOf(field);
        var mine = found.filter(function (r) { return formOf(r.place) === form || !formOf(r.place); });
        for (var box = field.parentElement; box; box = box.parentElement) {
            var inside = mine.filter(function (r) { return box.contains(r.place); });
            if (inside.length) {
                var after = inside.filter(function (r) { return follows(field, r.place); });
                var before = inside.filter(function (r) { return !follows(field, r.place); });
                if (field.tagName === 'TEXTAREA')
                    return after.length ? after[0] : before[before.length - 1];
                return before.length ? before[before.length - 1] : after[0];
            }
            if (box === form || box === doc.body)
                break;
        }
        return null;
    }
    function regionOf(field) {
        if (!hiddenField(field))
            return null;
        var found = regions();
        return found.length ? named(field, found) || nearest(field, found) : null;
    }
    function lines(value) {
        return String(value).split(/\r\n|\r|\n/).filter(function (l) { return l.trim() !== ''; });
    }
    // As a browser shows it: blanks collapse, no-break spaces are blanks.
    function plain(line) { return line.replace(/[\s\u00a0]+/g, ' ').trim(); }
    function target(region) {
        var active = region.doc.activeElement;
        return active && region.root.contains(active) ? active : region.root;
    }
    var commands = { insertText: 'insertText', insertParagraph: 'insertParagraph',
                     deleteContentBackward: 'delete' };
    // Offered to the editor first; what it leaves is done by the browser's editing.
    function input(region, type, data) {
        var event = new InputEvent('beforeinput', { inputType: type, data: data, bubbles: true,
                                                    cancelable: true, composed: true });
        target(region).dispatchEvent(event);
        if (!event.defaultPrevented)
            region.doc.execCommand(commands[type], false, data);
    }
    function enter(region) {
        var init = { key: 'Enter', code: 'Enter', keyCode: 13, which: 13, bubbles: true,
                     cancelable: true, composed: true };
        var down = new KeyboardEvent('keydown', init);
        target(region).dispatchEvent(down);
        if (!down.defaultPrevented)
            input(region, 'insertParagraph', null);
        target(region).dispatchEvent(new KeyboardEvent('keyup', init));
    }
    var jobs = doc.__inkriderTyping || (doc.__inkriderTyping = []);
    var settleMs = 500;
    return {
        state: function (field) {
            if (!hiddenField(field))
                return 'none';
            return regionOf(field) ? 'ready' : 'starting';
        },
        // Starts typing the text into the field's editor; false when it has none.
        type: function (field, value) {
            var region = regionOf(field);
            if (!region)
                return false;
            var job = { region: region, want: lines(value).map(plain), done: false, error: '',
                        field: text(field, 'name') || text(field, 'id') };
            jobs.push(job);
            var win = region.doc.defaultView;
            var keys = [];
            if (!job.want.length)
                keys.push(function () { input(region, 'deleteContentBackward', null); });
            lines(value).forEach(function (line, i) {
                if (i > 0)
                    keys.push(function () { enter(region); });
                keys.push(function () { input(region, 'insertText', line); });
            });
            if (region.frame)
                region.frame.contentWindow.focus();
            region.root.focus();
            var range = region.doc.createRange();
            range.selectNodeContents(region.root);
            var selection = win.getSelection();
            selection.removeAllRanges();
            selection.addRange(range);
            // A keystroke per frame: editors update their own model and selection in between.
            function next() {
                if (!keys.length) {
                    job.done = true;
                    job.doneAt = Date.now();
                    return;
                }
                try {
                    keys.shift()();
                } catch (e) {
                    job.error = String(e);
                    job.done = true;
                    return;
                }
                win.requestAnimationFrame(function () { win.setTimeout(next, 0); });
            }
            next();
            return true;
        },
        // { done, ok, error } over every editor typed into on this document.
        typed: function () {
            for (var i = 0; i < jobs.length; ++i) {
                var job = jobs[i];
                // Some editors write their field a while after the last keystroke.
                if (!job.done || (!job.error && Date.now() - job.doneAt < settleMs))
                    return { done: false, ok: false, error: '' };
                if (job.error)
                    return { done: true, ok: false, error: 'the editor of "' + job.field + '": ' + job.error };
                var shownLines = String(job.region.root.innerText).split(/\n+/).map(plain)
                    .filter(function (l) { return l !== ''; });
                if (JSON.stringify(shownLines) !== JSON.stringify(job.want))
                    return { done: true, ok: false,
                             error: 'the editor of "' + job.field + '" shows ' +
                                    JSON.stringify(shownLines.join(' / ').slice(0, 80)) };
            }
            return { done: true, ok: true, error: '' };
        }
    };
}
)JS";
} // namespace

// The text is a function declaration and yields no value by itself, so a caller puts it ahead of
// an expression that calls inkriderEditors. Each call builds a new object but picks up the jobs
// already on the document; a caller that wants typed() to speak of its own typing alone must empty
// doc.__inkriderTyping before it makes the object. With no jobs typed() reports success at once.
// With several, they are examined in order, and the first that is unfinished, failed or shows
// other text decides the answer; an error is reported without the half-second wait.
QString EditorsSource() {
    // The source is a raw literal, so the backslashes in its regular expressions, such as the one
    // splitting lines at \r\n, \r or \n, reach the page's script engine as written. An edit there
    // must use JavaScript escaping, not C++ escaping, and must not contain the closing delimiter
    // of the literal. Nothing is substituted into the text: values come in later as arguments of
    // type(), which keeps an article's quotes and line breaks out of the code.
    return QString::fromUtf8(Source);
}

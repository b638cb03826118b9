#include "QuietScripts.h"

QString QuietTrackerSource() {
    return QStringLiteral(R"JS((function () {
'use strict';
var w = window;
if (Object.prototype.hasOwnProperty.call(w, '__inkriderQuiet'))
    return;
var call = Reflect.apply, define = Object.defineProperty, slice = Array.prototype.slice;
var perf = w.performance, perfNow = perf.now;
function now() { return call(perfNow, perf, []); }
var listen = EventTarget.prototype.addEventListener, then = Promise.prototype.then;
var timers = Object.create(null);    // id: when it is due
var intervals = Object.create(null); // id: [next time due, period]
var frames = Object.create(null);    // animation frames asked for
var requests = 0, loads = 0, changed = -Infinity; // when the document last changed after its load
function replace(owner, name, make) {
    var original = owner[name];
    if (typeof original !== 'function')
        return;
    try {
        define(owner, name, {value: make(original), writable: true, configurable: true,
                             enumerable: true});
    } catch (e) {}
}
function forget(id) { delete timers[id]; delete intervals[id]; }
replace(w, 'setTimeout', function (original) {
    return function setTimeout(handler, delay) {
        var args = call(slice, arguments, []), id;
        if (typeof handler === 'function')
            args[0] = function () { delete timers[id]; return call(handler, this, arguments); };
        id = call(original, w, args);
        if (typeof handler === 'function')
            timers[id] = now() + Math.max(0, +delay || 0);
        return id;
    };
});
replace(w, 'setInterval', function (original) {
    return function setInterval(handler, delay) {
        var args = call(slice, arguments, []), id, period = Math.max(4, +delay || 0);
        if (typeof handler === 'function')
            args[0] = function () {
                if (intervals[id])
                    intervals[id][0] = now() + period;
                return call(handler, this, arguments);
            };
        id = call(original, w, args);
        if (typeof handler === 'function')
            intervals[id] = [now() + period, period];
        return id;
    };
});
['clearTimeout', 'clearInterval'].forEach(function (name) {
    replace(w, name, function (original) {
        return function (id) { forget(id); return call(original, w, arguments); };
    });
});
replace(w, 'requestAnimationFrame', function (original) {
    return function requestAnimationFrame(callback) {
        var id;
        var wrapped = typeof callback !== 'function' ? callback : function () {
            delete frames[id];
            return call(callback, this, arguments);
        };
        id = call(original, w, [wrapped]);
        if (typeof callback === 'function')
            frames[id] = true;
        return id;
    };
});
replace(w, 'cancelAnimationFrame', function (original) {
    return function cancelAnimationFrame(id) {
        delete frames[id];
        return call(original, w, arguments);
    };
});
replace(w, 'fetch', function (original) {
    return function fetch() {
        var answer;
        ++requests;
        try {
            answer = call(original, this, arguments);
        } catch (e) {
            --requests;
            throw e;
        }
        var done = function () { --requests; };
        call(then, answer, [done, done]);
        return answer;
    };
});
if (w.XMLHttpRequest)
    replace(w.XMLHttpRequest.prototype, 'send', function (original) {
        return function send() {
            var request = this, open = true;
            var done = function () {
                if (open) {
                    open = false;
                    --requests;
                }
            };
            ++requests;
            call(listen, request, ['loadend', done]);
            try {
                return call(original, request, arguments);
            } catch (e) {
                done();
                throw e;
            } finally {
                if (request.readyState === 4)
                    done();
            }
        };
    });
// What is added once the page has loaded and loads on its own: a script, a frame, a style sheet.
// One added while the page loads holds up its load event, which the answer waits for anyway.
var scriptTypes = /^(|module|(text|application)\/(java|ecma)script)$/i;
function loading(node) {
    var tag = node.nodeName;
    if (tag === 'SCRIPT')
        return !!node.src && scriptTypes.test(node.type || '');
    if (tag === 'IFRAME' || tag === 'FRAME') {
        var src = node.getAttribute('src') || '';
        return src !== '' && !/^(about|javascript):/i.test(src);
    }
    return tag === 'LINK' && /(^|\s)stylesheet(\s|$)/i.test(node.rel || '') && !!node.href;
}
function track(node) {
    if (node.nodeType !== 1 || !loading(node))
        return;
    ++loads;
    var open = true;
    var done = function () {
        if (open) {
            open = false;
            --loads;
        }
    };
    call(listen, node, ['load', done]);
    call(listen, node, ['error', done]);
}
var observer = new MutationObserver(function (records) {
    changed = now();
    for (var i = 0; i < records.length; ++i)
        for (var j = 0; j < records[i].addedNodes.length; ++j) {
            var node = records[i].addedNodes[j];
            track(node);
            if (node.nodeType === 1)
                call(slice, node.querySelectorAll('script,iframe,frame,link'), []).forEach(track);
        }
});
// From the load on: until then the page is not quiet anyway, and the records of a huge page's
// parse would take memory for nothing.
call(listen, w, ['load', function () {
    observer.observe(document, {childList: true, subtree: true, attributes: true,
                                characterData: true});
}, {once: true}]);
function pending(table, until, index) {
    for (var id in table)
        if ((index === undefined ? table[id] : table[id][index]) <= until)
            return true;
    return false;
}
function quiet(ms) {
    var at = now(), until = at + ms;
    if (document.readyState !== 'complete' || requests > 0 || loads > 0 || at - changed < 100)
        return false;
    for (var id in frames)
        return false;
    if (pending(timers, until) || pending(intervals, until, 0))
        return false;
    for (var i = 0; i < w.frames.length; ++i) {
        var frame;
        try {
            frame = w.frames[i];
            if (frame.document.readyState !== 'complete')
                return false;
        } catch (e) {
            continue; // another origin's: its load is counted above
        }
        var answer = frame.__inkriderQuiet;
        if (typeof answer === 'function' && answer(ms) !== true)
            return false;
    }
    return true;
}
define(w, '__inkriderQuiet', {value: quiet});
})();)JS");
}

QString QuietQueryScript(int ms) {
    // The answer function cannot be replaced once the tracker has set it.
    return QStringLiteral("(function () { try { var quiet = window.__inkriderQuiet; return typeof "
                          "quiet === 'function' && quiet(%1) === true; } catch (e) { return "
                          "false; } })()")
        .arg(ms);
}

#include "HtmlNesting.h"

#include "TextHelpers.h"

#include <QHash>
#include <QList>
#include <algorithm>
#include <climits>

namespace {
bool OneOf(const QString& name, std::initializer_list<const char*> names) {
    return std::any_of(names.begin(), names.end(),
                       [&name](const char* n) { return name == QLatin1String(n); });
}

bool IsVoid(const QString& name) {
    return OneOf(name, {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta",
                        "param", "source", "track", "wbr"});
}

// Elements whose end tag may be left out: the next one of the same kind ends them.
bool HasOptionalEnd(const QString& name) {
    return OneOf(name, {"p", "li", "dt", "dd", "tr", "td", "th", "option", "optgroup", "thead",
                        "tbody", "tfoot", "colgroup", "rt", "rp"});
}

// Containers an implied end never reaches past: an item does not end the item of an outer list.
bool IsScope(const QString& name) {
    return OneOf(name, {"table", "ul", "ol", "dl", "div", "blockquote", "center", "body", "html",
                        "select", "form", "fieldset"});
}

// The parts of a table, which go with it when it loses its tags.
bool IsTablePart(const QString& name) {
    return OneOf(name, {"tr", "td", "th", "thead", "tbody", "tfoot", "caption", "colgroup", "col"});
}

// Elements whose content is text, not markup.
bool IsRawText(const QString& name) {
    return OneOf(name, {"script", "style", "title", "textarea"});
}

bool IsNameChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char(':') ||
           c == QLatin1Char('_');
}

// The position after the '>' that ends the tag going on at `from`, quoted values skipped; the
// text's end when the tag is never closed.
qsizetype TagEnd(const QString& html, qsizetype from) {
    QChar quote;
    for (qsizetype i = from; i < html.size(); ++i) {
        const QChar c = html[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('>')) {
            return i + 1;
        }
    }
    return html.size();
}

struct TOpenElement {
    int Name = 0; // index into the names met
    bool Kept = true;
    bool Scope = false;
    bool Table = false;
};

class TFlattener {
public:
    TFlattener(const QString& html, int maxDepth, int maxTables)
        : FHtml(html), FMaxDepth(maxDepth), FMaxTables(maxTables) {}

    QString Run() {
        FOut.reserve(FHtml.size());
        qsizetype i = 0;
        while (i < FHtml.size()) {
            const qsizetype open = FHtml.indexOf(QLatin1Char('<'), i);
            if (open < 0) {
                Copy(i, FHtml.size());
                break;
            }
            Copy(i, open);
            i = Markup(open);
        }
        return FOut;
    }

    THtmlNesting Deepest() const { return FDeepest; }

private:
    // Handles the markup at `at` (a '<') and returns where the text goes on.
    qsizetype Markup(qsizetype at) {
        const QStringView rest = QStringView(FHtml).mid(at);
        if (rest.startsWith(QLatin1String("<!--"))) {
            const qsizetype close = FHtml.indexOf(QLatin1String("-->"), at + 4);
            return Copy(at, close < 0 ? FHtml.size() : close + 3);
        }
        if (rest.startsWith(QLatin1String("<!")) || rest.startsWith(QLatin1String("<?")))
            return Copy(at, TagEnd(FHtml, at + 2));
        const bool closing = rest.startsWith(QLatin1String("</"));
        const qsizetype nameAt = at + (closing ? 2 : 1);
        if (nameAt >= FHtml.size() || !FHtml[nameAt].isLetter()) {
            // A '<' that starts no tag is text; written as such, so that it cannot start one
            // with what follows once a dropped tag no longer stands between them.
            FOut += QLatin1String("&lt;");
            return at + 1;
        }
        qsizetype nameEnd = nameAt;
        while (nameEnd < FHtml.size() && IsNameChar(FHtml[nameEnd]))
            ++nameEnd;
        const QString name = AsciiLower(FHtml.mid(nameAt, nameEnd - nameAt));
        const qsizetype end = TagEnd(FHtml, nameEnd);
        if (closing) {
            Close(NameId(name), at, end);
            return end;
        }
        // "<table/>" opens a table all the same: only void elements never nest.
        if (IsVoid(name)) {
            FDeepest.Elements = std::max(FDeepest.Elements, int(FOpen.size()) + 1);
            if (int(FOpen.size()) < FMaxDepth && !(IsTablePart(name) && FDroppedTables > 0))
                Copy(at, end);
            return end;
        }
        const int id = NameId(name);
        if (HasOptionalEnd(name))
            EndImplied(id);
        TOpenElement element;
        element.Name = id;
        element.Scope = IsScope(name);
        element.Table = name == QLatin1String("table");
        element.Kept = int(FOpen.size()) < FMaxDepth;
        if (element.Table)
            element.Kept = element.Kept && FDroppedTables == 0 && FKeptTables < FMaxTables;
        else if (IsTablePart(name))
            element.Kept = element.Kept && FDroppedTables == 0;
        Push(element);
        if (element.Kept)
            Copy(at, end);
        if (!IsRawText(name))
            return end;
        // The element's text runs to its own end tag, whatever it holds.
        const qsizetype close = IndexOfAscii(FHtml, QStringLiteral("</") + name, end);
        const qsizetype stop = close < 0 ? FHtml.size() : close;
        if (element.Kept)
            Copy(end, stop);
        return stop;
    }

    int NameId(const QString& name) {
        const auto found = FNames.constFind(name);
        if (found != FNames.constEnd())
            return *found;
        const int id = int(FNames.size());
        FNames.insert(name, id);
        FNameList.append(name);
        FOpenCount.append(0);
        return id;
    }

    void Push(const TOpenElement& element) {
        FOpen.append(element);
        ++FOpenCount[element.Name];
        if (element.Table)
            ++(element.Kept ? FKeptTables : FDroppedTables);
        FDeepest.Elements = std::max(FDeepest.Elements, int(FOpen.size()));
        FDeepest.Tables = std::max(FDeepest.Tables, FKeptTables + FDroppedTables);
    }

    // Ends the open elements down to index `to`, that one included. Each kept one above `to` gets
    // an end tag of its own, and so does `to` unless the caller writes the markup's own: what
    // closed them in the markup may be a tag that was dropped, and read again without it the
    // result would keep them open.
    void PopTo(qsizetype to, bool closeTarget) {
        while (FOpen.size() > to) {
            const TOpenElement& top = FOpen.last();
            if (top.Kept && (FOpen.size() - 1 > to || closeTarget))
                FOut += QStringLiteral("</") + FNameList.at(top.Name) + QLatin1Char('>');
            --FOpenCount[top.Name];
            if (top.Table)
                --(top.Kept ? FKeptTables : FDroppedTables);
            FOpen.removeLast();
        }
    }

    // An end tag ends its element and whatever is still open inside it; one that matches no open
    // element is dropped.
    void Close(int id, qsizetype at, qsizetype end) {
        if (FOpenCount[id] == 0)
            return;
        qsizetype match = FOpen.size() - 1;
        while (FOpen[match].Name != id)
            --match;
        const bool kept = FOpen[match].Kept;
        PopTo(match, false);
        if (kept)
            Copy(at, end);
    }

    // A new p, li, td, ... ends the open one of its kind within the same container.
    void EndImplied(int id) {
        if (FOpenCount[id] == 0)
            return;
        for (qsizetype i = FOpen.size() - 1; i >= 0; --i) {
            if (FOpen[i].Name == id) {
                PopTo(i, true);
                return;
            }
            if (FOpen[i].Scope)
                return;
        }
    }

    qsizetype Copy(qsizetype from, qsizetype to) {
        FOut += QStringView(FHtml).mid(from, to - from);
        return to;
    }

    const QString& FHtml;
    const int FMaxDepth;
    const int FMaxTables;
    QString FOut;
    QList<TOpenElement> FOpen;
    QHash<QString, int> FNames;
    QStringList FNameList; // by index
    QList<int> FOpenCount; // open elements per name
    int FKeptTables = 0;
    int FDroppedTables = 0;
    THtmlNesting FDeepest;
};
} // namespace

QString FlattenDeepHtml(const QString& html, int maxDepth, int maxTables) {
    return TFlattener(html, maxDepth, maxTables).Run();
}

THtmlNesting MeasureHtmlNesting(const QString& html) {
    TFlattener flattener(html, INT_MAX, INT_MAX);
    flattener.Run();
    return flattener.Deepest();
}

// Flattening deep markup on arbitrary text: the result grows at most by the escaped lone '<'
// and never nests deeper than the bounds, whatever the tags, quotes and comments do.
#include "FuzzInput.h"
#include "HtmlNesting.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString html = FuzzText(data, size);
    const QString flat = FlattenDeepHtml(html, 6, 2);
    if (flat.size() > 4 * html.size())
        __builtin_trap();
    const THtmlNesting nesting = MeasureHtmlNesting(flat);
    if (nesting.Elements > 6 || nesting.Tables > 2)
        __builtin_trap();
    return 0;
}

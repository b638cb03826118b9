/*
 * Displays HTML while answering every resource request with nothing, in the view and in its
 * document alike. Clicked links leave through OpenInDefaultBrowser instead of being followed here.
 */
#include "OfflineTextBrowser.h"

#include "DefaultBrowser.h"
#include "HtmlNesting.h"

#include <QTextDocument>

namespace {
// The document itself would still read local files when the view declines a resource.
class TOfflineDocument : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int, const QUrl&) override { return {}; }
};
} // namespace

TOfflineTextBrowser::TOfflineTextBrowser(QWidget* parent) : QTextBrowser(parent) {
    setDocument(new TOfflineDocument(this));
    // Otherwise QTextBrowser would take a clicked link as its own new source; anchorClicked is
    // still emitted.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setUndoRedoEnabled(false);
    connect(this, &QTextBrowser::anchorClicked, this,
            [](const QUrl& url) { OpenInDefaultBrowser(url.toString()); });
}

void TOfflineTextBrowser::ShowHtml(const QString& html) {
    setHtml(FlattenDeepHtml(html));
}

QVariant TOfflineTextBrowser::loadResource(int, const QUrl&) {
    return {};
}

/*
 * Shows rich text without loading anything it refers to: resource requests get an empty answer,
 * and clicked links go to OpenInDefaultBrowser.
 */
#include "OfflineTextBrowser.h"

#include "DefaultBrowser.h"

TOfflineTextBrowser::TOfflineTextBrowser(QWidget* parent) : QTextBrowser(parent) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setUndoRedoEnabled(false);
    connect(this, &QTextBrowser::anchorClicked, this,
            [](const QUrl& url) { OpenInDefaultBrowser(url.toString()); });
}

QVariant TOfflineTextBrowser::loadResource(int, const QUrl&) {
    return {};
}

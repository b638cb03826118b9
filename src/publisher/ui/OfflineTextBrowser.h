#pragma once
// An HTML display that never loads anything: no remote and no local resources, so a text from
// the news service or a brand's welcome page cannot reach the network or the user's files.
// Clicked links open in the default browser.

#include <QTextBrowser>

class TOfflineTextBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit TOfflineTextBrowser(QWidget* parent = nullptr);

    // Shows markup from outside as the whole document, its nesting kept shallow enough for the
    // text layout (FlattenDeepHtml).
    void ShowHtml(const QString& html);

    QVariant loadResource(int type, const QUrl& name) override;
};

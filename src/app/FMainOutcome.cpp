// The main window after a run: each directory's outcome in the list (an icon, a tooltip and an
// accessible description), and "N of M accepted" beside the status text with a way into the
// History window. The run's own texts (log, status, counter) stay as the engine writes them.
#include "FMain.h"

#include "Glyphs.h"
#include "SubmitEngine.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

void TfrmMain::ConnectRunOutcome() {
    connect(FEngine, &TSubmitEngine::DirectoryOutcome, this, &TfrmMain::MarkDirectory);
    connect(FEngine, &TSubmitEngine::RunFinished, this, [this] { ShowRunSummary(); });
    connect(FC.btnRunHistory, &QPushButton::clicked, this, &TfrmMain::btnHistoryClick);
}

QString TfrmMain::OutcomeText(const QString& outcome, const QString& reason,
                              const QString& pageSays) {
    QString text;
    if (outcome == QLatin1String("OK"))
        text = tr("accepted");
    else if (!reason.isEmpty())
        text = reason;
    else if (outcome == QLatin1String("Stopped"))
        text = tr("Stopped");
    else
        text = tr("not accepted");
    if (!pageSays.isEmpty())
        text += QStringLiteral(" \u2014 ") + tr("the page said: \u201c%1\u201d").arg(pageSays);
    return text;
}

void TfrmMain::ClearRunMarks(qsizetype directories) {
    for (int i = 0; i < FC.lbxDirectories->count(); ++i) {
        QListWidgetItem* item = FC.lbxDirectories->item(i);
        item->setIcon(QIcon());
        item->setToolTip(QString());
        item->setData(Qt::AccessibleDescriptionRole, QVariant());
    }
    FRunDirectories = directories;
    FRunAccepted = 0;
    FC.lblRunSummary->clear();
    FC.lblRunSummary->hide();
    FC.btnRunHistory->hide();
}

void TfrmMain::MarkDirectory(const QString& url, const QString& outcome, const QString& reason,
                             const QString& pageSays) {
    const bool accepted = outcome == QLatin1String("OK");
    FRunAccepted += accepted;
    const QString text = OutcomeText(outcome, reason, pageSays);
    // The list holds each address once; a run's directory is found by its address.
    for (QListWidgetItem* item : FC.lbxDirectories->findItems(url, Qt::MatchExactly)) {
        item->setIcon(accepted ? AcceptedGlyph() : RefusedGlyph());
        item->setToolTip(text);
        item->setData(Qt::AccessibleDescriptionRole, text);
    }
}

void TfrmMain::ShowRunSummary() {
    if (FRunDirectories <= 0)
        return;
    // Its text is its accessible name, as the status text's is.
    FC.lblRunSummary->setText(tr("%1 of %2 accepted").arg(FRunAccepted).arg(FRunDirectories));
    FC.lblRunSummary->show();
    FC.btnRunHistory->setVisible(FHistory != nullptr);
}

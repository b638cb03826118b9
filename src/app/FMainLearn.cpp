// The main window's way to its directories' scripts: "Add Directory..." and "Edit Script" open
// the learning window, "Check Directories" checks the selected directories against their live
// sites (logging in, sending nothing) and marks each in the list.
#include "FMain.h"

#include "ArticleHash.h"
#include "DirectoryStore.h"
#include "FLearn.h"
#include "Glyphs.h"
#include "HistoryRecorder.h"
#include "HistoryStore.h"
#include "LiveCheck.h"
#include "MessageBox.h"
#include "SiteScript.h"
#include "WebPage.h"

#include <QListWidget>
#include <QPushButton>

void TfrmMain::btnAddDirectoryClick() {
    OpenLearnWindow({});
}

void TfrmMain::btnEditScriptClick() {
    const QListWidgetItem* item = FC.lbxDirectories->currentItem();
    if (!item) {
        FMessageBox->Information(tr("Choose the directory whose script to edit."));
        return;
    }
    OpenLearnWindow(item->text());
}

void TfrmMain::OpenLearnWindow(const QString& url) {
    if (!FStore) {
        ShowError(tr("The directory database is not open."));
        return;
    }
    // A window of its own beside the main window; it goes when closed.
    auto* window = new TfrmLearn(
        FStore.get(), FFolders, [this] { return ArticleFromControls(); }, FMessageBox.get(), this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Its one send is kept in the history as a run of that directory.
    window->SetRecorderFactory([this]() -> std::unique_ptr<TRunRecorder> {
        return std::make_unique<THistoryRecorder>(
            FHistory.get(), FHistory ? QString() : tr("The run history is not open."),
            RunSourceWindow);
    });
    window->SetDuplicateCheck([this](const QString& url) {
        if (!FHistory)
            return QString();
        QString error;
        QStringList maybeSent;
        const std::optional<QStringList> accepted = FHistory->AcceptedBefore(
            ArticleHashes(ArticleFromControls()), {url}, &error, &maybeSent);
        if (!accepted || accepted->isEmpty())
            return QString();
        return maybeSent.isEmpty()
                   ? tr("%1 already accepted this article").arg(url)
                   : tr("A run whose record is incomplete may have sent this article to %1")
                         .arg(url);
    });
    window->setWindowFlag(Qt::Window);
    connect(window, &TfrmLearn::DirectorySaved, this, [this](const QString& saved) {
        if (FC.lbxDirectories->findItems(saved, Qt::MatchExactly).isEmpty())
            AddDirectories({saved});
    });
    if (!url.isEmpty() && !window->EditDirectory(url)) {
        delete window;
        FMessageBox->Information(
            tr("%1 has no site script yet: add it with \"Add Directory...\".").arg(url));
        return;
    }
    window->show();
    window->raise();
}

void TfrmMain::btnCheckDirectoriesClick() {
    const QList<QListWidgetItem*> selected = FC.lbxDirectories->selectedItems();
    if (selected.isEmpty()) {
        FMessageBox->Information(tr("Select the directories to check."));
        return;
    }
    if (SubmitRunning() || !FStore)
        return;
    FC.btnCheckDirectories->setEnabled(false);
    for (int i = 0; i < FC.lbxDirectories->count(); ++i) {
        QListWidgetItem* item = FC.lbxDirectories->item(i);
        if (!item->isSelected())
            continue;
        const QString url = item->text();
        const TSiteScriptLoad load =
            ReadSiteScript(FStore->DirectoryRow(url), {}, {}, FFolders.Installation);
        QStringList missing;
        if (!load.Ok) {
            missing << load.Error;
        } else {
            // Each directory logs in afresh, with cookies of its own; nothing is sent.
            TWebPage page(nullptr, TCookieStore::OwnPage);
            missing = CheckDirectoryLive(page, load.Script, TPageWaits{}).Missing;
        }
        if (FClosing)
            return;
        const QString text =
            missing.isEmpty()
                ? tr("The script matches the site")
                : tr("Not as the script says: %1").arg(missing.join(QStringLiteral("; ")));
        item->setIcon(missing.isEmpty() ? AcceptedGlyph() : RefusedGlyph());
        item->setToolTip(text);
        item->setData(Qt::AccessibleDescriptionRole, text);
    }
    FC.btnCheckDirectories->setEnabled(true);
}

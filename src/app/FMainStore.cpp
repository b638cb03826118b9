// The main window's article and directory store: the article file kept in step with the nine
// controls, the directory list and the accounts window.
#include "FMain.h"

#include "ArticleFile.h"
#include "DirectoryStore.h"
#include "FAccounts.h"
#include "MessageBox.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScopedValueRollback>

void TfrmMain::ConnectArticleHandlers() {
    FArticleSaver = std::make_unique<TArticleSaver>(
        FFolders.DataFile(QString::fromLatin1(ArticleFileName)), FMessageBox.get());
    for (QLineEdit* edit : {FC.edtTitle, FC.edtKeywords, FC.edtAuthor, FC.edtURL, FC.edtEmail})
        connect(edit, &QLineEdit::textChanged, this, &TfrmMain::edtTitleChange);
    for (QPlainTextEdit* memo : {FC.memSummary, FC.memBody, FC.memResourceBox})
        connect(memo, &QPlainTextEdit::textChanged, this, &TfrmMain::edtTitleChange);
    connect(FC.cbxCategory, &QComboBox::currentIndexChanged, this, &TfrmMain::cbxCategoryChange);
}

void TfrmMain::edtTitleChange() {
    if (!FLoadingArticle)
        SaveArticleFromControls();
}

void TfrmMain::SaveArticleFromControls() {
    FArticleSaver->Save(ArticleFromControls());
    // The box comes once per failure streak; the mark stays until a save succeeds.
    QLabel* mark = FC.lblArticleNotSaved;
    const QString text = FArticleSaver->Failing()
                             ? tr("Article not saved: %1").arg(FArticleSaver->LastError())
                             : QString();
    mark->setText(text);
    mark->setToolTip(text);
    mark->setVisible(!text.isEmpty());
}

void TfrmMain::cbxCategoryChange() {
    edtTitleChange();
}

TStepResult TfrmMain::LoadArticle(const QString& path) {
    const TArticleLoad load = ::LoadArticle(path);
    if (load.Missing)
        return {};
    if (!load.Ok) {
        // Left as it is until the user edits; that save keeps it aside first.
        if (QFileInfo(path).isFile())
            FArticleSaver->BackUpBeforeNextSave();
        return TStepResult::Failed(load.Error);
    }
    {
        // Filled field by field without a save per field: the file is not rewritten just
        // because it was read.
        const QScopedValueRollback<bool> loading(FLoadingArticle, true);
        ShowArticle(load.Fields);
    }
    // Only a value the controls could not take as the file held it rewrites the file now; a file
    // that a save would not give back is copied aside before the first save changes it.
    const bool controlsHoldFile = ArticleText(ArticleFromControls()) == ArticleText(load.Fields);
    if (!load.Faithful || !controlsHoldFile)
        FArticleSaver->BackUpBeforeNextSave();
    if (!controlsHoldFile)
        SaveArticleFromControls();
    return {};
}

TStepResult TfrmMain::OpenDatabase() {
    FDatabaseFolder = FFolders.DataFile(QStringLiteral("DB"));
    QString error;
    FStore = TDirectoryStore::Open(FFolders, &error);
    if (!FStore)
        return TStepResult::Failed(error);
    return {};
}

TStepResult TfrmMain::FillDirectoryList() {
    if (!FStore)
        return {}; // the database error was reported when it was opened
    QString error;
    const std::optional<QStringList> urls = FStore->DirectoryUrls(&error);
    if (!urls)
        return TStepResult::Failed(error);
    AddDirectories(*urls);
    return {};
}

void TfrmMain::btnEditAccountsClick() {
    QStringList directories;
    for (int i = 0; i < FC.lbxDirectories->count(); ++i)
        directories << FC.lbxDirectories->item(i)->text();
    TfrmAccounts accounts(FStore.get(), directories, FC.lbxDirectories->currentRow(),
                          FInstallation.NoAccountDirectoryURL, FMessageBox.get(), this);
    accounts.exec();
}

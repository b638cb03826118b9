// The main window's article and directory store: the article file kept in step with the nine
// controls, the directory list and the accounts window.
#include "FMain.h"

#include "ArticleFile.h"
#include "DirectoryStore.h"
#include "FAccounts.h"
#include "MessageBox.h"

#include <QComboBox>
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
        FArticleSaver->Save(ArticleFromControls());
}

void TfrmMain::cbxCategoryChange() {
    edtTitleChange();
}

TStepResult TfrmMain::LoadArticle(const QString& path) {
    const TArticleLoad load = ::LoadArticle(path);
    if (load.Missing)
        return {};
    if (!load.Ok)
        return TStepResult::Failed(load.Error);
    {
        // Filled field by field, but saved once at the end: a rewrite per field would leave
        // the file holding only part of the article if the program stopped in between.
        const QScopedValueRollback<bool> loading(FLoadingArticle, true);
        ShowArticle(load.Fields);
    }
    FArticleSaver->Save(ArticleFromControls());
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

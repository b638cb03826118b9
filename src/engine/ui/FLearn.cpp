/*
 * Lets a user teach the program how to submit an article to one directory, and stores the result
 * as a script. Try Login opens the pages in a fresh TLearnSession, Send and Learn submits the
 * article through that session, and Save writes script and account to the store. EditDirectory
 * instead loads a stored script into FStored; CurrentScript prefers the session's script to the
 * stored one, and the tables are built from its answer. Steps wait for the page inside the click
 * handlers, so FBusy holds back marker updates and closing meanwhile.
 */
#include "FLearn.h"

#include "DirectoryStore.h"
#include "DocumentText.h"
#include "LearnRecord.h"
#include "LearnSession.h"
#include "MarkerChoice.h"
#include "PasswordVault.h"
#include "ScriptFlags.h"
#include "ScriptVocabulary.h"
#include "SequenceText.h"
#include "TextHelpers.h"
#include "UserMessages.h"
#include "WebPage.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace {
// The markers a flags string holds, with their texts: the ones a page is told by.
QList<QPair<QString, QString>> PageMarkers(const QString& flags) {
    QList<QPair<QString, QString>> markers;
    // An entry is a name and, after the separator, its text. One named flgurlwebsubm holds the
    // path of the submission page, not words to look for on a page, so its prefix rules it out. An
    // entry without a second piece is skipped before at(1) could read past the end.
    for (const QString& entry : SplitToList(Separator::Section, flags)) {
        const QStringList pieces = SplitToList(Separator::NotSign, entry);
        const QString name = pieces.value(0);
        if (pieces.size() < 2 || name.startsWith(QLatin1String("flgurl")) ||
            name.startsWith(QLatin1String("flgfrm")) || name == QLatin1String("flghavepennamesubm"))
            continue;
        markers << QPair<QString, QString>{name, pieces.at(1)};
    }
    return markers;
}

} // namespace

// store is used without a null check, so it must be given; article and messages are each tested
// before use.
TfrmLearn::TfrmLearn(TDirectoryStore* store, TInstallationFolders folders,
                     std::function<TArticleFields()> article, TUserMessages* messages,
                     QWidget* parent)
    : QDialog(parent), FStore(store), FFolders(std::move(folders)), FArticle(std::move(article)),
      FMessages(messages) {
    FormCreate();
}

TfrmLearn::~TfrmLearn() {
    // The page goes before its view, which the window's widgets own.
    FSession.reset();
    FPage.reset();
}

void TfrmLearn::FormCreate() {
    setObjectName(QStringLiteral("frmLearn"));
    setWindowTitle(tr("Add Directory"));
    resize(1200, 760);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    viewPage = new QWebEngineView(splitter);
    viewPage->setObjectName(QStringLiteral("viewPage"));
    viewPage->setAccessibleName(tr("Directory page"));
    viewPage->setMinimumWidth(420);
    auto* side = new QWidget(splitter);
    auto* sideLayout = new QVBoxLayout(side);

    auto* form = new QFormLayout();
    const auto field = [&](QLabel*& label, QLineEdit*& edit, const char* name, const QString& text,
                           const QString& accessible) {
        edit = new QLineEdit(side);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setAccessibleName(accessible);
        label = new QLabel(text, side);
        label->setBuddy(edit);
        form->addRow(label, edit);
    };
    field(lblAddress, edtAddress, "edtAddress", tr("&Address:"), tr("Address"));
    edtAddress->setPlaceholderText(tr("https://articles.example.com"));
    field(lblLoginPath, edtLoginPath, "edtLoginPath", tr("&Login page:"), tr("Login page"));
    edtLoginPath->setPlaceholderText(tr("/login.php (empty: no login)"));
    field(lblSubmitPath, edtSubmitPath, "edtSubmitPath", tr("Su&bmission page:"),
          tr("Submission page"));
    edtSubmitPath->setPlaceholderText(tr("/submit.php"));
    field(lblLogin, edtLogin, "edtLogin", tr("Log&in name:"), tr("Login name"));
    field(lblPassword, edtPassword, "edtPassword", tr("&Password:"), tr("Password"));
    edtPassword->setEchoMode(QLineEdit::Password);
    field(lblCode, edtCode, "edtCode", tr("Script &code:"), tr("Script code"));
    edtCode->setPlaceholderText(tr("made from the address"));
    sideLayout->addLayout(form);

    auto* buttons = new QHBoxLayout();
    const auto button = [&](QPushButton*& b, const char* name, const QString& text) {
        b = new QPushButton(text, side);
        b->setObjectName(QString::fromLatin1(name));
        b->setAccessibleName(QString(text).remove(QLatin1Char('&')));
        buttons->addWidget(b);
    };
    button(btnTryLogin, "btnTryLogin", tr("&Try Login"));
    button(btnSendLearn, "btnSendLearn", tr("Send and &Learn"));
    button(btnSave, "btnSave", tr("&Save"));
    button(btnClose, "btnClose", tr("Close"));
    sideLayout->addLayout(buttons);

    lblBindings = new QLabel(tr("&Fields of the submission form:"), side);
    tblBindings = new QTableWidget(0, 4, side);
    tblBindings->setObjectName(QStringLiteral("tblBindings"));
    tblBindings->setAccessibleName(tr("Fields of the submission form"));
    tblBindings->setHorizontalHeaderLabels({tr("Field"), tr("Label"), tr("Fills"), tr("Why")});
    tblBindings->horizontalHeader()->setStretchLastSection(true);
    tblBindings->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lblBindings->setBuddy(tblBindings);
    lblMarkers = new QLabel(tr("&Markers:"), side);
    tblMarkers = new QTableWidget(0, 3, side);
    tblMarkers->setObjectName(QStringLiteral("tblMarkers"));
    tblMarkers->setAccessibleName(tr("Markers"));
    tblMarkers->setHorizontalHeaderLabels({tr("Marker"), tr("Text"), tr("On the page shown")});
    tblMarkers->horizontalHeader()->setStretchLastSection(true);
    tblMarkers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lblMarkers->setBuddy(tblMarkers);
    lblWhy = new QLabel(tr("&Why:"), side);
    memWhy = new QPlainTextEdit(side);
    memWhy->setObjectName(QStringLiteral("memWhy"));
    memWhy->setAccessibleName(tr("Why"));
    memWhy->setReadOnly(true);
    lblWhy->setBuddy(memWhy);
    lblStatus = new QLabel(side);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    for (QWidget* widget : std::initializer_list<QWidget*>{lblBindings, tblBindings, lblMarkers,
                                                           tblMarkers, lblWhy, memWhy, lblStatus})
        sideLayout->addWidget(widget);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter);

    FPage = std::make_unique<TWebPage>(viewPage, nullptr, TCookieStore::OwnPage);
    // After EditDirectory this is what fills the marker table, once the page it opened has loaded.
    // Loads during a learning step are skipped, as the click handler calls ShowMarkers itself when
    // the step is over.
    connect(FPage.get(), &TPage::LoadFinished, this, [this] {
        // Read once the load's own handlers have run, and never inside a step's wait.
        QTimer::singleShot(0, this, [this] {
            if (!FBusy)
                ShowMarkers();
        });
    });
    connect(btnTryLogin, &QPushButton::clicked, this, &TfrmLearn::btnTryLoginClick);
    connect(btnSendLearn, &QPushButton::clicked, this, &TfrmLearn::btnSendLearnClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmLearn::btnSaveClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    btnSendLearn->setEnabled(false);
    btnSave->setEnabled(false);
    // The keyboard starts where the user types first; the page comes after the window's fields.
    setTabOrder(btnClose, viewPage);
    edtAddress->setFocus(Qt::OtherFocusReason);
}

bool TfrmLearn::EditDirectory(const QString& url) {
    const TDirectoryRowResult result = FStore->DirectoryRow(url);
    if (!result.Found)
        return false;
    const TDirectoryRow& row = result.Row;
    setWindowTitle(tr("Edit Script"));
    edtAddress->setText(row.accurl);
    // The two paths have no column of their own: they are read from the flags of the login and
    // submission scripts.
    edtLoginPath->setText(GetScriptFlag(row.scrlogflags, QStringLiteral("flgurlweblog")));
    edtSubmitPath->setText(GetScriptFlag(row.scrsubmflags, QStringLiteral("flgurlwebsubm")));
    edtLogin->setText(row.accemail);
    edtPassword->setText(UnprotectPassword(row.accpassword));
    edtCode->setText(row.scrcode);
    TLearnedScript stored;
    stored.scrlogfields = row.scrlogfields;
    stored.scrlogflags = row.scrlogflags;
    stored.scrsubmfields = row.scrsubmfields;
    stored.scrsubmflags = row.scrsubmflags;
    FStored = stored;
    FStoredCode = row.scrcode;
    // A session left over would win over FStored in CurrentScript, so it goes before ShowScript
    // reads the script.
    FSession.reset();
    ShowScript();
    btnSave->setEnabled(true);
    // The login page is preferred: with /login.php and /submit.php both stored, /login.php is
    // opened, and /submit.php only when the login path is empty. If DirectoryPageUrl gives no URL,
    // no page is opened, but the script can still be edited.
    const std::optional<QUrl> page =
        DirectoryPageUrl(row.accurl + (edtLoginPath->text().isEmpty() ? edtSubmitPath->text()
                                                                      : edtLoginPath->text()));
    if (page)
        FPage->Navigate(*page);
    return true;
}

bool TfrmLearn::ReadRequestFields(QString* error) {
    const QString url = edtAddress->text();
    // Paths are appended just as typed, so a trailing slash followed by /submit.php would give two
    // slashes. Blanks around the address are refused, not trimmed, because Save uses the same text
    // to look the directory up and to store it.
    if (url.trimmed().isEmpty() || url != url.trimmed() || url.endsWith(QLatin1Char('/'))) {
        *error = tr("Type the directory's address, without blanks or a trailing slash.");
        return false;
    }
    if (edtSubmitPath->text().isEmpty()) {
        *error = tr("Type the path of the submission page.");
        return false;
    }
    if (!DirectoryPageUrl(url + edtSubmitPath->text())) {
        *error = UnsupportedAddressText(url);
        return false;
    }
    // An empty login path means that the directory needs no login, and then the login name may
    // stay empty.
    if (!edtLoginPath->text().isEmpty() && edtLogin->text().trimmed().isEmpty()) {
        *error = tr("Type the login name and password of your account on the directory.");
        return false;
    }
    return true;
}

void TfrmLearn::SetBusy(bool busy) {
    FBusy = busy;
    // btnClose stays enabled, so that a waiting step can be broken off through closeEvent.
    for (QWidget* widget : std::initializer_list<QWidget*>{btnTryLogin, btnSendLearn, btnSave,
                                                           tblBindings, edtAddress, edtLoginPath,
                                                           edtSubmitPath, edtLogin, edtPassword})
        widget->setEnabled(!busy);
    if (!busy) {
        // The loop above has just enabled both buttons, so their real state is set after it.
        // Learned means that the session holds at least one submission binding; Send also stays
        // off once the session reports that it has sent, while a stored script is enough for Save.
        const bool learned = FSession && !FSession->Learner().SubmissionBindings().isEmpty();
        btnSendLearn->setEnabled(learned && !FSession->Sent());
        btnSave->setEnabled(learned || FStored.has_value());
        // Close was asked for during the step. The timer lets the click handler finish its work on
        // the tables and the status before the window closes.
        if (FCloseWanted)
            QTimer::singleShot(0, this, &QDialog::close);
    }
}

void TfrmLearn::btnTryLoginClick() {
    QString error;
    if (!ReadRequestFields(&error)) {
        ShowStatus(error);
        return;
    }
    TLearnRequest request;
    request.Url = edtAddress->text();
    request.LoginPath = edtLoginPath->text();
    request.SubmitPath = edtSubmitPath->text();
    request.Login = edtLogin->text();
    request.Password = edtPassword->text();
    request.Article = FArticle ? FArticle() : TArticleFields{};
    request.Categories = ArticleCategories();
    FSession = std::make_unique<TLearnSession>(*FPage, request);
    // From here the session's script counts: Save demands that it is complete and, with FStored
    // gone, asks before it replaces a listed directory.
    FStored.reset();
    SetBusy(true);
    ShowStatus(tr("Opening the pages..."));
    // Starts as a success, so that a directory without a login goes straight to the submission
    // page. A failed step stops the chain, and its Error becomes the status text.
    TLearnStep step{true, {}};
    if (FSession->Learner().HasLogin()) {
        step = FSession->OpenLoginPage();
        if (step.Ok)
            step = FSession->LogIn();
    }
    if (step.Ok)
        step = FSession->OpenSubmissionPage();
    SetBusy(false);
    ShowScript();
    // The load handler did nothing while FBusy was set, so the markers are brought up to date
    // here, after success and failure alike.
    ShowMarkers();
    ShowStatus(step.Ok ? tr("The submission page is learned: check the fields, then send.")
                       : step.Error);
}

void TfrmLearn::btnSendLearnClick() {
    if (!FSession)
        return;
    // FDuplicate is optional and answers with a reason or an empty string. A reason ends the
    // attempt before the user is asked and before the session is touched.
    if (const QString why = FDuplicate ? FDuplicate(edtAddress->text()) : QString();
        !why.isEmpty()) {
        const QString text =
            tr("%1: nothing is sent. Learn its answer with another article.").arg(why);
        if (FMessages)
            FMessages->Information(text);
        ShowStatus(text);
        return;
    }
    if (FMessages &&
        !FMessages->Confirm(tr("This sends your article to %1 once, for real, to learn its "
                               "answer. Send it?")
                                .arg(edtAddress->text())))
        return;
    SetBusy(true);
    ShowStatus(tr("Sending the article..."));
    // May be null when no factory is set. Declared before record, which is given its pointer, so
    // that it is destroyed after it.
    const std::unique_ptr<TRunRecorder> recorder = FRecorderFactory ? FRecorderFactory() : nullptr;
    TLearnRecord record(recorder.get(), edtAddress->text(),
                        FArticle ? FArticle() : TArticleFields{});
    // The callback refers to a local, so it must not be called after this handler returns. Ended
    // follows whether or not the sending worked.
    const TLearnStep step = FSession->SendArticle([&record] { record.Sending(); });
    record.Ended(*FPage, step.Ok, step.Ok ? tr("Article submitted for review") : step.Error);
    SetBusy(false);
    ShowScript();
    ShowMarkers();
    ShowStatus(step.Ok ? tr("The article was accepted: the script is ready to save.") : step.Error);
}

void TfrmLearn::btnSaveClick() {
    const TLearnedScript script = CurrentScript();
    // A stored script being mended has nothing missing that was not missing before.
    if (FSession && !script.Complete()) {
        ShowStatus(tr("Not saved: %1").arg(script.Missing.join(QStringLiteral("; "))));
        return;
    }
    QString error;
    if (!ReadRequestFields(&error)) {
        ShowStatus(error);
        return;
    }
    const QString url = edtAddress->text();
    const bool listed = FStore->DirectoryRow(url).Found;
    // With FStored set the window is already editing a stored script, so the question is left out.
    if (listed && !FStored && FMessages &&
        !FMessages->Confirm(tr("%1 is already in the directory list. Replace its script and "
                               "account?")
                                .arg(url)))
        return;
    TDirectoryRow row;
    row.accurl = url;
    row.accemail = edtLogin->text().trimmed();
    row.scrcode = edtCode->text().trimmed();
    if (row.scrcode.isEmpty())
        row.scrcode = ScriptCodeFromAddress(url);
    // A script shared with other directories is theirs too: never changed from here.
    const std::optional<QStringList> others = FStore->OtherUsersOfScript(row.scrcode, url, &error);
    // Two refusals in one: no value means that the lookup failed and error says why, while a
    // non-empty list names the other directories on the same code. One other user is enough: the
    // message names it and nothing is saved.
    if (!others || !others->isEmpty()) {
        ShowStatus(others ? tr("The script code \"%1\" serves %2 as well: choose another.")
                                .arg(row.scrcode, others->join(QStringLiteral(", ")))
                          : error);
        return;
    }
    row.scrlogfields = script.scrlogfields;
    row.scrlogflags = script.scrlogflags;
    row.scrsubmfields = script.scrsubmfields;
    row.scrsubmflags = script.scrsubmflags;
    if (!FStore->SaveDirectory(row, edtPassword->text().trimmed(), &error)) {
        ShowStatus(error);
        return;
    }
    // Only a session brings category lines: the stored script copied in EditDirectory has just its
    // four columns. SaveCategoryLines returns its error as text, empty on success.
    if (FSession) {
        error = SaveCategoryLines(FFolders.DataFile(QStringLiteral("categories.dat")), url,
                                  script.CategoryLines);
        if (!error.isEmpty()) {
            ShowStatus(error);
            return;
        }
    }
    ShowStatus(tr("Saved: %1 is in the directory list.").arg(url));
    emit DirectorySaved(url);
}

// For a session, row is also the index of the binding, since ShowScript adds one table row per
// binding in the same order.
void TfrmLearn::BindingChange(int row, const QString& placeholder) {
    if (FSession) {
        FSession->Learner().Rebind(row, placeholder);
    } else if (FStored) {
        // The whole column is rebuilt from the table, where the changed box already shows its new
        // choice, so placeholder is not needed here. Rows set to "(nothing)" drop out: of title
        // and body, with body cleared, only the title entry is left, and ShowScript then shows one
        // row.
        QStringList entries;
        for (int i = 0; i < tblBindings->rowCount(); ++i) {
            const auto* choice = qobject_cast<QComboBox*>(tblBindings->cellWidget(i, 2));
            const QString name = tblBindings->item(i, 0)->data(Qt::UserRole).toString();
            if (choice && !choice->currentData().toString().isEmpty())
                entries << name + Separator::Equals + choice->currentData().toString();
        }
        FStored->scrsubmfields = entries.join(Separator::Section);
    }
    ShowScript();
}

TLearnedScript TfrmLearn::CurrentScript() const {
    if (FSession)
        return FSession->Script();
    return FStored.value_or(TLearnedScript{});
}

void TfrmLearn::ShowScript() {
    const TLearnedScript script = CurrentScript();
    struct TRow {
        QString Element, Field, Label, Placeholder, Why;
    };
    QList<TRow> rows;
    if (FSession) {
        for (const TFieldBinding& binding : FSession->Learner().SubmissionBindings()) {
            const TSurveyField& f = binding.Field;
            // An element without a name is shown by its id, and one without a label by its
            // placeholder text.
            rows << TRow{binding.ElementName,
                         QStringLiteral("%1 %2").arg(
                             f.Tag, binding.ElementName.isEmpty() ? f.Id : binding.ElementName),
                         f.Label.isEmpty() ? f.Placeholder : f.Label, binding.Placeholder,
                         binding.Reason};
        }
    } else {
        // A stored entry holds just the element name and its placeholder, so the name also serves
        // as the shown field and the label stays empty.
        for (const QString& entry : SplitToList(Separator::Section, script.scrsubmfields)) {
            const QStringList pieces = SplitToList(Separator::Equals, entry);
            rows << TRow{
                pieces.value(0), pieces.value(0), {}, pieces.value(1), tr("in the stored script")};
        }
    }
    const QSignalBlocker blocker(tblBindings);
    tblBindings->setRowCount(int(rows.size()));
    const QStringList placeholders = ScriptPlaceholders(QStringLiteral("scrsubmfields"));
    for (int i = 0; i < rows.size(); ++i) {
        auto* element = new QTableWidgetItem(rows[i].Field);
        // The shown text can have the tag in front, such as "input title", so the bare name is
        // kept apart for BindingChange.
        element->setData(Qt::UserRole, rows[i].Element);
        tblBindings->setItem(i, 0, element);
        tblBindings->setItem(i, 1, new QTableWidgetItem(rows[i].Label));
        auto* choice = new QComboBox(tblBindings);
        choice->setAccessibleName(tr("What %1 fills").arg(rows[i].Field));
        choice->addItem(tr("(nothing)"), QString());
        for (const QString& placeholder : placeholders)
            choice->addItem(placeholder, placeholder);
        // findData gives -1 for a placeholder that the list does not hold, and max turns that into
        // 0, the "(nothing)" entry. The signal is connected only after this: otherwise filling the
        // table would call BindingChange, which calls ShowScript again.
        choice->setCurrentIndex(std::max(0, choice->findData(rows[i].Placeholder)));
        connect(choice, &QComboBox::currentIndexChanged, this,
                [this, i, choice] { BindingChange(i, choice->currentData().toString()); });
        tblBindings->setCellWidget(i, 2, choice);
        tblBindings->setItem(i, 3, new QTableWidgetItem(rows[i].Why));
    }
    QStringList why;
    for (const TLearnedItem& item : script.Items)
        why << QStringLiteral("%1  %2  %3").arg(item.Column, item.Entry, item.Reason);
    if (!script.Missing.isEmpty())
        why << tr("Missing:") << script.Missing;
    memWhy->setPlainText(why.join(QLatin1Char('\n')));
}

void TfrmLearn::ShowMarkers() {
    const TLearnedScript script = CurrentScript();
    // Login markers come first, then those of the submission. They are all looked up in the one
    // page now shown, so "not found" beside a login marker is no sign of a wrong script while the
    // submission page is open.
    const QList<QPair<QString, QString>> markers =
        PageMarkers(script.scrlogflags) + PageMarkers(script.scrsubmflags);
    const QString markup = FPage->PageMarkup().value_or(QString());
    tblMarkers->setRowCount(int(markers.size()));
    for (int i = 0; i < markers.size(); ++i) {
        tblMarkers->setItem(i, 0, new QTableWidgetItem(markers[i].first));
        tblMarkers->setItem(i, 1, new QTableWidgetItem(markers[i].second));
        tblMarkers->setItem(i, 2,
                            new QTableWidgetItem(MarkupShows(markup, markers[i].second)
                                                     ? tr("found")
                                                     : tr("not found")));
    }
}

void TfrmLearn::ShowStatus(const QString& text) {
    lblStatus->setText(text);
    lblStatus->setAccessibleName(text);
}

void TfrmLearn::closeEvent(QCloseEvent* event) {
    // A step waits for the page inside its handler: end the wait first, close after it.
    if (FBusy) {
        // The close is only noted here and the wait interrupted. The step then returns to its
        // click handler, SetBusy(false) posts a new close, and that one arrives with FBusy false
        // and goes through. Closing at once could take the page and session away from under the
        // running step.
        FCloseWanted = true;
        FPage->Interrupt();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

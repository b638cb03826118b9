// Learning a site script from page surveys, without a browser: which placeholder a field is
// for, how a form is sent, which markers tell the pages apart, how an answer reads, the
// category mapping and the whole script in its stored form.
#include "FieldBinding.h"
#include "MarkerChoice.h"
#include "ScriptLearner.h"
#include "TextHelpers.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Readable forms of the separators: | for §, ~ for ¬, ^ for ¥.
QString Script(QString text) {
    // The text comes in by value, so the caller's string stays as it was. As each of the three
    // signs is replaced wherever it occurs, an expected text with a literal |, ~ or ^ cannot go
    // through here. "a~b|c" comes out as a, not sign, b, section sign, c.
    text.replace(QLatin1Char('|'), Separator::Section);
    text.replace(QLatin1Char('~'), Separator::NotSign);
    text.replace(QLatin1Char('^'), Separator::Yen);
    return text;
}

// The given type counts for an input only: any other tag becomes its own type, so a select or a
// textarea row can pass an empty one. The field stands in form 0 until the test says otherwise.
TSurveyField Field(const QString& tag, const QString& type, const QString& name,
                   const QString& label, const QString& placeholder = {},
                   const QStringList& options = {}, bool visible = true, bool editor = false) {
    TSurveyField field;
    field.Tag = tag;
    field.Type = tag == QLatin1String("input") ? type : tag;
    field.Name = name;
    field.Label = label;
    field.Placeholder = placeholder;
    field.OptionTexts = options;
    field.Visible = visible;
    field.Editor = editor;
    // Tests with several forms must set this afterwards, as submitSpec_data does for the second
    // form's button.
    field.Form = 0;
    return field;
}

using TKind = TSurveyToken::TKind;

// The parameters come in another order than the members: here the visibility stands before the
// context, in the struct after it. Text relies on this to give a context without repeating the
// heading flag.
TSurveyToken Token(TKind kind, const QString& value, bool visible = true,
                   const QString& context = QStringLiteral("p"), bool heading = false) {
    return TSurveyToken{kind, value, context, visible, heading};
}

// A page whose markup holds each token as the page would serialise it.
TPageSurvey Page(const QList<TSurveyToken>& tokens) {
    // Tokens and Markup must agree, because markers are chosen from the tokens but looked up in
    // the markup. A test that adds a token by hand has to add its markup as well.
    TPageSurvey page;
    page.Tokens = tokens;
    page.Markup = QStringLiteral("<body>");
    for (const TSurveyToken& token : tokens) {
        // Text tokens go in as a paragraph, others as an attribute in the form TokenMarker gives.
        // Where it gives nothing, the value still goes into the markup under the attribute x, so
        // the token leaves a trace that is no marker.
        const QString marker = TokenMarker(token);
        page.Markup +=
            token.Kind == TKind::Text
                ? QStringLiteral("<p>%1</p>").arg(token.Value)
                : QStringLiteral("<div %1></div>")
                      .arg(marker.isEmpty() ? QStringLiteral("x=\"%1\"").arg(token.Value) : marker);
    }
    page.Markup += QStringLiteral("</body>");
    return page;
}

// The context is the tag with its classes, such as "p error" or "div alert"; the tests for refused
// answers use it to make a text an error message.
TSurveyToken Text(const QString& value, const QString& context = QStringLiteral("p")) {
    return Token(TKind::Text, value, true, context);
}
TSurveyToken Id(const QString& value) {
    return Token(TKind::Id, value);
}

// Keeps the order of the choices, which is what markersFromStructure compares.
QStringList Markers(const QList<TMarkerChoice>& choices) {
    QStringList markers;
    for (const TMarkerChoice& choice : choices)
        markers << choice.Marker;
    return markers;
}

// The demo directories' submission form.
QList<TSurveyField> ArticleForm() {
    // Thirteen fields, of which eleven can be filled: the hidden token and the submit button must
    // stay out of the learned field list. The option "Health: Fitness" is there for wholeScript,
    // which maps a category onto it.
    return {
        Field("input", "text", "title", "Title"),
        Field("select", "", "category", "Category", {}, {"Choose one", "Arts", "Health: Fitness"}),
        Field("input", "text", "author", "Author"),
        Field("input", "text", "url", "Web site"),
        Field("input", "text", "email", "E-mail"),
        Field("textarea", "", "summary", "Summary"),
        Field("textarea", "", "body", "Article body"),
        Field("textarea", "", "resource", "About the author"),
        Field("input", "text", "keywords", "Keywords"),
        Field("input", "checkbox", "terms", "Terms"),
        Field("select", "", "agree", "Agreement", {}, {"No", "Yes, I Agree"}),
        Field("input", "hidden", "token", ""),
        Field("input", "submit", "send", ""),
    };
}
} // namespace

// Qt Test runs a slot once for every row of the slot with the same name and "_data". The tests
// share no state: each builds its own surveys and learner, so they can run alone or in any order.
class TestLearn : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fieldPlaceholder_data();
    void fieldPlaceholder();
    void bindsEachPlaceholderOnce();
    void submitSpec_data();
    void submitSpec();
    void markersFromStructure_data();
    void markersFromStructure();
    void answerReading_data();
    void answerReading();
    void categoryLines_data();
    void categoryLines();
    void savedCategoryLines();
    void wholeScript();
    void incompleteScript();
};

// An empty placeholder in a row means that no guess may be made. Names like "f1" say nothing on
// purpose, so that the label, the type or the options alone must decide.
void TestLearn::fieldPlaceholder_data() {
    QTest::addColumn<TSurveyField>("field");
    QTest::addColumn<QString>("placeholder");
    QTest::newRow("label only") << Field("input", "text", "f1", "Article title") << "%edtarttitle%";
    QTest::newRow("placeholder text only")
        << Field("textarea", "", "f2", "", "Write your article here") << "%edtartbody%";
    // The reverse of the rows before: no label and no placeholder text, so the name has to be
    // split into its words.
    QTest::newRow("name only") << Field("textarea", "", "art_body", "") << "%edtartbody%";
    QTest::newRow("camel case name") << Field("input", "text", "postTitle", "") << "%edtarttitle%";
    QTest::newRow("wiki text box") << Field("textarea", "", "wpTextbox1", "") << "%edtartbody%";
    QTest::newRow("wiki text") << Field("textarea", "", "wikitext", "") << "%edtartbody%";
    // The index and the inner key in brackets must not hide the word "body" in front of them.
    QTest::newRow("a form field named as a form names it")
        << Field("textarea", "", "body[0][value]", "") << "%edtartbody%";
    // The label holds the word "author" too, so the longer phrase has to win over the single word.
    // The next row shows what "Author" alone gives.
    QTest::newRow("about the author is the resource box")
        << Field("textarea", "", "f3", "About the author") << "%edtresource%";
    QTest::newRow("author name") << Field("input", "text", "f4", "Author") << "%edtauthor%";
    QTest::newRow("web site") << Field("input", "text", "f5", "Web site") << "%edturl%";
    QTest::newRow("type url") << Field("input", "url", "f6", "") << "%edturl%";
    QTest::newRow("type email") << Field("input", "email", "f7", "") << "%edtemail%";
    // A list gets a placeholder of the cbx kind, where a text field for the same thing gets one of
    // the edt kind.
    QTest::newRow("category list")
        << Field("select", "", "f8", "Category", {}, {"Arts", "Business"}) << "%cbxcategory%";
    QTest::newRow("pen-name list")
        << Field("select", "", "f9", "Pen name", {}, {"Site Staff"}) << "%cbxpenname%";
    QTest::newRow("terms box") << Field("input", "checkbox", "f10", "I agree to the terms")
                               << "%chkterms%";
    // Neither name nor label helps here; the option "Yes, I Agree" is the one clue. The list gets
    // cbxterms1, while the check box of the row before gets chkterms.
    QTest::newRow("terms list by its option")
        << Field("select", "", "f11", "", {}, {"No", "Yes, I Agree"}) << "%cbxterms1%";
    QTest::newRow("tags are keywords") << Field("input", "text", "f12", "Tags") << "%edtkeywords%";
    QTest::newRow("short description is the summary")
        << Field("textarea", "", "f13", "Short description") << "%edtartsummary%";
    // The editor hides the real text area, so being invisible must not rule a field out when an
    // editor writes to it.
    QTest::newRow("text area under an editor")
        << Field("textarea", "", "content", "", {}, {}, false, true) << "%edtartbody%";
    QTest::newRow("hidden field an editor writes")
        << Field("input", "hidden", "body", "", {}, {}, false, true) << "%edtartbody%";
    // The same field as in the row before, without the editor flag: the flag alone makes the
    // difference between the body and nothing.
    QTest::newRow("hidden field no editor writes")
        << Field("input", "hidden", "body", "", {}, {}, false, false) << "";
    // Name and label both say "title", yet the type comes first.
    QTest::newRow("password is none of them") << Field("input", "password", "title", "Title") << "";
    QTest::newRow("button is none of them") << Field("input", "submit", "title", "") << "";
    // The name fits as well as in the rows above; the one-line input is what rules it out.
    QTest::newRow("a body never goes into a one-line field")
        << Field("input", "text", "body", "") << "";
}

void TestLearn::fieldPlaceholder() {
    QFETCH(TSurveyField, field);
    QFETCH(QString, placeholder);
    // The guesses come best first, so the first one is what a field would get if no other field
    // wanted the same placeholder. With an empty list the comparison is against the row's empty
    // string.
    const QList<TFieldGuess> guesses = GuessPlaceholders(field);
    QCOMPARE(guesses.isEmpty() ? QString() : guesses.first().Placeholder, placeholder);
    // A guess has to explain itself, whatever clue it came from.
    if (!guesses.isEmpty())
        QVERIFY(!guesses.first().Reason.isEmpty());
}

void TestLearn::bindsEachPlaceholderOnce() {
    // The arguments are the site's address, the login path, the submission path and the texts that
    // markers must avoid. The empty login path makes this a site without a login.
    TScriptLearner learner("http://127.0.0.1:1/site", {}, "/submit.php", {});
    TPageSurvey page;
    page.Fields = ArticleForm();
    page.Forms = {TSurveyForm{0, "articleform", {}, "/dosubmit.php", false}};
    QString error;
    QVERIFY(learner.LearnSubmissionPage(page, &error));
    // The pairs stand in the order of the form's fields, each as name=placeholder. The last two
    // fields of ArticleForm are missing because neither can be filled.
    QCOMPARE(learner.SubmissionFields(),
             Script("title=%edtarttitle%|category=%cbxcategory%|author=%edtauthor%|url=%edturl%|"
                    "email=%edtemail%|summary=%edtartsummary%|body=%edtartbody%|"
                    "resource=%edtresource%|keywords=%edtkeywords%|terms=%chkterms%|"
                    "agree=%cbxterms1%"));
    // Two fields that read as the title: the surer one takes it, the other stays unbound.
    TPageSurvey twice;
    // "Subject" alone would read as the title. It comes first on the page, so a binding by page
    // order would give it the placeholder; the second field has both name and label for it.
    twice.Fields = {Field("input", "text", "subject", "Subject"),
                    Field("input", "text", "title", "Article title"),
                    Field("textarea", "", "body", "Body")};
    twice.Forms = {TSurveyForm{0, {}, {}, {}, false}};
    // The result has one entry per field in the order given, bound or not, so an index into the
    // fields is also an index into the bindings.
    QList<TFieldBinding> bindings = BindSubmissionFields(twice.Fields);
    QCOMPARE(bindings.at(0).Placeholder, QString());
    // A field left out must say why, just as a bound one does.
    QVERIFY(!bindings.at(0).Reason.isEmpty());
    QCOMPARE(bindings.at(1).Placeholder, QStringLiteral("%edtarttitle%"));
    // A field without a name is never bound: the form would send nothing from it.
    bindings = BindSubmissionFields({Field("input", "text", "", "Title")});
    QCOMPARE(bindings.at(0).Placeholder, QString());
    // The label "Title" would be a good match, so the reason has to point to the name and not to a
    // lack of clues.
    QVERIFY(bindings.at(0).Reason.contains("no name"));
}

// The three kinds of spec are BTN with a button's name, a form's name or id, and a form's position
// counted from 0. The column "form" is the index of the form to send, here the second one in every
// row.
void TestLearn::submitSpec_data() {
    QTest::addColumn<QList<TSurveyForm>>("forms");
    QTest::addColumn<QList<TSurveyButton>>("buttons");
    QTest::addColumn<QList<TSurveyField>>("fields");
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("spec");
    // The target is written "ArticleForm" but comes back as "articleform": a spec made from a
    // form's name is in lower case.
    const QList<TSurveyForm> named = {TSurveyForm{0, "search", {}, {}, false},
                                      TSurveyForm{1, "ArticleForm", {}, {}, false}};
    const TSurveyButton send{"input", "send", {}, "submit", "Send", 1, true};
    // An input button is surveyed twice, as a button and as a field. A button element has no field
    // entry, which is why its rows pass an empty field list.
    TSurveyField sendField = Field("input", "submit", "send", "");
    sendField.Form = 1;
    QTest::newRow("its submit button")
        << named << QList<TSurveyButton>{send} << QList<TSurveyField>{sendField} << 1 << "BTNsend";
    // The brackets are part of the name and go into the spec unchanged.
    const TSurveyButton save{"button", "do[save]", {}, "submit", "Save", 1, true};
    QTest::newRow("a button element")
        << named << QList<TSurveyButton>{save} << QList<TSurveyField>{} << 1 << "BTNdo[save]";
    const TSurveyButton preview{"button", "do[preview]", {}, "submit", "Preview", 1, true};
    // The preview stands first, so taking the first submit button of the form would send nothing
    // but a preview.
    QTest::newRow("save beside a preview: the save") << named << QList<TSurveyButton>{preview, save}
                                                     << QList<TSurveyField>{} << 1 << "BTNdo[save]";
    QTest::newRow("only a preview: the form, never the preview")
        << named << QList<TSurveyButton>{preview} << QList<TSurveyField>{} << 1 << "articleform";
    // The name "b1" and the empty caption give no hint, so being first must not be enough against
    // the button that says "Send".
    const TSurveyButton plain{"input", "b1", {}, "submit", "", 1, true};
    QTest::newRow("a button that says nothing, after one that says send")
        << named << QList<TSurveyButton>{plain, send} << QList<TSurveyField>{sendField} << 1
        << "BTNsend";
    // An input of the same name earlier on the page would take the click.
    TSurveyField searchSend = Field("input", "submit", "send", "");
    // Same name as the article form's button but in form 0, and listed before it. BTNsend would
    // then find the search button.
    searchSend.Form = 0;
    const TSurveyButton searchButton{"input", "send", {}, "submit", "Go", 0, true};
    QTest::newRow("button name taken earlier: the form's name")
        << named << QList<TSurveyButton>{searchButton, send}
        << QList<TSurveyField>{searchSend, sendField} << 1 << "articleform";
    QTest::newRow("no button: the form's name")
        << named << QList<TSurveyButton>{} << QList<TSurveyField>{} << 1 << "articleform";
    // "newarticle" contains "article", so a search for the name as part of a name would stop at
    // form 0. The position 1 still means the second form.
    QTest::newRow("a name that an earlier form's name holds: its position")
        << QList<TSurveyForm>{TSurveyForm{0, "newarticle", {}, {}, false},
                              TSurveyForm{1, "article", {}, {}, false}}
        << QList<TSurveyButton>{} << QList<TSurveyField>{} << 1 << "1";
    // The id stands in for the missing name; no earlier form's id contains "post-form".
    QTest::newRow("a form with an id only")
        << QList<TSurveyForm>{TSurveyForm{0, {}, "search", {}, false},
                              TSurveyForm{1, {}, "post-form", {}, false}}
        << QList<TSurveyButton>{} << QList<TSurveyField>{} << 1 << "post-form";
    // With neither name, id nor button, counting is all that is left, and "1" is the second form.
    QTest::newRow("nothing to find it by: its position")
        << QList<TSurveyForm>{TSurveyForm{0, {}, {}, {}, false}, TSurveyForm{1, {}, {}, {}, false}}
        << QList<TSurveyButton>{} << QList<TSurveyField>{} << 1 << "1";
}

void TestLearn::submitSpec() {
    QFETCH(QList<TSurveyForm>, forms);
    QFETCH(QList<TSurveyButton>, buttons);
    QFETCH(QList<TSurveyField>, fields);
    QFETCH(int, form);
    QFETCH(QString, spec);
    TPageSurvey page;
    page.Forms = forms;
    page.Buttons = buttons;
    page.Fields = fields;
    QString reason;
    QCOMPARE(SubmitSpecFor(page, form, &reason), spec);
    // Every row must give a reason, the fallback to a position included.
    QVERIFY(!reason.isEmpty());
}

// The purpose travels as an int and is cast back in the test. The column "expected" holds just the
// head of the list, while "never" is searched for in the whole of it.
void TestLearn::markersFromStructure_data() {
    QTest::addColumn<TPageSurvey>("page");
    QTest::addColumn<QList<TPageSurvey>>("others");
    QTest::addColumn<QStringList>("avoid");
    QTest::addColumn<int>("purpose");
    QTest::addColumn<QStringList>("expected"); // the first markers, in order
    QTest::addColumn<QStringList>("never");
    // Stands for another page of the same site. Its "Home" and "menu" occur on the tested pages
    // too, so they cannot tell the pages apart.
    const TPageSurvey shared = Page({Text("Home"), Id("menu")});
    QTest::newRow("login page: its form's id before its words")
        << Page({Text("Home"), Id("menu"), Id("loginform"), Text("Member login")})
        << QList<TPageSurvey>{shared} << QStringList{} << int(TMarkerPurpose::LoginPage)
        << QStringList{"id=\"loginform\"", "Member login"} << QStringList{"Home", "id=\"menu\""};
    // The id "content" is missing from the other page as well, yet for this purpose the words go
    // before structure. The address is on the avoid list because it belongs to one account.
    QTest::newRow("logged in: the words that say so first")
        << Page({Text("Home"), Text("Welcome back"), Id("content"), Text("writer@example.org")})
        << QList<TPageSurvey>{shared} << QStringList{"writer@example.org"}
        << int(TMarkerPurpose::LoggedIn) << QStringList{"Welcome back"}
        << QStringList{"writer@example.org"};
    // There is no other page to compare with, so these tokens must be refused for what they look
    // like: a long number, a run of hex digits and a date.
    QTest::newRow("numbers and session codes change")
        << Page({Id("post-12345"), Id("s-deadbeefcafe"), Text("Edited 12/03"), Text("Dashboard")})
        << QList<TPageSurvey>{} << QStringList{} << int(TMarkerPurpose::LoggedIn)
        << QStringList{"Dashboard"}
        << QStringList{"id=\"post-12345\"", "id=\"s-deadbeefcafe\"", "Edited 12/03"};
    // An ampersand or a quotation mark can be written differently in serialised markup than in the
    // visible text, so a marker with one might never be found again.
    QTest::newRow("markup the page escapes is never a marker")
        << Page({Text("Tips & tricks"), Text("Say \"hi\""), Text("Your articles")})
        << QList<TPageSurvey>{} << QStringList{} << int(TMarkerPurpose::SubmissionPage)
        << QStringList{"Your articles"} << QStringList{"Tips & tricks", "Say \"hi\""};
    // Containment counts both ways. The first text contains the avoided title, while the second is
    // itself contained in the avoided body. What remains is the one sentence that says nothing of
    // this article.
    QTest::newRow("accepted: never the article shown back")
        << Page({Text("Thank you, your article My Garden Tips was received"),
                 Text("The quick brown fox jumps over"), Text("Your article is under review")})
        << QList<TPageSurvey>{shared}
        << QStringList{"My Garden Tips", "Once upon a time. The quick brown fox jumps over it."}
        << int(TMarkerPurpose::Accepted) << QStringList{"Your article is under review"}
        << QStringList{"Thank you, your article My Garden Tips was received",
                       "The quick brown fox jumps over"};
    // The context "p error" gives the first text away; "Saved" comes after it and still has to
    // lead the list.
    QTest::newRow("accepted: never an error")
        << Page({Text("Title is required", "p error"), Text("Saved")}) << QList<TPageSurvey>{}
        << QStringList{} << int(TMarkerPurpose::Accepted) << QStringList{"Saved"}
        << QStringList{"Title is required"};
}

void TestLearn::markersFromStructure() {
    QFETCH(TPageSurvey, page);
    QFETCH(QList<TPageSurvey>, others);
    QFETCH(QStringList, avoid);
    QFETCH(int, purpose);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, never);
    const QStringList markers =
        Markers(DistinctMarkers(page, others, avoid, TMarkerPurpose(purpose)));
    // Further markers may follow the expected ones. A list that is too short fails here as well,
    // because mid returns no more than there is.
    QCOMPARE(markers.mid(0, expected.size()), expected);
    for (const QString& marker : never)
        QVERIFY2(!markers.contains(marker), qPrintable(marker));
    // The two conditions a marker must meet, checked for the whole list and not just for its head:
    // it shows on its own page and on none of the others.
    for (const QString& marker : markers) {
        QVERIFY(MarkupShows(page.Markup, marker));
        for (const TPageSurvey& other : others)
            QVERIFY2(!MarkupShows(other.Markup, marker), qPrintable(marker));
    }
}

// An answer can be refused without a text to learn from, so "accept" and "refuse" may both be
// empty. In these rows an accepted answer has an acceptance text and no refusal text.
void TestLearn::answerReading_data() {
    QTest::addColumn<TPageSurvey>("answer");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("accept");
    QTest::addColumn<QString>("refuse");
    // Has the same tokens and the same form as the submission page in answerReading, so nothing on
    // it is new.
    TPageSurvey formAgain = Page({Text("Submit a new article"), Id("articleform")});
    formAgain.Forms = {TSurveyForm{0, "articleform", {}, {}, false}};
    // The first text is on the submission page too; only the second can be the acceptance text.
    QTest::newRow("thank you") << Page({Text("Submit a new article"),
                                        Text("Thank you! Your article has been submitted.")})
                               << true << "Thank you! Your article has been submitted."
                               << "";
    QTest::newRow("an error message")
        << Page({Text("Your article was rejected: it does not meet our guidelines.", "p error")})
        << false << ""
        << "Your article was rejected: it does not meet our guidelines.";
    // "Submitted articles" sounds like success, but a message in an alert goes first. The message
    // itself contains "saved", which must not count either.
    QTest::newRow("an error next to a success word")
        << Page({Text("Not saved: the body is required", "div alert"), Text("Submitted articles")})
        << false << ""
        << "Not saved: the body is required";
    QTest::newRow("the form again") << formAgain << false << ""
                                    << "";
    // "Thank you" would read as success if the visible password field did not show that this is a
    // login page.
    TPageSurvey loginAgain = Page({Text("Thank you for visiting"), Text("Member login")});
    TSurveyField password;
    password.Tag = "input";
    password.Type = "password";
    password.Name = "pw";
    password.Visible = true;
    loginAgain.Fields = {password};
    QTest::newRow("a login page") << loginAgain << false << ""
                                  << "";
    // A copy, so formAgain keeps its own row. Token and markup are added together, since a marker
    // has to be found in the markup as well.
    TPageSurvey formAndThanks = formAgain;
    formAndThanks.Tokens << Text("Post published.");
    formAndThanks.Markup += QStringLiteral("<p>Post published.</p>");
    QTest::newRow("the form again, saying it was published")
        << formAndThanks << true << "Post published."
        << "";
    // The id is the one token that the submission page lacks, and the form is gone. That is enough
    // for an acceptance, with a structural marker in place of words.
    QTest::newRow("a new page without words of success")
        << Page({Id("article-view"), Text("Submit a new article")}) << true << "id=\"article-view\""
        << "";
}

void TestLearn::answerReading() {
    QFETCH(TPageSurvey, answer);
    QFETCH(bool, accepted);
    QFETCH(QString, accept);
    QFETCH(QString, refuse);
    // The page the answer is compared with. It equals formAgain of the rows, which is how a form
    // that comes back unchanged is recognised.
    TPageSurvey submission = Page({Text("Submit a new article"), Id("articleform")});
    submission.Forms = {TSurveyForm{0, "articleform", {}, {}, false}};
    const TAnswerReading reading =
        ReadAnswer(answer, {submission}, "articleform", {}, {}, {"My Garden Tips"});
    QCOMPARE(reading.Accepted, accepted);
    QCOMPARE(reading.Accept, accept);
    QCOMPARE(reading.Refuse, refuse);
    // The reading is explained in each case, also when neither text was found.
    QVERIFY(!reading.Why.isEmpty());
}

void TestLearn::categoryLines_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("lines");
    const QString url = "http://127.0.0.1:1/site";
    // The lines follow the order of the program's categories, not of the options: Business comes
    // before Health & Fitness. "  business " is matched without regard to case and is written
    // trimmed, and "Choose one" matches nothing.
    QTest::newRow("punctuation and blanks aside")
        << QStringList{"Choose one", "Health: Fitness", "  business "}
        << QStringList{Script(url + "^Business^business"),
                       Script(url + "^Health & Fitness^Health: Fitness")};
    // Neither "Business: Money" for Business nor "Arts" for Arts & Entertainment may match: a
    // shared beginning is not enough.
    QTest::newRow("a longer name is another category")
        << QStringList{"Business: Money", "Arts"} << QStringList{};
}

void TestLearn::categoryLines() {
    QFETCH(QStringList, options);
    QFETCH(QStringList, lines);
    // A line is address, program category and site option, joined by the yen sign. A category
    // without a matching option gets no line.
    QCOMPARE(CategoryLinesFor("http://127.0.0.1:1/site",
                              {"Arts & Entertainment", "Business", "Health & Fitness"}, options),
             lines);
}

// The directory's own lines are replaced, the others' kept; the code is made from the address.
void TestLearn::savedCategoryLines() {
    QTemporaryDir folder;
    const QString path = folder.filePath("categories.dat");
    const QString url = "http://127.0.0.1:1/site";
    // An empty result means success. With nothing to save, no empty file may be left behind.
    QCOMPARE(SaveCategoryLines(path, url, {}), QString());
    QVERIFY(!QFile::exists(path));
    QCOMPARE(SaveCategoryLines(path, url, {Script(url + "^Arts^Old")}), QString());
    QFile other(path);
    QVERIFY(other.open(QIODevice::Append));
    // Latin-1 keeps the yen sign as a single byte, and the test reads the file back in the same
    // encoding.
    other.write(Script("http://other.example^Arts^Art\r\n").toLatin1());
    other.close();
    // The file now holds the old line of this address followed by one of another address; two new
    // lines take the place of the one.
    QCOMPARE(SaveCategoryLines(path, url, {Script(url + "^Arts^New"), Script(url + "^Business^B")}),
             QString());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The other address's line has moved to the front: the kept lines are written first and the
    // new ones after them, each ended by CR LF.
    QCOMPARE(QString::fromLatin1(file.readAll()),
             Script("http://other.example^Arts^Art\r\n" + url + "^Arts^New\r\n" + url +
                    "^Business^B\r\n"));
    // The scheme is dropped, and dots, the colon and the slash become dashes. The next check adds
    // that capitals become small letters.
    QCOMPARE(ScriptCodeFromAddress("http://127.0.0.1:8765/good"),
             QStringLiteral("127-0-0-1-8765-good"));
    QCOMPARE(ScriptCodeFromAddress("https://Articles.Example.com"),
             QStringLiteral("articles-example-com"));
}

void TestLearn::wholeScript() {
    // The last list holds the account's address and the article's title, which must not become
    // markers. The pages are then learned in the order a visitor meets them: login, logged in,
    // submission, answer.
    TScriptLearner learner("http://127.0.0.1:1/site", "/login.php", "/submit.php",
                           {"writer@example.org", "My Garden Tips"});
    QString error;
    TPageSurvey login =
        Page({Text("Home"), Token(TKind::Text, "Member login", true, "h1", true), Id("loginform")});
    // The submit button is a field as well but must not appear in the login fields. The password
    // gets its placeholder here, on the login page, although fieldPlaceholder finds none for it.
    login.Fields = {Field("input", "text", "email", "E-mail"),
                    Field("input", "password", "password", "Password"),
                    Field("input", "submit", "dologin", "")};
    login.Forms = {TSurveyForm{0, "loginform", "loginform", {}, true}};
    login.Buttons = {TSurveyButton{"input", "dologin", {}, "submit", "Log in", 0, true}};
    QVERIFY2(learner.LearnLoginPage(login, &error), qPrintable(error));
    QCOMPARE(learner.LoginFields(), Script("email=%edtemail%|password=%edtpassword%"));
    QCOMPARE(learner.LoginSubmitSpec(), QStringLiteral("BTNdologin"));

    // "Home" is on the login page too, so "Welcome back" is the only text that can show a login
    // worked.
    const TPageSurvey loggedIn = Page({Text("Home"), Text("Welcome back")});
    QVERIFY2(learner.LearnLoggedIn(loggedIn, &error), qPrintable(error));

    TPageSurvey submission =
        Page({Text("Home"), Token(TKind::Text, "Submit a new article", true, "h1", true)});
    // Page makes no form elements, so the name is added by hand to both tokens and markup. It
    // becomes the start marker of the submission page below.
    submission.Tokens << Token(TKind::Name, "articleform");
    submission.Markup += QStringLiteral("<form name=\"articleform\"></form>");
    submission.Fields = ArticleForm();
    submission.Forms = {TSurveyForm{0, "articleform", {}, {}, false}};
    submission.Buttons = {TSurveyButton{"input", "send", {}, "submit", "Send article", 0, true}};
    QVERIFY2(learner.LearnSubmissionPage(submission, &error), qPrintable(error));
    // "Health & Fitness" finds the option "Health: Fitness" of ArticleForm. "Writing" finds none
    // and is left out of the category lines.
    learner.MapCategories({"Health & Fitness", "Writing"});
    // The answer has not been learned yet, so the acceptance text is still missing.
    QVERIFY(!learner.Script(false).Complete());

    const TPageSurvey answer = Page({Text("Home"), Text("Thank you! Your article is in.")});
    QVERIFY2(learner.LearnAnswer(answer, &error), qPrintable(error));
    const TLearnedScript script = learner.Script(true);
    QVERIFY2(script.Complete(), qPrintable(script.Missing.join("; ")));
    QCOMPARE(script.scrlogfields, Script("email=%edtemail%|password=%edtpassword%"));
    // Each flag is a key and a value with a not sign between them, and section signs part the
    // flags. The start flag takes the structural marker and the end flag the heading's words; the
    // logged-in text comes from the second page.
    QCOMPARE(script.scrlogflags, Script("flgurlweblog~/login.php|flgstartweblog~id=\"loginform\"|"
                                        "flgendweblog~Member login|flgfrmweblog~BTNdologin|"
                                        "flgokweblog~Welcome back"));
    // Built in the same way from the submission page, with the acceptance text of the answer as
    // its last flag.
    QCOMPARE(script.scrsubmflags,
             Script("flgurlwebsubm~/submit.php|flgstartwebsubm~name=\"articleform\"|"
                    "flgendwebsubm~Submit a new article|flgfrmwebsubm~BTNsend|"
                    "flgartsentokwebsubm~Thank you! Your article is in."));
    QCOMPARE(script.CategoryLines,
             QStringList{Script("http://127.0.0.1:1/site^Health & Fitness^Health: Fitness")});
    // Each entry of the script must be explained to the user, whichever page it came from.
    for (const TLearnedItem& item : script.Items)
        QVERIFY2(!item.Reason.isEmpty(), qPrintable(item.Entry));
}

void TestLearn::incompleteScript() {
    // A login refused: the page after it shows the form again with an error.
    TScriptLearner learner("http://127.0.0.1:1/site", "/login.php", "/submit.php", {});
    TPageSurvey login = Page({Text("Member login")});
    login.Fields = {Field("input", "text", "user", "User name"),
                    Field("input", "password", "pass", "Password")};
    // The form has no name, no id and no button, so its position 0 is all that the submit spec can
    // be.
    login.Forms = {TSurveyForm{0, {}, {}, {}, true}};
    QString error;
    QVERIFY(learner.LearnLoginPage(login, &error));
    QCOMPARE(learner.LoginSubmitSpec(), QStringLiteral("0"));
    TPageSurvey refused = Page({Text("Member login"), Text("Invalid password", "p error")});
    // The password field is back on the page after the login, which is what shows that the login
    // failed.
    refused.Fields = login.Fields;
    QVERIFY(!learner.LearnLoggedIn(refused, &error));
    QVERIFY(error.contains("login failed"));
    const TLearnedScript script = learner.Script(false);
    QVERIFY(!script.Complete());
    // Joined into one text, so that the checks depend neither on the order of the entries nor on
    // their full wording.
    const QString missing = script.Missing.join('\n');
    QVERIFY(missing.contains("logged-in text"));
    QVERIFY(missing.contains("submission page"));
    QVERIFY(missing.contains("acceptance text"));

    // A page without a login form cannot be learned as one.
    TScriptLearner noForm("http://127.0.0.1:1/site", "/login.php", "/submit.php", {});
    // The error has to name what was looked for, a password field, so that the user can tell a
    // wrong page from a failed one.
    QVERIFY(!noForm.LearnLoginPage(Page({Text("Hello")}), &error));
    QVERIFY(error.contains("password"));
}

QTEST_GUILESS_MAIN(TestLearn)
#include "tst_learn.moc"

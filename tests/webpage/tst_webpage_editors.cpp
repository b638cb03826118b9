// The rich-text editors over a form's fields in the real Qt WebEngine, against pages served on
// 127.0.0.1: which field an editor stands over and whether it has started, what the page's own
// fields hold, the article typed into editors, and an editor that shows other text.
#include "FormFiller.h"
#include "PageFixture.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QRegularExpression>
#include <QtTest>

class TestWebPageEditors : public TPageFixture {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(Start()); }
    void init() { FServer->ClearRequests(); }
    void cleanup() { QVERIFY(Settled()); }
    void cleanupTestCase() { FPage.reset(); }
    void editedFields();
    void editorsFound_data();
    void editorsFound();
    void typedIntoEditors();
    void editorThatRewritesIsRefused();
    void emptyTextClearsItsEditor();
};

void TestWebPageEditors::editedFields() {
    QVERIFY(LoadBody("/edited",
                     "<form><input name=\"preset\" value=\"given\">"
                     "<input name=\"typed\"><input name=\"cleared\" value=\"given\">"
                     "<textarea name=\"area\"></textarea><select name=\"list\"><option>a</option>"
                     "<option>b</option></select><select name=\"chosen\"><option>a</option>"
                     "<option selected>b</option></select><input type=\"checkbox\" name=\"box\">"
                     "</form>"));
    std::optional<TPageSnapshot> snapshot = FPage->Snapshot();
    QVERIFY(snapshot);
    const auto edited = [](const QList<TPageElement>& elements) {
        QStringList names;
        for (const TPageElement& element : elements)
            if (element.Edited)
                names << element.Name;
        return names;
    };
    // As the page came: a value or choice of the page's own is no one's edit.
    QCOMPARE(edited(snapshot->Inputs) + edited(snapshot->TextAreas) + edited(snapshot->Selects),
             QStringList());
    QVERIFY(FPage
                ->RunScript("var f = document.forms[0]; f.typed.value = 'mine'; "
                            "f.cleared.value = ''; f.area.value = 'text'; "
                            "f.list.selectedIndex = 1; f.box.checked = true;")
                .Ok);
    snapshot = FPage->Snapshot();
    QVERIFY(snapshot);
    QCOMPARE(edited(snapshot->Inputs), (QStringList{"typed", "box"}));
    QCOMPARE(edited(snapshot->TextAreas), QStringList{"area"});
    QCOMPARE(edited(snapshot->Selects), QStringList{"list"});
}

void TestWebPageEditors::editorsFound_data() {
    QTest::addColumn<QString>("form");     // the form's inner markup
    QTest::addColumn<QString>("expected"); // name=state of each text area, then each input
    const QString region = "<div contenteditable=\"true\" style=\"height: 40px\"></div>";
    QTest::newRow("plain text area beside an editable region")
        << "<textarea name=\"body\"></textarea>" + region << "body=none";
    QTest::newRow("hidden text area, region after it")
        << "<textarea name=\"body\" style=\"display: none\"></textarea>" + region << "body=ready";
    QTest::newRow("hidden text area, no region yet")
        << "<textarea name=\"body\" style=\"display: none\"></textarea>"
        << "body=starting";
    QTest::newRow("region not editable yet")
        << "<textarea name=\"body\" hidden></textarea><div contenteditable=\"false\" "
           "style=\"height: 40px\"></div>"
        << "body=starting";
    QTest::newRow("hidden input, region before it")
        << region + "<input type=\"hidden\" name=\"body\">"
        << "body=ready";
    QTest::newRow("text area hidden, frame in design mode")
        << "<textarea name=\"body\" style=\"visibility: hidden\"></textarea><iframe></iframe>"
           "<script>document.querySelector('iframe').contentDocument.designMode = 'on';"
           "</script>"
        << "body=ready";
    // Put out of sight without display or visibility, as some editors hide their text area.
    QTest::newRow("text area off the page, region after it")
        << "<textarea name=\"body\" style=\"position: absolute; left: -9999px\"></textarea>" +
               region
        << "body=ready";
    QTest::newRow("text area transparent, region after it")
        << "<textarea name=\"body\" style=\"opacity: 0; position: absolute\"></textarea>" + region
        << "body=ready";
    QTest::newRow("text area clipped away, region after it")
        << "<textarea name=\"body\" style=\"position: absolute; clip: rect(0 0 0 0)\"></textarea>" +
               region
        << "body=ready";
    QTest::newRow("region shown but hidden itself")
        << "<input type=\"hidden\" name=\"body\"><div contenteditable=\"true\" "
           "style=\"display: none\"></div>"
        << "body=starting";
}

void TestWebPageEditors::editorsFound() {
    QFETCH(QString, form);
    QFETCH(QString, expected);
    // A route of its own per case: the first route of a path answers.
    const QString path = "/editors/" + QString::fromUtf8(QTest::currentDataTag()).replace(' ', '-');
    QVERIFY(LoadBody(path, ("<form>" + form +
                            "</form><form><div contenteditable=\"true\">other form</div></form>")
                               .toUtf8()));
    const std::optional<TPageSnapshot> snapshot = FPage->Snapshot();
    QVERIFY(snapshot);
    QStringList states;
    for (const TPageElement& element : snapshot->TextAreas + snapshot->Inputs)
        states << element.Name + "=" +
                      (element.Editor == TEditorState::Ready      ? "ready"
                       : element.Editor == TEditorState::Starting ? "starting"
                                                                  : "none");
    QCOMPARE(states.join(","), expected);
    QVERIFY(snapshot->LoadedMs >= 0);
    QCOMPARE(snapshot->Scripted, form.contains("<script>"));
}

void TestWebPageEditors::typedIntoEditors() {
    // Two editors in one form, each its field's: the summary's after its hidden text area, the
    // body's (named by an input= attribute) far from its hidden input; a plain text area. The
    // page copies each region's text into its field when the form is sent.
    QVERIFY(
        LoadBody("/typing",
                 "<form method=\"post\" action=\"/typed\">"
                 "<p><textarea name=\"summary\" hidden></textarea>"
                 "<div id=\"s\" contenteditable=\"true\" style=\"height: 40px\"></div></p>"
                 "<p><input type=\"hidden\" name=\"story\" id=\"story\"></p>"
                 "<p><textarea name=\"resource\"></textarea></p>"
                 "<div id=\"b\" contenteditable=\"true\" input=\"story\" style=\"height: 40px\">"
                 "<p>old text</p></div></form><script>document.forms[0].addEventListener('submit', "
                 "function () { this.summary.value = document.getElementById('s').innerText; "
                 "this.story.value = document.getElementById('b').innerText; });</script>"));
    TArticleFields article;
    article.Summary = "One <b>line</b> &amp;";
    article.Body = "First & <i>x</i>\n\nSecond  \u20ac";
    article.ResourceBox = "Plain <b>text</b>\nstays";
    const QString fields = QStringLiteral(
        "summary=%edtartsummary%\u00a7story=%edtartbody%\u00a7resource=%edtresource%");
    QVERIFY(SendSubmissionForm(*FPage, "", fields, article, "", "0").Ok);
    const THttpRequest* sent = WaitForRequest("/typed");
    QVERIFY(sent);
    const auto lines = [](const QByteArray& text) {
        QStringList result;
        for (const QString& line : QString::fromUtf8(text).split(QRegularExpression("[\r\n]+")))
            if (!line.trimmed().isEmpty())
                result << QString(line).replace(QChar(0xa0), ' ').simplified();
        return result;
    };
    QCOMPARE(lines(sent->Field("summary")), QStringList{"One <b>line</b> &amp;"});
    // The old text was replaced, the paragraphs are the region's own.
    QCOMPARE(lines(sent->Field("story")), (QStringList{"First & <i>x</i>", "Second \u20ac"}));
    QCOMPARE(sent->Field("resource"), QByteArray("Plain <b>text</b>\r\nstays"));
}

void TestWebPageEditors::editorThatRewritesIsRefused() {
    // An editor that rewrites what is typed into it (here: into capitals): the fill says so and
    // nothing is sent.
    QVERIFY(
        LoadBody("/rewriting",
                 "<form method=\"post\" action=\"/rewritten\">"
                 "<input type=\"hidden\" name=\"body\"><div id=\"e\" contenteditable=\"true\" "
                 "style=\"height: 40px\"></div><input type=\"submit\" name=\"send\"></form><script>"
                 "var e = document.getElementById('e'); e.addEventListener('input', function () { "
                 "if (e.textContent !== e.textContent.toUpperCase()) e.textContent = "
                 "e.textContent.toUpperCase(); });</script>"));
    TArticleFields article;
    article.Body = "Written as is";
    const TPageResult result =
        SendSubmissionForm(*FPage, "", QStringLiteral("body=%edtartbody%"), article, "", "BTNsend");
    QVERIFY(!result.Ok);
    QVERIFY(result.Lasting);
    QVERIFY2(result.Error.contains("WRITTEN AS IS"), qPrintable(result.Error));
    QTest::qWait(300);
    QVERIFY(!Received("/rewritten"));
}

void TestWebPageEditors::emptyTextClearsItsEditor() {
    // The page's editor comes with a text of its own; an empty summary leaves it empty.
    QVERIFY(
        LoadBody("/prefilled",
                 "<form method=\"post\" action=\"/cleared\">"
                 "<div id=\"e\" contenteditable=\"true\" style=\"height: 40px\"><p>Type here</p>"
                 "</div><input type=\"hidden\" name=\"summary\"></form><script>"
                 "document.forms[0].addEventListener('submit', function () { this.summary.value = "
                 "document.getElementById('e').innerText; });</script>"));
    QVERIFY(SendSubmissionForm(*FPage, "", QStringLiteral("summary=%edtartsummary%"),
                               TArticleFields{}, "", "0")
                .Ok);
    const THttpRequest* sent = WaitForRequest("/cleared");
    QVERIFY(sent);
    QCOMPARE(QString::fromUtf8(sent->Field("summary")).trimmed(), QString());
}

INKRIDER_TEST_MAIN(TestWebPageEditors, QApplication)
#include "tst_webpage_editors.moc"

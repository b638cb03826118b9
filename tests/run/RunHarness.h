/*
 * Builds directory rows and the fake screens that answer them, runs a TSubmitEngine over both and
 * keeps what its signals report in plain lists that a test can compare. The usual order is to set
 * the public fields and call AddSite(), then Create(), which hands the settings over and connects
 * the signals, then RunToEnd(), which starts the run and waits in the event loop. AddSite() writes
 * a directory's script and its screens together, and their texts must stay in step, because the
 * engine recognises a page by the marks its script names.
 */
#pragma once
// The run against a fake page, with short intervals: directories as the fake shows them, and
// what the engine reported (log lines, counters, outcomes).

#include "FakePage.h"
#include "SequenceText.h"
#include "SubmitEngine.h"
#include "TextHelpers.h"

#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
// The engine's clock and Expected() both use this moment, so the time in a log line is known
// beforehand and whole lines can be compared.
const QDateTime FixedTime(QDate(2024, 3, 5), QTime(14, 7, 9));
const QString Pen = QStringLiteral("Jo Ann");

// Nothing is escaped, so a Separator::Section inside a value would read as the start of another
// entry. With '=' the login pairs become "email=%edtemail%", the separator, then
// "pass=%edtpassword%"; an empty list gives an empty string.
QString Entries(const QList<QPair<QString, QString>>& pairs, QChar inner) {
    QStringList entries;
    for (const auto& [name, value] : pairs)
        entries << name + inner + value;
    return entries.join(Separator::Section);
}

QString Flags(const QList<QPair<QString, QString>>& pairs) {
    return Entries(pairs, Separator::NotSign);
}

TPageElement Element(int index, const QString& name, const QStringList& options = {}) {
    TPageElement element;
    element.Index = index;
    element.Name = name;
    element.OptionTexts = options;
    return element;
}

// One directory as the fake shows it: login page, login answer, submission page, pen-name
// answer, submission answer. The answers' texts decide the outcome.
struct TSiteSpec {
    // False only leaves "flgurlweblog" out of the script; the login screens are added all the
    // same. The run then starts at "Preparing submission".
    bool Login = true;
    // With this set, a pen name missing from the list is first added through the /addpen address.
    // Without it the article is sent even when PenInList is false.
    bool HavePenName = false;
    bool PenInList = true;
    QString LoginAnswer = QStringLiteral("Welcome back");
    QString PenAnswer = QStringLiteral("Pen name added");
    QString SubmitAnswer = QStringLiteral("Your article was submitted for review");
    QString LoginCaptcha, SubmitCaptcha; // the captcha widget each page shows ("image", ...)
    QString SubmitQuestion;              // a question on the submission page that the script names
};

struct TLine {
    QString Kind, Message;
};
} // namespace

class TRunHarness {
public:
    TFakePage Page;
    // The run's further pages (the engine owns them), made with the first page's screens.
    QList<TFakePage*> MorePages;
    // What a page does when it shows an address, for every page of the run.
    QList<std::function<void(TFakePage&, const QString&)>> ShowRules;
    QHash<QString, TDirectoryRowResult> Rows;
    TArticleFields Article;
    QTemporaryDir Folder;
    TInstallationSettings Settings;
    TRunTimings Timings{5, 20, 400, 30};
    TRunOptions Options;
    QString LockFolder; // empty: no run lock
    TRunRecorder* Recorder = nullptr;
    // Unattended, a page that needs a person ends its directory as BAD. Attended, the directory
    // pauses until it is continued, skipped or stopped, or the pause limit runs out.
    TAttendance Attendance = TAttendance::Unattended;
    // Declared after Page, so it is destroyed before the page whose address it was given.
    std::unique_ptr<TSubmitEngine> Engine;
    QStringList Log; // "KIND|line"
    QStringList QueueTexts, StatusTexts, Ended;
    // A count, not a flag, so that a run reporting its end twice shows up as 2.
    int Finished = 0;

    TRunHarness() {
        Article.Title = QStringLiteral("Ten tips");
        Article.Author = Pen;
        Article.Body = QStringLiteral("Body line one\nline two");
        Article.Category = 8;
        // Fake pages put up nothing after they have loaded.
        Timings.PersonSettleMs = 0;
    }

    void Create() {
        TSubmitEngineDeps deps;
        deps.Page = &Page;
        deps.NewPage = [this] {
            auto page = std::make_unique<TFakePage>();
            // A copy taken when the engine asks for the page: later changes to the first page's
            // screens do not reach it.
            page->Screens = Page.Screens;
            FollowShowRules(*page);
            // Noted before the move below empties the pointer. It stays valid only while the
            // engine keeps the page.
            MorePages << page.get();
            return std::unique_ptr<TPage>(std::move(page));
        };
        deps.Recorder = Recorder;
        // An address without a row gives a default-constructed result, which is how a test gets a
        // directory with no site script.
        deps.DirectoryRow = [this](const QString& url) { return Rows.value(url); };
        // Read anew at each call, so a test can edit the article in the middle of a run.
        deps.Article = [this] { return Article; };
        deps.Folders = TInstallationFolders::Portable(Folder.path());
        deps.LockFolder = LockFolder;
        // Settings, timings, options and attendance are copied here; changing the harness fields
        // afterwards does not affect this engine.
        deps.Settings = Settings;
        deps.Timings = Timings;
        deps.Options = Options;
        deps.Attendance = Attendance;
        deps.Now = [] { return FixedTime; };
        Engine = std::make_unique<TSubmitEngine>(deps);
        QObject::connect(Engine.get(), &TSubmitEngine::LogWritten,
                         [this](const QString& kind, const QString& line) {
                             Log << kind + QLatin1Char('|') + line;
                         });
        QObject::connect(Engine.get(), &TSubmitEngine::QueueTextChanged,
                         [this](const QString& text) { QueueTexts << text; });
        QObject::connect(Engine.get(), &TSubmitEngine::StatusTextChanged,
                         [this](const QString& text) { StatusTexts << text; });
        QObject::connect(Engine.get(), &TSubmitEngine::DirectoryEnded,
                         [this](const QString& url, const QString& outcome) {
                             Ended << url + QLatin1Char('=') + outcome;
                         });
        QObject::connect(Engine.get(), &TSubmitEngine::RunFinished, [this] { ++Finished; });
    }

    void FollowShowRules(TFakePage& page) {
        // Replaces any earlier OnShow, and a test that sets its own after AddSite() switches the
        // rules off for that page. ShowRules is read at each show, so rules added later count too.
        page.OnShow = [this, &page](const QString& address) {
            for (const auto& rule : ShowRules)
                rule(page, address);
        };
    }

    QList<TFakePage*> Pages() { return QList<TFakePage*>{&Page} + MorePages; }

    // Adds a directory row and its screens.
    void AddSite(const QString& url, const TSiteSpec& spec = {}) {
        TDirectoryRow row;
        row.accurl = url;
        row.accemail = QStringLiteral("me@example.org");
        row.accpassword = QStringLiteral("secret");
        row.scrcode = QStringLiteral("demo");
        row.scrlogfields = Entries({{"email", "%edtemail%"}, {"pass", "%edtpassword%"}}, '=');
        QList<QPair<QString, QString>> logFlags{{"flgstartweblog", "Member login"},
                                                {"flgendweblog", "Forgot password"},
                                                {"flgfrmweblog", "login"},
                                                {"flgbadweblog", "Invalid login"},
                                                {"flgokweblog", "Welcome back"}};
        if (spec.Login)
            logFlags.prepend({"flgurlweblog", "/login"});
        row.scrlogflags = Flags(logFlags);
        row.scrsubmfields = Entries(
            {{"title", "%edtarttitle%"}, {"penname", "%cbxpenname%"}, {"body", "%edtartbody%"}},
            '=');
        QList<QPair<QString, QString>> submFlags{{"flgstartwebsubm", "Submit article"},
                                                 {"flgendwebsubm", "Article body"},
                                                 {"flgfrmwebsubm", "submitform"},
                                                 {"flgurlwebsubm", "/submit"},
                                                 {"flgaddpenurlwebsubm", "/addpen?name=%%%%"},
                                                 {"flgaddpenokwebsubm", "Pen name added"},
                                                 {"flgaddpenalreadyusedwebsubm", "Pen name taken"},
                                                 {"flgartsentokwebsubm", "submitted for review"},
                                                 {"flgartsentbadwebsubm", "Article refused"}};
        if (spec.HavePenName)
            submFlags.append(qMakePair(QString("flghavepennamesubm"), QString("true")));
        if (!spec.SubmitQuestion.isEmpty())
            submFlags.append(qMakePair(QString("flgcaptchawebsubm"), spec.SubmitQuestion));
        row.scrsubmflags = Flags(submFlags);
        Rows.insert(url, TDirectoryRowResult{true, row, {}});

        TFakeScreen login;
        // Holds the texts of "flgstartweblog" and "flgendweblog". A login page without them is not
        // recognised, and its directory ends by time-out.
        login.Markup = QStringLiteral("<body><h1>Member login</h1><a>Forgot password?</a></body>");
        login.Snapshot.Inputs = {Element(0, "email"), Element(1, "pass")};
        login.Snapshot.FormNames = {"login"};
        login.OnSubmit = url + "/dologin";
        login.Captcha = spec.LoginCaptcha;
        Page.Screens.insert(url + "/login", login);
        Page.Screens.insert(url + "/dologin", {"<body>" + spec.LoginAnswer + "</body>"});

        TFakeScreen submit;
        // The question stands in capitals here but as given in the script, so it is found only if
        // the comparison ignores case.
        submit.Markup =
            QStringLiteral("<body>Submit article<textarea>Article body</textarea>%1</body>")
                .arg(spec.SubmitQuestion.toUpper());
        submit.Captcha = spec.SubmitCaptcha;
        // Indexes count within each kind of element, so title, body and penname are all 0.
        submit.Snapshot.Inputs = {Element(0, "title")};
        submit.Snapshot.TextAreas = {Element(0, "body")};
        submit.Snapshot.Selects = {Element(
            0, "penname", spec.PenInList ? QStringList{"Other", Pen} : QStringList{"Other"})};
        submit.Snapshot.FormNames = {"submitform"};
        submit.OnSubmit = url + "/done";
        Page.Screens.insert(url + "/submit", submit);
        Page.Screens.insert(url + "/done", {"<body>" + spec.SubmitAnswer + "</body>"});

        // The screen is looked up by its address as text, and the pen name contains a space, so
        // the encoding must match the one the page reports.
        const QString penUrl =
            QUrl(PenNameAddress(url, "/addpen?name=%%%%", Pen)).toString(QUrl::FullyEncoded);
        Page.Screens.insert(penUrl, {"<body>" + spec.PenAnswer + "</body>"});
        const QString penAnswer = spec.PenAnswer;
        // Changes only the screens of the page that opened the address; the run's other pages keep
        // their old list.
        ShowRules << [penUrl, url, penAnswer](TFakePage& page, const QString& address) {
            // The directory lists the pen name once it has been added.
            if (address == penUrl && penAnswer.contains("added"))
                page.Screens[url + "/submit"].Snapshot.Selects[0].OptionTexts << Pen;
        };
        FollowShowRules(Page);
    }

    QString Expected(const QString& kind, const QString& message, const QString& url) const {
        return kind + QLatin1Char('|') + LogLineText(FixedTime, message, url);
    }
    QStringList ExpectedLines(const QList<TLine>& lines, const QString& url) const {
        QStringList result;
        for (const TLine& line : lines)
            result << Expected(line.Kind, line.Message, url);
        return result;
    }

    // Fast pace with ticks and waits that never come in a test: only the page's loads move it.
    void FastOnLoadsOnly() {
        Options.Pace = TRunPace::Fast;
        // 600000 ms is far beyond the 5000 ms RunToEnd() waits by default, so a step that depends
        // on a tick fails the test. CancelMs is untouched, so directories can still time out. Call
        // this before Create().
        Timings.SubmitMs = Timings.FastPollMs = Timings.LoginWaitMs = 600000;
    }

    // False means the run did not end in time. Finished is not reset here: before a second run set
    // it to 0, or the wait returns at once. The answer of StartRun() is dropped, so a test of a
    // refused start calls it directly.
    bool RunToEnd(const QStringList& urls, int timeoutMs = 5000) {
        Engine->StartRun(urls);
        return QTest::qWaitFor([this] { return Finished > 0; }, timeoutMs);
    }
};

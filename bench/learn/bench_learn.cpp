// bench_learn: learning one demo directory in the real Qt WebEngine (its login page, the login,
// its submission page and one send of the article, as `inkrider-cli learn --send` does) against
// one fast run of the same directory with its script, each on a page of its own started
// afresh. Prints the median of each over the rounds and their ratio; the target is a learning
// in at most three times a fast run.

#include "BenchInstallation.h"
#include "LearnSession.h"
#include "SubmitEngine.h"
#include "TestEnvironment.h"
#include "WebPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTextStream>
#include <algorithm>

namespace {
constexpr int Rounds = 5;

TArticleFields Article() {
    TArticleFields article;
    article.Title = QStringLiteral("Ten tips");
    article.Author = QStringLiteral("Jo Ann");
    article.Body = QStringLiteral("Body\nsecond line");
    return article;
}

double Median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// Seconds for one learning; negative when it did not end complete and accepted.
double Learn(const QString& url) {
    QElapsedTimer clock;
    clock.start();
    TWebPage page(nullptr, TCookieStore::OwnPage);
    TLearnRequest request;
    request.Url = url;
    request.LoginPath = QStringLiteral("/login.php");
    request.SubmitPath = QStringLiteral("/submit.php");
    request.Login = TDemoSites::Login();
    request.Password = TDemoSites::Password();
    request.Article = Article();
    request.Categories = ArticleCategories();
    TLearnSession session(page, request);
    const TLearnStep step = session.LearnAll(true);
    const double seconds = clock.elapsed() / 1000.0;
    return step.Ok && session.Script().Complete() ? seconds : -1;
}

// Seconds for one fast run of the directory; negative when it was not accepted.
double FastRun(TDirectoryStore& store, const QString& folder, const QString& url) {
    QElapsedTimer clock;
    clock.start();
    TWebPage page(nullptr, TCookieStore::OwnPage);
    const TArticleFields article = Article();
    TSubmitEngineDeps deps;
    deps.Page = &page;
    deps.DirectoryRow = [&store](const QString& address) { return store.DirectoryRow(address); };
    deps.Article = [&article] { return article; };
    deps.Folders = TInstallationFolders::Portable(folder);
    deps.Options.Pace = TRunPace::Fast;
    TSubmitEngine engine(deps);
    bool accepted = false;
    QObject::connect(
        &engine, &TSubmitEngine::DirectoryEnded,
        [&](const QString&, const QString& outcome) { accepted = outcome == QLatin1String("OK"); });
    QEventLoop loop;
    QObject::connect(&engine, &TSubmitEngine::RunFinished, &loop, &QEventLoop::quit);
    engine.StartRun({url});
    loop.exec();
    const double seconds = clock.elapsed() / 1000.0;
    return accepted ? seconds : -1;
}
} // namespace

int main(int argc, char** argv) {
    PrepareHeadlessEnvironment();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    TBenchInstallation installation;
    QString error;
    if (!installation.Make(1, &error)) {
        out << "bench_learn: " << error << Qt::endl;
        return 1;
    }
    const QString url = *installation.Store->DirectoryUrls(nullptr)->begin();
    // One of each first, so neither pays for the browser's start alone.
    Learn(url);
    FastRun(*installation.Store, installation.Folder.path(), url);
    QList<double> learned, ran;
    for (int round = 0; round < Rounds; ++round) {
        const double learn = Learn(url);
        const double run = FastRun(*installation.Store, installation.Folder.path(), url);
        if (learn < 0 || run < 0) {
            out << "bench_learn: round " << round + 1 << ": "
                << (learn < 0 ? "the learning failed" : "the run was not accepted") << Qt::endl;
            return 1;
        }
        learned << learn;
        ran << run;
    }
    const double learn = Median(learned), run = Median(ran);
    out << QStringLiteral("learn one directory (login, submission page, one send): %1 s median "
                          "of %2\n")
               .arg(learn, 0, 'f', 3)
               .arg(Rounds);
    out << QStringLiteral("one fast run of it:                                     %1 s median "
                          "of %2\n")
               .arg(run, 0, 'f', 3)
               .arg(Rounds);
    out << QStringLiteral("learning / fast run: %1 (target at most 3)\n")
               .arg(learn / run, 0, 'f', 2);
    return 0;
}

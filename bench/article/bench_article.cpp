// Saving the article on every keystroke: one whole-file save of an article with a 100 KB body.
// Prints the median time per save; the target is below 2 ms.
#include "ArticleFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

// Times two things on one article: the whole SaveArticle call, and FormatArticle by itself, which
// returns the bytes without being given a path. Both loops put one character into the body before
// the clock starts, so the edit is not counted. A failed save or an empty result ends the program
// with exit code 1, while a missed target is printed and still returns 0.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot create a temporary folder\n");
        return 1;
    }
    const QString path = dir.filePath(QString::fromLatin1(ArticleFileName));

    TArticleFields fields;
    fields.Title = QStringLiteral("Ten tips for writing articles that get read");
    fields.Keywords = QStringLiteral("writing, articles, tips");
    fields.Author = QStringLiteral("The Author");
    fields.Category = 18;
    fields.Summary = QStringLiteral("A short summary\nover two lines");
    const QString paragraph = QStringLiteral(
        "Every good article starts with a clear idea and ends with a call to act.\n");
    // Whole paragraphs are added, so the body ends slightly above the limit: 1403 paragraphs of 73
    // characters make 102419, the first multiple past 102400.
    while (fields.Body.size() < 100 * 1024)
        fields.Body += paragraph;
    fields.ResourceBox = QStringLiteral("About the author\nwww.example.com");

    // Text that is not a number converts to 0 and is raised to 1, so both lists hold a value when
    // the median, front() and back() are read.
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 200;
    std::vector<double> times;
    times.reserve(runs);
    for (int i = 0; i < runs + 5; ++i) {
        // The modulo keeps the index inside the body however many runs are asked for; round 27
        // writes 'b' at index 27.
        fields.Body[i % fields.Body.size()] = QLatin1Char('a' + i % 26); // a keystroke
        QElapsedTimer timer;
        timer.start();
        const QString error = SaveArticle(path, fields);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (!error.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        if (i >= 5) // the first saves warm up caches
            times.push_back(ms);
    }
    // The part of a save that is ours alone, apart from the disk: building the file's bytes.
    std::vector<double> formatTimes;
    formatTimes.reserve(runs);
    for (int i = 0; i < runs; ++i) {
        fields.Body[i % fields.Body.size()] = QLatin1Char('a' + i % 26);
        QElapsedTimer timer;
        timer.start();
        const QByteArray bytes = FormatArticle(fields);
        formatTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (bytes.isEmpty())
            return 1;
    }
    std::sort(formatTimes.begin(), formatTimes.end());
    std::printf("article bytes, body %lld chars: median %.3f ms\n",
                static_cast<long long>(fields.Body.size()), formatTimes[formatTimes.size() / 2]);

    std::sort(times.begin(), times.end());
    // The list must be sorted by now: the middle, first and last elements serve as median, minimum
    // and maximum. With 200 values this is index 100, the upper of the two middle ones.
    const double median = times[times.size() / 2];
    std::printf("article save, body %lld chars: median %.3f ms, min %.3f ms, max %.3f ms over %d "
                "saves (target below 2 ms: %s)\n",
                static_cast<long long>(fields.Body.size()), median, times.front(), times.back(),
                runs, median < 2.0 ? "met" : "missed");
    return 0;
}

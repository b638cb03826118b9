// The evidence the history keeps of each directory (its answer page's picture and markup): kept
// as read, within its size limit, swept when no row names it, and only the history's own files
// read, never through a link.

#include "EvidenceFiles.h"
#include "Gzip.h"
#include "HistoryExport.h"
#include "HistoryFixture.h"
#include "HistoryRecorder.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>

class THistoryEvidenceTest : public QObject {
    Q_OBJECT
private slots:
    void evidenceKeptAsRead();
    void evidenceLimit();
    void unreadableEvidence_data();
    void unreadableEvidence();
    void orphanEvidenceSwept();
    void evidenceOnlyOurOwn_data();
    void evidenceOnlyOurOwn();
    void evidenceFolderALink();
    void noEvidenceDropsKept();
};

void THistoryEvidenceTest::evidenceKeptAsRead() {
    THistoryFixture h;
    const qint64 run = h.AddRun({{"http://a.test", "OK"}, {"http://b.test", "BAD"}});
    const THistoryDirectory a = h.Run(run).Directories.at(0);
    const QByteArray markup =
        QString::fromUtf8("<body>\r\nCaf\u00e9 \u2013 <b>ok</b>\n\ttail</body>").toUtf8();
    const QByteArray png = Png(Qt::green);
    QString error;
    QVERIFY2(h.Store->SaveEvidence(a.Id, &markup, &png, &error), qPrintable(error));
    const THistoryDirectory kept = h.Run(run).Directories.at(0);
    QVERIFY(kept.MarkupFile.endsWith(".html.gz"));
    QVERIFY(kept.ShotFile.endsWith(".png"));
    QCOMPARE(h.Store->Markup(kept, &error), std::optional<QByteArray>(markup));
    QCOMPARE(h.Store->Screenshot(kept, &error), std::optional<QByteArray>(png));
    // The markup file is plain gzip, smaller here than what it holds when that is large.
    const QByteArray file = ReadFile(h.Store->EvidenceFolder() + kept.MarkupFile);
    QCOMPARE(file.left(2), QByteArray("\x1f\x8b"));
    QCOMPARE(GzipDecompress(file, 1 << 20), std::optional<QByteArray>(markup));
    QCOMPARE(kept.EvidenceBytes, qint64(file.size() + png.size()));
    QCOMPARE(h.Store->EvidenceBytes(&error), std::optional<qint64>(kept.EvidenceBytes));
    // A directory kept without a screenshot (the page could not be rendered) has the markup.
    const THistoryDirectory b = h.Run(run).Directories.at(1);
    QVERIFY(h.Store->SaveEvidence(b.Id, &markup, nullptr, &error));
    QVERIFY(h.Run(run).Directories.at(1).ShotFile.isEmpty());
    QVERIFY(!h.Store->Screenshot(h.Run(run).Directories.at(1), &error));
}

void THistoryEvidenceTest::evidenceLimit() {
    THistoryFixture h;
    TFixtureDirectories directories;
    for (int i = 0; i < 5; ++i)
        directories.append({QStringLiteral("http://d%1.test").arg(i), "OK"});
    const qint64 run = h.AddRun(directories);
    const QByteArray png(1000, 'p'); // the store keeps the bytes as given
    const qint64 each = png.size();
    h.Store->SetEvidenceLimit(3 * each);
    QString error;
    for (const THistoryDirectory& directory : h.Run(run).Directories)
        QVERIFY2(h.Store->SaveEvidence(directory.Id, nullptr, &png, &error), qPrintable(error));
    // The two oldest went, files and all; the newest three stay.
    const QList<THistoryDirectory> kept = h.Run(run).Directories;
    QStringList shots;
    for (const THistoryDirectory& directory : kept)
        shots << (directory.ShotFile.isEmpty() ? "-" : "kept");
    QCOMPARE(shots, (QStringList{"-", "-", "kept", "kept", "kept"}));
    QCOMPARE(h.Store->EvidenceBytes(&error), std::optional<qint64>(3 * each));
    QCOMPARE(QDir(h.Store->EvidenceFolder()).entryList(QDir::Files).size(), 3);
    // A lower limit drops more at the next save; 0 keeps nothing new.
    h.Store->SetEvidenceLimit(0);
    QVERIFY(h.Store->SaveEvidence(kept.at(0).Id, nullptr, &png, &error));
    QVERIFY(h.Run(run).Directories.at(0).ShotFile.isEmpty());
}

void THistoryEvidenceTest::unreadableEvidence_data() {
    QTest::addColumn<QString>("damage");
    QTest::newRow("file gone") << "remove";
    QTest::newRow("not gzip") << "garbage";
    QTest::newRow("cut short") << "truncate";
    QTest::newRow("name outside the folder") << "name";
}

void THistoryEvidenceTest::unreadableEvidence() {
    QFETCH(QString, damage);
    THistoryFixture h;
    const qint64 run = h.AddRun({{"http://a.test", "OK"}});
    const QByteArray markup(5000, 'm');
    QString error;
    QVERIFY(h.Store->SaveEvidence(h.Run(run).Directories.at(0).Id, &markup, nullptr, &error));
    THistoryDirectory directory = h.Run(run).Directories.at(0);
    const QString path = h.Store->EvidenceFolder() + directory.MarkupFile;
    if (damage == "remove")
        QVERIFY(QFile::remove(path));
    else if (damage == "garbage")
        WriteFile(path, "<html>plain</html>");
    else if (damage == "truncate")
        WriteFile(path, ReadFile(path).chopped(10));
    else
        directory.MarkupFile = "../history.db";
    error.clear();
    QVERIFY(!h.Store->Markup(directory, &error));
    QVERIFY(!error.isEmpty());
}

void THistoryEvidenceTest::orphanEvidenceSwept() {
    // Files no row names (a program killed between writing a file and its row) go when the
    // history is next opened for writing, unless they are young enough to be another program's
    // work in progress.
    THistoryFixture h;
    const qint64 run = h.AddRun({{"http://a.test", "OK"}});
    const QByteArray png = Png(Qt::red);
    QString error;
    QVERIFY(h.Store->SaveEvidence(h.Run(run).Directories.at(0).Id, nullptr, &png, &error));
    const QString evidence = h.Store->EvidenceFolder();
    WriteFile(evidence + "77.png", "old");
    WriteFile(evidence + "78.png", "young");
    QFile old(evidence + "77.png");
    QVERIFY(old.open(QIODevice::ReadWrite));
    QVERIFY(old.setFileTime(QDateTime::currentDateTimeUtc().addDays(-2),
                            QFileDevice::FileModificationTime));
    old.close();
    h.Store.reset();
    QVERIFY(THistoryStore::Open(h.Folder.path(), true).Store);
    QStringList left = QDir(evidence).entryList(QDir::Files);
    left.sort();
    QCOMPARE(left, (QStringList{"1.png", "78.png"}));
}

void THistoryEvidenceTest::evidenceOnlyOurOwn_data() {
    // What stands under a kept file's name in the evidence folder when a report or the window
    // reads it: only a regular file of a sane size reads; nothing hangs, no link is followed.
    QTest::addColumn<QString>("kind");
    QTest::newRow("link to a file outside") << "link";
    QTest::newRow("link to a device") << "device";
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("larger than any evidence") << "huge";
    QTest::newRow("folder") << "folder";
}

void THistoryEvidenceTest::evidenceOnlyOurOwn() {
    QFETCH(QString, kind);
    THistoryFixture h;
    QTemporaryDir outside;
    const QString secret = outside.filePath("secret.txt");
    WriteFile(secret, "the user's secret");
    const qint64 run = h.AddRun({{"http://a.test", "OK"}});
    const QByteArray png = Png(Qt::red);
    QString error;
    QVERIFY(h.Store->SaveEvidence(h.Run(run).Directories.at(0).Id, nullptr, &png, &error));
    const THistoryDirectory directory = h.Run(run).Directories.at(0);
    const QByteArray path = QFile::encodeName(h.Store->EvidenceFolder() + directory.ShotFile);
    QVERIFY(QFile::remove(path));
    if (kind == "link")
        QVERIFY(QFile::link(secret, path));
    else if (kind == "device")
        QVERIFY(QFile::link("/dev/zero", path));
    else if (kind == "fifo")
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    else if (kind == "folder")
        QVERIFY(QDir().mkdir(path));
    else {
        QFile big(path);
        QVERIFY(big.open(QIODevice::WriteOnly));
        QVERIFY(big.resize(EvidenceFileLimit + 1)); // sparse: no disk is used
    }
    error.clear();
    QVERIFY(!h.Store->Screenshot(directory, &error));
    QVERIFY2(error.contains(directory.ShotFile), qPrintable(error));
    // A report reads the same files: the screenshot is missing, the secret nowhere.
    const std::optional<TRunReport> report = LoadRunReport(*h.Store, run, true, &error);
    QVERIFY(report);
    QCOMPARE(report->Shots, QList<QByteArray>{QByteArray()});
    QVERIFY(!ReportHtml(*report).contains(QByteArray("the user's secret").toBase64()));

    // Writing the evidence again replaces what stands there and never writes through a link.
    if (kind == "folder")
        return;
    QVERIFY(h.Store->SaveEvidence(directory.Id, nullptr, &png, &error));
    QCOMPARE(ReadFile(secret), QByteArray("the user's secret"));
    QCOMPARE(h.Store->Screenshot(h.Run(run).Directories.at(0), &error),
             std::optional<QByteArray>(png));
}

void THistoryEvidenceTest::evidenceFolderALink() {
    // The evidence folder replaced by a link to a folder of the user's: the sweep deletes
    // nothing there, no evidence is written there (the save says why), none is read from it.
    THistoryFixture h;
    QTemporaryDir users;
    const QString old = users.filePath("1.png"), theirs = users.filePath("notes.txt");
    WriteFile(old, "a picture of the user's named as ours");
    WriteFile(theirs, "the user's notes");
    for (const QString& file : {old, theirs}) {
        QFile aged(file);
        QVERIFY(aged.open(QIODevice::ReadWrite));
        QVERIFY(aged.setFileTime(QDateTime::currentDateTimeUtc().addDays(-2),
                                 QFileDevice::FileModificationTime));
    }
    const qint64 run = h.AddRun({{"http://a.test", "OK"}});
    const THistoryDirectory directory = h.Run(run).Directories.at(0);
    const QString evidence = h.Folder.filePath("evidence");
    QVERIFY(QDir(evidence).removeRecursively());
    QVERIFY(QFile::link(users.path(), evidence));
    h.Store.reset();
    THistoryOpen open = THistoryStore::Open(h.Folder.path(), true);
    QVERIFY(open.Store);
    open.Store->SetEvidenceLimit(1024 * 1024);
    QStringList left = QDir(users.path()).entryList(QDir::Files);
    left.sort();
    QCOMPARE(left, (QStringList{"1.png", "notes.txt"}));
    const QByteArray png = Png(Qt::blue);
    QString error;
    QVERIFY(!open.Store->SaveEvidence(directory.Id, nullptr, &png, &error));
    QVERIFY2(error.contains("is a link") && error.contains("no evidence is kept"),
             qPrintable(error));
    QCOMPARE(ReadFile(old), QByteArray("a picture of the user's named as ours"));
    QCOMPARE(QDir(users.path()).entryList(QDir::Files).size(), 2);
    THistoryDirectory named = directory;
    named.ShotFile = "1.png";
    QVERIFY(!open.Store->Screenshot(named, &error));
}

void THistoryEvidenceTest::noEvidenceDropsKept() {
    // EvidenceLimitMB=0: the next run keeps none, and the evidence kept before goes too.
    THistoryFixture h;
    const qint64 run = h.AddRun({{"http://a.test", "OK"}, {"http://b.test", "OK"}});
    const QByteArray png = Png(Qt::green);
    QString error;
    for (const THistoryDirectory& directory : h.Run(run).Directories)
        QVERIFY(h.Store->SaveEvidence(directory.Id, nullptr, &png, &error));
    QCOMPARE(QDir(h.Store->EvidenceFolder()).entryList(QDir::Files).size(), 2);
    h.Store->SetEvidenceLimit(0);
    THistoryRecorder recorder(h.Store.get(), {}, RunSourceCommandLine);
    QCOMPARE(recorder.RunStarted({"http://c.test"}, TArticleFields{}), QString());
    QCOMPARE(recorder.RunEnded(false), QString());
    QCOMPARE(QDir(h.Store->EvidenceFolder()).entryList(QDir::Files), QStringList());
    QCOMPARE(h.Store->EvidenceBytes(&error), std::optional<qint64>(0));
    for (const THistoryDirectory& directory : h.Run(run).Directories)
        QVERIFY(directory.ShotFile.isEmpty());
}

INKRIDER_TEST_MAIN(THistoryEvidenceTest, QGuiApplication)
#include "tst_history_evidence.moc"

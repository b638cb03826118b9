// Start-up cost of the brand settings (decrypt, read and apply in memory) and the cipher's
// throughput on a 64 MB file against `openssl enc -aes-128-ctr`. Prints medians; not a test.
#include "AesLib.h"
#include "BannerPicture.h"
#include "BrandSettings.h"
#include "SettingsFile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>

namespace {
// Times callables through one stopwatch, MedianMs, in two parts. The first encrypts the demo
// settings into a temporary folder, then loads them, loads and shows the banner, and saves a news
// id there. The second writes a file of random bytes and runs it through EncryptFile, DecryptFile
// and, where found, openssl. The order matters: loading needs the file encrypted under this same
// pass phrase, and decryption reads what the encryption runs left behind.
const QString Pass = QStringLiteral("quillraven");

// The first run that returns false ends the measurement with -1, and the times gathered so far are
// dropped. An odd count gives the exact middle: 21 runs take index 10, 5 runs index 2. At least
// one run is needed, as an empty list has no element to return.
double MedianMs(int runs, const std::function<bool()>& work) {
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!work())
            return -1;
        times.append(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

// An unreadable file gives an empty array, which main treats as a failed preparation.
QByteArray DemoDocument() {
    QFile file(QStringLiteral(INKRIDER_DEMO_BRAND "/dbsettings.txt"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The cipher and both files are made anew on each call, so key set-up, opening and the closing
// flush all fall inside the measured time. WriteOnly empties the target first, so repeated runs do
// not append.
bool EncryptFile(const QString& from, const QString& to) {
    QFile source(from), target(to);
    if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly))
        return false;
    TEncryption cipher(PassPhraseBytes(Pass), SettingsBufferSize);
    return cipher.EncryptStream(source, target);
}

bool DecryptFile(const QString& from, const QString& to) {
    QFile source(from), target(to);
    if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly))
        return false;
    TEncryption cipher(PassPhraseBytes(Pass), SettingsBufferSize);
    // The size of the encrypted file is passed as the length, so the whole file is decrypted.
    return cipher.DecryptStream(source, &target, source.size());
}
} // namespace

int main(int argc, char** argv) {
    // Must come before QApplication is built, which picks its platform plugin then; without a
    // display the default one could not start. A platform set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        QDir().mkpath(QStringLiteral("/tmp/runtime-bench"));
        // The runtime directory is expected to be accessible to its owner alone, hence exactly
        // these three permissions.
        QFile::setPermissions(QStringLiteral("/tmp/runtime-bench"), QFileDevice::ReadOwner |
                                                                        QFileDevice::WriteOwner |
                                                                        QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", "/tmp/runtime-bench");
    }
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;

    // Start-up: the demo brand with its banner, as the main window loads it.
    const QByteArray document = DemoDocument();
    // The checks run left to right and stop at the first failure. EncryptSettingsData reports
    // success with an empty string, so a non-empty one counts as an error here.
    if (document.isEmpty() ||
        !EncryptSettingsData(document, dir.filePath("dbsettings.dat"), Pass).isEmpty() ||
        !QFile::copy(QStringLiteral(INKRIDER_DEMO_BRAND "/banner1.dat"),
                     dir.filePath("banner1.dat"))) {
        out << "bench_brand: cannot prepare the demo brand\n";
        return 1;
    }
    const double load = MedianMs(21, [&] { return LoadBrandSettings(dir.path(), Pass).Verdict; });
    const double loadAndShow = MedianMs(21, [&] {
        const TBrandLoad brand = LoadBrandSettings(dir.path(), Pass);
        QWidget panel;
        // Both labels are children of the panel and are deleted with it at the end of the round,
        // so nothing piles up over the 21 runs.
        auto* still = new QLabel(&panel);
        auto* animated = new QLabel(&panel);
        return ShowBannerPicture(brand.Window, &panel, still, animated).Ok;
    });
    // Runs after the two load measurements because it rewrites the settings file they read.
    const double newsId = MedianMs(
        21, [&] { return SaveLastNewsId(dir.path(), Pass, QStringLiteral("42")).Written; });
    out << "brand settings start-up (decrypt + read " << document.size()
        << " bytes), median of 21: " << QString::number(load, 'f', 2) << " ms\n";
    out << "  with the banner GIF loaded into its label: " << QString::number(loadAndShow, 'f', 2)
        << " ms\n";
    out << "SaveLastNewsId (decrypt, rewrite, encrypt, atomic replace): "
        << QString::number(newsId, 'f', 2) << " ms\n";

    // Throughput on 64 MB.
    const qint64 size = 64ll * 1024 * 1024;
    const QString plain = dir.filePath("big.bin");
    {
        // The enclosing block closes the file, which flushes its buffer, before the cipher opens
        // it for reading.
        QFile file(plain);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        QByteArray chunk(1 << 20, '\0');
        // A fixed seed gives the same bytes on every start, so the results of separate runs
        // compare like with like.
        QRandomGenerator random(5);
        for (qint64 done = 0; done < size; done += chunk.size()) {
            // fillRange counts 32-bit words, not bytes: a chunk of 1048576 bytes takes 262144
            // words, and 64 chunks fill the file.
            random.fillRange(reinterpret_cast<quint32*>(chunk.data()), chunk.size() / 4);
            file.write(chunk);
        }
    }
    const QString encrypted = dir.filePath("big.aes");
    const QString decrypted = dir.filePath("big.out");
    const int runs = 5;
    const double enc = MedianMs(runs, [&] { return EncryptFile(plain, encrypted); });
    const double dec = MedianMs(runs, [&] { return DecryptFile(encrypted, decrypted); });
    // Milliseconds become seconds before dividing: 200 ms for 64 MB prints as 320 MB/s.
    out << "cipher, 64 MB file, median of " << runs << ": encrypt " << QString::number(enc, 'f', 1)
        << " ms (" << QString::number(64.0 / (enc / 1000.0), 'f', 0) << " MB/s), decrypt "
        << QString::number(dec, 'f', 1) << " ms\n";

    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty()) {
        out << "openssl not found: no comparison\n";
        return 0;
    }
    // The time includes starting the openssl process. The key is given directly as hex, so no
    // derivation from a pass phrase is counted. Any exit code but 0 makes the result -1.
    const double reference = MedianMs(runs, [&] {
        return QProcess::execute(openssl,
                                 {"enc", "-aes-128-ctr", "-K", "000102030405060708090a0b0c0d0e0f",
                                  "-iv", "00000000000000000000000000000000", "-in", plain, "-out",
                                  dir.filePath("big.ossl")}) == 0;
    });
    // Our time is divided by openssl's, so a ratio above 1 means our cipher took longer.
    out << "openssl enc -aes-128-ctr, same file: " << QString::number(reference, 'f', 1)
        << " ms; ratio ours/openssl: encrypt " << QString::number(enc / reference, 'f', 2)
        << ", decrypt " << QString::number(dec / reference, 'f', 2) << "\n";
    return 0;
}

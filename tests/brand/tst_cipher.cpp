// The settings file cipher against the published vectors, its modes, chunking and failures,
// and the file wrappers that must never leave unauthenticated plain text behind.
#include "AesLib.h"
#include "SettingsFile.h"
#include "TestEnvironment.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

// Lets TCipherFailure be the type of a test table column, as refusedVectors_data needs. The macro
// has to stand outside the namespaces.
Q_DECLARE_METATYPE(TCipherFailure)

namespace {
QString DataPath(const QString& relative) {
    return QStringLiteral(INKRIDER_TEST_DATA "/cipher/") + relative;
}

// Ends the whole test program when a file can't be opened. Returning empty bytes instead would let
// a refused-file test pass on input that was not there.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing test file %s", qPrintable(path));
    return file.readAll();
}

// Entries whose "expect" is "ok" become rows of encryptedVectors, the others rows of
// refusedVectors, so a new manifest entry lands in one of the two tables.
QJsonArray Vectors() {
    return QJsonDocument::fromJson(ReadAll(DataPath(QStringLiteral("manifest.json"))))
        .object()
        .value(QStringLiteral("vectors"))
        .toArray();
}

// Output keeps what the cipher wrote even when Verdict is false. Tests use this to see how much
// plain text came out before the refusal.
struct TRun {
    bool Verdict = false;
    TCipherFailure Failure = TCipherFailure::None;
    QByteArray Output;
};

TRun Decrypt(const QByteArray& pass, const QByteArray& encrypted, qsizetype bufferSize = 262144) {
    // QBuffer needs an array it may modify, so the constant argument is copied. The copy has to
    // outlive the buffer.
    QByteArray input = encrypted;
    QBuffer source(&input);
    source.open(QIODevice::ReadOnly);
    TRun run;
    QBuffer target(&run.Output);
    target.open(QIODevice::WriteOnly);
    // A new cipher for each call keeps LastFailure and other state from one run out of the next.
    TEncryption cipher(pass, bufferSize);
    run.Verdict = cipher.DecryptStream(source, &target, input.size());
    run.Failure = cipher.LastFailure();
    return run;
}

TRun Encrypt(const QByteArray& pass, const QByteArray& plain, const QByteArray& salt = {},
             qsizetype bufferSize = 262144) {
    QByteArray input = plain;
    QBuffer source(&input);
    source.open(QIODevice::ReadOnly);
    TRun run;
    QBuffer target(&run.Output);
    target.open(QIODevice::WriteOnly);
    TEncryption cipher(pass, bufferSize);
    // Without a salt the cipher chooses a fresh one, and the output differs from call to call. A
    // given salt makes the output repeatable, so it can be compared with a stored file.
    run.Verdict = salt.isEmpty() ? cipher.EncryptStream(source, target)
                                 : cipher.EncryptStreamWithSalt(source, target, salt);
    run.Failure = cipher.LastFailure();
    return run;
}

// Accepts writes until `limit` bytes have gone through, then fails.
class TFailingDevice : public QIODevice {
public:
    explicit TFailingDevice(qint64 limit) : FLimit(limit) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 length) override {
        // A write that would cross the limit is refused whole and not counted. With limit 10 the
        // salt and verifier, 8 and 2 bytes, go through and the content after them fails.
        if (FWritten + length > FLimit)
            return -1;
        FWritten += length;
        return length;
    }

private:
    qint64 FLimit;
    qint64 FWritten = 0;
};
} // namespace

// The tests go from the cipher on memory buffers, through chunk sizes, pass phrase lengths and
// write errors, to the functions that work on files.
class TestCipher : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void encryptedVectors_data();
    void encryptedVectors();
    void refusedVectors_data();
    void refusedVectors();
    void flippedBitShowsInOutput();
    void chunkSizeNeverChangesOutput_data();
    void chunkSizeNeverChangesOutput();
    void modeFollowsPassPhraseLength_data();
    void modeFollowsPassPhraseLength();
    void freshSaltEveryTime();
    void writeErrorGivesFalse_data();
    void writeErrorGivesFalse();
    void fileWrappers();
    void fileWrapperLeavesNothingForRefusedFile_data();
    void fileWrapperLeavesNothingForRefusedFile();
};

void TestCipher::encryptedVectors_data() {
    QTest::addColumn<QByteArray>("pass");
    QTest::addColumn<QByteArray>("salt");
    QTest::addColumn<QString>("plainFile");
    QTest::addColumn<QString>("encryptedFile");
    for (const QJsonValue& value : Vectors()) {
        const QJsonObject v = value.toObject();
        if (v.value(QStringLiteral("expect")).toString() != QLatin1String("ok"))
            continue;
        QTest::newRow(qPrintable(v.value(QStringLiteral("id")).toString()))
            << v.value(QStringLiteral("password")).toString().toUtf8()
            << QByteArray::fromHex(v.value(QStringLiteral("salt_hex")).toString().toLatin1())
            << v.value(QStringLiteral("plaintext_file")).toString()
            << v.value(QStringLiteral("encrypted_file")).toString();
    }
}

void TestCipher::encryptedVectors() {
    QFETCH(QByteArray, pass);
    QFETCH(QByteArray, salt);
    QFETCH(QString, plainFile);
    QFETCH(QString, encryptedFile);
    const QByteArray plain = ReadAll(DataPath(plainFile));
    const QByteArray encrypted = ReadAll(DataPath(encryptedFile));

    const TRun decrypted = Decrypt(pass, encrypted);
    QVERIFY(decrypted.Verdict);
    QVERIFY(decrypted.Output == plain);

    // With the vector's own salt, encrypting must reproduce the stored file bit for bit. A round
    // trip alone would not notice an error that encrypting and decrypting share.
    const TRun reencrypted = Encrypt(pass, plain, salt);
    QVERIFY(reencrypted.Verdict);
    QCOMPARE(reencrypted.Output.size(), encrypted.size());
    QVERIFY(reencrypted.Output == encrypted);
}

void TestCipher::refusedVectors_data() {
    QTest::addColumn<QByteArray>("pass");
    QTest::addColumn<QString>("encryptedFile");
    QTest::addColumn<TCipherFailure>("failure");
    const QHash<QString, TCipherFailure> failures = {
        {QStringLiteral("mac_fail"), TCipherFailure::MacMismatch},
        {QStringLiteral("verifier_fail"), TCipherFailure::VerifierMismatch},
        {QStringLiteral("truncated"), TCipherFailure::Truncated}};
    for (const QJsonValue& value : Vectors()) {
        const QJsonObject v = value.toObject();
        const QString expect = v.value(QStringLiteral("expect")).toString();
        if (expect == QLatin1String("ok"))
            continue;
        // An unknown word in the manifest stops the test here; the lookup below would otherwise
        // hand out a default value as the expected failure.
        QVERIFY2(failures.contains(expect), qPrintable(expect));
        QTest::newRow(qPrintable(v.value(QStringLiteral("id")).toString()))
            << v.value(QStringLiteral("password")).toString().toUtf8()
            << v.value(QStringLiteral("encrypted_file")).toString() << failures.value(expect);
    }
}

void TestCipher::refusedVectors() {
    QFETCH(QByteArray, pass);
    QFETCH(QString, encryptedFile);
    QFETCH(TCipherFailure, failure);
    const TRun run = Decrypt(pass, ReadAll(DataPath(encryptedFile)));
    QVERIFY(!run.Verdict);
    // The verdict alone is not enough: a truncated file or a wrong pass phrase must be told apart
    // from altered content.
    QCOMPARE(run.Failure, failure);
    // Only a matching verifier lets decryption start.
    if (failure != TCipherFailure::MacMismatch)
        QVERIFY(run.Output.isEmpty());
}

void TestCipher::flippedBitShowsInOutput() {
    // The vector is text_crlf.txt with ciphertext byte 5 XOR 0x04.
    const TRun run =
        Decrypt("qwertyuiop", ReadAll(DataPath(QStringLiteral("neg/neg_ct_bitflip.aes"))));
    // Content is written to the target before the code at the end is checked, so output exists
    // although the verdict is false. A caller must not use it until DecryptStream has returned
    // true.
    QVERIFY(!run.Verdict);
    QByteArray expected = ReadAll(DataPath(QStringLiteral("plain/text_crlf.txt")));
    // The content is combined with a key stream, so a bit changed in encrypted byte 5 changes the
    // same bit of plain byte 5 and nothing else. The authentication code is what detects it.
    expected[5] = char(expected[5] ^ 0x04);
    QVERIFY(run.Output == expected);
}

void TestCipher::chunkSizeNeverChangesOutput_data() {
    QTest::addColumn<qsizetype>("bufferSize");
    // Around 16, the AES block size, and up to the helpers' default. With 1, 15, 17 or 4095 a
    // chunk ends inside a block, so the position in the key stream has to carry over to the next
    // chunk.
    for (qsizetype size : {1, 15, 16, 17, 4095, 65536, 262144})
        QTest::addRow("buffer %lld", qlonglong(size)) << size;
}

void TestCipher::chunkSizeNeverChangesOutput() {
    QFETCH(qsizetype, bufferSize);
    const QByteArray plain = ReadAll(DataPath(QStringLiteral("plain/p262145.bin")));
    const QByteArray encrypted = ReadAll(DataPath(QStringLiteral("enc/aes128_p262145.aes")));
    // The salt stands in the first 8 bytes for a pass phrase this short. Reusing it makes the new
    // encryption comparable with the stored file.
    const QByteArray salt = encrypted.left(8);
    const TRun enc = Encrypt("qwertyuiop", plain, salt, bufferSize);
    QVERIFY(enc.Verdict);
    QVERIFY(enc.Output == encrypted);
    const TRun dec = Decrypt("qwertyuiop", encrypted, bufferSize);
    QVERIFY(dec.Verdict);
    QVERIFY(dec.Output == plain);
}

// The rows stand on both sides of the limits: mode 2 starts at 32 bytes and mode 3 at 48. At 129
// the mode is still 3, but the pass phrase is refused.
void TestCipher::modeFollowsPassPhraseLength_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("usable");
    QTest::newRow("empty") << 0 << 1 << true;
    QTest::newRow("31") << 31 << 1 << true;
    QTest::newRow("32") << 32 << 2 << true;
    QTest::newRow("47") << 47 << 2 << true;
    QTest::newRow("48") << 48 << 3 << true;
    QTest::newRow("128") << 128 << 3 << true;
    QTest::newRow("129") << 129 << 3 << false;
}

void TestCipher::modeFollowsPassPhraseLength() {
    QFETCH(int, length);
    QFETCH(int, mode);
    QFETCH(bool, usable);
    const QByteArray pass(length, 'k');
    const QByteArray plain = "<%%ApplicationName%%>x<%%/ApplicationName%%>\r\n";
    TEncryption cipher(pass, 262144);
    QCOMPARE(cipher.Mode(), mode);
    // Gives 8, 12 and 16 bytes for modes 1, 2 and 3.
    const int saltLength = 4 + 4 * mode;
    QCOMPARE(cipher.SaltLength(), saltLength);

    const TRun enc = Encrypt(pass, plain);
    QCOMPARE(enc.Verdict, usable);
    if (!usable) {
        // The constructor accepts the overlong phrase and Mode still answers; the refusal comes
        // with the encryption.
        QCOMPARE(enc.Failure, TCipherFailure::BadPassPhrase);
        return;
    }
    // The 12 bytes are 2 for the verifier and 10 for the code. In mode 2 the 46 plain bytes become
    // 46 + 12 + 12 = 70.
    QCOMPARE(enc.Output.size(), plain.size() + saltLength + 12);
    const TRun dec = Decrypt(pass, enc.Output);
    QVERIFY(dec.Verdict);
    QCOMPARE(dec.Output, plain);
}

void TestCipher::freshSaltEveryTime() {
    const QByteArray plain = "same content";
    const TRun first = Encrypt("quillraven", plain);
    const TRun second = Encrypt("quillraven", plain);
    // With pass phrase and content equal, it is the salt that makes the two files differ; both
    // must still decrypt to the same text.
    QVERIFY(first.Output != second.Output);
    QCOMPARE(Decrypt("quillraven", first.Output).Output, plain);
    QCOMPARE(Decrypt("quillraven", second.Output).Output, plain);

    const TRun empty = Encrypt("quillraven", QByteArray());
    // Empty content is valid and leaves 8 salt, 2 verifier and 10 code bytes.
    QCOMPARE(empty.Output.size(), 20);
    const TRun back = Decrypt("quillraven", empty.Output);
    QVERIFY(back.Verdict);
    QVERIFY(back.Output.isEmpty());
}

void TestCipher::writeErrorGivesFalse_data() {
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<bool>("encrypting");
    // 100 plain bytes encrypt to 8 + 2 + 100 + 10 bytes.
    QTest::newRow("encrypt: salt") << qint64(0) << true;
    QTest::newRow("encrypt: content") << qint64(10) << true;
    // 110 bytes let salt, verifier and content through, so the write of the 10-byte code is the
    // one that fails.
    QTest::newRow("encrypt: code") << qint64(110) << true;
    // The 100 plain bytes do not fit into 50, so the write fails while the encrypted input itself
    // is intact.
    QTest::newRow("decrypt: content") << qint64(50) << false;
}

void TestCipher::writeErrorGivesFalse() {
    QFETCH(qint64, limit);
    QFETCH(bool, encrypting);
    const QByteArray plain(100, 'p');
    TFailingDevice target(limit);
    TEncryption cipher("quillraven", 262144);
    // For decrypting, the input is first made with a working target, so the write error is the one
    // thing that can go wrong.
    QByteArray input = encrypting ? plain : Encrypt("quillraven", plain).Output;
    QBuffer source(&input);
    source.open(QIODevice::ReadOnly);
    const bool verdict = encrypting ? cipher.EncryptStream(source, target)
                                    : cipher.DecryptStream(source, &target, input.size());
    QVERIFY(!verdict);
    QCOMPARE(cipher.LastFailure(), TCipherFailure::WriteError);
}

void TestCipher::fileWrappers() {
    QTemporaryDir dir;
    const QString plainPath = dir.filePath(QStringLiteral("plain.txt"));
    const QString encPath = dir.filePath(QStringLiteral("dbsettings.dat"));
    const QString outPath = dir.filePath(QStringLiteral("out.txt"));
    const QByteArray plain = ReadAll(DataPath(QStringLiteral("plain/text_crlf.txt")));
    QFile file(plainPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(plain);
    file.close();

    QString error;
    // The steps build on each other: this writes encPath, the next ones read it, and the in-memory
    // encryption further down replaces it.
    QVERIFY2(EncryptSettingsFile(plainPath, encPath, QStringLiteral("quillraven"), &error),
             qPrintable(error));
    QCOMPARE(QFileInfo(encPath).size(), plain.size() + 20);
    QVERIFY2(DecryptSettingsFile(encPath, outPath, QStringLiteral("quillraven"), &error),
             qPrintable(error));
    QCOMPARE(ReadAll(outPath), plain);

    const TSettingsDecryption memory = DecryptSettingsData(encPath, QStringLiteral("quillraven"));
    QVERIFY(memory.Verdict);
    QCOMPARE(memory.Plain, plain);

    // Here the result is the error text, empty on success, whereas the file functions return a
    // bool and fill in the message.
    QVERIFY(EncryptSettingsData("in memory", encPath, QStringLiteral("quillraven")).isEmpty());
    QCOMPARE(DecryptSettingsData(encPath, QStringLiteral("quillraven")).Plain,
             QByteArray("in memory"));

    QVERIFY(!EncryptSettingsFile(dir.filePath(QStringLiteral("absent")), outPath,
                                 QStringLiteral("quillraven"), &error));
    QVERIFY(!error.isEmpty());
    const TSettingsDecryption missing =
        DecryptSettingsData(dir.filePath(QStringLiteral("absent")), QStringLiteral("quillraven"));
    QVERIFY(!missing.Verdict);
    QVERIFY(!missing.Error.isEmpty());
}

void TestCipher::fileWrapperLeavesNothingForRefusedFile_data() {
    QTest::addColumn<QString>("pass");
    QTest::addColumn<QString>("encryptedFile");
    QTest::newRow("wrong pass phrase") << "qwertyuiop1"
                                       << "neg/neg_wrong_password.aes";
    QTest::newRow("bad code") << "qwertyuiop"
                              << "neg/neg_ct_bitflip.aes";
    // This wrong phrase happens to give the same 2-byte verifier, which chance allows about once
    // in 65536. The first check passes, and the authentication code has to refuse the file.
    QTest::newRow("verifier collision") << "qwertyuiop-050128"
                                        << "neg/neg_wrong_password_verifier_collision.aes";
    QTest::newRow("truncated") << "qwertyuiop"
                               << "neg/neg_truncated_19.aes";
}

void TestCipher::fileWrapperLeavesNothingForRefusedFile() {
    QFETCH(QString, pass);
    QFETCH(QString, encryptedFile);
    QTemporaryDir dir;
    const QString outPath = dir.filePath(QStringLiteral("out.txt"));
    QFile old(outPath);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // Older content shows that a refused decryption empties the target instead of leaving it, so
    // it can't be taken for the new result.
    old.write("older plain text");
    old.close();

    QString error;
    QVERIFY(!DecryptSettingsFile(DataPath(encryptedFile), outPath, pass, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(QFileInfo::exists(outPath));
    QCOMPARE(QFileInfo(outPath).size(), 0);
    // Hidden files are listed too, so a temporary file holding refused plain text would be found.
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(left, QStringList{QStringLiteral("out.txt")});

    const TSettingsDecryption memory = DecryptSettingsData(DataPath(encryptedFile), pass);
    QVERIFY(!memory.Verdict);
    // Also holds for the altered file, where the cipher itself does give out content, see
    // flippedBitShowsInOutput. The wrapper has to discard it.
    QVERIFY(memory.Plain.isEmpty());
}

INKRIDER_TEST_MAIN(TestCipher, QCoreApplication)
#include "tst_cipher.moc"

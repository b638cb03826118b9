/*
 * Runs the settings document through TEncryption, either between a file and memory or from file to
 * file, with the pass phrase turned into bytes by one shared function. Decrypted text counts only
 * after the cipher's verdict: the memory route wipes what it holds on a false verdict, and the
 * file route makes a checking pass before a writing pass. Output files are replaced atomically, so
 * a reader meets the old file or a complete new one. Failures come back as translated sentences.
 */
#include "SettingsFile.h"

#include "DocumentText.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <openssl/crypto.h>

namespace {
// OPENSSL_cleanse is used because a compiler may drop an ordinary memset on memory that is not
// read again. It must run before clear, which gives up the buffer.
void Wipe(QByteArray& bytes) {
    if (!bytes.isEmpty())
        OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
    bytes.clear();
}

void SetError(QString* error, const QString& text) {
    if (error)
        *error = text;
}
} // namespace

// Both directions take their key bytes from here; a phrase encoded differently on one side would
// fail the password check on the other.
QByteArray PassPhraseBytes(const QString& passPhrase) {
    return EncodeDocumentText(passPhrase);
}

QString DescribeCipherFailure(TCipherFailure failure) {
    // There is no default case, so a compiler that checks switches can warn when TCipherFailure
    // gains a value.
    switch (failure) {
    case TCipherFailure::None:
        return {};
    case TCipherFailure::BadPassPhrase:
        return QCoreApplication::translate("SettingsFile",
                                           "The pass phrase is longer than 128 bytes.");
    case TCipherFailure::Truncated:
        return QCoreApplication::translate(
            "SettingsFile", "The file is too short: it is truncated or not an encrypted file.");
    case TCipherFailure::VerifierMismatch:
        return QCoreApplication::translate(
            "SettingsFile", "Wrong pass phrase, or the file is damaged (password check failed).");
    case TCipherFailure::MacMismatch:
        return QCoreApplication::translate(
            "SettingsFile", "The file is damaged or was altered (authentication code mismatch).");
    case TCipherFailure::ReadError:
        return QCoreApplication::translate("SettingsFile", "The file could not be read.");
    case TCipherFailure::WriteError:
        return QCoreApplication::translate("SettingsFile", "The output could not be written.");
    case TCipherFailure::CryptoError:
        return QCoreApplication::translate("SettingsFile", "The crypto library failed.");
    }
    return {};
}

// A file that cannot be opened reports ReadError with Qt's reason, and a cipher failure reports
// its own code. In both cases Plain stays empty.
TSettingsDecryption DecryptSettingsData(const QString& sourcePath, const QString& passPhrase) {
    TSettingsDecryption result;
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly)) {
        result.Failure = TCipherFailure::ReadError;
        result.Error = QCoreApplication::translate("SettingsFile", "Cannot open file \"%1\". %2")
                           .arg(sourcePath, source.errorString());
        return result;
    }
    QByteArray plain;
    QBuffer target(&plain);
    target.open(QIODevice::WriteOnly);
    TEncryption cipher(PassPhraseBytes(passPhrase), SettingsBufferSize);
    result.Verdict = cipher.DecryptStream(source, &target, source.size());
    target.close();
    if (result.Verdict) {
        result.Plain = std::move(plain);
    } else {
        Wipe(plain);
        result.Failure = cipher.LastFailure();
        result.Error = DescribeCipherFailure(result.Failure);
    }
    return result;
}

// Encrypts wholly in memory first, so a cipher failure returns before targetPath is touched.
QString EncryptSettingsData(const QByteArray& plain, const QString& targetPath,
                            const QString& passPhrase) {
    QByteArray input = plain;
    QBuffer source(&input);
    source.open(QIODevice::ReadOnly);
    QByteArray encrypted;
    QBuffer target(&encrypted);
    target.open(QIODevice::WriteOnly);
    TEncryption cipher(PassPhraseBytes(passPhrase), SettingsBufferSize);
    const bool ok = cipher.EncryptStream(source, target);
    source.close();
    Wipe(input);
    if (!ok)
        return DescribeCipherFailure(cipher.LastFailure());
    return WriteFileAtomically(targetPath, encrypted);
}

// Opens the source for reading and the target for an all-or-nothing write.
static bool OpenSourceAndTarget(QFile& source, QSaveFile& target, QString* error) {
    if (!source.open(QIODevice::ReadOnly)) {
        SetError(error, QCoreApplication::translate("SettingsFile", "Cannot open file \"%1\". %2")
                            .arg(source.fileName(), source.errorString()));
        return false;
    }
    // With the fallback off, a folder where no temporary file can be created makes open fail
    // instead of the target being overwritten in place.
    target.setDirectWriteFallback(false);
    if (!target.open(QIODevice::WriteOnly)) {
        SetError(error, QCoreApplication::translate("SettingsFile", "Cannot create file \"%1\". %2")
                            .arg(target.fileName(), target.errorString()));
        return false;
    }
    return true;
}

bool DecryptSettingsFile(const QString& sourcePath, const QString& targetPath,
                         const QString& passPhrase, QString* error) {
    QFile source(sourcePath);
    QSaveFile target(targetPath);
    if (!OpenSourceAndTarget(source, target, error))
        return false;
    // First pass checks the code without writing anything; only an authentic file is written.
    TEncryption cipher(PassPhraseBytes(passPhrase), SettingsBufferSize);
    // The null target makes this pass a check only. It moves the source's read position, so the
    // writing pass has to seek back to 0.
    bool verdict = cipher.DecryptStream(source, nullptr, source.size());
    if (verdict)
        verdict = source.seek(0) && cipher.DecryptStream(source, &target, source.size());
    if (!verdict) {
        // Drops whatever the second pass put into the temporary file. The emptying below is a
        // separate atomic write; if that fails too, its reason is appended to the cipher's.
        target.cancelWriting();
        // The target is left empty rather than holding an older or partial plain text.
        const QString emptied = WriteFileAtomically(targetPath, QByteArray());
        SetError(error, DescribeCipherFailure(cipher.LastFailure()) +
                            (emptied.isEmpty() ? QString() : QLatin1Char(' ') + emptied));
        return false;
    }
    if (!target.commit()) {
        SetError(error, QCoreApplication::translate("SettingsFile", "Cannot write file \"%1\". %2")
                            .arg(targetPath, target.errorString()));
        return false;
    }
    SetError(error, QString());
    return true;
}

bool EncryptSettingsFile(const QString& sourcePath, const QString& targetPath,
                         const QString& passPhrase, QString* error) {
    QFile source(sourcePath);
    QSaveFile target(targetPath);
    if (!OpenSourceAndTarget(source, target, error))
        return false;
    TEncryption cipher(PassPhraseBytes(passPhrase), SettingsBufferSize);
    // One pass is enough here, as there is no code to check beforehand. On failure an older target
    // stays as it was, unlike after a failed decryption.
    if (!cipher.EncryptStream(source, target)) {
        target.cancelWriting();
        SetError(error, DescribeCipherFailure(cipher.LastFailure()));
        return false;
    }
    if (!target.commit()) {
        SetError(error, QCoreApplication::translate("SettingsFile", "Cannot write file \"%1\". %2")
                            .arg(targetPath, target.errorString()));
        return false;
    }
    SetError(error, QString());
    return true;
}

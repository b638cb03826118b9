/*
 * Turns clear passwords into sealed, prefixed text and back, using a 32-byte key that comes from
 * the Secret Service or from a key file. Both directions get the key through LoadKey, which looks
 * in the process-wide cache first, then in the Secret Service, then in the file; only the
 * protecting direction lets it make a missing key. Requests to the keychain wait in a nested event
 * loop with a time limit. The cached key, the fall-back state and that limit are shared by all
 * calls, so one call's outcome decides which key the next one uses.
 */
#include "PasswordVault.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTimer>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <qt6keychain/keychain.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The key length of AES-256. ReadKey and LoadKey refuse a stored key of another length, so
// changing this makes existing keys count as damaged.
constexpr int KeySize = 32;
// A sealed value is 12 + 16 = 28 bytes longer than the UTF-8 password: 8 bytes become 36, which is
// 48 base64 characters after the prefix.
constexpr int NonceSize = 12;
constexpr int TagSize = 16;

// Wipes the key when it leaves scope.
struct TKey {
    unsigned char Bytes[KeySize] = {};
    // OPENSSL_cleanse and not memset: a compiler may drop a plain memset on an object that is
    // about to die.
    ~TKey() { OPENSSL_cleanse(Bytes, sizeof Bytes); }
};

using TCipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

QString PrefixText() {
    return QString::fromLatin1(ProtectedPasswordPrefix);
}

// A key file that others may read or change is not trusted with the passwords.
bool CheckKeyFile(const QString& path, QString* error) {
    struct stat info {};
    if (stat(QFile::encodeName(path).constData(), &info) != 0)
        return true; // opening it reports what is wrong
    // stat follows a symbolic link, so the owner and mode checked are those of the file the link
    // leads to, which is also the file ReadKey opens.
    if (info.st_uid != geteuid()) {
        *error =
            QCoreApplication::translate(
                "PasswordVault", "The password key \"%1\" belongs to another user, so it is not "
                                 "used.")
                .arg(path);
        return false;
    }
    // Any group or other bit refuses the file. Mode 0600 or 0400 passes; 0640 leaves 040 after the
    // mask and is reported as mode 640.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        *error =
            QCoreApplication::translate(
                "PasswordVault", "The password key \"%1\" can be read or changed by other users "
                                 "(mode %2), so it is not used. Make it private (chmod 600 \"%1\") "
                                 "or, if no saved password needs it, remove it.")
                .arg(path, QString::number(info.st_mode & 0777, 8));
        return false;
    }
    return true;
}

// Fills key from the key file after CheckKeyFile has accepted it. On false, *error is set and key
// may be partly filled, so callers must not use it. error must not be null.
bool ReadKey(TKey& key, QString* error) {
    if (!CheckKeyFile(VaultKeyPath(), error))
        return false;
    QFile file(VaultKeyPath());
    if (!file.open(QIODevice::ReadOnly)) {
        *error =
            QCoreApplication::translate("PasswordVault", "Cannot read the password key \"%1\": %2")
                .arg(file.fileName(), file.errorString());
        return false;
    }
    const qint64 read = file.read(reinterpret_cast<char*>(key.Bytes), KeySize);
    // The file must hold exactly 32 bytes: with 31 the read comes up short, with 33 the file is
    // not at its end. Even a newline added by an editor makes the key count as damaged.
    if (read != KeySize || !file.atEnd()) {
        *error = QCoreApplication::translate("PasswordVault", "The password key \"%1\" is damaged.")
                     .arg(file.fileName());
        return false;
    }
    return true;
}

// Makes the key file once. It is written whole under a temporary name and linked into place, so
// a second program starting at the same moment either wins or reads the finished key.
bool CreateKey(QString* error) {
    const QString path = VaultKeyPath();
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        *error = QCoreApplication::translate(
                     "PasswordVault", "Cannot create the folder \"%1\" for the password key.")
                     .arg(folder);
        return false;
    }
    // mkpath also succeeds for a folder that is already there, so an existing folder is narrowed
    // to its owner as well.
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The temporary file sits in the key's own folder because a hard link cannot cross file
    // systems.
    QTemporaryFile temp(folder + QStringLiteral("/vault.key.XXXXXX"));
    // QTemporaryFile creates its file with mode 0600.
    if (!temp.open()) {
        *error = QCoreApplication::translate("PasswordVault",
                                             "Cannot create the password key in \"%1\": %2")
                     .arg(folder, temp.errorString());
        return false;
    }
    TKey key;
    if (RAND_bytes(key.Bytes, KeySize) != 1) {
        *error =
            QCoreApplication::translate("PasswordVault", "No random bytes for the password key.");
        return false;
    }
    // flush hands Qt's buffer to the system and fsync has it written to disk. Both come before the
    // link, so the final name is only given to a key that is already stored whole.
    if (temp.write(reinterpret_cast<const char*>(key.Bytes), KeySize) != KeySize || !temp.flush() ||
        fsync(temp.handle()) != 0) {
        *error =
            QCoreApplication::translate("PasswordVault", "Cannot write the password key \"%1\": %2")
                .arg(path, temp.errorString());
        return false;
    }
    // Unlike rename, link does not replace an existing name. EEXIST means another process was
    // first and counts as success, but then the key made here is not the one on disk. That is why
    // callers read the file back with ReadKey and this function hands out no key.
    if (link(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(path).constData()) !=
            0 &&
        errno != EEXIST) {
        *error =
            QCoreApplication::translate("PasswordVault", "Cannot store the password key \"%1\": %2")
                .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true; // the temporary name goes with `temp`
}

// In milliseconds; RunKeychainJob reads it each time it starts to wait.
int SecretServiceTimeoutMs = 30000;

// The key read from the Secret Service, kept for the process so a run asks for it once.
struct TCachedKey {
    bool Valid = false;
    TKey Key;
};

// The static is built at first use, and its TKey is wiped by its destructor when the process exits
// normally.
TCachedKey& CachedKey() {
    static TCachedKey cached;
    return cached;
}

// Gives the key to the caller and to the cache. bytes must point to KeySize bytes. Only keys held
// by the Secret Service may pass through here, because LoadKey reports a cached key as not coming
// from the file.
void UseKey(TKey& key, const unsigned char* bytes) {
    std::memcpy(key.Bytes, bytes, KeySize);
    std::memcpy(CachedKey().Key.Bytes, bytes, KeySize);
    CachedKey().Valid = true;
}

bool SecretServiceRunning() {
    if (qEnvironmentVariable("INKRIDER_KEYCHAIN") == QLatin1String("off"))
        return false;
    const QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusConnectionInterface* dbus = bus.isConnected() ? bus.interface() : nullptr;
    if (!dbus)
        return false;
    const QString name = QStringLiteral("org.freedesktop.secrets");
    if (dbus->isServiceRegistered(name))
        return true;
    // A service that is not running yet but that D-Bus can start on demand counts as present; the
    // first request may then start it.
    const QDBusReply<QStringList> activatable = dbus->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(name);
}

// NotFound and Failed must stay apart. NotFound lets LoadKey make a new key, while after Failed
// the keyring may still hold a key that could not be read, and a new one must not take its place.
enum class TKeychainAnswer { Done, NotFound, Failed };

// Answer starts as Failed, so a job that never finishes already reads as a failure.
struct TKeychainResult {
    bool Finished = false;
    TKeychainAnswer Answer = TKeychainAnswer::Failed;
    QByteArray Data;
    QString Error;
    ~TKeychainResult() { OPENSSL_cleanse(Data.data(), size_t(Data.size())); }
};

// Runs a job until it answers or its time is up. The job deletes itself once it ends, also
// after the time was up; a quitting application leaves the wait at once.
std::shared_ptr<TKeychainResult> RunKeychainJob(QKeychain::Job* job) {
    // The handler shares ownership of the result, and the QPointer turns null once the loop is
    // gone. An answer that comes after the time limit therefore still writes to live memory and
    // quits nothing.
    auto result = std::make_shared<TKeychainResult>();
    QEventLoop loop;
    QPointer<QEventLoop> waiting(&loop);
    job->setAutoDelete(true);
    job->setKey(QString::fromLatin1(VaultKeychainKey));
    QObject::connect(job, &QKeychain::Job::finished, job, [result, waiting](QKeychain::Job* done) {
        result->Finished = true;
        if (done->error() == QKeychain::NoError) {
            result->Answer = TKeychainAnswer::Done;
            // Only a read job brings data; after a write job Data stays empty.
            if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(done))
                result->Data = read->binaryData();
        } else if (done->error() == QKeychain::EntryNotFound) {
            result->Answer = TKeychainAnswer::NotFound;
        } else {
            result->Error = done->errorString();
        }
        if (waiting)
            waiting->quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    job->start();
    // A job may finish inside start(). Its quit() then came before exec() and has no effect, so
    // entering the loop would wait out the whole limit for an answer already here.
    if (!result->Finished) {
        limit.start(SecretServiceTimeoutMs);
        // The application's other events are still delivered during this wait, so code elsewhere
        // can run before the call returns.
        loop.exec();
    }
    // Reached after the time limit and after an early quit of the loop. A limit of 2500 reads as
    // 2.5 seconds in the message.
    if (!result->Finished)
        result->Error =
            QCoreApplication::translate("PasswordVault", "it did not answer within %1 seconds")
                .arg(double(SecretServiceTimeoutMs) / 1000.0);
    return result;
}

// Set once the Secret Service would not keep a new key (locked, its prompt cancelled, no answer,
// none there after all): the key file serves for the rest of the process, so the user is not
// asked again at every save, and is told once where the key is.
struct TKeyringFallback {
    bool Active = false;
    QString Notice;
};

TKeyringFallback& KeyringFallback() {
    static TKeyringFallback fallback;
    return fallback;
}

// The key file, made when missing, in place of the Secret Service that refused with reason.
bool FallBackToKeyFile(TKey& key, const QString& reason, QString* error) {
    const QFileInfo keyFile(VaultKeyPath());
    // exists() is false for a link whose target is missing, although the name is taken.
    // isSymLink() catches that case, so no key is made and ReadKey reports the failure.
    if (!(keyFile.exists() || keyFile.isSymLink()) && !CreateKey(error))
        return false;
    if (!ReadKey(key, error))
        return false;
    TKeyringFallback& fallback = KeyringFallback();
    // Only the first fall-back writes the notice. Later calls pass an empty reason and would
    // otherwise replace the real one, or bring back a notice already taken.
    if (!fallback.Active)
        fallback.Notice =
            QCoreApplication::translate("PasswordVault",
                                        "The desktop's keyring did not keep the password key (%1). "
                                        "Passwords are protected with the key file \"%2\" instead, "
                                        "which only you can read.")
                .arg(reason, VaultKeyPath());
    fallback.Active = true;
    return true;
}

// The key from the Secret Service or the key file. With create, a missing key is made: in the
// Secret Service when one runs and keeps it, in the key file otherwise. fromFile tells which.
bool LoadKey(TKey& key, bool create, QString* error, bool* fromFile = nullptr) {
    bool ignored = false;
    bool& file = fromFile ? *fromFile : ignored;
    file = false;
    if (CachedKey().Valid) {
        std::memcpy(key.Bytes, CachedKey().Key.Bytes, KeySize);
        return true;
    }
    // From here the file counts as the source until the Secret Service has delivered or stored a
    // key.
    file = true;
    const QFileInfo keyFile(VaultKeyPath());
    const bool haveFile = keyFile.exists() || keyFile.isSymLink();
    // While the fall-back is active the Secret Service is not asked again. The exception is
    // opening a password with no key file present: only the keyring could then have the key.
    if (KeyringFallback().Active && (haveFile || create))
        return FallBackToKeyFile(key, QString(), error);
    const bool secretService = SecretServiceRunning();
    if (secretService) {
        const auto read = RunKeychainJob(
            new QKeychain::ReadPasswordJob(QString::fromLatin1(VaultKeychainService)));
        // When protecting, a failed read leads to the key file. When opening, an existing key file
        // is tried without starting the fall-back, and without one the keyring's reason is
        // reported.
        if (read->Answer == TKeychainAnswer::Failed) {
            if (create)
                return FallBackToKeyFile(key, read->Error, error);
            if (haveFile)
                return ReadKey(key, error);
            *error = QCoreApplication::translate(
                         "PasswordVault", "Cannot read the password key from the desktop's Secret "
                                          "Service: %1")
                         .arg(read->Error);
            return false;
        }
        if (read->Answer == TKeychainAnswer::Done) {
            // A keyring entry of the wrong length stops the call even with create set: it is
            // neither overwritten nor passed over in favour of the key file.
            if (read->Data.size() != KeySize) {
                *error = QCoreApplication::translate(
                    "PasswordVault", "The password key in the desktop's Secret Service is "
                                     "damaged.");
                return false;
            }
            file = false;
            UseKey(key, reinterpret_cast<const unsigned char*>(read->Data.constData()));
            return true;
        }
    }
    // A key file made earlier keeps serving, so the passwords protected with it stay readable.
    if (haveFile || !create)
        return ReadKey(key, error);
    if (!secretService)
        return CreateKey(error) && ReadKey(key, error);

    // Reached only when create is set, no key file exists and the Secret Service answered that it
    // has no key. The fresh key is used only after the write succeeded, since a password sealed
    // with an unstored key could not be opened after the process ends.
    TKey fresh;
    if (RAND_bytes(fresh.Bytes, KeySize) != 1) {
        *error =
            QCoreApplication::translate("PasswordVault", "No random bytes for the password key.");
        return false;
    }
    auto* write = new QKeychain::WritePasswordJob(QString::fromLatin1(VaultKeychainService));
    QByteArray data(reinterpret_cast<const char*>(fresh.Bytes), KeySize);
    write->setBinaryData(data);
    OPENSSL_cleanse(data.data(), size_t(data.size()));
    const auto written = RunKeychainJob(write);
    if (written->Answer != TKeychainAnswer::Done)
        return FallBackToKeyFile(key, written->Error, error);
    file = false;
    UseKey(key, fresh.Bytes);
    return true;
}

// The clear bytes of a sealed password under key; false when the key is not its key.
bool OpenSealed(const TKey& key, const QByteArray& sealed, QByteArray& plain) {
    const auto* in = reinterpret_cast<const unsigned char*>(sealed.constData());
    // sealed must hold at least 28 bytes, which UnprotectPassword checks first; less would give a
    // negative size. 36 bytes leave 36 - 12 - 16 = 8 bytes of password.
    const int cipherSize = int(sealed.size()) - NonceSize - TagSize;
    plain = QByteArray(cipherSize, Qt::Uninitialized);
    QByteArray tag = sealed.right(TagSize);
    // The prefix is authenticated along with the text. It must be the same bytes as in
    // ProtectPassword, so changing it makes existing values fail the tag check.
    const QByteArray aad = QByteArray(ProtectedPasswordPrefix);
    TCipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int length = 0;
    int finalLength = 0;
    // The order matters: cipher, nonce length, then key and nonce; the prefix goes in with a null
    // output before the ciphertext; the tag is set before the final call, which compares it. The
    // first failure ends the chain.
    const bool ok =
        ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) == 1 &&
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.Bytes, in) == 1 &&
        EVP_DecryptUpdate(ctx.get(), nullptr, &length,
                          reinterpret_cast<const unsigned char*>(aad.constData()),
                          int(aad.size())) == 1 &&
        EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &length,
                          in + NonceSize, cipherSize) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TagSize, tag.data()) == 1 &&
        EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + length,
                            &finalLength) == 1;
    // GCM writes the decrypted bytes before the tag is checked, so after a failure plain can hold
    // unverified text and must not reach the caller.
    if (!ok) {
        OPENSSL_cleanse(plain.data(), size_t(plain.size()));
        plain.clear();
    }
    return ok;
}
} // namespace

bool VaultUsesSecretService() {
    return SecretServiceRunning();
}

void SetSecretServiceTimeout(int milliseconds) {
    SecretServiceTimeoutMs = milliseconds;
}

// Also resets the fall-back, so a notice that has not been taken yet is lost.
void ForgetSecretServiceKey() {
    OPENSSL_cleanse(CachedKey().Key.Bytes, KeySize);
    CachedKey().Valid = false;
    KeyringFallback() = {};
}

// Taking the notice empties it; a new one can appear only after ForgetSecretServiceKey and another
// fall-back.
QString TakeVaultNotice() {
    return std::exchange(KeyringFallback().Notice, QString());
}

QString VaultKeyPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/inkrider/vault.key");
}

// Looks at the prefix only; whether the rest decodes is checked in UnprotectPassword.
bool IsProtectedPassword(const QString& stored) {
    return stored.startsWith(PrefixText());
}

std::optional<QString> ProtectPassword(const QString& clearPassword, QString* error) {
    QString ignored;
    QString& err = error ? *error : ignored;
    err.clear();
    // An empty password succeeds with an empty text, which is not std::nullopt, and no key is
    // loaded or made for it.
    if (clearPassword.isEmpty())
        return QString();
    TKey key;
    if (!LoadKey(key, true, &err))
        return std::nullopt;

    QByteArray plain = clearPassword.toUtf8();
    // For 8 bytes of text the nonce takes bytes 0 to 11, the ciphertext 12 to 19 and the tag 20 to
    // 35. GCM ciphertext is as long as its text, so no padding is needed.
    QByteArray sealed(NonceSize + plain.size() + TagSize, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    const QByteArray aad = QByteArray(ProtectedPasswordPrefix);
    TCipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int length = 0;
    int finalLength = 0;
    // Each call draws a new random nonce, because GCM must not use one twice under the same key.
    // The same password therefore gives a different text each time. The tag can be fetched only
    // after the final call.
    const bool ok =
        ctx && RAND_bytes(out, NonceSize) == 1 &&
        EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) == 1 &&
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.Bytes, out) == 1 &&
        EVP_EncryptUpdate(ctx.get(), nullptr, &length,
                          reinterpret_cast<const unsigned char*>(aad.constData()),
                          int(aad.size())) == 1 &&
        EVP_EncryptUpdate(ctx.get(), out + NonceSize, &length,
                          reinterpret_cast<const unsigned char*>(plain.constData()),
                          int(plain.size())) == 1 &&
        EVP_EncryptFinal_ex(ctx.get(), out + NonceSize + length, &finalLength) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TagSize,
                            out + NonceSize + plain.size()) == 1;
    OPENSSL_cleanse(plain.data(), size_t(plain.size()));
    if (!ok) {
        err = QCoreApplication::translate("PasswordVault", "The password could not be protected.");
        return std::nullopt;
    }
    return PrefixText() + QString::fromLatin1(sealed.toBase64());
}

QString UnprotectPassword(const QString& stored, QString* error) {
    QString ignored;
    QString& err = error ? *error : ignored;
    err.clear();
    if (!IsProtectedPassword(stored))
        return stored;

    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        stored.mid(PrefixText().size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Decoding stops at a bad character instead of skipping it, so damaged text is reported here
    // and not later as a wrong key. 28 bytes is the least that can hold a nonce and a tag.
    if (!decoded || decoded.decoded.size() < NonceSize + TagSize) {
        err = QCoreApplication::translate("PasswordVault", "The stored password is damaged.");
        return {};
    }
    TKey key;
    bool fromFile = false;
    // create is false: a newly made key could not open an existing value, so a missing key is an
    // error here.
    if (!LoadKey(key, false, &err, &fromFile))
        return {};
    QByteArray plain;
    // A password protected while the keyring refused has the key file's key; one protected
    // before has the keyring's.
    bool ok = OpenSealed(key, decoded.decoded, plain);
    // Tries the other key source once. After a keyring key that is the key file; after a file key
    // it is the keyring, and only while the fall-back is active. The keyring key read here is not
    // cached, so new passwords keep using the file's key.
    if (!ok) {
        TKey other;
        QString ignoredError;
        const QFileInfo keyFile(VaultKeyPath());
        if (!fromFile && keyFile.exists() && ReadKey(other, &ignoredError))
            ok = OpenSealed(other, decoded.decoded, plain);
        else if (fromFile && KeyringFallback().Active && SecretServiceRunning()) {
            const auto read = RunKeychainJob(
                new QKeychain::ReadPasswordJob(QString::fromLatin1(VaultKeychainService)));
            if (read->Answer == TKeychainAnswer::Done && read->Data.size() == KeySize) {
                std::memcpy(other.Bytes, read->Data.constData(), KeySize);
                ok = OpenSealed(other, decoded.decoded, plain);
            }
        }
    }
    // A wrong key and altered data both show up as a tag mismatch, so one message covers both.
    if (!ok) {
        err = QCoreApplication::translate(
            "PasswordVault", "The stored password cannot be unprotected with this user's key.");
        return {};
    }
    const QString clear = QString::fromUtf8(plain);
    OPENSSL_cleanse(plain.data(), size_t(plain.size()));
    return clear;
}

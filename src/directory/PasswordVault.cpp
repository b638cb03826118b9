#include "PasswordVault.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {
constexpr int KeySize = 32;
constexpr int NonceSize = 12;
constexpr int TagSize = 16;

// Wipes the key when it leaves scope.
struct TKey {
    unsigned char Bytes[KeySize] = {};
    ~TKey() { OPENSSL_cleanse(Bytes, sizeof Bytes); }
};

using TCipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

QString PrefixText() {
    return QString::fromLatin1(ProtectedPasswordPrefix);
}

bool ReadKey(TKey& key, QString* error) {
    QFile file(VaultKeyPath());
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot read the password key \"%1\": %2")
                     .arg(file.fileName(), file.errorString());
        return false;
    }
    const qint64 read = file.read(reinterpret_cast<char*>(key.Bytes), KeySize);
    if (read != KeySize || !file.atEnd()) {
        *error = QStringLiteral("The password key \"%1\" is damaged.").arg(file.fileName());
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
        *error =
            QStringLiteral("Cannot create the folder \"%1\" for the password key.").arg(folder);
        return false;
    }
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QTemporaryFile temp(folder + QStringLiteral("/vault.key.XXXXXX"));
    // QTemporaryFile creates its file with mode 0600.
    if (!temp.open()) {
        *error = QStringLiteral("Cannot create the password key in \"%1\": %2")
                     .arg(folder, temp.errorString());
        return false;
    }
    TKey key;
    if (RAND_bytes(key.Bytes, KeySize) != 1) {
        *error = QStringLiteral("No random bytes for the password key.");
        return false;
    }
    if (temp.write(reinterpret_cast<const char*>(key.Bytes), KeySize) != KeySize || !temp.flush() ||
        fsync(temp.handle()) != 0) {
        *error = QStringLiteral("Cannot write the password key \"%1\": %2")
                     .arg(path, temp.errorString());
        return false;
    }
    if (link(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(path).constData()) !=
            0 &&
        errno != EEXIST) {
        *error = QStringLiteral("Cannot store the password key \"%1\": %2")
                     .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true; // the temporary name goes with `temp`
}
} // namespace

QString VaultKeyPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/inkrider/vault.key");
}

bool IsProtectedPassword(const QString& stored) {
    return stored.startsWith(PrefixText());
}

std::optional<QString> ProtectPassword(const QString& clearPassword, QString* error) {
    QString ignored;
    QString& err = error ? *error : ignored;
    err.clear();
    if (clearPassword.isEmpty())
        return QString();
    TKey key;
    if (!QFile::exists(VaultKeyPath()) && !CreateKey(&err))
        return std::nullopt;
    if (!ReadKey(key, &err))
        return std::nullopt;

    QByteArray plain = clearPassword.toUtf8();
    QByteArray sealed(NonceSize + plain.size() + TagSize, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    const QByteArray aad = QByteArray(ProtectedPasswordPrefix);
    TCipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int length = 0;
    int finalLength = 0;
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
        err = QStringLiteral("The password could not be protected.");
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
    if (!decoded || decoded.decoded.size() < NonceSize + TagSize) {
        err = QStringLiteral("The stored password is damaged.");
        return {};
    }
    TKey key;
    if (!ReadKey(key, &err))
        return {};

    const QByteArray& sealed = decoded.decoded;
    const auto* in = reinterpret_cast<const unsigned char*>(sealed.constData());
    const int cipherSize = int(sealed.size()) - NonceSize - TagSize;
    QByteArray plain(cipherSize, Qt::Uninitialized);
    QByteArray tag = sealed.right(TagSize);
    const QByteArray aad = QByteArray(ProtectedPasswordPrefix);
    TCipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int length = 0;
    int finalLength = 0;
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
    if (!ok) {
        OPENSSL_cleanse(plain.data(), size_t(plain.size()));
        err = QStringLiteral("The stored password cannot be unprotected with this user's key.");
        return {};
    }
    const QString clear = QString::fromUtf8(plain);
    OPENSSL_cleanse(plain.data(), size_t(plain.size()));
    return clear;
}

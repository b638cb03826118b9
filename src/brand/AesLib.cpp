/*
 * Encrypts and decrypts a stream in buffer-sized chunks and guards it with an authentication code.
 * Both directions first derive keys from pass phrase and salt in KeySetup, which also resets the
 * counter and starts the HMAC; Transform and MacUpdate then handle the content, and MacFinal
 * closes it. The code covers the encrypted bytes, so encryption transforms before it updates the
 * HMAC and decryption does the reverse. The context carries the keystream position from chunk to
 * chunk, so chunk sizes do not affect the result. Failures are recorded through Fail, and the
 * caller reads them afterwards.
 */
#include "AesLib.h"

#include <QIODevice>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstring>

namespace {
// Part of the file format: another count derives other keys, and existing files could no longer be
// read.
constexpr int Iterations = 1000;
constexpr int BlockSize = 16;
// Counter blocks encrypted per library call: large batches let AES run at full speed.
constexpr qsizetype BatchBlocks = 4096;

// The pass phrase's length in bytes picks the key size: up to 31 bytes give mode 1 with a 16-byte
// key, 32 to 47 give mode 2 with 24, and longer ones mode 3 with 32. The salt is half as long as
// the key, so the file layout depends on this too.
int ModeForLength(qsizetype length) {
    if (length < 32)
        return 1;
    return length < 48 ? 2 : 3;
}

// ECB serves here as the bare block function: Transform feeds it counter blocks, not content, and
// so builds counter mode itself.
const EVP_CIPHER* EcbCipher(int keyLength) {
    switch (keyLength) {
    case 16:
        return EVP_aes_128_ecb();
    case 24:
        return EVP_aes_192_ecb();
    default:
        return EVP_aes_256_ecb();
    }
}

// Reads up to length bytes, retrying short reads; -1 on a device error.
qint64 ReadFully(QIODevice& source, char* data, qint64 length) {
    qint64 total = 0;
    while (total < length) {
        const qint64 got = source.read(data + total, length - total);
        if (got < 0)
            return -1;
        // A read of 0 ends the loop, so a result below length means the end of the data. Both
        // stream methods rely on this to tell an end from a short read.
        if (got == 0)
            break;
        total += got;
    }
    return total;
}

bool WriteAll(QIODevice& target, const char* data, qint64 length) {
    return length == 0 || target.write(data, length) == length;
}
} // namespace

struct TCrypt::TContext {
    EVP_CIPHER_CTX* Aes = nullptr;
    EVP_MAC* MacAlgorithm = nullptr;
    EVP_MAC_CTX* Mac = nullptr;
    // Number of the last counter block used. It is raised before use, so the first block after
    // KeySetup carries 1.
    quint64 Counter = 0;
    unsigned char Keystream[BlockSize] = {};
    // Next unused byte of Keystream; BlockSize means that none is left.
    int Position = BlockSize;
    // Each 16-byte block holds the counter in its first 8 bytes. The other 8 are zeroed once in
    // the constructor and must stay zero, as Transform does not write them.
    QByteArray CounterBlocks;
    QByteArray KeystreamBlocks;

    ~TContext() {
        // The OpenSSL free functions accept null, so a context whose setup was never run or failed
        // halfway can be destroyed as well.
        EVP_CIPHER_CTX_free(Aes);
        EVP_MAC_CTX_free(Mac);
        EVP_MAC_free(MacAlgorithm);
        // Keystream is as sensitive as the content: XORed with the encrypted bytes it gives the
        // plain ones.
        OPENSSL_cleanse(Keystream, sizeof Keystream);
        if (!KeystreamBlocks.isEmpty())
            OPENSSL_cleanse(KeystreamBlocks.data(), size_t(KeystreamBlocks.size()));
    }
};

// The buffer gets at least one byte. With a size of 0 the encryption loop would read 0 bytes, find
// that this is not less than the buffer size, and never end.
TCrypt::TCrypt(const QByteArray& passPhrase, qsizetype bufferSize)
    : FPassPhrase(passPhrase), FBuffer(std::max<qsizetype>(bufferSize, 1), '\0'),
      FMode(ModeForLength(passPhrase.size())), FBufferSize(std::max<qsizetype>(bufferSize, 1)),
      FContext(std::make_unique<TContext>()) {
    FContext->CounterBlocks = QByteArray(BatchBlocks * BlockSize, '\0');
    FContext->KeystreamBlocks = QByteArray(BatchBlocks * BlockSize, '\0');
}

TCrypt::~TCrypt() {
    if (!FPassPhrase.isEmpty())
        OPENSSL_cleanse(FPassPhrase.data(), size_t(FPassPhrase.size()));
    // After a decryption the buffer still holds plain text from the last chunks.
    OPENSSL_cleanse(FBuffer.data(), size_t(FBuffer.size()));
}

bool TCrypt::Fail(TCipherFailure failure) {
    FLastFailure = failure;
    return false;
}

// One derivation yields three parts in a row: the AES key, the HMAC key and the verifier. In mode
// 1 these are bytes 0 to 15, 16 to 31 and 32 to 33 of 34. It must run before each stream, since it
// also sets the counter and the HMAC back to their start.
bool TCrypt::KeySetup(const QByteArray& salt, QByteArray& verifier) {
    const int keyLength = KeyLength();
    QByteArray material(2 * keyLength + VerifierLength, '\0');
    if (PKCS5_PBKDF2_HMAC(FPassPhrase.constData(), int(FPassPhrase.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()), Iterations, EVP_sha1(), int(material.size()),
                          reinterpret_cast<unsigned char*>(material.data())) != 1)
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(material.constData());

    TContext& c = *FContext;
    c.Counter = 0;
    c.Position = BlockSize;
    if (!c.Aes)
        c.Aes = EVP_CIPHER_CTX_new();
    bool ok = c.Aes &&
              EVP_EncryptInit_ex(c.Aes, EcbCipher(keyLength), nullptr, bytes, nullptr) == 1 &&
              EVP_CIPHER_CTX_set_padding(c.Aes, 0) == 1;

    if (ok && !c.MacAlgorithm)
        c.MacAlgorithm = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    // The HMAC context is made anew for each stream, while the AES context and the fetched
    // algorithm are kept for reuse.
    EVP_MAC_CTX_free(c.Mac);
    c.Mac = c.MacAlgorithm ? EVP_MAC_CTX_new(c.MacAlgorithm) : nullptr;
    char digest[] = "SHA1";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                 OSSL_PARAM_construct_end()};
    ok = ok && c.Mac && EVP_MAC_init(c.Mac, bytes + keyLength, size_t(keyLength), params) == 1;

    verifier = material.mid(2 * keyLength, VerifierLength);
    // Wiped only now: the AES and HMAC setup above read their keys from this memory.
    OPENSSL_cleanse(material.data(), size_t(material.size()));
    return ok;
}

// Works in place, and the same call encrypts and decrypts. It first uses up keystream left by the
// previous call, then makes new blocks in batches of up to 4096, which is 65536 bytes. For 20
// bytes on a fresh context it makes blocks 1 and 2, uses 4 bytes of the second and keeps that
// block; the next call goes on at its byte 4.
bool TCrypt::Transform(char* data, qsizetype length) {
    TContext& c = *FContext;
    qsizetype i = 0;
    while (i < length && c.Position < BlockSize)
        data[i++] ^= char(c.Keystream[c.Position++]);
    while (i < length) {
        const qsizetype remaining = length - i;
        // Rounds up, so a last piece of 1 to 15 bytes still gets a full block of keystream.
        const qsizetype blocks = std::min(BatchBlocks, (remaining + BlockSize - 1) / BlockSize);
        auto* counters = reinterpret_cast<unsigned char*>(c.CounterBlocks.data());
        auto* stream = reinterpret_cast<unsigned char*>(c.KeystreamBlocks.data());
        for (qsizetype b = 0; b < blocks; ++b) {
            ++c.Counter;
            quint64 value = c.Counter;
            // Lowest byte first: counter 256 is stored as 0, 1 and then six zeros. A different
            // byte order would make existing files unreadable from the first block on.
            for (int k = 0; k < 8; ++k, value >>= 8)
                counters[b * BlockSize + k] = static_cast<unsigned char>(value & 0xFF);
        }
        int produced = 0;
        if (EVP_EncryptUpdate(c.Aes, stream, &produced, counters, int(blocks * BlockSize)) != 1 ||
            produced != int(blocks * BlockSize))
            return false;
        const qsizetype take = std::min(remaining, blocks * BlockSize);
        qsizetype k = 0;
        // XORs eight bytes at a time; memcpy is used because neither address need be aligned for a
        // 64-bit value. The loop after it handles the last 0 to 7 bytes.
        for (; k + 8 <= take; k += 8) {
            quint64 a, s;
            std::memcpy(&a, data + i + k, 8);
            std::memcpy(&s, stream + k, 8);
            a ^= s;
            std::memcpy(data + i + k, &a, 8);
        }
        for (; k < take; ++k)
            data[i + k] ^= char(stream[k]);
        i += take;
        // A partly used last block carries over to the next call.
        const qsizetype used = take % BlockSize;
        if (used != 0) {
            std::memcpy(c.Keystream, stream + (take - used), BlockSize);
            c.Position = int(used);
        } else {
            c.Position = BlockSize;
        }
    }
    return true;
}

bool TCrypt::MacUpdate(const char* data, qsizetype length) {
    return length == 0 ||
           EVP_MAC_update(FContext->Mac, reinterpret_cast<const unsigned char*>(data),
                          size_t(length)) == 1;
}

// SHA-1 gives 20 bytes, of which the file keeps the first 10. An empty result stands for failure,
// so callers check the size before they use the bytes.
QByteArray TCrypt::MacFinal() {
    unsigned char out[EVP_MAX_MD_SIZE];
    size_t length = 0;
    if (EVP_MAC_final(FContext->Mac, out, &length, sizeof out) != 1 || length < MacLength)
        return {};
    return QByteArray(reinterpret_cast<const char*>(out), MacLength);
}

// The count sets where the content ends and the code begins, so source may hold more data after
// it. Without a target the stream is still checked in full. In mode 1 the smallest valid count is
// 20: 8 salt, 2 verifier, 10 code and no content.
bool TCrypt::DecryptStream(QIODevice& source, QIODevice* target, qint64 count) {
    ClearFailure();
    if (FPassPhrase.size() > MaxPassPhraseLength)
        return Fail(TCipherFailure::BadPassPhrase);
    const int saltLength = SaltLength();
    if (count < saltLength + VerifierLength + MacLength)
        return Fail(TCipherFailure::Truncated);

    QByteArray salt(saltLength, '\0');
    QByteArray stored(VerifierLength, '\0');
    qint64 got = ReadFully(source, salt.data(), saltLength);
    if (got < 0)
        return Fail(TCipherFailure::ReadError);
    if (got < saltLength)
        return Fail(TCipherFailure::Truncated);
    QByteArray verifier;
    if (!KeySetup(salt, verifier))
        return Fail(TCipherFailure::CryptoError);
    got = ReadFully(source, stored.data(), VerifierLength);
    if (got < 0)
        return Fail(TCipherFailure::ReadError);
    if (got < VerifierLength)
        return Fail(TCipherFailure::Truncated);
    // Stops most wrong pass phrases before anything is written to target. With two bytes about one
    // wrong phrase in 65536 gets past here; the code at the end then has to catch it.
    if (stored != verifier)
        return Fail(TCipherFailure::VerifierMismatch);

    qint64 remaining = count - saltLength - VerifierLength - MacLength;
    while (remaining > 0) {
        const qint64 want = std::min<qint64>(FBufferSize, remaining);
        got = ReadFully(source, FBuffer.data(), want);
        if (got < 0)
            return Fail(TCipherFailure::ReadError);
        // A chunk shorter than wanted is still processed; the missing rest shows up here as a read
        // of 0 in the next round.
        if (got == 0)
            return Fail(TCipherFailure::Truncated);
        // The HMAC must see the encrypted bytes, and Transform overwrites them in the buffer, so
        // this order is fixed.
        if (!MacUpdate(FBuffer.constData(), got) || !Transform(FBuffer.data(), got))
            return Fail(TCipherFailure::CryptoError);
        if (target && !WriteAll(*target, FBuffer.constData(), got))
            return Fail(TCipherFailure::WriteError);
        remaining -= got;
    }

    const QByteArray mac = MacFinal();
    if (mac.size() != MacLength)
        return Fail(TCipherFailure::CryptoError);
    QByteArray storedMac(MacLength, '\0');
    got = ReadFully(source, storedMac.data(), MacLength);
    if (got < 0)
        return Fail(TCipherFailure::ReadError);
    if (got < MacLength)
        return Fail(TCipherFailure::Truncated);
    // Compares in constant time, so the duration does not tell how many leading bytes matched.
    if (CRYPTO_memcmp(mac.constData(), storedMac.constData(), MacLength) != 0)
        return Fail(TCipherFailure::MacMismatch);
    return true;
}

TEncryption::TEncryption(const QByteArray& passPhrase, qsizetype bufferSize)
    : TCrypt(passPhrase, bufferSize) {}

TEncryption::~TEncryption() = default;

// The salt must be new for each file: the counter starts at 1 every time, so the same pass phrase
// and salt would give two files the same keystream.
bool TEncryption::EncryptStream(QIODevice& source, QIODevice& target) {
    // The operating system's generator stands in for a home-made salt pool.
    QByteArray salt(SaltLength(), '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), int(salt.size())) != 1)
        return Fail(TCipherFailure::CryptoError);
    return EncryptStreamWithSalt(source, target, salt);
}

// The result is longer than the content by salt, verifier and code: 100 bytes become 120 in mode
// 1. After a failure target may hold an incomplete file, which the caller has to discard.
bool TEncryption::EncryptStreamWithSalt(QIODevice& source, QIODevice& target,
                                        const QByteArray& salt) {
    ClearFailure();
    if (FPassPhrase.size() > MaxPassPhraseLength)
        return Fail(TCipherFailure::BadPassPhrase);
    if (salt.size() != SaltLength())
        return Fail(TCipherFailure::CryptoError);
    QByteArray verifier;
    if (!KeySetup(salt, verifier))
        return Fail(TCipherFailure::CryptoError);
    if (!WriteAll(target, salt.constData(), salt.size()) ||
        !WriteAll(target, verifier.constData(), verifier.size()))
        return Fail(TCipherFailure::WriteError);

    const qint64 bufferSize = BufferSize();
    for (;;) {
        const qint64 got = ReadFully(source, FBuffer.data(), bufferSize);
        if (got < 0)
            return Fail(TCipherFailure::ReadError);
        if (!Transform(FBuffer.data(), got) || !MacUpdate(FBuffer.constData(), got))
            return Fail(TCipherFailure::CryptoError);
        if (!WriteAll(target, FBuffer.constData(), got))
            return Fail(TCipherFailure::WriteError);
        // A chunk below the buffer size is the last one. Content that fills its last buffer
        // exactly needs one more round with 0 bytes, which Transform, MacUpdate and WriteAll
        // accept: 8192 bytes with a 4096-byte buffer take three reads.
        if (got < bufferSize)
            break;
    }
    const QByteArray mac = MacFinal();
    if (mac.size() != MacLength)
        return Fail(TCipherFailure::CryptoError);
    if (!WriteAll(target, mac.constData(), mac.size()))
        return Fail(TCipherFailure::WriteError);
    return true;
}

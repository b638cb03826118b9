#pragma once
// The settings file cipher: PBKDF2-HMAC-SHA1 keys, AES in counter mode with a little-endian
// counter, and a 10-byte HMAC-SHA1 code; the layout of one WinZip AES entry's data.
//   salt (S) | verifier (2) | encrypted content (N) | authentication code (10)

#include <QByteArray>
#include <memory>

class QIODevice;

// Why the last stream operation ended with false.
enum class TCipherFailure {
    None,
    BadPassPhrase, // longer than 128 bytes
    Truncated,     // shorter than salt + verifier + code, or ended early
    VerifierMismatch,
    MacMismatch,
    ReadError,
    WriteError,
    CryptoError, // the crypto library refused an operation
};

class TCrypt {
public:
    static constexpr qsizetype MaxPassPhraseLength = 128;
    static constexpr int VerifierLength = 2;
    static constexpr int MacLength = 10;

    TCrypt(const QByteArray& passPhrase, qsizetype bufferSize);
    virtual ~TCrypt();
    TCrypt(const TCrypt&) = delete;
    TCrypt& operator=(const TCrypt&) = delete;

    int Mode() const { return FMode; } // 1, 2 or 3 by the pass phrase's length
    int KeyLength() const { return 8 + 8 * FMode; }
    int SaltLength() const { return KeyLength() / 2; }
    qsizetype BufferSize() const { return FBufferSize; }

    // Reads one encrypted file of `count` bytes from source. Decrypted bytes go to target (when
    // given) before the code is checked, so after a MacMismatch the target holds unauthenticated
    // data: callers that must not see it decrypt into memory first.
    bool DecryptStream(QIODevice& source, QIODevice* target, qint64 count);

    TCipherFailure LastFailure() const { return FLastFailure; }

protected:
    // Derives the keys for salt, resets the counter and starts the HMAC; fills verifier.
    bool KeySetup(const QByteArray& salt, QByteArray& verifier);
    // XORs data with the keystream, which runs on across calls.
    bool Transform(char* data, qsizetype length);
    bool MacUpdate(const char* data, qsizetype length);
    QByteArray MacFinal();
    bool Fail(TCipherFailure failure);
    void ClearFailure() { FLastFailure = TCipherFailure::None; }

    QByteArray FPassPhrase;
    QByteArray FBuffer;

private:
    struct TContext;
    int FMode = 1;
    qsizetype FBufferSize = 0;
    std::unique_ptr<TContext> FContext;
    TCipherFailure FLastFailure = TCipherFailure::None;
};

class TEncryption : public TCrypt {
public:
    TEncryption(const QByteArray& passPhrase, qsizetype bufferSize);
    ~TEncryption() override;

    // Encrypts source from its current position to its end under a fresh random salt.
    bool EncryptStream(QIODevice& source, QIODevice& target);
    // The same with a given salt of SaltLength() bytes: reproduces known files in tests.
    bool EncryptStreamWithSalt(QIODevice& source, QIODevice& target, const QByteArray& salt);
};

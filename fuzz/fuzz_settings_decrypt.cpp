// The settings cipher's decrypt on arbitrary bytes, in memory, under a fixed pass phrase.
// Chunking must never change the verdict or the output, and a stream that ends before the
// count it announced is refused.
#include "AesLib.h"
#include "InstallationSettings.h"
#include "SettingsFile.h"

#include <QBuffer>
#include <cstddef>
#include <cstdint>

namespace {
struct TOutcome {
    bool Verdict = false;
    TCipherFailure Failure = TCipherFailure::None;
    QByteArray Plain;
};

TOutcome Decrypt(const QByteArray& encrypted, qsizetype bufferSize, qint64 count) {
    QByteArray input = encrypted;
    QBuffer source(&input);
    source.open(QIODevice::ReadOnly);
    TOutcome outcome;
    QBuffer target(&outcome.Plain);
    target.open(QIODevice::WriteOnly);
    TCrypt cipher(PassPhraseBytes(QString::fromLatin1(DefaultSettingsPassPhrase)), bufferSize);
    outcome.Verdict = cipher.DecryptStream(source, &target, count);
    outcome.Failure = cipher.LastFailure();
    return outcome;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray encrypted(reinterpret_cast<const char*>(data), qsizetype(size));
    const qint64 count = encrypted.size();
    constexpr qint64 Overhead = 8 + TCrypt::VerifierLength + TCrypt::MacLength;

    const TOutcome whole = Decrypt(encrypted, SettingsBufferSize, count);
    if (whole.Verdict != (whole.Failure == TCipherFailure::None))
        __builtin_trap();
    if (count < Overhead && (whole.Verdict || whole.Failure != TCipherFailure::Truncated))
        __builtin_trap();
    // Past the verifier every data byte is decrypted, authenticated or not.
    const bool pastVerifier = whole.Verdict || whole.Failure == TCipherFailure::MacMismatch;
    if (pastVerifier && whole.Plain.size() != count - Overhead)
        __builtin_trap();
    if (!pastVerifier && !whole.Plain.isEmpty())
        __builtin_trap();

    const TOutcome chunked = Decrypt(encrypted, 7, count);
    if (chunked.Verdict != whole.Verdict || chunked.Failure != whole.Failure ||
        chunked.Plain != whole.Plain)
        __builtin_trap();

    const TOutcome shortStream = Decrypt(encrypted, 7, count + 5);
    if (shortStream.Verdict)
        __builtin_trap();
    return 0;
}

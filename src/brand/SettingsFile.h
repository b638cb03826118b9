#pragma once
// The settings file wrappers: whole files through the cipher with a 262144-byte buffer.
// Plain settings never touch the disk on the way in: they are decrypted into memory, and a
// target file is written only once the authentication code has matched.

#include "AesLib.h"

#include <QByteArray>
#include <QString>

inline constexpr qsizetype SettingsBufferSize = 262144;

struct TSettingsDecryption {
    bool Verdict = false; // verifier and authentication code both matched
    QByteArray Plain;     // the plain content; empty unless Verdict
    TCipherFailure Failure = TCipherFailure::None;
    QString Error; // why Verdict is false, for people
};

// The pass phrase as the bytes the cipher uses (Windows-1252, UTF-8 beyond it).
QByteArray PassPhraseBytes(const QString& passPhrase);
QString DescribeCipherFailure(TCipherFailure failure);

TSettingsDecryption DecryptSettingsData(const QString& sourcePath, const QString& passPhrase);
// Encrypts plain under a fresh salt and replaces targetPath atomically; an error text or empty.
QString EncryptSettingsData(const QByteArray& plain, const QString& targetPath,
                            const QString& passPhrase);

// File to file. On a false verdict the target is left empty (created or truncated), never
// holding unauthenticated plain text.
bool DecryptSettingsFile(const QString& sourcePath, const QString& targetPath,
                         const QString& passPhrase, QString* error = nullptr);
bool EncryptSettingsFile(const QString& sourcePath, const QString& targetPath,
                         const QString& passPhrase, QString* error = nullptr);

#pragma once
// Passwords at rest: AES-256-GCM with a per-user key in a key file only the user can read
// (GenericConfigLocation/inkrider/vault.key, mode 0600, made at the first protect).
// A protected value is "vault1:" + base64(nonce | ciphertext | tag); anything else is a value
// stored in clear and is given back unchanged.

#include <QString>
#include <optional>

inline constexpr const char* ProtectedPasswordPrefix = "vault1:";

// The text to store for a clear password; empty stays empty. std::nullopt with *error when the
// key cannot be made or read: the caller then stores nothing.
std::optional<QString> ProtectPassword(const QString& clearPassword, QString* error = nullptr);

// The clear password of a stored text. A protected value that cannot be opened (another user's
// key, damaged text, key file gone) gives the empty text and sets *error.
QString UnprotectPassword(const QString& stored, QString* error = nullptr);

bool IsProtectedPassword(const QString& stored);

// Where the key lives for the current user.
QString VaultKeyPath();

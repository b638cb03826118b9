#pragma once
// Passwords at rest: AES-256-GCM with a per-user key, made at the first protect and kept in the
// desktop's Secret Service where one runs, otherwise in a key file only the user can read
// (GenericConfigLocation/inkrider/vault.key, mode 0600). A key file that exists keeps serving
// when the Secret Service has no key, so passwords protected with it stay readable; one that
// others may read is refused, never used. INKRIDER_KEYCHAIN=off keeps the key in the file.
// A Secret Service that will not keep or give a new key (locked, its prompt cancelled, no
// answer) never stops a save: the key file serves instead, for the rest of the process, and
// TakeVaultNotice says so once. Passwords protected with either key stay readable.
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

// Where the key file lives for the current user.
QString VaultKeyPath();

// True when the key is (or would be) kept in the desktop's Secret Service.
bool VaultUsesSecretService();
// How long the Secret Service may take to answer (30 s unless set).
void SetSecretServiceTimeout(int milliseconds);
// The key read from the Secret Service is kept for the process; this drops it (and a fall-back
// to the key file), so the next use asks the Secret Service again.
void ForgetSecretServiceKey();

// Once after the key file took the Secret Service's place: where the key is kept and why;
// otherwise empty.
QString TakeVaultNotice();

// Where the key is kept in the Secret Service.
inline constexpr const char* VaultKeychainService = "inkrider";
inline constexpr const char* VaultKeychainKey = "vault-key";

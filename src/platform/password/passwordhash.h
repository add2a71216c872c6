#pragma once

#include <QByteArray>
#include <QString>

// Operator passwords are kept only as libsodium's Argon2id strings ("$argon2id$v=19$m=...").
// Passwords are short digit strings, so every guess has to cost time and memory.
// Hashes of the earlier form "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>" are still
// accepted, and the login replaces them by the new form.
namespace password {

// One guess costs about a tenth of a second and 64 MiB: bearable at a login, costly in bulk.
QString hashPassword(const QString &password);

// The text must be exactly the one hashed ("0123" is not "123"). A stored value of any other
// form never matches. Compares in constant time.
bool verifyPassword(const QString &password, const QString &stored);

// True when a stored hash that matched is not of the current form and cost, and should be
// written again with hashPassword().
bool needsRehash(const QString &stored);

// The earlier form's key derivation, kept to check hashes stored before the change.
QByteArray
pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations, int length = 32);

} // namespace password

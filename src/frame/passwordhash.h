#pragma once

#include <QByteArray>
#include <QString>

// Operator passwords are kept only as salted PBKDF2-HMAC-SHA256 hashes in the text form
// "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>".
namespace password {

// Slow enough to make guessing a stolen table costly, fast enough for a login.
constexpr int defaultIterations = 100000;

QByteArray
pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations, int length = 32);

// A fresh random salt every time, so equal passwords give different texts.
QString hashPassword(const QString &password, int iterations = defaultIterations);

// The text must be exactly the one hashed ("0123" is not "123"). A stored value of any other
// form never matches. Compares in constant time.
bool verifyPassword(const QString &password, const QString &stored);

} // namespace password

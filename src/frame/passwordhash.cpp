/*
 * Hashes and checks operator passwords. hashPassword draws a salt, derives the hash with
 * pbkdf2Sha256 and joins scheme, count, salt and hash with '$'. verifyPassword splits that text,
 * rejects any malformed field, then re-derives the hash with the stored salt, count and length. It
 * compares the result in constant time.
 */
#include "frame/passwordhash.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>

namespace password {
namespace {

const QString scheme = QStringLiteral("pbkdf2-sha256");
constexpr int saltLength = 16;
// A stored iteration count beyond this is not ours and would only stall the login.
constexpr int maxIterations = 10000000;

bool equalInConstantTime(const QByteArray &a, const QByteArray &b)
{
    // Differing lengths return early; only the length, not the content, shows in the timing.
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    // Every byte pair is ORed into the difference, so the loop runs the full length wherever the
    // first mismatch lies.
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace

QByteArray
pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations, int length)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    QByteArray derived;
    // Each pass appends one 32-byte block, keyed by a 4-byte big-endian counter starting at 1. For
    // example, a length of 40 takes blocks 1 and 2 (64 bytes), and the result is truncated to 40.
    for (quint32 block = 1; derived.size() < length; ++block) {
        QByteArray counter(4, '\0');
        counter[0] = char((block >> 24) & 0xff);
        counter[1] = char((block >> 16) & 0xff);
        counter[2] = char((block >> 8) & 0xff);
        counter[3] = char(block & 0xff);
        mac.reset();
        mac.addData(salt);
        mac.addData(counter);
        QByteArray u = mac.result();
        QByteArray t = u;
        // Runs iterations - 1 more rounds, XORing each into t. With an iterations value of 1, t is
        // just the first MAC.
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (qsizetype k = 0; k < t.size(); ++k)
                t[k] = char(t[k] ^ u[k]);
        }
        derived += t;
    }
    derived.truncate(length);
    return derived;
}

QString hashPassword(const QString &password, int iterations)
{
    QByteArray salt(saltLength, '\0');
    // Fills 16 / 4 = 4 words, so saltLength must stay a multiple of four.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()),
                                          saltLength / int(sizeof(quint32)));
    const QByteArray hash = pbkdf2Sha256(password.toUtf8(), salt, iterations);
    return QStringList{scheme,
                       QString::number(iterations),
                       QString::fromLatin1(salt.toBase64()),
                       QString::fromLatin1(hash.toBase64())}
        .join(QLatin1Char('$'));
}

bool verifyPassword(const QString &password, const QString &stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    // A value of any other form, such as a bare number, splits into the wrong field count and
    // never matches.
    if (parts.size() != 4 || parts[0] != scheme)
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1 || iterations > maxIterations)
        return false;
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(),
                                                     QByteArray::AbortOnBase64DecodingErrors);
    const auto hash = QByteArray::fromBase64Encoding(parts[3].toLatin1(),
                                                     QByteArray::AbortOnBase64DecodingErrors);
    // An empty stored hash would derive zero bytes and compare equal for any password. 64 bytes is
    // two blocks.
    if (!salt || !hash || hash.decoded.isEmpty() || hash.decoded.size() > 64)
        return false;
    const QByteArray computed
        = pbkdf2Sha256(password.toUtf8(), salt.decoded, iterations, int(hash.decoded.size()));
    return equalInConstantTime(computed, hash.decoded);
}

} // namespace password

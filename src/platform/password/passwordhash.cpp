/*
 * Hashes and checks operator passwords in libsodium's Argon2id string form and still checks the
 * older PBKDF2-SHA256 form. verifyPassword and needsRehash first split the stored value on '$'.
 * Four parts that begin with the legacy scheme go to the PBKDF2 check; anything else must pass
 * fitsSodium before libsodium reads it. requireSodium runs before every libsodium call.
 */
#include "platform/password/passwordhash.h"

#include "platform/error.h"

#include <QMessageAuthenticationCode>
#include <QStringList>

#include <sodium.h>

namespace password {
namespace {

const QString legacyScheme = QStringLiteral("pbkdf2-sha256");
// A stored iteration count beyond this is not ours and would only stall the login.
constexpr int maxLegacyIterations = 10000000;

// Hashing and the rehash test use the same limits, so a hash made with other limits is reported as
// needing a rehash.
constexpr unsigned long long opsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t memLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

void requireSodium()
{
    // sodium_init() is safe to call again, but once is enough; a static is initialised once
    // even when two threads arrive together.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw Error(QStringLiteral("密码模块 libsodium 无法初始化"));
}

bool equalInConstantTime(const QByteArray &a, const QByteArray &b)
{
    // Lengths are compared openly; only buffers of equal length reach sodium_memcmp.
    if (a.size() != b.size())
        return false;
    return sodium_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

bool verifyLegacy(const QString &password, const QStringList &parts)
{
    bool ok = false;
    // isLegacy has ensured four parts: scheme, iteration count, salt and hash.
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1 || iterations > maxLegacyIterations)
        return false;
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(),
                                                     QByteArray::AbortOnBase64DecodingErrors);
    const auto hash = QByteArray::fromBase64Encoding(parts[3].toLatin1(),
                                                     QByteArray::AbortOnBase64DecodingErrors);
    // Both fields must be valid base64. The stored hash's length, 1 to 64 bytes, sets how many
    // bytes are derived, so the comparison always sees equal lengths.
    if (!salt || !hash || hash.decoded.isEmpty() || hash.decoded.size() > 64)
        return false;
    const QByteArray computed
        = pbkdf2Sha256(password.toUtf8(), salt.decoded, iterations, int(hash.decoded.size()));
    return equalInConstantTime(computed, hash.decoded);
}

bool isLegacy(const QString &stored, QStringList *parts)
{
    *parts = stored.split(QLatin1Char('$'));
    return parts->size() == 4 && parts->at(0) == legacyScheme;
}

// libsodium wants the stored text NUL-terminated and shorter than its buffer.
bool fitsSodium(const QByteArray &stored)
{
    return !stored.isEmpty() && stored.size() < qsizetype(crypto_pwhash_STRBYTES)
           && stored.startsWith(crypto_pwhash_STRPREFIX) && !stored.contains('\0');
}

} // namespace

QString hashPassword(const QString &password)
{
    requireSodium();
    const QByteArray text = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, text.constData(), size_t(text.size()), opsLimit, memLimit) != 0)
        throw Error(QStringLiteral("内存不足，无法计算密码的散列值"));
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString &password, const QString &stored)
{
    QStringList parts;
    if (isLegacy(stored, &parts))
        return verifyLegacy(password, parts);
    requireSodium();
    const QByteArray hash = stored.toLatin1();
    // A stored value with characters outside Latin-1 would change when converted by toLatin1, and
    // the round trip rejects it.
    if (!fitsSodium(hash) || stored != QString::fromLatin1(hash))
        return false;
    const QByteArray text = password.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), text.constData(), size_t(text.size())) == 0;
}

bool needsRehash(const QString &stored)
{
    QStringList parts;
    if (isLegacy(stored, &parts))
        return true;
    requireSodium();
    const QByteArray hash = stored.toLatin1();
    if (!fitsSodium(hash))
        return true;
    return crypto_pwhash_str_needs_rehash(hash.constData(), opsLimit, memLimit) != 0;
}

QByteArray
pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations, int length)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    QByteArray derived;
    // Each block is the HMAC of the salt followed by the 4-byte big-endian block number. The HMAC
    // is then applied again iterations−1 times, and each result is XORed into t. Blocks of 32
    // bytes are added until length is reached: a length of 40 takes two blocks and drops the last
    // 24 bytes.
    for (quint32 block = 1; derived.size() < length; ++block) {
        QByteArray counter(4, '\0');
        counter[0] = char((block >> 24) & 0xff);
        counter[1] = char((block >> 16) & 0xff);
        counter[2] = char((block >> 8) & 0xff);
        counter[3] = char(block & 0xff);
        // reset() clears only the data fed so far; the key, here the password, stays set.
        mac.reset();
        mac.addData(salt);
        mac.addData(counter);
        QByteArray u = mac.result();
        QByteArray t = u;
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

} // namespace password

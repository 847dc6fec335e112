/*
 * Derives password hashes with PBKDF2 over HMAC-SHA256 and stores them as one text of four fields
 * separated by dollar signs: scheme, iterations, salt and hash. hash() draws a random salt and
 * hashWithSalt() builds the text. verify() takes it apart with parse(), derives again with the
 * stored salt and count, and compares. Because the count travels with each hash, changing the
 * default leaves existing hashes valid.
 */
#include "kpasswordhash.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>

#include <atomic>

const char *const KPasswordHash::scheme = "pbkdf2-sha256";
const int KPasswordHash::defaultIterations = 120000;
// parse() rejects counts outside these two limits. Raising the minimum or lowering the maximum
// therefore makes stored hashes beyond the new limit unverifiable.
const int KPasswordHash::minIterations = 1000;
const int KPasswordHash::maxIterations = 500000;
const int KPasswordHash::saltLength = 16;
const int KPasswordHash::hashLength = 32;

QByteArray KPasswordHash::pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations,
                                       int keyLength)
{
    if (iterations < 1 || keyLength < 1)
        return QByteArray();
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    QByteArray derived;
    // Room for the last block, which can run past keyLength by up to 31 bytes.
    derived.reserve(keyLength + 32);
    // Each block gives 32 bytes and is numbered from 1, as PBKDF2 requires. A 32-byte key takes
    // one block; 40 bytes would take two, with the 64 bytes cut to 40 at the end.
    for (quint32 block = 1; derived.size() < keyLength; ++block) {
        // The block number goes in as four bytes, highest first, whatever the byte order of the
        // machine.
        const char counter[4] = {char((block >> 24) & 0xff), char((block >> 16) & 0xff),
                                 char((block >> 8) & 0xff), char(block & 0xff)};
        // Clears the message but keeps the password as key.
        mac.reset();
        mac.addData(salt);
        mac.addData(counter, 4);
        QByteArray u = mac.result();
        QByteArray t = u;
        // Starts at 1 because the first round is already in t. With 1000 iterations the loop runs
        // 999 times, each round hashing the previous result and folding it into t by XOR.
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            char *tp = t.data();
            const char *up = u.constData();
            for (int j = 0; j < t.size(); ++j)
                tp[j] = char(tp[j] ^ up[j]);
        }
        derived += t;
    }
    derived.truncate(keyLength);
    return derived;
}

namespace {
std::atomic<int> g_iterations{KPasswordHash::defaultIterations};
}

int KPasswordHash::setIterations(int iterations)
{
    // Values are clamped, not refused: 10 becomes 1000. The return value tells the caller what
    // took effect.
    g_iterations = qBound(minIterations, iterations, maxIterations);
    return g_iterations;
}

int KPasswordHash::iterations()
{
    return g_iterations;
}

QString KPasswordHash::hash(const QString &text, int iterations)
{
    // Zero or less means the current setting here, whereas setIterations() would clamp it to the
    // minimum.
    iterations = iterations <= 0 ? g_iterations.load() : qBound(minIterations, iterations, maxIterations);
    QByteArray salt(saltLength, Qt::Uninitialized);
    // The system generator supplies the salt, so equal passwords get different stored texts.
    QRandomGenerator *rng = QRandomGenerator::system();
    for (int i = 0; i < salt.size(); ++i)
        salt[i] = char(rng->bounded(256));
    return hashWithSalt(text, salt, iterations);
}

QString KPasswordHash::hashWithSalt(const QString &text, const QByteArray &salt, int iterations)
{
    // The count is not clamped here. One outside the limits, such as 500, gives a text that
    // parse() rejects.
    const QByteArray derived = pbkdf2Sha256(text.toUtf8(), salt, iterations, hashLength);
    // Base64 contains neither a dollar sign nor a percent sign, so the fields split cleanly and no
    // inserted text is taken for a placeholder.
    return QStringLiteral("%1$%2$%3$%4")
        .arg(QLatin1String(scheme))
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()))
        .arg(QString::fromLatin1(derived.toBase64()));
}

bool KPasswordHash::parse(const QString &stored, Parsed *out)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts.at(0) != QLatin1String(scheme))
        return false;
    // Digits only: no sign, no blanks.
    const QString &iter = parts.at(1);
    // At most nine digits, so the largest value, 999999999, still fits an int and toInt() cannot
    // overflow.
    if (iter.isEmpty() || iter.size() > 9)
        return false;
    for (QChar c : iter)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    const int iterations = iter.toInt();
    if (iterations < minIterations || iterations > maxIterations)
        return false;
    const auto salt = QByteArray::fromBase64Encoding(parts.at(2).toLatin1(),
                                                     QByteArray::AbortOnBase64DecodingErrors);
    const auto hash = QByteArray::fromBase64Encoding(parts.at(3).toLatin1(),
                                                     QByteArray::AbortOnBase64DecodingErrors);
    // Any non-empty salt is accepted, not just one of saltLength, but the hash must be exactly 32
    // bytes. The output is filled only after every check has passed.
    if (!salt || !hash || salt.decoded.isEmpty() || hash.decoded.size() != hashLength)
        return false;
    if (out) {
        out->iterations = iterations;
        out->salt = salt.decoded;
        out->hash = hash.decoded;
    }
    return true;
}

bool KPasswordHash::isHash(const QString &stored) { return parse(stored, nullptr); }

bool KPasswordHash::verify(const QString &stored, const QString &text)
{
    Parsed p;
    if (!parse(stored, &p))
        return false;
    // Text that does not parse never matches, so a password stored in plain form fails here.
    return constantTimeEquals(pbkdf2Sha256(text.toUtf8(), p.salt, p.iterations, hashLength), p.hash);
}

bool KPasswordHash::constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    // Differences are gathered over all bytes without an early exit, so the time taken does not
    // show where the first mismatch lies.
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

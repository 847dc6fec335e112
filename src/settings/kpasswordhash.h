#pragma once
// Salted one-way password hashes (PBKDF2-HMAC-SHA256) in a self-describing text
// form: "pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>".

#include <QByteArray>
#include <QString>

class KPasswordHash
{
public:
    static const char *const scheme;   // "pbkdf2-sha256"
    static const int defaultIterations;
    // The iteration counts a hash text may name: a stored text outside the
    // range is not taken (too few is too weak, too many holds up whoever
    // checks it).
    static const int minIterations;
    static const int maxIterations;
    static const int saltLength;       // bytes
    static const int hashLength;       // bytes

    // The cost of new hashes (hash() without a count): defaultIterations
    // until changed. Tests lower it to minIterations; the value is kept within
    // the accepted range. Returns the cost now in force.
    static int setIterations(int iterations);
    static int iterations();

    // PBKDF2 with HMAC-SHA256 (RFC 8018); keyLength bytes of derived key.
    static QByteArray pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations,
                                   int keyLength);

    // Hash of text with a fresh random salt, in the text form; iterations <= 0
    // takes the current cost (iterations()), any other count is kept within
    // the accepted range.
    static QString hash(const QString &text, int iterations = 0);
    // Same, with a given salt (for tests of the text form).
    static QString hashWithSalt(const QString &text, const QByteArray &salt, int iterations);

    // True when stored is a well-formed hash text.
    static bool isHash(const QString &stored);

    // True when text hashes to stored; false for a malformed stored text.
    // The hash bytes are compared in constant time.
    static bool verify(const QString &stored, const QString &text);

    static bool constantTimeEquals(const QByteArray &a, const QByteArray &b);

private:
    struct Parsed
    {
        int iterations = 0;
        QByteArray salt;
        QByteArray hash;
    };
    static bool parse(const QString &stored, Parsed *out);
};

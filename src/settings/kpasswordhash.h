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
    static const int maxIterations;    // stored texts asking for more are not taken
    static const int saltLength;       // bytes
    static const int hashLength;       // bytes

    // PBKDF2 with HMAC-SHA256 (RFC 8018); keyLength bytes of derived key.
    static QByteArray pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations,
                                   int keyLength);

    // Hash of text with a fresh random salt, in the text form.
    static QString hash(const QString &text, int iterations = defaultIterations);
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

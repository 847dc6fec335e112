#pragma once

// The wrapper of motion card 1: opens it at a network address and performs one
// request/response exchange per call under the card's lock (mccCardLock(1)),
// the lock every caller of card 1 shares. Owned by the motion manager.

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <atomic>

class KMccBoard
{
public:
    // Loads the card library (loadMccLibrary); the card stays closed.
    KMccBoard();
    // Frees the card library.
    ~KMccBoard();

    KMccBoard(const KMccBoard &) = delete;
    KMccBoard &operator=(const KMccBoard &) = delete;

    // Configures the card's address and time-out, closes and reopens it.
    // Returns whether the card opened; false while the library is unusable.
    bool open(const QString &address, int timeoutMs);
    void close();
    bool isConnected() const { return m_connected; }

    // One exchange under the mutex. When the card is open and cmd is not empty,
    // errorCode receives the library's result (0 success); otherwise the answer
    // is empty and errorCode is left as the caller set it.
    QString getResponse(const QString &cmd, int &errorCode);
    // A command without an answer; nothing is reported.
    void sendLine(const QString &cmd);
    // Reads data block `block` into data; false (data unchanged) on failure.
    bool dataUpload(QByteArray &data, int block);
    // File transfers; the path reaches the library in GB18030. Each holds the
    // card lock for its call, like an exchange. fileDownload returns whether
    // the library reported success (the motion manager's slot does not report
    // it).
    bool fileDownload(const QString &path);
    void fileUpload(const QString &path, int selector);

    static constexpr int AnswerCapacity = 256;

private:
    std::atomic<bool> m_connected{false};
};

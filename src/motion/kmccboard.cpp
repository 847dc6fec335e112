/*
 * Carries the exchanges with motion card 1. Each call takes the card's lock, then a library use,
 * and reaches the entry table only when that use reports ready. open() sets the connected flag
 * that getResponse and sendLine test before doing anything, while the file and data transfers go
 * ahead without testing it. Commands and paths are encoded before the lock is taken, so the card
 * is held for little more than the library call.
 */
#include "kmccboard.h"

#include "kmcclibrary.h"

#include <QTextCodec>

#include <cstring>

namespace {
constexpr int kCard = 1;

QByteArray gb18030(const QString &path)
{
    // codecForName gives null when Qt has no such codec; the path then goes out in the local 8-bit
    // encoding.
    QTextCodec *codec = QTextCodec::codecForName("GB18030");
    return codec ? codec->fromUnicode(path) : path.toLocal8Bit();
}
} // namespace

KMccBoard::KMccBoard()
{
    loadMccLibrary();
}

KMccBoard::~KMccBoard()
{
    freeMccLibrary();
}

bool KMccBoard::open(const QString &address, int timeoutMs)
{
    QMutexLocker lock(&mccCardLock(kCard));
    KMccLibraryUse use;
    if (!use.ready()) {
        m_connected = false;
        return false;
    }
    const KMccEntryPoints &e = use.entries();
    // the address travels in a 256-byte text buffer
    char addr[256] = {};
    const QByteArray a = address.toLocal8Bit();
    // Copies at most 255 bytes into the zeroed buffer, so the last byte stays NUL and a longer
    // address is cut.
    std::memcpy(addr, a.constData(), size_t(qMin(a.size(), int(sizeof addr) - 1)));
    e.mcc_config(kCard, 1, timeoutMs, addr);
    e.mcc_close(kCard);
    m_connected = e.mcc_open(kCard) != -1;
    return m_connected;
}

void KMccBoard::close()
{
    QMutexLocker lock(&mccCardLock(kCard));
    KMccLibraryUse use;
    if (use.ready())
        use.entries().mcc_close(kCard);
    m_connected = false;
}

QString KMccBoard::getResponse(const QString &cmd, int &errorCode)
{
    if (!m_connected || cmd.isEmpty())
        return QString();
    const QByteArray command = cmd.toLocal8Bit();
    char buffer[AnswerCapacity];
    {
        QMutexLocker lock(&mccCardLock(kCard));
        KMccLibraryUse use;
        if (!use.ready())
            return QString();
        // Zeroed first, so a call that writes no answer yields an empty text instead of stack
        // contents.
        std::memset(buffer, 0, sizeof buffer);
        errorCode = use.entries().mcc_get_response(kCard, command.constData(), buffer, AnswerCapacity);
    }
    // the text up to the first NUL, never more than 255 characters
    return QString::fromLocal8Bit(buffer, int(strnlen(buffer, AnswerCapacity - 1)));
}

void KMccBoard::sendLine(const QString &cmd)
{
    if (!m_connected || cmd.isEmpty())
        return;
    const QByteArray command = cmd.toLocal8Bit();
    QMutexLocker lock(&mccCardLock(kCard));
    KMccLibraryUse use;
    if (use.ready())
        use.entries().mcc_send_line(kCard, command.constData());
}

bool KMccBoard::dataUpload(QByteArray &data, int block)
{
    QMutexLocker lock(&mccCardLock(kCard));
    KMccLibraryUse use;
    if (!use.ready())
        return false;
    char *p = nullptr;
    int length = 0;
    // A failure leaves data as it was; a success with a null pointer or a length of 0 empties it.
    if (use.entries().mcc_data_upload(kCard, &p, &length, block, 0, 0) != 0)
        return false;
    // copied while the library (which owns the memory) is held
    data = (p && length > 0) ? QByteArray(p, length) : QByteArray();
    return true;
}

bool KMccBoard::fileDownload(const QString &path)
{
    const QByteArray p = gb18030(path);
    QMutexLocker lock(&mccCardLock(kCard));
    KMccLibraryUse use;
    return use.ready() && use.entries().mcc_file_download(kCard, p.constData(), 0, 0) == 0;
}

void KMccBoard::fileUpload(const QString &path, int selector)
{
    const QByteArray p = gb18030(path);
    QMutexLocker lock(&mccCardLock(kCard));
    KMccLibraryUse use;
    if (use.ready())
        use.entries().mcc_file_upload(kCard, p.constData(), selector, 0, 0);
}

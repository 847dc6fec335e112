// Inputs, outputs, card variables and the motion-buffer status of the motion
// manager. Output words are changed read-modify-write under the three output
// locks, always taken in the order number lock, pin lock, write lock; a word
// whose read failed is never written back.
#include "kmotionmanager.h"

#include "kstatictables.h"

#include <QDebug>
#include <QMutexLocker>

#include <cmath>
#include <limits>

namespace {

// Silence counts as a refusal: an empty answer fails just like one with "ERR" in it, so a setter
// returns false when the reply is lost, even if the card carried the command out.
bool accepted(const QString &answer)
{
    return !answer.isEmpty() && !answer.contains(QLatin1String("ERR"));
}

// bit 0 first, '1' for a set bit
void appendBits(QString &text, int word)
{
    // The cast to quint32 keeps the shift free of sign bits: 5 gives "101" and 29 zeros, -1 gives
    // 32 ones.
    for (int bit = 0; bit < 32; ++bit)
        text += (quint32(word) >> bit) & 1u ? QLatin1Char('1') : QLatin1Char('0');
}

// Returns the word with one bit changed: withBit(5, 1, true) is 7, withBit(7, 0, false) is 6. The
// bit must be 0..31, as a wider shift is undefined; callers reduce the pin number first. With bit
// 31 set the result is negative and is sent to the card as a negative decimal.
int withBit(int word, int bit, bool isOn)
{
    const quint32 mask = 1u << bit;
    return int(isOn ? quint32(word) | mask : quint32(word) & ~mask);
}

} // namespace

namespace {
// Prefix tests, because the board number follows the name, as in "*L32EXOUT2". Input words and
// motor queries such as "#1P" do not match and are not remembered.
bool isOutputWord(const QString &readCommand)
{
    return readCommand == QLatin1String("*GPOUT1") || readCommand.startsWith(QLatin1String("*L32EXOUT"))
           || readCommand.startsWith(QLatin1String("*H24EXOUT"));
}
} // namespace

// Sends a query and takes the whole trimmed answer as one decimal integer. On no answer, "ERR" or
// other text it returns false and leaves *value as it was, so callers can preset a default. The
// motor position and status queries use it too.
bool KMotionManager::readWord(const QString &command, int *value)
{
    const QString answer = getResponse(command).trimmed();
    bool ok = false;
    const int v = answer.toInt(&ok);
    if (!ok)
        return false;
    *value = v;
    // Each good read of an output word refreshes the copy that outputWordForSafety falls back on.
    if (isOutputWord(command))
        noteOutputWord(command, v);
    return true;
}

// The read command is the key, so each board's low and high word has its own entry and the newest
// value wins. The map has its own mutex because callers hold different output locks, and plain
// reads hold none.
void KMotionManager::noteOutputWord(const QString &readCommand, int word)
{
    QMutexLocker lock(&m_outputWordsMutex);
    m_outputWords.insert(readCommand, word);
}

// A card that executes but does not answer, or a broken link, gives no word
// to change; switching an output off for safety must not wait for one.
bool KMotionManager::outputWordForSafety(const QString &readCommand, bool isOn, int *word)
{
    // The remembered word may be stale, so it serves only for switching off while a safety
    // sequence is active. Switching on still needs a fresh read.
    if (isOn || !SafetySequence::active())
        return false;
    QMutexLocker lock(&m_outputWordsMutex);
    const auto it = m_outputWords.constFind(readCommand);
    // With no word ever read or noted there is nothing to build on, and the caller leaves the
    // output alone.
    if (it == m_outputWords.constEnd())
        return false;
    *word = it.value();
    qWarning().noquote() << QStringLiteral("%1 无应答，按最后已知的输出字关闭输出").arg(readCommand);
    return true;
}

namespace {
// A failed read gives 0, so callers cannot tell a silent card from a word with all bits off. Code
// that writes the word back must use readWord and its result instead.
int wordOrZero(KMotionManager *m, bool (KMotionManager::*read)(const QString &, int *), const QString &command)
{
    int v = 0;
    return (m->*read)(command, &v) ? v : 0;
}
} // namespace

// The read of a word whose bit is changed and written back. A failed read
// (no answer, no number) writes nothing.
bool KMotionManager::setBit(const QString &readCommand, const QString &writePrefix, int bit, bool isOn, const char *what)
{
    int word = 0;
    // The fallback is asked only when the live read fails, so a fresh word is preferred even
    // during a safety sequence.
    if (!readWord(readCommand, &word) && !outputWordForSafety(readCommand, isOn, &word)) {
        qWarning().noquote() << QStringLiteral("%1: %2 could not be read, the output is not changed")
                                    .arg(QLatin1String(what), readCommand);
        return false;
    }
    // The other 31 bits go back as they were read: word 5 with bit 3 switched on is written as 13.
    const int next = withBit(word, bit, isOn);
    const bool ok = accepted(getResponse(writePrefix + QString::number(next)));
    // In a safety sequence the new word is noted even without an acknowledgement, so that the next
    // switch-off builds on it. From a noted 3, switching off bit 0 and then bit 1 sends 2 and then
    // 0; without the note the second line would send 1 and switch bit 0 on again.
    if (ok || SafetySequence::active())
        noteOutputWord(readCommand, next);
    return ok;
}

// ---------------------------------------------------------------- reads

int KMotionManager::getInputState() { return wordOrZero(this, &KMotionManager::readWord, QStringLiteral("*GPRIN1")); }
// Asks the card on each call and refreshes the remembered word, unlike getOutputPinState, which
// uses the polled copy.
int KMotionManager::getOutputState() { return wordOrZero(this, &KMotionManager::readWord, QStringLiteral("*GPOUT1")); }
int KMotionManager::getExInputState() { return wordOrZero(this, &KMotionManager::readWord, QStringLiteral("*L32EXRIN1")); }
int KMotionManager::getExOutputState() { return wordOrZero(this, &KMotionManager::readWord, QStringLiteral("*L32EXOUT1")); }

// Boards count from 1. A smaller number returns 0 without asking the card.
int KMotionManager::getExInputStateLow(int board)
{
    return board < 1 ? 0 : wordOrZero(this, &KMotionManager::readWord, QString::asprintf("*L32EXRIN%d", board));
}

int KMotionManager::getExOutputStateLow(int board)
{
    return board < 1 ? 0 : wordOrZero(this, &KMotionManager::readWord, QString::asprintf("*L32EXOUT%d", board));
}

int KMotionManager::getExInputStateHigh(int board)
{
    return board < 1 ? 0 : wordOrZero(this, &KMotionManager::readWord, QString::asprintf("*H24EXRIN%d", board));
}

int KMotionManager::getExOutputStateHigh(int board)
{
    return board < 1 ? 0 : wordOrZero(this, &KMotionManager::readWord, QString::asprintf("*H24EXOUT%d", board));
}

// Builds one character per pin: 32 for the card's own word, then 64 per board, low word before
// high word. polledPin indexes this same layout, so character 70 is bit 6 of board 1's high word
// (32 + 32 + 6). Each word is a separate exchange, so the text is no snapshot of one instant, and
// a failed read shows as 32 zeros.
QString KMotionManager::pinsText(bool inputs)
{
    QString text;
    const int boards = extensionBoardCount();
    text.reserve(32 + 64 * boards);
    appendBits(text, inputs ? getInputState() : getOutputState());
    for (int b = 1; b <= boards; ++b) {
        const int high = inputs ? getExInputStateHigh(b) : getExOutputStateHigh(b);
        const int low = inputs ? getExInputStateLow(b) : getExOutputStateLow(b);
        // The low word must be appended first, whatever the order of the reads above.
        appendBits(text, low);
        appendBits(text, high);
    }
    return text;
}

QString KMotionManager::getAllInputState() { return pinsText(true); }
QString KMotionManager::getAllOutputState() { return pinsText(false); }

// A polled pin by its system-wide number: 0..31 from the card's own word,
// from 32 on the pin's character of the polled all-pins text. A number past
// the configured boards reads as off.
namespace {
// Pin 5 is bit 5 of the word; pin 40 is character 40 of the text, bit 8 of board 1's low word.
bool polledPin(int pin, int word, const QString &all)
{
    if (pin < 0)
        return false;
    if (pin < 32)
        return (quint32(word) >> pin) & 1u;
    // The size test also covers a text that is still empty or shorter than the configured boards
    // need.
    return pin < all.size() && all.at(pin) == QLatin1Char('1');
}
} // namespace

bool KMotionManager::getOutputPinState(int pin)
{
    // No exchange with the card: a pin just written shows its new state once m_outputState has
    // been refreshed. The all-pins text is fetched only for pins from 32 on.
    return polledPin(pin, m_outputState.load(), pin < 32 ? QString() : outputAllState());
}

bool KMotionManager::getInputPinState(int pin)
{
    return polledPin(pin, m_inputState.load(), pin < 32 ? QString() : inputAllState());
}

// ---------------------------------------------------------------- writes

bool KMotionManager::setOutputState(int state)
{
    // The innermost of the three output locks, held across the exchange so that whole-word writes
    // through here follow one another.
    QMutexLocker lock(&VxStatic::outputWriteMutex);
    return accepted(getResponse(QString::asprintf("*GPOUT1=%d", state)));
}

// The same command as setOutputState, but without taking the write lock. Neither of the two notes
// the word for the safety fallback; setOutputPinState does that itself.
bool KMotionManager::setOutputStateInner(int state)
{
    return accepted(getResponse(QString::asprintf("*GPOUT1=%d", state)));
}

// Replaces the whole low word, so each of the board's 32 low outputs takes its value from state. A
// board below 1 is refused before anything is sent.
bool KMotionManager::setExOutputStateLow(int board, int state)
{
    return board >= 1 && accepted(getResponse(QString::asprintf("*L32EXOUT%d=%d", board, state)));
}

bool KMotionManager::setExOutputStateHigh(int board, int state)
{
    return board >= 1 && accepted(getResponse(QString::asprintf("*H24EXOUT%d=%d", board, state)));
}

// Always addresses the low word of board 1.
bool KMotionManager::setExOutputState(int state)
{
    return accepted(getResponse(QString::asprintf("*L32EXOUT1=%d", state)));
}

bool KMotionManager::setOutputPinState(int pin, bool isOn)
{
    if (pin < 0)
        return false;
    // an extension board's output by its system-wide number
    if (pin >= 32)
        return setAllOutputPinStateByInt(pin, isOn ? 1 : 0);
    // Taken only after pins from 32 on have been passed to setAllOutputPinStateByInt, which takes
    // the number lock; taking the pin lock earlier would reverse the lock order.
    QMutexLocker pinLock(&VxStatic::outputPinMutex);
    const QString read = QStringLiteral("*GPOUT1");
    int word = 0;
    if (!readWord(read, &word) && !outputWordForSafety(read, isOn, &word)) {
        qWarning("setOutputPinState: the output word could not be read, output %d is not changed", pin);
        return false;
    }
    const int next = withBit(word, pin, isOn);
    // setOutputState takes the write lock, the third in the order, while the pin lock still covers
    // the whole read, change and write.
    const bool ok = setOutputState(next);
    if (ok || SafetySequence::active())
        noteOutputWord(read, next);
    return ok;
}

bool KMotionManager::setExOutputPinState(int pin, bool isOn)
{
    // extension output k is output 32 + k: board 1 low word, its high word,
    // then the next board
    if (pin < 0 || pin > std::numeric_limits<int>::max() - 32)
        return false;
    // The limit above keeps 32 + pin inside int. Extension output 70 becomes output 102, which is
    // bit 6 of board 2's low word.
    return setAllOutputPinStateByInt(32 + pin, isOn ? 1 : 0);
}

bool KMotionManager::setAllOutputPinStateByInt(int outNum, int isOn)
{
    if (outNum < 0)
        return false;
    // Held over the complete read, change and write of an extension word. setOutputPinState comes
    // back to this method only for pins from 32 on, so the call below does not take this lock
    // twice.
    QMutexLocker numberLock(&VxStatic::outputNumberMutex);
    if (outNum < 32)
        return setOutputPinState(outNum, isOn != 0);
    // Output 70 gives 38 / 64 + 1 = board 1 and pin 38, bit 6 of the high word. Output 100 gives
    // 68 / 64 + 1 = board 2 and pin 4 of the low word.
    const int board = (outNum - 32) / 64 + 1;
    const int pin = (outNum - 32) % 64;
    if (board > extensionBoardCount())
        return false;
    if (pin < 32)
        return setBit(QString::asprintf("*L32EXOUT%d", board), QString::asprintf("*L32EXOUT%d=", board),
                      pin, isOn != 0, "setAllOutputPinStateByInt");
    return setBit(QString::asprintf("*H24EXOUT%d", board), QString::asprintf("*H24EXOUT%d=", board),
                  pin - 32, isOn != 0, "setAllOutputPinStateByInt");
}

bool KMotionManager::setAllOutputPinStateByName(QString outName, int isOn)
{
    if (outName.isEmpty())
        return false;
    bool ok = false;
    // The name is a decimal number: " 7 " is output 7 and "010" is output 10, while "0x5" is
    // refused.
    const int pin = outName.trimmed().toInt(&ok, 10);
    // only the general outputs are named this way
    if (!ok || pin < 0 || pin > 31) {
        qWarning().noquote() << QStringLiteral("setAllOutputPinStateByName: \"%1\" names no general output").arg(outName);
        return false;
    }
    // Number lock first; setOutputPinState then takes the pin lock and the write lock.
    QMutexLocker numberLock(&VxStatic::outputNumberMutex);
    return setOutputPinState(pin, isOn != 0);
}

// ---------------------------------------------------------------- flashing outputs

void KMotionManager::flashOutputPinState(int pin, double higtMs, double lowMs, bool isOn)
{
    if (pin == -1)
        return;
    int variable;
    // Pins 0..7 use M40..M47 and pins 8..14 use M30..M36, so pin 10 is switched through M32.
    if (pin >= 0 && pin <= 7) {
        variable = 40 + pin;
    } else if (pin >= 8 && pin <= 14) {
        variable = 30 + (pin - 8);
    } else {
        qInfo().noquote() << QStringLiteral("io翻转不支持该pin");
        return;
    }
    // Switching off comes before the check of the times, so an unusable time cannot keep an output
    // flashing.
    if (!isOn) {
        getResponse(QString::asprintf("M%d = 0C", variable));
        return;
    }
    int high = 0, low = 0;
    // toCount cuts the times to whole numbers, 12.9 to 12, and refuses what does not fit an int.
    // Pin 3 with 200 and 300 sends "M43 = 1T200,300,0".
    if (!toCount(higtMs, &high) || !toCount(lowMs, &low) || high < 0 || low < 0) {
        qWarning("flashOutputPinState refused: pin %d, times %g and %g ms", pin, higtMs, lowMs);
        return;
    }
    getResponse(QString::asprintf("M%d = 1T%d,%d,0", variable, high, low));
}

// ---------------------------------------------------------------- variables and buffer

bool KMotionManager::setIVar(int number, int value)
{
    if (number < 0)
        return false;
    return accepted(getResponse(QString::asprintf("I%d=%d", number, value)));
}

bool KMotionManager::setIVar(int number, double value)
{
    // A value that is not finite would be printed into the command as text such as "nan".
    if (number < 0 || !std::isfinite(value)) {
        qWarning("setIVar refused: variable %d, value %g", number, value);
        return false;
    }
    return accepted(getResponse(QString::asprintf("I%d=%lf", number, value)));
}

// Returns 0 for a bad number, no answer or an unreadable answer, so 0 alone does not prove that
// the variable is 0.
double KMotionManager::getIVar(int number)
{
    if (number < 0)
        return 0;
    bool ok = false;
    const double v = getResponse(QString::asprintf("I%d", number)).trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

// The count is the first comma-separated field of the "PR" answer. Silence and errors give 0 as
// well, so an empty buffer is better recognised with isBufferIdle.
int KMotionManager::getBufferCount()
{
    const QString answer = getResponse(QStringLiteral("PR"));
    if (answer.contains(QLatin1String("ERR")))
        return 0;
    return answer.split(QLatin1Char(',')).value(0).trimmed().toInt();
}

// Idle means that the second field is exactly "I", as in "0,I,0,1". Silence or an error reads as
// not idle, so a lost answer is not taken for a finished program.
bool KMotionManager::isBufferIdle()
{
    const QString answer = getResponse(QStringLiteral("PR"));
    if (answer.isEmpty() || answer.contains(QLatin1String("ERR")))
        return false;
    const QStringList fields = answer.split(QLatin1Char(','));
    return fields.size() > 1 && fields.at(1) == QLatin1String("I");
}

// Tests the fourth field of the same answer for exactly "1".
bool KMotionManager::isBufferLookForword()
{
    const QString answer = getResponse(QStringLiteral("PR"));
    if (answer.isEmpty() || answer.contains(QLatin1String("ERR")))
        return false;
    const QStringList fields = answer.split(QLatin1Char(','));
    return fields.size() > 3 && fields.at(3) == QLatin1String("1");
}

/*
 * Keeps a table of which keys are held, indexed by Windows virtual-key code, so that code outside
 * the event handlers can ask for a key's state. Once install() has hooked the shared instance onto
 * the application object, key events reach eventFilter(), which translates the Qt key through the
 * keypad and main tables and sets or clears one flag. isDown() reads that flag. Code 0 means an
 * unmapped key and is ignored throughout.
 */
#include "kscriptkeys.h"

#include <QCoreApplication>
#include <QHash>
#include <QKeyEvent>

namespace {

// Qt keys without the keypad modifier.
const QHash<int, int> &mainKeys()
{
    // Built on the first call and only read afterwards; C++ guarantees that concurrent first calls
    // still build it once.
    static const QHash<int, int> table = [] {
        QHash<int, int> t;
        for (int k = Qt::Key_A; k <= Qt::Key_Z; ++k)
            t.insert(k, 0x41 + (k - Qt::Key_A));
        for (int k = Qt::Key_0; k <= Qt::Key_9; ++k)
            t.insert(k, 0x30 + (k - Qt::Key_0));
        // The codes run on in steps of one, so F5 gives 0x70 + 4 = 0x74.
        for (int k = Qt::Key_F1; k <= Qt::Key_F24; ++k)
            t.insert(k, 0x70 + (k - Qt::Key_F1));
        // the shifted digits of a US keyboard are the digit keys
        const int shiftedDigits[] = {Qt::Key_ParenRight, Qt::Key_Exclam,     Qt::Key_At,          Qt::Key_NumberSign,
                                     Qt::Key_Dollar,     Qt::Key_Percent,    Qt::Key_AsciiCircum, Qt::Key_Ampersand,
                                     Qt::Key_Asterisk,   Qt::Key_ParenLeft};
        // The array index is the digit, so the order of the list matters: Key_Exclam at index 1
        // gives 0x31, the code of Key_1. A press reported as "!" and a release reported as "1"
        // therefore reach the same flag.
        for (int i = 0; i < 10; ++i)
            t.insert(shiftedDigits[i], 0x30 + i);
        const QList<QPair<int, int>> named = {
            {Qt::Key_Backspace, 0x08}, {Qt::Key_Tab, 0x09},        {Qt::Key_Backtab, 0x09},
            {Qt::Key_Clear, 0x0C},     {Qt::Key_Return, 0x0D},     {Qt::Key_Enter, 0x0D},
            {Qt::Key_Shift, 0x10},     {Qt::Key_Control, 0x11},    {Qt::Key_Alt, 0x12},
            {Qt::Key_Pause, 0x13},     {Qt::Key_CapsLock, 0x14},   {Qt::Key_Escape, 0x1B},
            {Qt::Key_Space, 0x20},     {Qt::Key_PageUp, 0x21},     {Qt::Key_PageDown, 0x22},
            {Qt::Key_End, 0x23},       {Qt::Key_Home, 0x24},       {Qt::Key_Left, 0x25},
            {Qt::Key_Up, 0x26},        {Qt::Key_Right, 0x27},      {Qt::Key_Down, 0x28},
            {Qt::Key_Select, 0x29},    {Qt::Key_Print, 0x2C},      {Qt::Key_Insert, 0x2D},
            {Qt::Key_Delete, 0x2E},    {Qt::Key_Help, 0x2F},       {Qt::Key_Meta, 0x5B},
            {Qt::Key_Menu, 0x5D},      {Qt::Key_Sleep, 0x5F},      {Qt::Key_NumLock, 0x90},
            {Qt::Key_ScrollLock, 0x91}, {Qt::Key_Semicolon, 0xBA}, {Qt::Key_Colon, 0xBA},
            {Qt::Key_Equal, 0xBB},     {Qt::Key_Plus, 0xBB},       {Qt::Key_Comma, 0xBC},
            {Qt::Key_Less, 0xBC},      {Qt::Key_Minus, 0xBD},      {Qt::Key_Underscore, 0xBD},
            {Qt::Key_Period, 0xBE},    {Qt::Key_Greater, 0xBE},    {Qt::Key_Slash, 0xBF},
            {Qt::Key_Question, 0xBF},  {Qt::Key_QuoteLeft, 0xC0},  {Qt::Key_AsciiTilde, 0xC0},
            {Qt::Key_BracketLeft, 0xDB}, {Qt::Key_BraceLeft, 0xDB}, {Qt::Key_Backslash, 0xDC},
            {Qt::Key_Bar, 0xDC},       {Qt::Key_BracketRight, 0xDD}, {Qt::Key_BraceRight, 0xDD},
            {Qt::Key_Apostrophe, 0xDE}, {Qt::Key_QuoteDbl, 0xDE},
        };
        for (const auto &p : named)
            t.insert(p.first, p.second);
        return t;
    }();
    return table;
}

// Keys of the number block (keypad modifier set).
const QHash<int, int> &keypadKeys()
{
    static const QHash<int, int> table = [] {
        QHash<int, int> t;
        for (int k = Qt::Key_0; k <= Qt::Key_9; ++k)
            t.insert(k, 0x60 + (k - Qt::Key_0));
        t.insert(Qt::Key_Asterisk, 0x6A);
        t.insert(Qt::Key_Plus, 0x6B);
        t.insert(Qt::Key_Minus, 0x6D);
        t.insert(Qt::Key_Period, 0x6E);
        t.insert(Qt::Key_Comma, 0x6E);
        t.insert(Qt::Key_Slash, 0x6F);
        t.insert(Qt::Key_Enter, 0x0D);
        return t;
    }();
    return table;
}

} // namespace

KScriptKeys *KScriptKeys::instance()
{
    static KScriptKeys *keys = new KScriptKeys;
    return keys;
}

void KScriptKeys::install()
{
    // Without an application object m_installed stays false, so a later call can still install the
    // filter; after that, further calls do nothing.
    if (m_installed || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installEventFilter(this);
    m_installed = true;
}

int KScriptKeys::virtualKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
    // Keypad keys missing from the keypad table fall through to the main one: Key_5 with the
    // modifier gives 0x65, while Key_Left with it gives 0x25.
    if (modifiers & Qt::KeypadModifier) {
        const auto it = keypadKeys().constFind(qtKey);
        if (it != keypadKeys().constEnd())
            return it.value();
    }
    return mainKeys().value(qtKey, 0);
}

bool KScriptKeys::isDown(int vk) const
{
    // The range test comes first, so the array is never indexed outside 1 to 254.
    return vk > 0 && vk < 255 && m_down[vk].load();
}

void KScriptKeys::clear()
{
    for (auto &d : m_down)
        d = false;
}

void KScriptKeys::press(int vk)
{
    if (vk > 0 && vk < 255)
        m_down[vk] = true;
}

void KScriptKeys::release(int vk)
{
    if (vk > 0 && vk < 255)
        m_down[vk] = false;
}

bool KScriptKeys::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // Each key event passes the filter once per object it is sent to
        // (a window, then its focus item); only the first delivery counts,
        // and auto-repeat keeps the key held.
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->isAutoRepeat())
            break;
        // Setting the same flag again changes nothing, so repeated deliveries of one event do no
        // harm.
        const int vk = virtualKey(key->key(), key->modifiers());
        if (event->type() == QEvent::KeyPress)
            press(vk);
        else
            release(vk);
        break;
    }
    // Keys let go while another application is active send no release here, and without the reset
    // they would stay marked as held.
    case QEvent::ApplicationDeactivate:
        clear();
        break;
    default:
        break;
    }
    // The base class returns false, so the event still reaches its receiver.
    return QObject::eventFilter(watched, event);
}

/*
 * Turns handwheel key numbers into action names taken from the settings. press() looks a name up
 * and stores it per key, and release() takes it out again, falling back to a fresh lookup when no
 * press is pending. Keys count from 1 but the arrays from 0, hence key - 1.
 */
#include "khandwheelkeys.h"

#include "kusersetting.h"

KHandwheelKeys::KHandwheelKeys(const KUserSetting *settings)
    : m_settings(settings)
{
}

const KUserSetting *KHandwheelKeys::settings() const
{
    // Resolved at each call, so constructing with null does not touch the singleton.
    return m_settings ? m_settings : KUserSetting::instance();
}

QString KHandwheelKeys::binding(int key, bool fnDown) const
{
    const KUserSetting *s = settings();
    switch (key) {
    case 1: return fnDown ? s->FnKey1HandleBoxDoActionKey() : s->Key1HandleBoxDoActionKey();
    case 2: return fnDown ? s->FnKey2HandleBoxDoActionKey() : s->Key2HandleBoxDoActionKey();
    case 3: return fnDown ? s->FnKey3HandleBoxDoActionKey() : s->Key3HandleBoxDoActionKey();
    case 4: return fnDown ? s->FnKey4HandleBoxDoActionKey() : s->Key4HandleBoxDoActionKey();
    case 5: return fnDown ? s->FnKey5HandleBoxDoActionKey() : s->Key5HandleBoxDoActionKey();
    default: return QString();
    }
}

QString KHandwheelKeys::press(int key, bool fnDown)
{
    const QString name = binding(key, fnDown);
    if (key >= 1 && key <= KeyCount) {
        m_pressed[key - 1] = name;
        m_held[key - 1] = true;
    }
    return name;
}

QString KHandwheelKeys::release(int key, bool fnDown)
{
    if (key < 1 || key > KeyCount)
        return QString();
    // The flag decides, not the stored name, because a pressed key may be bound to an empty name.
    if (!m_held[key - 1])
        return binding(key, fnDown);
    m_held[key - 1] = false;
    QString name;
    name.swap(m_pressed[key - 1]);
    return name;
}

bool KHandwheelKeys::isHeld(int key) const
{
    return key >= 1 && key <= KeyCount && m_held[key - 1];
}

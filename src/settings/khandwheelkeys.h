#pragma once

#include <QString>

#include <array>

class KUserSetting;

// Resolves the handwheel's user keys K1..K5 to the action names bound to them
// (settings Key1HandleBoxDoActionKey..Key5HandleBoxDoActionKey, and
// FnKey1HandleBoxDoActionKey..FnKey5HandleBoxDoActionKey while Fn is held).
//
// The binding is chosen once, when the key goes down, and remembered: the
// release goes to that same binding even when Fn was let go (or pressed) in
// between, so an action started by the press - a jog, for example - always gets
// its release.
//
// Used by the handwheel's key handler on its polling thread; not thread-safe.
class KHandwheelKeys
{
public:
    static constexpr int KeyCount = 5;

    // Reads the bindings from `settings`, or from KUserSetting::instance() when null.
    explicit KHandwheelKeys(const KUserSetting *settings = nullptr);

    // The binding of user key `key` (1..5) as the settings hold it now; an
    // empty name (which names no action) for any other key number.
    QString binding(int key, bool fnDown) const;

    // Key `key` went down with Fn held or not: chooses the binding, remembers it
    // until the release and returns it. A second press without a release in
    // between chooses anew.
    QString press(int key, bool fnDown);

    // Key `key` came up: returns the binding chosen at its press and forgets it.
    // Without a remembered press (none seen), chooses by the current Fn state.
    QString release(int key, bool fnDown);

    // Whether a press of `key` is waiting for its release.
    bool isHeld(int key) const;

private:
    const KUserSetting *settings() const;

    const KUserSetting *m_settings;
    std::array<QString, KeyCount> m_pressed;
    std::array<bool, KeyCount> m_held {};
};

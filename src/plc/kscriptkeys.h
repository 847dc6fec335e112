#pragma once

// The keys a script may ask for with isKeyPress: only keys that the
// program's own windows received. An application-wide event filter notes
// each key press and release as the Windows virtual-key number that scripts
// pass; leaving the program (the application turning inactive) forgets every
// held key, since its release will go elsewhere.

#include <QObject>

#include <atomic>

class KScriptKeys : public QObject
{
    Q_OBJECT
public:
    static KScriptKeys *instance();

    // Installs the filter on the application (once; needs the application).
    void install();

    // The virtual-key number of a Qt key (with the keypad modifier for the
    // keys of the number block), or 0 when there is none.
    static int virtualKey(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // Whether the key with the virtual-key number is held; false outside
    // 1..254.
    bool isDown(int vk) const;
    void clear();

    // What a key event does to the held keys (the filter calls it).
    void press(int vk);
    void release(int vk);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    KScriptKeys() = default;
    std::atomic<bool> m_down[256] = {};
    bool m_installed = false;
};

#pragma once
// The operator's language for texts the program builds in Chinese and keeps
// in Chinese: stop reasons, alarm texts, warning and log lines. Code compares
// and stores them as they are; only where a window shows one is it looked up
// in the installed translations (context "KShownText" of the core file).
//
// A text is translated whole when the translations know it; else by its
// pattern (a known text with %1, %2 ... for the numbers and names put into
// it, those translated in turn); else piece by piece between its separators
// (the Chinese comma and colon, spaces, numbers). A text none of this knows
// is shown as it is. Without translations every text stays as it is. The
// application's thread keeps the lines it looked up until a translator is
// installed or removed.
#include <QObject>
#include <QString>

class KShownText : public QObject
{
    Q_OBJECT
public:
    static KShownText *instance();
    // The QML singleton KShownText of module "Varnex" 1.0 (once per process).
    static void registerQmlType();

    // The text in the installed language; the text itself when no
    // translation is installed or none fits.
    static QString translate(const QString &text);

    // From QML: KShownText.text(line).
    Q_INVOKABLE QString text(const QString &line) const { return translate(line); }

    // The texts known whole.
    static QStringList texts();
    // The texts with places for numbers and names ("轴%1编码器检测失败: ...").
    static QStringList patterns();

private:
    explicit KShownText(QObject *parent = nullptr)
        : QObject(parent)
    {
    }
};

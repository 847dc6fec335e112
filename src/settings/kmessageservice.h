#pragma once
// The one service through which program code raises modal message boxes.
//
// The widgets live in the application: it installs a presenter once the
// application object exists. Without a presenter a box is logged and answered
// with its default button. Tests switch the service to scripted answers (a
// queue) and read back what was asked. The environment variable
// VARNEX_SCRIPTED_MESSAGES switches a whole program run to scripted answers:
// a comma-separated list of button names or values ("Ok,Cancel", "1024"), taken
// in order; once used up, every box gets its default button. When
// VARNEX_MESSAGE_RECORD names a file, every box asked in scripted mode is
// appended to it as one line "kind<TAB>title<TAB>text<TAB>answer".
//
// While a box is up the settings property isMessageBoxPopping is true.

#include <QList>
#include <QString>

#include <functional>

class KMessageService
{
public:
    // Values identical to QMessageBox::StandardButton.
    enum Button {
        NoButton = 0x00000000,
        Ok = 0x00000400,
        Save = 0x00000800,
        SaveAll = 0x00001000,
        Open = 0x00002000,
        Yes = 0x00004000,
        YesToAll = 0x00008000,
        No = 0x00010000,
        NoToAll = 0x00020000,
        Abort = 0x00040000,
        Retry = 0x00080000,
        Ignore = 0x00100000,
        Close = 0x00200000,
        Cancel = 0x00400000,
        Discard = 0x00800000,
        Help = 0x01000000,
        Apply = 0x02000000,
        Reset = 0x04000000,
        RestoreDefaults = 0x08000000,
    };
    enum Kind { Question, Warning, Information, Critical };

    struct Request
    {
        Kind kind;
        QString title;
        QString text;
        int buttons;
        int defaultButton;
        int answer;
    };

    using Presenter = std::function<int(Kind kind, const QString &title, const QString &text, int buttons,
                                        int defaultButton)>;

    static int question(const QString &title, const QString &text, int buttons = Yes | No,
                        int defaultButton = NoButton);
    static int warning(const QString &title, const QString &text, int buttons = Ok,
                       int defaultButton = NoButton);
    static int information(const QString &title, const QString &text, int buttons = Ok,
                           int defaultButton = NoButton);
    static int critical(const QString &title, const QString &text, int buttons = Ok,
                        int defaultButton = NoButton);
    static int show(Kind kind, const QString &title, const QString &text, int buttons, int defaultButton);

    // The application's box; an empty function restores the logging default.
    static void setPresenter(Presenter presenter);
    // The box in use (empty: the logging default).
    static Presenter presenter();

    // Scripted mode: boxes are answered from the queue (then by their default
    // button) and recorded; no presenter is called.
    static void setScripted(const QList<int> &answers);
    static void enqueueAnswer(int answer);
    static void stopScripted();
    static bool isScripted();
    // Boxes asked since scripted mode was switched on (or since clearAsked()).
    static QList<Request> asked();
    static void clearAsked();

    // The answer a box gets without anyone to ask: its default button, or the
    // first of its buttons when it names none.
    static int fallbackAnswer(int buttons, int defaultButton);
    // "Ok" -> Ok, "1024" -> 1024; -1 for an unknown name.
    static int buttonFromName(const QString &name);
    static QString kindName(Kind kind);
};

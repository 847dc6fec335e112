// The QML front end under QtQuickTest. Every tst_*.qml of qml/ runs over the
// program's own published objects and module registrations; message boxes
// are answered by the message service's scripted mode, and the program's
// files go to a temporary folder.

#include "app/kcontextobjects.h"
#include "settings/kmessageservice.h"

#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

class WindowTestSetup : public QObject
{
    Q_OBJECT
public slots:
    void applicationAvailable()
    {
        if (m_dir.isValid())
            QDir::setCurrent(m_dir.path());
        KMessageService::setScripted({});
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        registerQmlTypes();
        publishContextObjects(engine->rootContext(), QDir::currentPath());
    }

private:
    QTemporaryDir m_dir;
};

QUICK_TEST_MAIN_WITH_SETUP(window, WindowTestSetup)

#include "test_window.moc"

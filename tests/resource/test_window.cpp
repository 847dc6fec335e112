// The QML front end under QtQuickTest. Every tst_*.qml of qml/ runs over the
// program's own published objects and module registrations; message boxes
// are answered by the message service's scripted mode, and the program's
// files go to a temporary folder.

#include "action/kactiondispatch.h"
#include "app/kcontextobjects.h"
#include "settings/kmessageservice.h"

#include <QDir>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

namespace {

// One line and one circle on layer "1", in the plain DXF form.
QByteArray smallDxf()
{
    return "0\nSECTION\n2\nENTITIES\n"
           "0\nLINE\n8\n1\n10\n0\n20\n0\n30\n0\n11\n100\n21\n0\n31\n0\n"
           "0\nCIRCLE\n8\n1\n10\n50\n20\n50\n30\n0\n40\n20\n"
           "0\nENDSEC\n0\nEOF\n";
}

} // namespace

class WindowTestSetup : public QObject
{
    Q_OBJECT
public slots:
    void applicationAvailable()
    {
        if (m_dir.isValid())
            QDir::setCurrent(m_dir.path());
        // A small drawing whose suffix is written in capitals.
        QFile dxf(QStringLiteral("drop.DXF"));
        if (dxf.open(QIODevice::WriteOnly))
            dxf.write(smallDxf());
        KMessageService::setScripted({});
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        registerQmlTypes();
        publishContextObjects(engine->rootContext(), QDir::currentPath());
        // The canvas tools hand their results to the editing dispatcher, as
        // in the program.
        KActionDispatch::connectCanvasEditing();
        // Where the window tests leave pictures of the window to look at
        // (nowhere when empty).
        engine->rootContext()->setContextProperty(QStringLiteral("shotDir"), qEnvironmentVariable("VARNEX_SHOT_DIR"));
    }

private:
    QTemporaryDir m_dir;
};

QUICK_TEST_MAIN_WITH_SETUP(window, WindowTestSetup)

#include "test_window.moc"

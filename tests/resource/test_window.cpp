// The QML front end under QtQuickTest. Every tst_*.qml of qml/ runs over the
// program's own published objects and module registrations; message boxes
// are answered by the message service's scripted mode, and the program's
// files go to a temporary folder.

#include "action/kactiondispatch.h"
#include "app/kcontextobjects.h"
#include "device/kwarningmanager.h"
#include "settings/kmessageservice.h"
#include "view/kviewdispatch.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QQuickPaintedItem>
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

// What the window tests look at beyond the published objects: what a painted
// item draws, and the head moves the canvas asks for (the motion card is not
// there; the confirmation and the homing check are taken as given).
class WindowProbe : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList headMoves READ headMoves NOTIFY headMovesChanged)
public:
    QVariantList headMoves() const { return m_headMoves; }
    void addHeadMove(const QPointF &p)
    {
        m_headMoves.append(p);
        emit headMovesChanged();
    }

    // Whether the item paints something light (a preview's white or yellow,
    // the band's olive outline) within radius pixels of a point of its own.
    Q_INVOKABLE bool paintsNear(QObject *object, QPointF at, int radius) const
    {
        auto *item = qobject_cast<QQuickPaintedItem *>(object);
        if (!item || !(item->width() >= 1) || !(item->height() >= 1) || radius < 0)
            return false;
        QImage image(QSize(int(item->width()), int(item->height())), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            item->paint(&painter);
        }
        for (int dx = -radius; dx <= radius; ++dx)
            for (int dy = -radius; dy <= radius; ++dy) {
                const QPoint p(qRound(at.x()) + dx, qRound(at.y()) + dy);
                if (!image.rect().contains(p))
                    continue;
                const QColor c = image.pixelColor(p);
                if (c.alpha() > 0 && c.red() > 77 && c.green() > 77)
                    return true;
            }
        return false;
    }

public slots:
    void clearHeadMoves()
    {
        m_headMoves.clear();
        emit headMovesChanged();
    }

signals:
    void headMovesChanged();

private:
    QVariantList m_headMoves;
};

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
        // The built-in warnings, as the program registers them at start.
        KWarningManager::instance()->init();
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
        engine->rootContext()->setContextProperty(QStringLiteral("windowProbe"), &m_probe);
        KViewDispatch::Hooks &hooks = KViewDispatch::instance()->hooks();
        hooks.setCanMoveToThis = [](bool on) { KActionDispatch::instance()->setCanMoveToThis(on); };
        hooks.axesHomed = [] { return true; };
        hooks.confirm = [](const QString &, const QString &) { return true; };
        hooks.moveHead = [this](const QPointF &p) {
            m_probe.addHeadMove(p);
            return true;
        };
    }

private:
    QTemporaryDir m_dir;
    WindowProbe m_probe;
};

QUICK_TEST_MAIN_WITH_SETUP(window, WindowTestSetup)

#include "test_window.moc"

/*
 * Defines the program's shared tables, events, mutexes, files and hooks in one place. Several
 * names are references to an object defined just above them, so a change made through one name is
 * seen through the other.
 */
#include "kstatictables.h"

namespace VxStatic {

namespace {
QList<QColor> makeLayerColors()
{
    // The array size is fixed by layerCount. After raising layerCount, a list left too short would
    // still compile, and the missing entries would be 0, which is black.
    static const unsigned rgb[layerCount] = {
        0xFF0000, 0x00FF00, 0xFFCC80, 0x3F51B5, 0x03A9F4, 0x009688, 0x8BC34A,
        0xFFEB3B, 0xFF9800, 0x795548, 0x607D8B, 0xEF9A9A, 0xCE93D8, 0x9FA8DA,
        0x81D4FA, 0x80CBC4, 0xC5E1A5, 0xFFF59D, 0xFFCC80, 0xBCAAA4,
    };
    QList<QColor> colors;
    colors.reserve(layerCount);
    for (unsigned value : rgb)
        colors.append(QColor(QRgb(0xFF000000u | value)));
    return colors;
}
} // namespace

const QList<QColor> layerColors = makeLayerColors();
QList<bool> layerFrozen = QVector<bool>(layerCount, false).toList();
QList<bool> layerVisible = QVector<bool>(layerCount, true).toList();

const QStringList craftKeys = {
    QStringLiteral("sp"), QStringLiteral("li"),       QStringLiteral("lo"),     QStringLiteral("cs"),
    QStringLiteral("rc"), QStringLiteral("oc"),       QStringLiteral("edgeInfo"), QStringLiteral("mj"),
    QStringLiteral("co"), QStringLiteral("invLead"),  QStringLiteral("pclead"), QStringLiteral("breakup"),
};

// Neither key list contains the other: "edgeInfo" and "pclead" stand only in craftKeys, while "lp"
// or "usrExt" stand only here. A new key has to be considered for both.
const QStringList copiedCraftKeys = {
    QStringLiteral("li"),      QStringLiteral("lo"),  QStringLiteral("lp"),     QStringLiteral("rc"),
    QStringLiteral("mj"),      QStringLiteral("cs"),  QStringLiteral("co"),     QStringLiteral("fi"),
    QStringLiteral("mjli"),    QStringLiteral("sp"),  QStringLiteral("invLead"), QStringLiteral("oc"),
    QStringLiteral("mmj"),     QStringLiteral("usrExt"), QStringLiteral("mc"),  QStringLiteral("autoLiCo"),
    QStringLiteral("breakup"),
};

KAutoResetEvent gantryX1Ready(true);
KAutoResetEvent gantryX2Ready(true);
KAutoResetEvent &x1ZoneEvent = gantryX1Ready;
KAutoResetEvent &x2ZoneEvent = gantryX2Ready;

QMutex cutQueueMutex;
// Locking both names in one thread would deadlock, since a QMutex is not recursive by default.
QMutex &cutUnitComputeLock = cutQueueMutex;
QMutex textRenderMutex;
QMutex outputWriteMutex;
QMutex outputPinMutex;
QMutex outputNumberMutex;
QMutex visionCameraMutex;

// A relative name is resolved against the working directory at the time of opening.
QFile qmlWarningFile(QStringLiteral("qmlWaring.txt"));
QFile cmdLogFile(QStringLiteral("cmdLogFile.txt"));

QString bufferCoordinateMarker = QStringLiteral("ry");
QPolygonF plannedPathPoints;
QPolygonF &laserSwitchPoints = plannedPathPoints;
QVector<QPointF> sameShapeHull;

// Both hooks start empty, and calling an empty std::function throws, so test them before a call.
std::function<void(const QJsonObject &)> jobExtendsReader;
std::function<QJsonObject()> jobExtendsWriter;

const QColor curveBackgroundColor(Qt::white);
const QColor curveAxisColor(Qt::gray);
const QColor curveGridColor(Qt::gray);
const QColor curvePowerColor(Qt::blue);
const QColor curveFrequencyColor(Qt::red);
const QColor curveSelectedPointColor(Qt::blue);

} // namespace VxStatic

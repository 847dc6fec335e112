/*
 * Builds DXF input in memory, runs it through the two import paths and measures or checks the
 * entities that come out. Drawings start as lists of (code, value) pairs, which groups() turns
 * into bytes and entitiesSection() or nestedReferences() wrap into sections. importContent() and
 * quickImport() each use a fresh reader and return plain result structs, so calls share no state.
 * The B-spline reference is computed here from the basis functions and does not touch KBSpline, so
 * that a test can compare the two. cutPathFault() changes the compensation of the entities it is
 * given and takes it off again when it finds no fault.
 */
#include "dxftestsupport.h"

#include "document/kdwginterface.h"
#include "document/kdxfimport.h"
#include "entity/kentitygroup.h"

#include <QFile>
#include <QtTest>

#include <cmath>
#include <functional>

namespace DxfTest {

namespace {

// Each call makes up to two calls of the next lower degree, so the cost roughly doubles with each
// degree. That suits small degrees.
double basis(int i, int p, const QVector<double> &t, double u, bool atEnd)
{
    if (p == 0) {
        // Spans are normally closed on the left. With knots 0,0,0,1,1,1 and u = 1 no such span
        // holds u and the sum would be zero; closing them on the right puts u into (0, 1].
        if (atEnd)
            return (t[i] < u && u <= t[i + 1]) ? 1.0 : 0.0;
        return (t[i] <= u && u < t[i + 1]) ? 1.0 : 0.0;
    }
    double value = 0.0;
    const double left = t[i + p] - t[i];
    // Repeated knots make this width zero. The term then counts as zero, which also avoids
    // dividing by it.
    if (left > 0.0)
        value += (u - t[i]) / left * basis(i, p - 1, t, u, atEnd);
    const double right = t[i + p + 1] - t[i + 1];
    if (right > 0.0)
        value += (t[i + p + 1] - u) / right * basis(i + 1, p - 1, t, u, atEnd);
    return value;
}

} // namespace

QPointF referencePoint(int degree, const QVector<double> &knots, const QVector<QPointF> &controlPoints, double u)
{
    // The domain ends at the knot whose index is the number of control points, not at the last
    // knot, and an unclamped vector goes on after it.
    const bool atEnd = u >= knots[controlPoints.size()];
    QPointF p(0.0, 0.0);
    for (int i = 0; i < controlPoints.size(); ++i)
        p += basis(i, degree, knots, u, atEnd) * controlPoints[i];
    return p;
}

QString fixture(const QString &name)
{
    return QFINDTESTDATA(QStringLiteral("fixtures/") + name);
}

QByteArray fixtureBytes(const QString &name)
{
    QFile file(fixture(name));
    // A fixture that cannot be opened gives empty bytes and no error, so the caller has to notice
    // the emptiness.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QByteArray groups(const QList<QPair<int, QString>> &pairs)
{
    QByteArray out;
    for (const auto &pair : pairs)
        out += QByteArray::number(pair.first) + "\n" + pair.second.toUtf8() + "\n";
    return out;
}

QByteArray entitiesSection(const QList<QPair<int, QString>> &pairs)
{
    return groups({{0, "SECTION"}, {2, "ENTITIES"}}) + groups(pairs) + groups({{0, "ENDSEC"}, {0, "EOF"}});
}

Imported importContent(const QByteArray &content, qint64 entityCap)
{
    Imported result;
    KDxfImport importer;
    // A negative cap leaves the importer's own limit in place.
    if (entityCap >= 0)
        importer.entityCap = entityCap;
    importer.setCodec("UTF-8");
    result.ok = importer.readContent(content, &result.error);
    QStringList names;
    importer.addEntities(
        [&names](const QString &name) {
            if (!names.contains(name))
                names.append(name);
            // A layer gets its number at first sight and keeps it. The first 19 names give 1 to
            // 19; from the 20th on the answer is 0.
            return names.indexOf(name) + 1 < 20 ? names.indexOf(name) + 1 : 0;
        },
        [&](const KEntityHandle &entity) {
            result.entities.append(entity);
            // The entity takes the newest name in the list, so the pairing holds as long as the
            // importer finishes one layer before it asks for the next new one.
            result.layerNames.append(names.isEmpty() ? QString() : names.last());
        },
        true);
    result.warnings = importer.warnings();
    return result;
}

QByteArray nestedReferences(int levels, int fanOut, int cols, int rows, const QList<QPair<int, QString>> &leaf)
{
    QList<QPair<int, QString>> p{{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {8, "0"}, {2, "L0"}, {70, "0"},
                                 {10, "0"}, {20, "0"}};
    p += leaf;
    p += {{0, "ENDBLK"}};
    for (int level = 1; level <= levels; ++level) {
        p += {{0, "BLOCK"}, {8, "0"}, {2, QStringLiteral("L%1").arg(level)}, {70, "0"}, {10, "0"}, {20, "0"}};
        // Each level multiplies the copies of the leaf by fanOut * cols * rows. Three levels with
        // fanOut 2 and arrays of 5 x 1 give 10 * 10 * 10 = 1000 copies from four short blocks.
        for (int i = 0; i < fanOut; ++i)
            p += {{0, "INSERT"}, {8, "0"}, {2, QStringLiteral("L%1").arg(level - 1)}, {10, QString::number(i)},
                  {20, "0"}, {70, QString::number(cols)}, {71, QString::number(rows)}, {44, "1"}, {45, "1"}};
        p += {{0, "ENDBLK"}};
    }
    p += {{0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}, {0, "INSERT"}, {8, "0"},
          {2, QStringLiteral("L%1").arg(levels)}, {10, "0"}, {20, "0"}, {0, "ENDSEC"}, {0, "EOF"}};
    return groups(p);
}

QList<QPair<int, QString>> splinePairs(int degree, int controlPoints, const QVector<double> &weights)
{
    // In DXF, bit 8 marks a planar spline and bit 4 a rational one, so weights turn 8 into 12.
    QList<QPair<int, QString>> p{{0, "SPLINE"}, {8, "0"}, {70, weights.isEmpty() ? "8" : "12"},
                                 {71, QString::number(degree)}, {72, QString::number(controlPoints + degree + 1)},
                                 {73, QString::number(controlPoints)}, {74, "0"}};
    const int spans = std::max(1, controlPoints - degree);
    for (int i = 0; i < controlPoints + degree + 1; ++i) {
        // The clamp repeats the end values degree + 1 times. Degree 3 with 5 control points has 2
        // spans and gives k = 0,0,0,0,1,2,2,2,2, so the knots are 0 four times, 0.5, and 1 four
        // times.
        const int k = std::min(std::max(i - degree, 0), spans);
        p += {40, QString::number(double(k) / spans, 'g', 17)};
    }
    for (int i = 0; i < controlPoints; ++i) {
        p += {10, QString::number(i)};
        p += {20, QString::number(i % 2)};
        p += {30, "0"};
        // A weight list shorter than the points leaves the remaining points without a weight.
        if (i < weights.size())
            p += {41, QString::number(weights[i], 'g', 17)};
    }
    return p;
}

QuickImported quickImport(const QByteArray &content)
{
    QuickImported result;
    dx_ifaceData store;
    KDwgInteface reader;
    result.ok = reader.readContent(content, &store);
    // The conversion runs even after a failed read, so the entities have to be judged together
    // with ok and refused.
    result.entities = reader.toEntities(QPointF());
    result.refused = reader.refused();
    return result;
}

double totalLength(const KEntityList &entities)
{
    double length = 0.0;
    for (const KEntityHandle &e : entities)
        length += e->cutPath().length();
    return length;
}

QRectF extents(const KEntityList &entities)
{
    if (entities.isEmpty())
        return QRectF();
    // The box starts from the first entity and not from zero, which would pull the origin into the
    // union.
    double x0 = entities[0]->minX, y0 = entities[0]->minY, x1 = entities[0]->maxX, y1 = entities[0]->maxY;
    for (const KEntityHandle &e : entities) {
        x0 = std::min(x0, e->minX);
        y0 = std::min(y0, e->minY);
        x1 = std::max(x1, e->maxX);
        y1 = std::max(y1, e->maxY);
    }
    return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

namespace {

bool finiteEdge(const KEdge &e)
{
    if (e.isArc())
        return std::isfinite(e.centre().x()) && std::isfinite(e.centre().y()) && std::isfinite(e.radius())
            && std::isfinite(e.startAngle()) && std::isfinite(e.sweep());
    return std::isfinite(e.x1()) && std::isfinite(e.y1()) && std::isfinite(e.x2()) && std::isfinite(e.y2());
}

// Empty when every edge of the path is finite, else the first other one.
QString unfinite(const KCutPath &path)
{
    int index = 0;
    for (const KEdge &e : path) {
        if (!finiteEdge(e))
            return QStringLiteral("edge %1 of %2 (%3 %4 %5 %6 %7, flags %8)")
                .arg(index)
                .arg(path.size())
                .arg(e.x1())
                .arg(e.y1())
                .arg(e.x2())
                .arg(e.y2())
                .arg(e.isArc() ? e.sweep() : 0.0)
                .arg(e.flags());
        ++index;
    }
    return QString();
}

} // namespace

QString cutPathFault(const KEntityList &entities, const CutProgress &progress)
{
    static const double distances[] = {0.1, -0.1, 1000.0, -1000.0};
    int index = -1;
    for (const KEntityHandle &e : entities) {
        ++index;
        // The members are checked first, then the group's own path like that of any other entity.
        // The index passed to progress starts again at 0 inside each group.
        if (e->type() == GROUP) {
            const QString inner = cutPathFault(static_cast<const KEntityGroup &>(*e).children(), progress);
            if (!inner.isEmpty())
                return inner;
        }
        if (progress)
            progress(index, int(e->type()), 0.0, false);
        QString fault = unfinite(e->cutPath());
        if (!fault.isEmpty())
            return QStringLiteral("kind %1 cut plain: %2").arg(int(e->type())).arg(fault);
        for (double l : distances)
            for (bool round : {false, true}) {
                CompensateCraftInfo cs;
                cs.l = l;
                cs.r = round;
                e->setCompensate(true, cs);
                if (progress)
                    progress(index, int(e->type()), l, round);
                fault = unfinite(e->cutPath());
                const QRectF box = e->boundingRect();
                // One sum tests all four values, because an infinity or NaN in any of them leaves
                // the sum not finite.
                if (fault.isEmpty() && !std::isfinite(box.width() + box.height() + box.x() + box.y()))
                    fault = QStringLiteral("bounds not finite");
                if (!fault.isEmpty())
                    return QStringLiteral("kind %1 compensated by %2%3: %4")
                        .arg(int(e->type()))
                        .arg(l)
                        .arg(round ? " round" : "")
                        .arg(fault);
            }
        // The entity goes back to its plain path for later use by the caller. A fault returns
        // earlier and leaves the failing compensation set.
        e->setCompensate(false, CompensateCraftInfo());
    }
    return QString();
}

} // namespace DxfTest

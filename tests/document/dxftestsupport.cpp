#include "dxftestsupport.h"

#include "document/kdwginterface.h"
#include "document/kdxfimport.h"

#include <QFile>
#include <QtTest>

#include <functional>

namespace DxfTest {

namespace {

double basis(int i, int p, const QVector<double> &t, double u, bool atEnd)
{
    if (p == 0) {
        if (atEnd)
            return (t[i] < u && u <= t[i + 1]) ? 1.0 : 0.0;
        return (t[i] <= u && u < t[i + 1]) ? 1.0 : 0.0;
    }
    double value = 0.0;
    const double left = t[i + p] - t[i];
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
    if (entityCap >= 0)
        importer.entityCap = entityCap;
    importer.setCodec("UTF-8");
    result.ok = importer.readContent(content, &result.error);
    QStringList names;
    importer.addEntities(
        [&names](const QString &name) {
            if (!names.contains(name))
                names.append(name);
            return names.indexOf(name) + 1 < 20 ? names.indexOf(name) + 1 : 0;
        },
        [&](const KEntityHandle &entity) {
            result.entities.append(entity);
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
    QList<QPair<int, QString>> p{{0, "SPLINE"}, {8, "0"}, {70, weights.isEmpty() ? "8" : "12"},
                                 {71, QString::number(degree)}, {72, QString::number(controlPoints + degree + 1)},
                                 {73, QString::number(controlPoints)}, {74, "0"}};
    const int spans = std::max(1, controlPoints - degree);
    for (int i = 0; i < controlPoints + degree + 1; ++i) {
        const int k = std::min(std::max(i - degree, 0), spans);
        p += {40, QString::number(double(k) / spans, 'g', 17)};
    }
    for (int i = 0; i < controlPoints; ++i) {
        p += {10, QString::number(i)};
        p += {20, QString::number(i % 2)};
        p += {30, "0"};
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
    double x0 = entities[0]->minX, y0 = entities[0]->minY, x1 = entities[0]->maxX, y1 = entities[0]->maxY;
    for (const KEntityHandle &e : entities) {
        x0 = std::min(x0, e->minX);
        y0 = std::min(y0, e->minY);
        x1 = std::max(x1, e->maxX);
        y1 = std::max(y1, e->maxY);
    }
    return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

} // namespace DxfTest

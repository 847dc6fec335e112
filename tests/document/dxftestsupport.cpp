#include "dxftestsupport.h"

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

#pragma once

// Helpers of the DXF and B-spline tests.

#include "entity/kentity.h"

#include <QByteArray>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace DxfTest {

// Point of the B-spline at u from the basis functions (Cox-de Boor
// recursion), independent of the de Boor evaluation under test. u at the
// domain end takes the limit from the left.
QPointF referencePoint(int degree, const QVector<double> &knots, const QVector<QPointF> &controlPoints, double u);

// A checked-in fixture file.
QString fixture(const QString &name);
QByteArray fixtureBytes(const QString &name);

// What an import of content gave: the entities with their layer indices
// (layer names numbered 1, 2, ... in byte order) and the warnings.
struct Imported
{
    bool ok = false;
    QString error;
    KEntityList entities;
    QStringList layerNames; // layer name of each entity
    QStringList warnings;
};
Imported importContent(const QByteArray &content, qint64 entityCap = -1);

// A DXF group stream from (code, value) pairs, one pair per two lines.
QByteArray groups(const QList<QPair<int, QString>> &pairs);
// An ENTITIES section holding the given pairs, then EOF.
QByteArray entitiesSection(const QList<QPair<int, QString>> &pairs);

// Small drawings that cost much: each is a few kilobytes.
// Blocks L0 .. L<levels>: L0 holds `leaf` (DXF pairs, may be empty), every
// further level `fanOut` references to the one below, each an array of
// cols x rows; the drawing holds one reference to the top level.
QByteArray nestedReferences(int levels, int fanOut, int cols, int rows, const QList<QPair<int, QString>> &leaf);
// One SPLINE of the degree with `controlPoints` control points on a clamped
// uniform knot vector (weights given when not empty).
QList<QPair<int, QString>> splinePairs(int degree, int controlPoints, const QVector<double> &weights = {});

// What the quick path made of content: read, converted and refused.
struct QuickImported
{
    bool ok = false;
    bool refused = false;
    KEntityList entities;
};
QuickImported quickImport(const QByteArray &content);

// Sum of the cut-path lengths and the union of the extents.
double totalLength(const KEntityList &entities);
QRectF extents(const KEntityList &entities);

// Takes every entity (group members too) on to its cut path, plain and
// compensated inwards and outwards by 0.1 and 1000 mm with square and round
// corners.
// Empty when every path and box is finite, else what the first fault is.
// progress, when given, hears of each cut before it is made (the index of the
// entity in its list, its kind, the distance, 0 for the plain cut, and the
// corners).
using CutProgress = std::function<void(int index, int kind, double l, bool round)>;
QString cutPathFault(const KEntityList &entities, const CutProgress &progress = {});

} // namespace DxfTest

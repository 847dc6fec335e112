#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <QTransform>

// The sheet transform fitted from the drawing's marks (theory) and where the
// camera found them (actual), both in machine millimetres.
//
// Two marks give a rigid move and turn about the first theoretical mark:
// p -> R(p - t0) + a0, so the first mark lands exactly on its measured place
// whatever the angle. A failed fit leaves the transform invalid, and an
// invalid transform maps nothing: the job must not start with it.
class KMarkFit
{
public:
    enum Status {
        Ok = 0,
        TooFew = 1, // three marks: too few for a projection, too many for two
        TooMany = 2,
        Collinear = 3,
        Deviation = 4,
        BadInput = 5, // lists of different lengths, non-finite or coincident points
        NeedsProjection = 6, // four or more marks: the projection fit's work
    };

    // Fits; with at most one point the transform is the identity (valid).
    Status fit(const QList<QPointF> &theory, const QList<QPointF> &actual);
    // The same for the job threads: throws the status text as a QString.
    void fitOrThrow(const QList<QPointF> &theory, const QList<QPointF> &actual);

    bool isValid() const { return m_valid; }
    Status status() const { return m_status; }
    // False (and *out untouched) with an invalid fit or a non-finite point.
    bool mapPoint(const QPointF &in, QPointF *out) const;
    QTransform transform() const { return m_transform; }

    static QString statusText(Status status);

private:
    QTransform m_transform;
    bool m_valid = true;
    Status m_status = Ok;
};

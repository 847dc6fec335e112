#pragma once

#include "view/kabstactinputstatus.h"

#include <QList>
#include <QPointF>

// The drawing tools. Each collects its defining points in cachePoints
// (world units; the second element is the option slot), paints a preview
// while the mouse moves and at its last click hands the points to the
// editing side's drawEntity.

// Shared press handling of the tools.
class s_drawBase : public KAbstactInputStatus
{
public:
    using KAbstactInputStatus::KAbstactInputStatus;

protected:
    // Writes the option slot, hands the points over and empties them.
    static void handOver(QList<QPointF> &points, const QPointF &option);
    // [P, (0, 0), P] with a prompt.
    static void begin(QList<QPointF> &points, const QPointF &p, const QString &prompt);
    // Writes the points back and asks for a repaint.
    static void finish(const QList<QPointF> &points);
    static QPointF cwOption();
    // Centre, then one point, then another, then the hand-over (arc,
    // ellipse, star); the prompts follow the first and second press.
    static void threeClicks(const QPointF &world, const QString &first, const QString &second,
                            const QPointF &option);
    // One corner, then the opposite one and the hand-over (rectangle, runway).
    static void twoCorners(const QPointF &world);
};

class s_drawLine : public s_drawBase
{
public:
    using s_drawBase::s_drawBase;
    void press(const QPointF &world) override;
    void paint(QPainter *painter) override;
};

class s_drawCircle : public s_drawBase
{
public:
    using s_drawBase::s_drawBase;
    void press(const QPointF &world) override;
    void paint(QPainter *painter) override;
};

class s_drawArc : public s_drawBase
{
public:
    using s_drawBase::s_drawBase;
    void press(const QPointF &world) override;
    void paint(QPainter *painter) override;
};

class s_drawEllipse : public s_drawBase
{
public:
    using s_drawBase::s_drawBase;
    void press(const QPointF &world) override;
    void paint(QPainter *painter) override;
};

class s_drawRect : public s_drawBase
{
public:
    using s_drawBase::s_drawBase;
    void press(const QPointF &world) override;
    void paint(QPainter *painter) override;
};

class s_drawRunway : public s_drawBase
{
public:
    using s_drawBase::s_drawBase;
    void press(const QPointF &world) override;
    void paint(QPainter *painter) override;
};

class s_drawStar : public s_drawBase
{
public:
    // The preview draws nothing for counts outside 1 to this.
    static constexpr int maxPreviewCount = 1000;

    using s_drawBase::s_drawBase;
    void press(const QPointF &world) override;
    void paint(QPainter *painter) override;
};

// [flag0, vertex0, flag1, vertex1, ..., (0, 0), live vertex]; each flag is
// (bulge, 1 for an arc segment) of the segment starting at the next vertex.
class s_drawPolyline : public s_drawBase
{
public:
    using s_drawBase::s_drawBase;
    void press(const QPointF &world) override;
    void paint(QPainter *painter) override;

    // Writes the bulges of the arc segments into the flags as the screen
    // shows them (tangent to the segment before), zero for straight ones.
    // True when a bulge changed.
    static bool updateBulges(QList<QPointF> &points, double factor, const QPointF &offset);
};

class s_drawPoint : public s_drawBase
{
public:
    using s_drawBase::s_drawBase;
    void press(const QPointF &world) override;
};

class s_drawText : public s_drawBase
{
public:
    using s_drawBase::s_drawBase;
    void press(const QPointF &world) override;
};

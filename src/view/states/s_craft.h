#pragma once

#include "view/kabstactinputstatus.h"

// The craft pointing and ordering tools. They only collect the click, or the
// two clicks of a line ([first, (0, 0), live]); the editing side finds the
// contour at the point, changes it and records the undo step. Each tool
// stays active for the next click.

class s_appointStartPoint : public KAbstactInputStatus
{
public:
    using KAbstactInputStatus::KAbstactInputStatus;
    void press(const QPointF &world) override;
    void paint(QPainter *painter) override;
};

class s_appointCoolPoint : public KAbstactInputStatus
{
public:
    using KAbstactInputStatus::KAbstactInputStatus;
    void press(const QPointF &world) override;
};

class s_manualMicojoint : public KAbstactInputStatus
{
public:
    using KAbstactInputStatus::KAbstactInputStatus;
    void press(const QPointF &world) override;
};

class s_bridgeLink : public KAbstactInputStatus
{
public:
    using KAbstactInputStatus::KAbstactInputStatus;
    void press(const QPointF &world) override;
    void paint(QPainter *painter) override;
};

class s_releaseAngle : public KAbstactInputStatus
{
public:
    using KAbstactInputStatus::KAbstactInputStatus;
    void press(const QPointF &world) override;
};

class s_reverseAngle : public KAbstactInputStatus
{
public:
    using KAbstactInputStatus::KAbstactInputStatus;
    void press(const QPointF &world) override;
};

class s_setEntityOrder : public KAbstactInputStatus
{
public:
    using KAbstactInputStatus::KAbstactInputStatus;
    void press(const QPointF &world) override;
};

class s_sortAnyAngle : public KAbstactInputStatus
{
public:
    using KAbstactInputStatus::KAbstactInputStatus;
    void press(const QPointF &world) override;
    void paint(QPainter *painter) override;
};

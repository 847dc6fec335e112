#pragma once

#include "view/kabstactinputstatus.h"

// The curve tools. Extend and trim keep the last mouse position in screen
// pixels, twice, in cachePoints; every edit is one replace command.

// Lengthens an open line, arc or polyline at the end nearer the mouse to the
// nearest other curve, with a live preview.
class s_extendCurse : public KAbstactInputStatus
{
public:
    using KAbstactInputStatus::KAbstactInputStatus;
    void press(const QPointF &world) override;
    void move(const QPointF &point, bool isPress) override;
    void paint(QPainter *painter) override;
};

// Opens a closed polyline by removing the segment under the mouse, or a
// closed ellipse by removing the quarter under the mouse.
class s_trimCurse : public KAbstactInputStatus
{
public:
    using KAbstactInputStatus::KAbstactInputStatus;
    void press(const QPointF &world) override;
    void move(const QPointF &point, bool isPress) override;
    void paint(QPainter *painter) override;
};

// Cuts a curve in two at the released point.
class s_separateCurse : public KAbstactInputStatus
{
public:
    using KAbstactInputStatus::KAbstactInputStatus;
    void release(const QPointF &point) override;
};

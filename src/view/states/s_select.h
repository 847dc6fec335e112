#pragma once

#include "view/kabstactinputstatus.h"

// The default tool: a click selects the entity under the mouse, a rubber band
// selects by window (pulled to the right) or crossing (pulled to the left);
// Shift adds to the selection. A press on a characteristic point of a
// selected entity starts a drag instead (with Ctrl a copying one).
class s_select : public KAbstactInputStatus
{
public:
    using KAbstactInputStatus::KAbstactInputStatus;

    void press(const QPointF &world) override;
    void release(const QPointF &point) override;
    void paint(QPainter *painter) override;
};

// Moves the selection with the mouse; the drawing view shows it displaced by
// (dragX, dragY) until the release translates it, or selects by click when
// it did not move.
class s_drag : public KAbstactInputStatus
{
public:
    using KAbstactInputStatus::KAbstactInputStatus;

    void release(const QPointF &point) override;
    void move(const QPointF &point, bool isPress) override;
};

// Places the copy buffer with its centre at the mouse; the third cached
// point is the mouse in item pixels.
class s_pasteEntitys : public KAbstactInputStatus
{
public:
    // Above this many entities the preview draws extent rectangles only.
    static constexpr int fullPreviewLimit = 1000;

    using KAbstactInputStatus::KAbstactInputStatus;

    void press(const QPointF &world) override;
    void move(const QPointF &point, bool isPress) override;
    void paint(QPainter *painter) override;
};

// Distance between two points: [start, (0, 0), live end].
class s_measure : public KAbstactInputStatus
{
public:
    using KAbstactInputStatus::KAbstactInputStatus;

    void press(const QPointF &world) override;
    void paint(QPainter *painter) override;
};

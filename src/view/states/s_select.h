#pragma once

#include "view/kabstactinputstatus.h"

// The default tool: a click selects the entity under the mouse, a rubber band
// selects by window (pulled to the right) or crossing (pulled to the left);
// Shift adds to the selection.
class s_select : public KAbstactInputStatus
{
public:
    using KAbstactInputStatus::KAbstactInputStatus;

    void press(const QPointF &world) override;
    void release(const QPointF &point) override;
    void paint(QPainter *painter) override;
};

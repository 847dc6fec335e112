#pragma once

#include "kcurseview.h"

// The small read-only curve chart of a layer's process-parameter page: the
// stored curves of the manager's layer that the layer has switched on.
class KCurseThumView : public KCurseView
{
    Q_OBJECT
public:
    explicit KCurseThumView(QQuickItem *parent = nullptr);
    ~KCurseThumView() override;

    static KCurseThumView *instance();

    // Start-up: repaints on layer, editor and curve-switch changes; margin 35.
    bool init();

    void paint(QPainter *painter) override;
    // Whether the thumbnail draws the layer's power and frequency curves now.
    bool showsPower() const;
    bool showsFreq() const;
};

#pragma once

#include "kcurseview.h"

// The small curve picture beside the process-parameter page.
class KCurseThumView : public KCurseView
{
    Q_OBJECT
public:
    explicit KCurseThumView(QQuickItem *parent = nullptr);
    ~KCurseThumView() override;

    static KCurseThumView *instance();

    // Start-up: repaints on curve-manager, curve-view and process-parameter changes.
    void init();

    void paint(QPainter *painter) override;
};

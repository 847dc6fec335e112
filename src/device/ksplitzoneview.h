#pragma once

#include <QQuickPaintedItem>

// The split-zone grid of the cutting table with its extraction outputs.
class KSplitZoneView : public QQuickPaintedItem
{
    Q_OBJECT
public:
    explicit KSplitZoneView(QQuickItem *parent = nullptr);
    ~KSplitZoneView() override;

    static KSplitZoneView *instance();

    // Start-up: makes the view follow the settings it is drawn from.
    static void init(KSplitZoneView *view);

    void paint(QPainter *painter) override;

public slots:
    // Recomputes the zone grid.
    void recalculate();
};

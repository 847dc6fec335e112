#pragma once

#include <QQuickPaintedItem>

// The contour models of the recogniser and the preview of the current one.
class KContourView : public QQuickPaintedItem
{
    Q_OBJECT
public:
    explicit KContourView(QQuickItem *parent = nullptr);
    ~KContourView() override;

    static KContourView *instance();

    void paint(QPainter *painter) override;
};

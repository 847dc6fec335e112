#pragma once

#include <QQuickPaintedItem>

// The transparent item beneath the drawing view through which every mouse
// action on the drawing passes.
class KViewDispatch : public QQuickPaintedItem
{
    Q_OBJECT
public:
    explicit KViewDispatch(QQuickItem *parent = nullptr);
    ~KViewDispatch() override;

    static KViewDispatch *instance();

    void paint(QPainter *painter) override;
};

#pragma once

#include <QQuickPaintedItem>

// The transparent item over a drawing view that shows the travelled path.
class KCutterView : public QQuickPaintedItem
{
    Q_OBJECT
public:
    explicit KCutterView(QQuickItem *parent = nullptr);
    ~KCutterView() override;

    static KCutterView *instance();
    static KCutterView *slaveInstance();

    void paint(QPainter *painter) override;
};

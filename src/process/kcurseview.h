#pragma once

#include <QQuickPaintedItem>

// The curve editor view: speed against power (or frequency) of the current layer.
class KCurseView : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(double orginBorder READ orginBorder WRITE setOrginBorder NOTIFY orginBorderChanged)
public:
    explicit KCurseView(QQuickItem *parent = nullptr);
    ~KCurseView() override;

    static KCurseView *instance();

    // Start-up: follows size and border changes, border 50, size 600 x 480.
    void init();

    double orginBorder() const { return m_orginBorder; }
    void setOrginBorder(double border);

    void paint(QPainter *painter) override;

signals:
    void orginBorderChanged();

protected:
    // Recomputes the drawing area after a size or border change.
    virtual void relayout();

private:
    double m_orginBorder = 0.0;
};

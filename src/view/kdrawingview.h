#pragma once

#include <QQuickPaintedItem>
#include <QString>

// The painted drawing view of a platform. Two exist: the main view (also the
// QML singleton KDrawingView) and the view of the second platform.
class KDrawingView : public QQuickPaintedItem
{
    Q_OBJECT
public:
    explicit KDrawingView(QQuickItem *parent = nullptr);
    ~KDrawingView() override;

    // Main drawing view; built on first use, safe from any thread.
    static KDrawingView *instance();
    // Drawing view of the second platform.
    static KDrawingView *slaveInstance();

    void paint(QPainter *painter) override;

signals:
    // An info message for the main window's message pane.
    void notifyMessage(const QString &text);
    // A critical message for the main window's QML-warning pane.
    void notifyQmlWarning(const QString &text);
    // A machine-side warning of the given level.
    void notifyWarning(const QString &text, int level);
    // Asks the view to repaint.
    void notifyUpdate();
};

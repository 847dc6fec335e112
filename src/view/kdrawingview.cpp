#include "kdrawingview.h"

#include "entity/kentityviewlink.h"

KDrawingView::KDrawingView(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    connect(this, &KDrawingView::notifyUpdate, this, [this] { update(); });
}

KDrawingView::~KDrawingView() = default;

KDrawingView *KDrawingView::instance()
{
    // The main view is the one whose zoom the entities draw with.
    static KDrawingView *view = [] {
        static KDrawingView mainView;
        KEntityViewLink::setMainView(&mainView);
        return &mainView;
    }();
    return view;
}

KDrawingView *KDrawingView::slaveInstance()
{
    static KDrawingView view;
    return &view;
}

void KDrawingView::paint(QPainter *)
{
}

#pragma once

// Shared pieces of the editing-tool tests: the canvas objects, the world to
// item-pixel conversion and one paint of the view dispatcher's overlay.

#include "document/kdocument.h"
#include "view/kdrawingview.h"
#include "view/kviewdispatch.h"

#include <QImage>
#include <QPainter>

namespace EditToolTest {

inline KViewDispatch *dispatch() { return KViewDispatch::instance(); }
inline KDrawingView *mainView() { return KDrawingView::instance(); }
inline KDocument *doc() { return KDocument::currentDocument(); }
inline QPointF scr(const QPointF &world) { return mainView()->worldToScreen(world); }

// The dispatcher's overlay painted over black, 400 x 400 pixels.
inline QImage paintDispatch()
{
    QImage image(400, 400, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    dispatch()->paint(&painter);
    return image;
}

} // namespace EditToolTest

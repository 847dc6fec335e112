#pragma once

// What the editing-dispatcher tests share: the objects they drive, the bad
// numbers they feed in, and a main view of 400 x 400 pixels at scale 1 with
// the world origin at its lower left corner, message boxes answered by script.

#include "action/kactiondispatch.h"
#include "document/kdocument.h"
#include "settings/kmessageservice.h"
#include "view/kdrawingview.h"
#include "view/kviewdispatch.h"

#include <QPointF>

#include <limits>

namespace ActionTest {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

inline KActionDispatch *act() { return KActionDispatch::instance(); }
inline KDocument *doc() { return KDocument::currentDocument(); }
inline KViewDispatch *canvas() { return KViewDispatch::instance(); }

inline void prepareTestView()
{
    KMessageService::setScripted({});
    KDrawingView *view = KDrawingView::instance();
    view->setWidth(400);
    view->setHeight(400);
    view->setOffset(QPointF(0, 400));
    view->setFactor(1.0);
}

} // namespace ActionTest

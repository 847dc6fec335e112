#ifndef KENTITYVIEWLINK_H
#define KENTITYVIEWLINK_H

// What entities and the document read of the drawing views: the main view's
// zoom (property "factor", screen pixels per millimetre), its offset
// (property "offset", the screen position of the world origin), the switch that
// shows open entities red (property "notClosedRedVisible"), its repaint request
// (signal "notifyUpdate"), and, for the view an entity is drawn for, the values
// its drawing reads. The drawing view lives above the entity library, so it
// hands itself and a reader of those values over here when it is created;
// until then, and in programs without a view, the zoom reads 1, the offset
// (0, 0) and the switch false.

#include <QPointF>
#include <QString>

class KDrawingView;
class QObject;
class QPainter;

// The values of one view that drawing an entity reads.
struct KViewDrawState
{
    double factor = 1.0;
    QPointF offset;
    bool arrowVisible = true;
    bool notClosedRectVisible = false;
};

namespace KEntityViewLink {

void setMainView(QObject *view);
QObject *mainView();
double mainViewFactor();
QPointF mainViewOffset();
bool notClosedRedVisible();
// Emits the main view's repaint request (nothing without a main view).
void requestMainViewUpdate();
// Emits the main view's operator warning (level 1 stops or endangers work;
// nothing without a main view).
void notifyMainViewWarning(const QString &text, int level);

using ViewStateReader = KViewDrawState (*)(const KDrawingView *view);
void setViewStateReader(ViewStateReader reader);
// The values of the given view. Without a view (or before the drawing view
// installed its reader) the scale and offset are read off the painter's world
// transform and the switches keep their defaults. A scale that is not a
// positive finite number reads 1.
KViewDrawState drawState(const KDrawingView *view, const QPainter *painter);

} // namespace KEntityViewLink

#endif // KENTITYVIEWLINK_H

#ifndef KENTITYVIEWLINK_H
#define KENTITYVIEWLINK_H

// What entities read of the main drawing view: its zoom (property "factor",
// screen pixels per millimetre) and the switch that shows open entities red
// (property "notClosedRedVisible"). The drawing view lives above the entity
// library, so it hands itself over here when the main view is created; until
// then, and in programs without a view, the zoom reads 1 and the switch false.

class QObject;

namespace KEntityViewLink {

void setMainView(QObject *view);
QObject *mainView();
double mainViewFactor();
bool notClosedRedVisible();

} // namespace KEntityViewLink

#endif // KENTITYVIEWLINK_H

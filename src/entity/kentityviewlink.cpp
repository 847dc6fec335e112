#include "kentityviewlink.h"

#include <QPointer>
#include <QVariant>

namespace {
QPointer<QObject> &mainViewPointer()
{
    static QPointer<QObject> view;
    return view;
}
} // namespace

namespace KEntityViewLink {

void setMainView(QObject *view)
{
    mainViewPointer() = view;
}

QObject *mainView()
{
    return mainViewPointer().data();
}

double mainViewFactor()
{
    QObject *view = mainView();
    if (!view)
        return 1.0;
    bool ok = false;
    const double factor = view->property("factor").toDouble(&ok);
    return ok && factor > 0.0 ? factor : 1.0;
}

bool notClosedRedVisible()
{
    QObject *view = mainView();
    return view && view->property("notClosedRedVisible").toBool();
}

} // namespace KEntityViewLink

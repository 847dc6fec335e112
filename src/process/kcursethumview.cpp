#include "kcursethumview.h"

#include "kcursemanager.h"

KCurseThumView::KCurseThumView(QQuickItem *parent)
    : KCurseView(parent)
{
}

KCurseThumView::~KCurseThumView() = default;

KCurseThumView *KCurseThumView::instance()
{
    static KCurseThumView view;
    return &view;
}

void KCurseThumView::init()
{
    connect(KCurseView::instance(), &KCurseView::orginBorderChanged, this, [this] { update(); });
    connect(KCurseManager::instance(), &KCurseManager::cursesChanged, this, [this] { update(); });
}

void KCurseThumView::paint(QPainter *)
{
}

#include "kcurseview.h"

#include "kcursemanager.h"

KCurseView::KCurseView(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
}

KCurseView::~KCurseView() = default;

KCurseView *KCurseView::instance()
{
    static KCurseView view;
    return &view;
}

void KCurseView::init()
{
    connect(this, &QQuickItem::widthChanged, this, [this] { relayout(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { relayout(); });
    connect(this, &KCurseView::orginBorderChanged, this, [this] { relayout(); });
    // Stored curves replaced (decode, store file, copy) or another curve shown.
    KCurseManager *curses = KCurseManager::instance();
    for (auto signal : {&KCurseManager::cursesChanged, &KCurseManager::layerIndexChanged,
                        &KCurseManager::freqOrPowerChanged})
        connect(curses, signal, this, [this] { update(); });
    setOrginBorder(50);
    setSize(QSizeF(600, 480));
}

void KCurseView::setOrginBorder(double border)
{
    if (m_orginBorder == border)
        return;
    m_orginBorder = border;
    emit orginBorderChanged();
}

void KCurseView::relayout()
{
    update();
}

void KCurseView::paint(QPainter *)
{
}

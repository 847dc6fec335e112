#pragma once

#include <QObject>

// The command object behind the fill entries of the drawing's array menu:
// "布满" fills a rectangle at the origin with copies of the selected part,
// "异形布满" fills the selected closed contours with the parts of the part
// list. Both are one undo step each.
//
// The placing runs on the thread pool while the progress window (modal, with
// its cancel button) stays up; the pool work sees only nesting items built
// beforehand and hands back a filled sheet, and the drawing and the undo
// stack are touched on the GUI thread only. A fill that is running refuses a
// second one.
class KNestDispatch : public QObject
{
    Q_OBJECT
public:
    explicit KNestDispatch(QObject *parent = nullptr);
    ~KNestDispatch() override;

    // True while a fill (of either kind) runs.
    bool isBusy() const { return m_busy; }
    // The largest number of copies one fill may lay.
    static constexpr double maxCopies = 100000;

public slots:
    void fullOfPlace(bool isRotate);
    void fullOfPlace();
    void fullof_custom();

private:
    bool m_busy = false;
};

#pragma once

// The line-nest executor: places parts, each wanted in a number of copies, on
// a list of sheets. First every part's best form is chosen in parallel (the
// attribute tester on a virtual sheet ten times the part's size), then the
// sheets are filled one after another, largest part first, each part search
// after search in its form and that form turned by half a turn.

#include "knestattributetester.h"

#include <QList>
#include <QPair>

#include <functional>

namespace KNest {

using KNestPartPair = QPair<KNestItem, int>;

class KNestAbstractExecutor
{
public:
    struct NestCallbackInfo
    {
        int state = 0; // 1 a part's form chosen, 2 parts placed, 3 a sheet finished
        const QList<KNestSheet *> *sheets = nullptr;
        KNestSheet *currentSheet = nullptr;
        int sheetCount = 0;
        int sheetNumber = 0;
        int totalParts = 0;
        int placedParts = 0;
        double progress = 0.0;
    };
    using Callback = std::function<void(const NestCallbackInfo &)>;

    virtual QList<KNestItem> &sheets() = 0;
    virtual void run(const bool *stop) = 0;
    virtual void run(Callback callback, const bool *stop) = 0;
    virtual void setCallback(Callback callback) = 0;

protected:
    ~KNestAbstractExecutor() = default;
};

class KNestExec_LineNest : public KNestAbstractExecutor
{
public:
    KNestExec_LineNest(const QList<KNestPartPair> &parts, const QList<KNestPartPair> &sheets);
    virtual ~KNestExec_LineNest() = default;

    QList<KNestItem> &sheets() override { return m_sheets; }
    void run(const bool *stop) override;
    void run(Callback callback, const bool *stop) override;
    void setCallback(Callback callback) override;
    virtual QList<KNestPartPair> &parts() { return m_parts; }

    // The form chosen for each part in the last run, in the order of parts().
    const QList<PartAttribute> &chosenAttributes() const { return m_chosen; }

private:
    QList<KNestPartPair> m_parts;
    QList<KNestItem> m_sheets;
    Callback m_callback;
    QList<PartAttribute> m_chosen;
};

} // namespace KNest

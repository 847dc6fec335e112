#pragma once

#include <QJsonObject>
#include <QStringList>

#include "kprocessparameter_generated.h"

// The per-layer cutting process parameters of the 20 layers (speeds, laser,
// gas, heights, piercing stages, curve switches, notes), with the variants of
// the cut pass and the splitting pass of two-pass cutting and four focus
// positions. The properties, setters, entry slots and JSON passes come from
// properties/processparameter.tsv through the generator.
//
// Every write is checked: a number must be finite and within the table's
// range, a text not longer than its limit, a per-layer list exactly 20 long.
// A value that fails is not stored; its key is logged and reported through
// valuesRefused (and returned by the JSON loads).
//
// The GUI thread writes the object. A write from another thread is posted to
// the owning thread. A cutting job reads a snapshot() taken at its start.
class KProcessParameter : public KProcessParameterBase
{
    Q_OBJECT
public:
    explicit KProcessParameter(QObject *parent = nullptr);
    ~KProcessParameter() override;

    static KProcessParameter *instance();

    // Applies the present per-layer lists element by element (one change signal
    // per element written) and merges the material names into typeNameList.
    // Returns the refused keys ("lineSpeed[3]"); they are also reported.
    QStringList fromJson(const QJsonObject &obj);
    // Applies the present carried members to one layer through the setters;
    // nothing outside 0 to 19. Returns the refused keys.
    QStringList layerFromJson(const QJsonObject &obj, int layerIndex);

public slots:
    // Entries of layer a into layer toB (109 lists; lineAccelerate1 and
    // arcAccelerate1 stay). Indices outside 0 to 19 and a == toB do nothing.
    void copyParamTo(int a, int toB);
    // Appends a material name (an empty or over-long one is ignored).
    void insertType(const QString &name);
};

#pragma once

#include <QJsonObject>
#include <QStringList>

#include <functional>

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
    // Returns the refused keys ("lineSpeed[3]"); they are also reported. Called
    // on another thread, the load is posted to the owning thread (and the
    // refusals are only reported).
    QStringList fromJson(const QJsonObject &obj);
    // Applies the present carried members to one layer through the setters;
    // nothing outside 0 to 19. Returns the refused keys.
    QStringList layerFromJson(const QJsonObject &obj, int layerIndex);

    // ---- store file of one layer (".vpp") ----------------------------------------
    // {"params": layerToJson, "curse": the layer's curve record}, indented JSON,
    // written in one step; false with the reason in *error when it cannot be.
    bool exportLayerFile(int layerIndex, const QString &path, QString *error = nullptr) const;
    // Applies a store file to one layer: "curse" replaces the layer's curves
    // (only when present), "params" its parameters; a file with neither is a
    // bare parameter object. False with the reason in *error when the file
    // cannot be read or is not a JSON object (nothing changes then); refused
    // values and curves are appended to *refused.
    bool importLayerFile(int layerIndex, const QString &path, QString *error = nullptr,
                         QStringList *refused = nullptr);

    // Asks for the store file's name (save: true for export); an empty answer
    // cancels. Without one set, the platform file dialog asks.
    using FileNameProvider = std::function<QString(bool save, const QString &title, const QString &filter)>;
    static void setFileNameProvider(FileNameProvider provider);
    // Largest store file read.
    static constexpr qint64 maxStoreFileSize = 4 * 1024 * 1024;

public slots:
    // The dialog's "导出" and "导入": ask for a file and write or read the
    // layer's store file; failures and refused values are shown in a box.
    void exportProcessParameter(int layerIndex);
    void importProcessParameter(int layerIndex);

    // Entries of layer a into layer toB (109 lists; lineAccelerate1 and
    // arcAccelerate1 stay). Indices outside 0 to 19 and a == toB do nothing.
    void copyParamTo(int a, int toB);
    // Appends a material name (an empty or over-long one is ignored).
    void insertType(const QString &name);
};

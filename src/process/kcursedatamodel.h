#pragma once

#include <QAbstractListModel>

// The points of the current curve, as a list model.
class KCurseDataModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit KCurseDataModel(QObject *parent = nullptr);
    ~KCurseDataModel() override;

    static KCurseDataModel *instance();

    // Start-up: connects the curve manager's and the model's own signals.
    void init();
    // Shutdown: hands the model's points back to the curve manager.
    void deInit();
    // Writes the model's points into the curve manager's current curve.
    Q_INVOKABLE void upload();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

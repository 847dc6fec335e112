#pragma once

#include <QObject>

// The command object behind the drawing's fill entries of the array menu.
class KNestDispatch : public QObject
{
    Q_OBJECT
public:
    explicit KNestDispatch(QObject *parent = nullptr);
    ~KNestDispatch() override;
};

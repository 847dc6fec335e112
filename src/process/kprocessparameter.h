#pragma once

#include <QObject>

// The per-layer cutting process parameters of both platforms.
class KProcessParameter : public QObject
{
    Q_OBJECT
public:
    explicit KProcessParameter(QObject *parent = nullptr);
    ~KProcessParameter() override;

    static KProcessParameter *instance();
};

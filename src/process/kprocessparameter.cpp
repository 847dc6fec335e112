#include "kprocessparameter.h"

#include <QDebug>

KProcessParameter::KProcessParameter(QObject *parent)
    : KProcessParameterBase(parent)
{
}

KProcessParameter::~KProcessParameter() = default;

KProcessParameter *KProcessParameter::instance()
{
    static KProcessParameter parameter;
    return &parameter;
}

void KProcessParameterBase::reportRefused(const QStringList &keys)
{
    if (keys.isEmpty())
        return;
    qWarning().noquote() << "process parameters: values refused:" << keys.join(QStringLiteral(", "));
    emit valuesRefused(keys);
}

QStringList KProcessParameter::fromJson(const QJsonObject &obj)
{
    QStringList refused;
    loadJson(obj, &refused);
    reportRefused(refused);
    return refused;
}

QStringList KProcessParameter::layerFromJson(const QJsonObject &obj, int layerIndex)
{
    QStringList refused;
    loadLayerJson(obj, layerIndex, &refused);
    reportRefused(refused);
    return refused;
}

void KProcessParameter::copyParamTo(int a, int toB) { copyLayer(a, toB); }

void KProcessParameter::insertType(const QString &name)
{
    if (name.isEmpty())
        return;
    QStringList names = typeNameList();
    names.append(name);
    setTypeNameList(names);
}

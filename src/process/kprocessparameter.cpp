/*
 * Moves process parameters between JSON, store files and the per-layer lists, and asks the user
 * for file names. The slots for export and import choose a path, call exportLayerFile or
 * importLayerFile and show failures in a box; those two do the file work without any dialog and
 * can be called directly. Parameters are applied through fromJson or layerFromJson, which collect
 * the refused keys and pass them to reportRefused. Loads called from another thread are queued to
 * the owning thread.
 */
#include "kprocessparameter.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileDialog>
#include <QJsonDocument>
#include <QMutex>

#include "kcursemanager.h"
#include "kmessageservice.h"
#include "ksavefile.h"

namespace {

QMutex s_providerLock;
KProcessParameter::FileNameProvider &fileNameProvider()
{
    static KProcessParameter::FileNameProvider provider;
    return provider;
}

QString storeFilter() { return QStringLiteral("Varnex Store (*.vpp)"); }

// Returns an empty string when the user cancels, which the callers take as a silent stop. The
// provider is copied under the lock and run outside it, because it may wait on the user for a long
// time.
QString askFileName(bool save, const QString &title)
{
    KProcessParameter::FileNameProvider provider;
    {
        QMutexLocker lock(&s_providerLock);
        provider = fileNameProvider();
    }
    if (provider)
        return provider(save, title, storeFilter());
    // QFileDialog is a widget and needs a QApplication; in a program without one the answer is the
    // same as a cancel.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return QString();
    return save ? QFileDialog::getSaveFileName(nullptr, title, QString(), storeFilter())
                : QFileDialog::getOpenFileName(nullptr, title, QString(), storeFilter());
}

bool validLayer(int layerIndex) { return layerIndex >= 0 && layerIndex < KProcessKinds::layerCount; }

} // namespace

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

// Emits nothing for an empty list, so callers can pass their result on without checking it.
void KProcessParameterBase::reportRefused(const QStringList &keys)
{
    if (keys.isEmpty())
        return;
    qWarning().noquote() << "process parameters: values refused:" << keys.join(QStringLiteral(", "));
    emit valuesRefused(keys);
}

QStringList KProcessParameter::fromJson(const QJsonObject &obj)
{
    // The queued call carries its own copy of obj and finds itself on the owning thread when it
    // runs, so it does not post again. The empty list returned here means only that the load was
    // queued, not that every value was accepted.
    if (!onOwnerThread()) {
        // Applied on the owning thread; its refusals are reported there.
        QMetaObject::invokeMethod(this, [this, obj] { fromJson(obj); }, Qt::QueuedConnection);
        return QStringList();
    }
    QStringList refused;
    loadJson(obj, &refused);
    reportRefused(refused);
    return refused;
}

QStringList KProcessParameter::layerFromJson(const QJsonObject &obj, int layerIndex)
{
    if (!onOwnerThread()) {
        QMetaObject::invokeMethod(this, [this, obj, layerIndex] { layerFromJson(obj, layerIndex); },
                                  Qt::QueuedConnection);
        return QStringList();
    }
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
    // The extended copy goes back through the setter, so the setter's checks apply to the whole
    // list. A name already present is not looked for here.
    QStringList names = typeNameList();
    names.append(name);
    setTypeNameList(names);
}

void KProcessParameter::setFileNameProvider(FileNameProvider provider)
{
    QMutexLocker lock(&s_providerLock);
    fileNameProvider() = std::move(provider);
}

bool KProcessParameter::exportLayerFile(int layerIndex, const QString &path, QString *error) const
{
    if (!validLayer(layerIndex)) {
        if (error)
            *error = tr("层号 %1 不在 0 到 19 之间").arg(layerIndex);
        return false;
    }
    QJsonObject curse;
    KCurseManager::instance()->encodeOne(layerIndex, curse);
    const QJsonObject root{{QStringLiteral("params"), layerToJson(layerIndex)}, {QStringLiteral("curse"), curse}};
    return VxSaveFile::write(path, QJsonDocument(root).toJson(QJsonDocument::Indented), error);
}

// All checks on the layer, the file and its JSON come before the first value is applied, so a
// false return leaves the layer untouched. Once applying starts the result is true, even if values
// were refused; callers must look at *refused to learn of a partial import. On a thread other than
// the owner's, the parameter keys are missing from it, because layerFromJson then only queues its
// work.
bool KProcessParameter::importLayerFile(int layerIndex, const QString &path, QString *error, QStringList *refused)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!validLayer(layerIndex))
        return fail(tr("层号 %1 不在 0 到 19 之间").arg(layerIndex));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(tr("无法打开文件 %1：%2").arg(path, file.errorString()));
    if (file.size() > maxStoreFileSize)
        return fail(tr("文件 %1 过大，不是工艺参数文件").arg(path));
    // Reads at most one byte past the limit, so data that outgrew the size seen above is still
    // caught without loading it all: 4194304 bytes pass, 4194305 do not.
    const QByteArray bytes = file.read(maxStoreFileSize + 1);
    if (bytes.size() > maxStoreFileSize)
        return fail(tr("文件 %1 过大，不是工艺参数文件").arg(path));
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parse);
    if (parse.error != QJsonParseError::NoError)
        return fail(tr("文件 %1 无法解析（位置 %2）：%3").arg(path).arg(parse.offset).arg(parse.errorString()));
    if (!doc.isObject())
        return fail(tr("文件 %1 不是工艺参数文件").arg(path));
    const QJsonObject root = doc.object();
    QStringList notTaken;
    const auto params = root.constFind(QStringLiteral("params"));
    const auto curse = root.constFind(QStringLiteral("curse"));
    // With neither member present, the root itself is taken as the parameter object. One of the
    // two is enough to select the other branch, so a file with only "curse" leaves the parameters
    // alone.
    if (params == root.constEnd() && curse == root.constEnd()) {
        notTaken = layerFromJson(root, layerIndex);
    } else {
        if (curse != root.constEnd()) {
            if (curse.value().isObject())
                notTaken += KCurseManager::instance()->decodeOne(layerIndex, curse.value().toObject());
            else
                notTaken.append(QStringLiteral("curse"));
        }
        if (params != root.constEnd()) {
            if (params.value().isObject())
                notTaken += layerFromJson(params.value().toObject(), layerIndex);
            else
                notTaken.append(QStringLiteral("params"));
        }
    }
    // Keys are appended, so a caller can gather the refusals of several imports in one list.
    if (refused)
        *refused += notTaken;
    return true;
}

void KProcessParameter::exportProcessParameter(int layerIndex)
{
    // Checked before asking, so no file dialog opens for a layer that could not be exported.
    if (!validLayer(layerIndex))
        return;
    const QString title = tr("导出工艺参数");
    const QString path = askFileName(true, title);
    if (path.isEmpty())
        return;
    QString error;
    if (!exportLayerFile(layerIndex, path, &error)) {
        qWarning().noquote() << "process parameters: export of layer" << layerIndex << "failed:" << error;
        KMessageService::warning(title, tr("工艺参数未能保存到 %1：%2").arg(path, error));
    }
}

void KProcessParameter::importProcessParameter(int layerIndex)
{
    if (!validLayer(layerIndex))
        return;
    const QString title = tr("导入工艺参数");
    const QString path = askFileName(false, title);
    if (path.isEmpty())
        return;
    QString error;
    QStringList refused;
    if (!importLayerFile(layerIndex, path, &error, &refused)) {
        qWarning().noquote() << "process parameters: import into layer" << layerIndex << "failed:" << error;
        KMessageService::warning(title, error);
        return;
    }
    // Reached after a successful import: the accepted values are already in place, and the box
    // names only those left out.
    if (!refused.isEmpty())
        KMessageService::warning(title, tr("以下数值无效或超出范围，未导入：%1").arg(refused.join(QStringLiteral("，"))));
}

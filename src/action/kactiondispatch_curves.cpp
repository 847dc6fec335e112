// The power and frequency curves of the layers on disk: all layers in one
// file beside the program, read at start and written at shut-down, and one
// layer at a time in files the operator chooses from the curve editor.

#include "kactiondispatch.h"

#include "settings/klongcommand.h"

#include "process/kcursedatamodel.h"
#include "process/kcursemanager.h"
#include "process/kcurseview.h"
#include "settings/kmessageservice.h"
#include "settings/ksavefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Curve files are small (20 layers of a few hundred points); anything far
// larger is not one of ours and is not read into memory.
constexpr qint64 kMaxCurseFileSize = 16 * 1024 * 1024;
constexpr int kLayerCount = 20;

const QString kCurseFilter = QStringLiteral("Varnex CursePoints (*.vcp);");

QString &curseFileOverride()
{
    static QString path;
    return path;
}

// The whole file, or nothing when it cannot be opened or is too large.
bool readSmallFile(const QString &path, QByteArray *data)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (file.size() > kMaxCurseFileSize) {
        qWarning().noquote() << QStringLiteral("曲线文件过大，未读取: %1").arg(path);
        return false;
    }
    *data = file.readAll();
    return true;
}

void reportRefused(const QStringList &refused, const QString &path)
{
    if (!refused.isEmpty())
        qWarning().noquote() << QStringLiteral("曲线文件 %1 中的曲线未读取: %2").arg(path, refused.join(QStringLiteral(", ")));
}

bool validLayer(int layerIndex) { return layerIndex >= 0 && layerIndex < kLayerCount; }

} // namespace

QString KActionDispatch::allLayerCurseFile()
{
    if (!curseFileOverride().isEmpty())
        return curseFileOverride();
    return QCoreApplication::applicationDirPath() + QStringLiteral("/data/cursePoints.vcps");
}

void KActionDispatch::setAllLayerCurseFile(const QString &path) { curseFileOverride() = path; }

void KActionDispatch::loadAllLayerCurse()
{
    if (KLongCommand::refused("loadAllLayerCurse"))
        return;
    const QString path = allLayerCurseFile();
    QByteArray data;
    if (!readSmallFile(path, &data))
        return;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError)
        return;
    // Record i goes to layer i for the first 20 records; a document that is
    // not an array changes nothing.
    reportRefused(KCurseManager::instance()->decode(doc.array()), path);
}

void KActionDispatch::saveAllLayerCurse()
{
    if (KLongCommand::refused("saveAllLayerCurse"))
        return;
    QJsonArray all;
    KCurseManager::instance()->encode(all);
    if (all.isEmpty())
        return;
    const QString path = allLayerCurseFile();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString reason;
    // Written in one step: an interrupted write leaves the old file whole.
    if (!VxSaveFile::write(path, QJsonDocument(all).toJson(QJsonDocument::Indented), &reason))
        qWarning().noquote() << QStringLiteral("曲线文件保存失败: %1 %2").arg(path, reason);
}

void KActionDispatch::loadOneLayerCurse(int layerIndex)
{
    if (KLongCommand::refused("loadOneLayerCurse"))
        return;
    if (!validLayer(layerIndex)) {
        qWarning().noquote() << QStringLiteral("loadOneLayerCurse: 图层%1不存在").arg(layerIndex);
        return;
    }
    const QString name = fileDialogs().open(tr("打开文件"), currentfileName(), kCurseFilter);
    if (name.isEmpty())
        return;
    QByteArray data;
    readSmallFile(name, &data); // a file that cannot be read reads as empty
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        KMessageService::warning(QString(), tr("格式错误,解析失败 "), KMessageService::Ok, KMessageService::Ok);
        return;
    }
    reportRefused(KCurseManager::instance()->decodeOne(layerIndex, doc.object()), name);
    KCurseView::instance()->update();
}

void KActionDispatch::saveOneLayerCurse(int layerIndex)
{
    if (KLongCommand::refused("saveOneLayerCurse"))
        return;
    if (!validLayer(layerIndex)) {
        qWarning().noquote() << QStringLiteral("saveOneLayerCurse: 图层%1不存在").arg(layerIndex);
        return;
    }
    // Points still being edited belong in the file.
    KCurseDataModel::instance()->upload();
    const QString start = currentfileName().left(qMax(0, currentfileName().size() - 4));
    const QString name = fileDialogs().save(tr("保存文件"), start, kCurseFilter, nullptr);
    if (name.isEmpty())
        return;
    QJsonObject layer;
    KCurseManager::instance()->encodeOne(layerIndex, layer);
    QString reason;
    if (!VxSaveFile::write(name, QJsonDocument(layer).toJson(QJsonDocument::Indented), &reason))
        qWarning().noquote() << QStringLiteral("曲线文件保存失败: %1 %2").arg(name, reason);
}

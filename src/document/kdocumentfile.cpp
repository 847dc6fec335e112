// Opening a drawing by file type and saving it by file name: the routing
// between the DXF import and export and the job file.

#include "kdocument.h"

#include "kjobfile.h"
#include "kdxfexport.h"
#include "kdxfimport.h"
#include "kimportcancel.h"

#include "settings/kusersetting.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QTextCodec>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("KDocument", text);
}

// DXF files above this size are refused before they are read.
constexpr qint64 maxDxfFileBytes = qint64(1) << 30;

bool hasSuffix(const QString &path, const char *suffix)
{
    return path.endsWith(QLatin1String(suffix), Qt::CaseInsensitive);
}

} // namespace

QTextCodec *KDocument::detectCodec(const QByteArray &content)
{
    for (const char *name : {"UTF-8", "GB2312", "GBK", "GB18030", "UTF-16"}) {
        QTextCodec *codec = QTextCodec::codecForName(name);
        if (!codec)
            continue;
        QTextCodec::ConverterState state;
        codec->toUnicode(content.constData(), content.size(), &state);
        if (state.invalidChars == 0)
            return codec;
    }
    return nullptr;
}

QTextCodec *KDocument::detectCodec(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return nullptr;
    return detectCodec(file.readAll());
}

bool KDocument::openDxf(const QString &path, bool silent, QString *reason)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = file.errorString();
        return false;
    }
    // The whole file is held in memory (encoding detection, screening).
    if (file.size() > maxDxfFileBytes) {
        *reason = QStringLiteral("file larger than %1 bytes").arg(maxDxfFileBytes);
        return false;
    }
    const QByteArray content = file.readAll();
    if (content.size() != file.size()) {
        *reason = file.errorString();
        return false;
    }
    file.close();

    QTextCodec *codec = detectCodec(content);
    KDxfImport importer;
    importer.setCodec(codec ? codec->name().toStdString() : std::string("UTF-8"));
    try {
        if (!importer.readContent(content, reason))
            return false; // the drawing in the document stays
        clear(false);
        drawingUnits = importer.drawingUnits;
        importer.addToDocument(this, silent);
    } catch (const std::exception &e) {
        *reason = QString::fromLocal8Bit(e.what());
        if (!silent)
            reportProgressEnd();
        return false;
    }
    return true;
}

bool KDocument::open(const QString &path, bool silent, bool loadProcessParameters)
{
    if (!silent) {
        qInfo().noquote() << tr("打开文件%1").arg(path);
        layerNames.clear();
    }

    bool ok = false;
    QString reason;
    if (hasSuffix(path, ".dxf")) {
        ok = openDxf(path, silent, &reason);
    } else if (hasSuffix(path, ".vxc")) {
        {
            const KJobExtendsScope extends(silent);
            ok = readJobFile(path, silent, loadProcessParameters);
        }
        if (!silent) {
            KUserSetting *setting = KUserSetting::instance();
            if (!setting->isChangeEntitysReSort())
                setting->setIsChangeEntitysReSort(true);
        }
        if (!ok) // the job reader has logged the failure and its reason
            return false;
    } else if (hasSuffix(path, ".dwg")) {
        reason = QStringLiteral("DWG files cannot be read");
    } else {
        reason = QStringLiteral("unknown file type");
    }

    if (ok) {
        if (isLongLived())
            KUserSetting::instance()->setIsChangeEntitys(false);
    } else if (!KImportCancel::requested()) { // a cancelled preview is no failure
        qWarning().noquote() << tr("打开文件失败");
        if (!reason.isEmpty())
            qWarning().noquote() << path + QStringLiteral(": ") + reason;
    }
    return ok;
}

bool KDocument::save(KDocument *document, const QString &fileName)
{
    if (!document || fileName.isEmpty()) {
        qWarning().noquote() << tr("保存文件失败");
        return false;
    }
    const QString openFailed = tr("文件保存失败，请检查文件属性，或使用另存为");
    auto succeeded = [document] {
        qInfo().noquote() << tr("保存成功");
        if (document->isLongLived())
            KUserSetting::instance()->setIsChangeEntitys(false);
    };
    if (hasSuffix(fileName, ".vxc")) {
        bool written = false;
        {
            const KJobExtendsScope extends(false);
            written = document->writeJobFile(fileName);
        }
        if (written)
            succeeded(); // a failure is logged by the job writer
        return written;
    }
    // An export that could not open its file or write it says so; true when written.
    auto exported = [&openFailed](KDxfExportResult result) {
        if (result == KDxfExportResult::OpenFailed)
            qInfo().noquote() << openFailed;
        else if (result == KDxfExportResult::WriteFailed)
            qWarning().noquote() << tr("保存文件失败");
        return result == KDxfExportResult::Written;
    };
    if (hasSuffix(fileName, ".dxf")) {
        if (!exported(exportDxfFileResult(fileName, document)))
            return false;
        succeeded();
        return true;
    }
    // Any other name: the job file and, beside it, the bare entities file.
    bool jobWritten = false;
    {
        const KJobExtendsScope extends(false);
        jobWritten = document->writeJobFile(fileName + QStringLiteral(".vxc"));
    }
    if (!exported(exportDxfEntities(fileName + QStringLiteral(".dxf"), document)))
        return false;
    if (jobWritten)
        succeeded(); // a failed job file was reported by its writer
    return jobWritten;
}

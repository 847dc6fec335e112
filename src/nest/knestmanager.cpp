/*
 * Holds the nesting parameters' defaults, carries them to and from a JSON file, and runs the
 * commands on nesting results and part files. Loading goes from file to JSON object to the
 * setters, whose change signals drive saving once loadAndKeepSaved has connected them. The result
 * commands work on the shared KNestModel lists, and copying also hands clones to the current
 * document and the action dispatcher. A parameter that is to be kept needs an entry in kKeys,
 * toJson, fromJson and the connections of loadAndKeepSaved.
 */
#include "knestmanager.h"

#include "knestmodel.h"

#include "action/kactiondispatch.h"
#include "action/kdxffiledialog.h"
#include "document/kdocument.h"
#include "settings/ksavefile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonValue>
#include <QMetaObject>
#include <QThread>

#include <climits>

namespace {

enum class Kind { Number, Integer, Boolean };

struct ParamKey
{
    const char *name;
    Kind kind;
};

// The parameters file, in file order.
const ParamKey kKeys[] = {
    {"partSpacing", Kind::Number},      {"sheetSpacing", Kind::Number},       {"curveTol", Kind::Number},
    {"curveTolLevel", Kind::Number},    {"rotateCount", Kind::Integer},       {"placeSquazeType", Kind::Integer},
    {"complexPartUseHull", Kind::Boolean}, {"threadCount", Kind::Integer},    {"mutationRate", Kind::Number},
    {"populationCount", Kind::Integer}, {"isShowImage", Kind::Boolean},       {"isShowCollsionBorder", Kind::Boolean},
    {"isNestCleanResult", Kind::Boolean}, {"partSelectType", Kind::Integer}, {"sheetSelectType", Kind::Integer},
    {"normalSheetWidth", Kind::Number}, {"normalSheetHeight", Kind::Number},
};

// A number stored as a string, such as "0.5", is not parsed and gives 0.
double toNumber(const QJsonValue &v)
{
    return v.isDouble() ? v.toDouble() : 0.0;
}

// Cuts the fraction off toward zero (2.9 gives 2, -2.9 gives -2) and turns 3e9 into INT_MAX. The
// range is tested before the cast because converting a double that does not fit an int is
// undefined. The tests are negated so that a NaN enters the first one, where d != d sends it to 0.
int toInteger(const QJsonValue &v)
{
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    // Out-of-range numbers saturate rather than wrap.
    if (!(d > -2147483648.0))
        return d != d ? 0 : INT_MIN;
    if (!(d < 2147483647.0))
        return INT_MAX;
    return int(d);
}

// Only a JSON true counts; the number 1 or the string "true" gives false.
bool toBoolean(const QJsonValue &v)
{
    return v.isBool() && v.toBool();
}

} // namespace

// These defaults stay in force for keys the file lacks. Nothing is connected to the signals yet,
// so the setters write no file here. debugType, isShowImage and isShowCollsionBorder are not set
// and keep their member initialisers, 0 and false.
KNestManager::KNestManager(QObject *parent)
    : QObject(parent)
{
    setIsNestState(false);
    setCurrentNestModelIndex(0);
    setCurveTolLevel(2);
    setPartSpacing(0.1);
    setSheetSpacing(0.1);
    setCurveTol(0.5);
    setRotateCount(4);
    setPlaceSquazeType(0);
    setComplexPartUseHull(false);
    setThreadCount(5);
    setMutationRate(0.5);
    setPopulationCount(10);
    setIsNestCleanResult(true);
    setPartSelectType(0);
    setSheetSelectType(0);
    setNormalSheetWidth(500);
    setNormalSheetHeight(500);
}

KNestManager::~KNestManager() = default;

// Built on the first call, and the object belongs to the thread that makes that call, which is
// where the queued saves run.
KNestManager *KNestManager::instance()
{
    static KNestManager manager;
    return &manager;
}

QString KNestManager::paramFileName()
{
    // Being relative, the name is resolved against the working directory at each load and save, so
    // changing that directory in between makes them use different files.
    return QStringLiteral("nest.param");
}

QStringList KNestManager::paramKeys()
{
    QStringList out;
    for (const ParamKey &k : kKeys)
        out.append(QString::fromLatin1(k.name));
    return out;
}

// QJsonObject keeps its keys sorted by name, so the order of the inserts does not show in the
// file. isNestState, currentNestModelIndex and debugType are session state and are not written.
QJsonObject KNestManager::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("partSpacing"), partSpacing());
    o.insert(QStringLiteral("sheetSpacing"), sheetSpacing());
    o.insert(QStringLiteral("curveTol"), curveTol());
    o.insert(QStringLiteral("curveTolLevel"), curveTolLevel());
    o.insert(QStringLiteral("rotateCount"), rotateCount());
    o.insert(QStringLiteral("placeSquazeType"), placeSquazeType());
    o.insert(QStringLiteral("complexPartUseHull"), complexPartUseHull());
    o.insert(QStringLiteral("threadCount"), threadCount());
    o.insert(QStringLiteral("mutationRate"), mutationRate());
    o.insert(QStringLiteral("populationCount"), populationCount());
    o.insert(QStringLiteral("isShowImage"), isShowImage());
    o.insert(QStringLiteral("isShowCollsionBorder"), isShowCollsionBorder());
    o.insert(QStringLiteral("isNestCleanResult"), isNestCleanResult());
    o.insert(QStringLiteral("partSelectType"), partSelectType());
    o.insert(QStringLiteral("sheetSelectType"), sheetSelectType());
    o.insert(QStringLiteral("normalSheetWidth"), normalSheetWidth());
    o.insert(QStringLiteral("normalSheetHeight"), normalSheetHeight());
    return o;
}

// Values go through the setters, so each one that differs emits its signal. Once loadAndKeepSaved
// has made its connections each such signal saves the file: an object changing three parameters
// causes three saves. A key that is absent leaves its parameter alone.
void KNestManager::fromJson(const QJsonObject &object)
{
    auto has = [&](const char *key) { return object.contains(QLatin1String(key)); };
    auto value = [&](const char *key) { return object.value(QLatin1String(key)); };
    if (has("partSpacing")) setPartSpacing(toNumber(value("partSpacing")));
    if (has("sheetSpacing")) setSheetSpacing(toNumber(value("sheetSpacing")));
    if (has("curveTol")) setCurveTol(toNumber(value("curveTol")));
    if (has("curveTolLevel")) setCurveTolLevel(toNumber(value("curveTolLevel")));
    if (has("rotateCount")) setRotateCount(toInteger(value("rotateCount")));
    if (has("placeSquazeType")) setPlaceSquazeType(toInteger(value("placeSquazeType")));
    if (has("complexPartUseHull")) setComplexPartUseHull(toBoolean(value("complexPartUseHull")));
    if (has("threadCount")) setThreadCount(toInteger(value("threadCount")));
    if (has("mutationRate")) setMutationRate(toNumber(value("mutationRate")));
    if (has("populationCount")) setPopulationCount(toInteger(value("populationCount")));
    if (has("isShowImage")) setIsShowImage(toBoolean(value("isShowImage")));
    if (has("isShowCollsionBorder")) setIsShowCollsionBorder(toBoolean(value("isShowCollsionBorder")));
    if (has("isNestCleanResult")) setIsNestCleanResult(toBoolean(value("isNestCleanResult")));
    if (has("partSelectType")) setPartSelectType(toInteger(value("partSelectType")));
    if (has("sheetSelectType")) setSheetSelectType(toInteger(value("sheetSelectType")));
    if (has("normalSheetWidth")) setNormalSheetWidth(toNumber(value("normalSheetWidth")));
    if (has("normalSheetHeight")) setNormalSheetHeight(toNumber(value("normalSheetHeight")));
}

// A failed write is logged and leaves the values in memory as they are; the next parameter change
// tries again if saving is connected.
bool KNestManager::save()
{
    const QByteArray text = QJsonDocument(toJson()).toJson(QJsonDocument::Indented);
    QString error;
    if (!VxSaveFile::write(paramFileName(), text, &error)) {
        qWarning().noquote() << QStringLiteral("排样参数保存失败：") + paramFileName() + QLatin1Char(' ') + error;
        return false;
    }
    return true;
}

// The size is tested before reading, so no more than 1048576 bytes are accepted. fromJson runs
// last, after the text has parsed to an object, so a rejected file changes no parameter.
bool KNestManager::load()
{
    QFile file(paramFileName());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A parameters file is a few hundred bytes; anything far larger is not one.
    if (file.size() > (1 << 20))
        return false;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    fromJson(doc.object());
    return true;
}

void KNestManager::loadAndKeepSaved()
{
    if (m_keepSaved)
        return;
    m_keepSaved = true;
    // Loading comes before the connections; the other way round, each loaded value that differs
    // from its default would write the file back. The result is not needed: without a file the
    // defaults stay, and the first change creates one.
    load();
    const auto keep = [this] { save(); };
    // The manager is the context object, so a change made on another thread is saved later in the
    // manager's own thread, not in the caller's.
    connect(this, &KNestManager::partSpacingChanged, this, keep);
    connect(this, &KNestManager::sheetSpacingChanged, this, keep);
    connect(this, &KNestManager::curveTolChanged, this, keep);
    connect(this, &KNestManager::curveTolLevelChanged, this, keep);
    connect(this, &KNestManager::rotateCountChanged, this, keep);
    connect(this, &KNestManager::placeSquazeTypeChanged, this, keep);
    connect(this, &KNestManager::complexPartUseHullChanged, this, keep);
    connect(this, &KNestManager::threadCountChanged, this, keep);
    connect(this, &KNestManager::mutationRateChanged, this, keep);
    connect(this, &KNestManager::populationCountChanged, this, keep);
    connect(this, &KNestManager::isShowImageChanged, this, keep);
    connect(this, &KNestManager::isShowCollsionBorderChanged, this, keep);
    connect(this, &KNestManager::isNestCleanResultChanged, this, keep);
    connect(this, &KNestManager::partSelectTypeChanged, this, keep);
    connect(this, &KNestManager::sheetSelectTypeChanged, this, keep);
    connect(this, &KNestManager::normalSheetWidthChanged, this, keep);
    connect(this, &KNestManager::normalSheetHeightChanged, this, keep);
}

// The counts are set in the thread each model belongs to. Called from another thread, this returns
// while the zeroing may still be waiting in that thread's event queue.
void KNestManager::cleanNestResult()
{
    KNestModel *boards = KNestModel::instance(KNestModel::Board);
    KNestModel *parts = KNestModel::instance(KNestModel::Componment);
    auto zero = [](KNestModel *model) {
        if (QThread::currentThread() == model->thread()) {
            for (int i = 0; i < model->rowCount(); ++i)
                model->setNestedCount(i, 0);
        } else {
            // Rows are counted when the queued call runs, not when it is posted, so rows added or
            // removed in the meantime do not upset the loop.
            QMetaObject::invokeMethod(model, [model] {
                for (int i = 0; i < model->rowCount(); ++i)
                    model->setNestedCount(i, 0);
            }, Qt::QueuedConnection);
        }
    };
    zero(boards);
    zero(parts);
    emit KNestModel::instance(KNestModel::Result)->notifyRemoveAll();
}

bool KNestManager::copyNestResult(int idx, int modelIndex)
{
    KNestModel *model = KNestModel::instance(modelIndex);
    if (!model || idx < 0 || idx >= model->rowCount())
        return false;
    // The index has been checked against the row count above, as at() must not be given one out of
    // range. Sheet entities are cloned first, then the parts, and null handles are skipped.
    const NestEelement &row = model->elements().at(idx);
    KEntityList copies;
    for (const KEntityHandle &e : row.resultSheetEntities)
        if (e)
            copies.append(e->clone());
    for (const KEntityHandle &e : row.resultPartEntities)
        if (e)
            copies.append(e->clone());
    KDocument *doc = KDocument::currentDocument();
    if (!doc)
        return false;
    // The buffer is filled before the dispatcher is told of it and switched to pasting, so the
    // paste state starts with its data in place.
    doc->setCopyEntities(copies);
    KActionDispatch *dispatch = KActionDispatch::instance();
    dispatch->setHasCopyData(true);
    dispatch->toPasteEntitysState();
    return true;
}

void KNestManager::importComponment()
{
    const QString path = KDxfFileDialog::getOpenFileName(
        nullptr, tr("打开文件"), QString(),
        QStringLiteral("All files (*.vxc *.dxf);;Varnex files (*.vxc);;DXF files (*.dxf)"));
    // An empty path needs no test here, since importComponmentFile returns 0 for it.
    importComponmentFile(path);
}

int KNestManager::importComponmentFile(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return 0;
    // The file is opened in a document local to this call, which is destroyed on return, after the
    // rows have been added.
    KDocument doc;
    if (!doc.open(path, true, false))
        return 0;
    return KNestModel::addNestElements(doc.entities(), 1, KNestModel::instance(KNestModel::Componment));
}

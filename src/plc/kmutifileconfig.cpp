/*
 * Keeps a list model whose rows tie an input pin to a file path and a coordinate type, held in
 * three parallel lists with the path list setting the row count. init() loads the rows from a JSON
 * file and binds their pins in the action table, the edit slots keep rows and bindings in step,
 * and deInit() writes the rows back. When an input goes high, openFile() finds its row, hands the
 * path to the installed opener and then the coordinate type to the installed selector. Without an
 * opener no file can be opened.
 */
#include "kmutifileconfig.h"

#include "device/kconfigacitons.h"
#include "device/kiomanager.h"
#include "motion/kmotionmanager.h"
#include "settings/ksavefile.h"
#include "settings/kusersetting.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The action key under which the table's inputs sit in the action table.
const QString kActionKey = QStringLiteral("多文件加工");

} // namespace

KMutiFileConfig::KMutiFileConfig(QObject *parent)
    : QAbstractListModel(parent)
{
}

KMutiFileConfig::~KMutiFileConfig() = default;

KMutiFileConfig *KMutiFileConfig::instance()
{
    // Built on the first call and destroyed at program exit. The constructor reads nothing, so
    // init() has to run before the stored rows appear.
    static KMutiFileConfig config;
    return &config;
}

void KMutiFileConfig::init()
{
    load();
}

void KMutiFileConfig::deInit()
{
    save();
}

int KMutiFileConfig::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_paths.size();
}

QVariant KMutiFileConfig::data(const QModelIndex &index, int role) const
{
    const int row = index.row();
    // The path list alone decides which rows exist. The other two lists have setters of their own
    // and may be shorter; a row past their end reads as pin -1 or type 0.
    if (!index.isValid() || row < 0 || row >= m_paths.size())
        return QVariant();
    switch (role) {
    case PinRole:
        return row < m_inputPins.size() ? m_inputPins.at(row) : -1;
    case PathRole:
        return m_paths.at(row);
    case CoordTypeRole:
        return row < m_coordTypes.size() ? m_coordTypes.at(row) : 0;
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> KMutiFileConfig::roleNames() const
{
    return {{PinRole, "pin"}, {PathRole, "path"}};
}

void KMutiFileConfig::setInputPinsList(const QList<int> &pins)
{
    // An equal list returns without a signal, so a two-way property binding does not loop.
    if (m_inputPins == pins)
        return;
    m_inputPins = pins;
    emit inputPinsChanged();
}

void KMutiFileConfig::setPathsList(const QStringList &paths)
{
    if (m_paths == paths)
        return;
    m_paths = paths;
    emit pathsChanged();
}

void KMutiFileConfig::setCoordTypesList(const QList<int> &types)
{
    if (m_coordTypes == types)
        return;
    m_coordTypes = types;
    emit coordTypesChanged();
}

void KMutiFileConfig::setCurrentIndex(int index)
{
    if (m_currentIndex == index)
        return;
    m_currentIndex = index;
    emit currentIndexChanged();
}

void KMutiFileConfig::setIoCompleteOutPin(int pin)
{
    if (m_ioCompleteOutPin == pin)
        return;
    m_ioCompleteOutPin = pin;
    emit ioCompleteOutPinChanged();
}

void KMutiFileConfig::add()
{
    // The old row count is the new row's index: with two rows present, row 2 is added. The lists
    // must grow between the begin and end calls, and the row becomes current only once views know
    // about it.
    const int row = m_paths.size();
    beginInsertRows(QModelIndex(), row, row);
    m_inputPins.append(-1);
    m_paths.append(QString());
    m_coordTypes.append(0);
    endInsertRows();
    setCurrentIndex(row);
}

// Changes the lists only and does not check idx against the path list; erease() does that first
// and deals with the pin afterwards.
void KMutiFileConfig::removeRow(int idx)
{
    beginRemoveRows(QModelIndex(), idx, idx);
    if (idx < m_inputPins.size())
        m_inputPins.removeAt(idx);
    m_paths.removeAt(idx);
    if (idx < m_coordTypes.size())
        m_coordTypes.removeAt(idx);
    endRemoveRows();
}

void KMutiFileConfig::erease(int idx)
{
    if (idx < 0 || idx >= m_paths.size())
        return;
    // Read before the removal, because the rows below then move up and idx means another row.
    const int pin = idx < m_inputPins.size() ? m_inputPins.at(idx) : -1;
    removeRow(idx);
    // The row is already gone, so -1 excludes nothing and every remaining row is searched. A
    // shared pin is released only with the last row that uses it.
    if (pin >= 0 && !pinUsedByOtherRow(pin, -1))
        freeInput(pin);
    // Keeps the selection on an existing row: erasing row 2 of three while it is current selects
    // row 1. An empty table falls back to 0.
    if (m_currentIndex >= m_paths.size())
        setCurrentIndex(m_paths.isEmpty() ? 0 : m_paths.size() - 1);
}

void KMutiFileConfig::freeInput(int pin)
{
    KIOManager::instance()->cancelInput(pin);
    KConfigAcitons::instance()->cancelInputAction(pin);
}

void KMutiFileConfig::clear()
{
    // Going from the last row to the first keeps the indexes still to be visited valid.
    for (int i = m_paths.size() - 1; i >= 0; --i)
        erease(i);
    setCurrentIndex(0);
}

bool KMutiFileConfig::pinUsedByOtherRow(int pin, int idx) const
{
    for (int i = 0; i < m_inputPins.size(); ++i)
        if (i != idx && m_inputPins.at(i) == pin)
            return true;
    return false;
}

void KMutiFileConfig::setInputPins(int idx, int pins)
{
    if (idx < 0 || idx >= m_paths.size() || idx >= m_inputPins.size())
        return;
    const int old = m_inputPins.at(idx);
    if (old == pins)
        return;
    // Binding comes before releasing the old pin, so a refusal returns with nothing changed. A
    // negative number skips the binding and just unbinds the row.
    KConfigAcitons *actions = KConfigAcitons::instance();
    // Rows may share an input (the upper row's file counts); an input that
    // another function owns is refused and the row keeps its binding.
    if (pins >= 0 && !pinUsedByOtherRow(pins, idx)) {
        const InputActionBinding *bound = actions->inputBinding(pins);
        if (bound && bound->actionKey != kActionKey) {
            qInfo().noquote() << tr("多文件失败：输入口%1已被其他功能占用").arg(pins);
            return;
        }
        actions->replaceInputAction(-1, pins, kActionKey, false);
    }
    // The old input stays bound while another row still uses it.
    if (old >= 0 && !pinUsedByOtherRow(old, idx))
        freeInput(old);
    m_inputPins[idx] = pins;
    emit dataChanged(index(idx), index(idx));
}

void KMutiFileConfig::setPath(int idx, const QString &path)
{
    if (idx < 0 || idx >= m_paths.size())
        return;
    m_paths[idx] = path;
    emit dataChanged(index(idx), index(idx));
}

void KMutiFileConfig::setCoordType(int idx, int coordType)
{
    if (idx < 0 || idx >= m_paths.size() || idx >= m_coordTypes.size())
        return;
    m_coordTypes[idx] = coordType;
    emit dataChanged(index(idx), index(idx));
}

bool KMutiFileConfig::openFile(int pin, bool isHigh)
{
    KUserSetting *s = KUserSetting::instance();
    if (!s->isUseMutiFile()) {
        qInfo().noquote() << tr("未启用多文件，io无效");
        return false;
    }
    // A falling input is ignored, so one pulse opens the file once.
    if (!isHigh)
        return false;
    // A negative number means no output is used. Otherwise the output goes off before the row is
    // looked up, and comes on again only after the opener has reported success.
    const int done = s->ioMutiFileComplete();
    if (done >= 0)
        KMotionManager::instance()->setOutputPinState(done, false);
    QString path;
    int coordType = 0;
    // The first match ends the search. If rows 0 and 2 both use pin 5, row 0 supplies path and
    // type, even when its path is empty.
    for (int i = 0; i < m_paths.size() && i < m_inputPins.size(); ++i) {
        if (m_inputPins.at(i) == pin) {
            path = m_paths.at(i);
            coordType = i < m_coordTypes.size() ? m_coordTypes.at(i) : 0;
            break;
        }
    }
    if (path.isEmpty()) {
        qInfo().noquote() << tr("多文件失败：文件路径未空");
        return false;
    }
    if (!QFileInfo(path).isFile()) {
        qInfo().noquote() << tr("多文件失败：文件不存在");
        return false;
    }
    // Only job files and DXF drawings are opened from an input.
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The suffix was lowered first, so "A.DXF" passes, while "a.dxf.bak" has the suffix "bak" and
    // is refused.
    if (suffix != QLatin1String("vxc") && suffix != QLatin1String("dxf")) {
        qInfo().noquote() << tr("多文件失败：文件不是作业文件或DXF文件");
        return false;
    }
    // A file that does not open leaves the drawing and the output as they
    // were: the input does not announce a drawing that is not there.
    if (!m_opener || !m_opener(path)) {
        qInfo().noquote() << tr("多文件失败：文件打开失败");
        return false;
    }
    if (done >= 0)
        KMotionManager::instance()->setOutputPinState(done, true);
    // Reached only after a successful open. Types outside 0 to 12 become 0, so 13 and -1 both
    // select 0.
    if (m_selector)
        m_selector(coordType >= 0 && coordType <= 12 ? coordType : 0);
    return true;
}

bool KMutiFileConfig::save()
{
    QJsonArray rows;
    // Entries missing from the shorter lists are written as -1 and 0, the same defaults data()
    // reports.
    for (int i = 0; i < m_paths.size(); ++i) {
        QJsonObject row;
        row.insert(QStringLiteral("inputPin"), i < m_inputPins.size() ? m_inputPins.at(i) : -1);
        row.insert(QStringLiteral("path"), m_paths.at(i));
        row.insert(QStringLiteral("coordType"), i < m_coordTypes.size() ? m_coordTypes.at(i) : 0);
        rows.append(row);
    }
    QJsonObject root;
    root.insert(QStringLiteral("array"), rows);
    // A table that cannot be written in full keeps the file it replaces.
    QString error;
    if (!VxSaveFile::write(m_fileName, QJsonDocument(root).toJson(QJsonDocument::Indented), &error)) {
        qWarning().noquote() << tr("多文件配置保存失败：") + m_fileName + QLatin1Char(' ') + error;
        return false;
    }
    return true;
}

void KMutiFileConfig::load()
{
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    // Checked before the table is touched: a missing or unparsable file leaves the present rows
    // and bindings as they are.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return;
    // Erasing row by row, rather than clearing the lists, also releases the pins bound for the old
    // rows.
    for (int i = m_paths.size() - 1; i >= 0; --i)
        erease(i);
    setCurrentIndex(0);
    QList<int> pins;
    QStringList paths;
    QList<int> types;
    // Rows are gathered in local lists while their pins are bound, so the model changes in one
    // step afterwards.
    for (const QJsonValue &v : doc.object().value(QStringLiteral("array")).toArray()) {
        const QJsonObject row = v.toObject();
        pins << row.value(QStringLiteral("inputPin")).toInt(0);
        paths << row.value(QStringLiteral("path")).toString();
        types << row.value(QStringLiteral("coordType")).toInt(0);
        KConfigAcitons::instance()->replaceInputAction(-1, pins.last(), kActionKey, false);
    }
    // An empty table would give the range 0 to -1, which beginInsertRows() does not accept. The
    // old rows are gone by now, so the insertion starts at 0.
    if (!paths.isEmpty())
        beginInsertRows(QModelIndex(), 0, paths.size() - 1);
    setInputPinsList(pins);
    setPathsList(paths);
    setCoordTypesList(types);
    if (!paths.isEmpty())
        endInsertRows();
}

/*
 * Keeps the automation setups as two parallel lists, names and code texts, matched by index and
 * shown to views as a list model. A code text is JSON whose "arr" holds two further JSON texts,
 * the Y1 program and then the Y2 program, so reaching a program takes two parses. Programs move
 * from an entry into the two KAutoPLCProcess lists through manageToCurrentPLC and back through
 * currentPLCToManager. Edits made in those lists reach the file by way of currentPLCToManager and
 * then save, while load parses the file and hands it to decode, which also loads the entry in use.
 */
#include "kautoplcmanager.h"

#include "kautoplcprocess.h"
#include "settings/kmessageservice.h"
#include "settings/ksavefile.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

QString indented(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented));
}

// Accepts only text whose top level is a JSON object; an array or empty text counts as a failure.
// On false, *out keeps its former value, so callers must check the result before using it.
bool parseObject(const QString &text, QJsonObject *out)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    *out = doc.object();
    return true;
}

} // namespace

KAutoPLCManager::KAutoPLCManager(QObject *parent)
    : QAbstractListModel(parent)
{
    // Index 0 is the built-in entry, which del refuses to remove. Its code "{}" has no "arr" and
    // so carries no programs.
    m_names << tr("系统内置PLC");
    m_codes << QStringLiteral("{}");
}

KAutoPLCManager::~KAutoPLCManager() = default;

KAutoPLCManager *KAutoPLCManager::instance()
{
    static KAutoPLCManager manager;
    return &manager;
}

int KAutoPLCManager::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : m_names.size();
}

QVariant KAutoPLCManager::data(const QModelIndex &index, int role) const
{
    const int row = index.row();
    if (row < 0 || row >= m_names.size())
        return QVariant();
    if (role == NameRole)
        return m_names.at(row);
    // setNames and setJsonCodeStrings replace their lists independently, so the codes can be
    // shorter than the names; such a row yields an empty text.
    if (role == JsonCodeStringRole)
        return row < m_codes.size() ? m_codes.at(row) : QString();
    return QVariant();
}

QHash<int, QByteArray> KAutoPLCManager::roleNames() const
{
    return {{NameRole, "name"}, {JsonCodeStringRole, "jsonCodeString"}};
}

void KAutoPLCManager::setCurrentIndex(int v)
{
    if (m_currentIndex == v)
        return;
    m_currentIndex = v;
    emit currentIndexChanged();
}

// Only marks which entry is in use. Loading its programs is the work of manageToCurrentPLC.
void KAutoPLCManager::setCurrentUsedIndex(int v)
{
    if (m_currentUsedIndex == v)
        return;
    m_currentUsedIndex = v;
    emit currentUsedIndexChanged();
}

void KAutoPLCManager::setNames(const QStringList &v)
{
    if (m_names == v)
        return;
    m_names = v;
    emit namesChanged();
}

void KAutoPLCManager::setJsonCodeStrings(const QStringList &v)
{
    if (m_codes == v)
        return;
    m_codes = v;
    emit jsonCodeStringsChanged();
}

void KAutoPLCManager::rowChanged(int row)
{
    emit dataChanged(index(row), index(row));
}

QString KAutoPLCManager::emptyEntryCode()
{
    const QString empty = indented(QJsonObject{{QStringLiteral("arr"), QJsonArray()}});
    // The programs are stored as strings, not as nested objects, which is the form
    // manageToCurrentPLC reads back with toString.
    const QJsonArray both{empty, empty};
    // One blank after the colon, no line breaks.
    return QStringLiteral("{\"arr\": ") + QString::fromUtf8(QJsonDocument(both).toJson(QJsonDocument::Compact)) +
           QLatin1Char('}');
}

void KAutoPLCManager::add()
{
    const int row = m_names.size();
    beginInsertRows(QModelIndex(), row, row);
    // The number is the new row: with only the built-in entry present, row is 1 and the name ends
    // in 1. Entries are addressed by index, so names need not be unique.
    m_names.append(QStringLiteral("拓展PLC %1").arg(row));
    m_codes.append(emptyEntryCode());
    endInsertRows();
    emit namesChanged();
    emit jsonCodeStringsChanged();
    setCurrentIndex(m_names.size() - 1);
    emit currentIndexChanged();
}

void KAutoPLCManager::del(int idx)
{
    if (m_names.isEmpty() || idx == 0 || idx == m_currentUsedIndex || !valid(idx))
        return;
    beginRemoveRows(QModelIndex(), idx, idx);
    m_names.removeAt(idx);
    if (idx < m_codes.size())
        m_codes.removeAt(idx);
    // The used index is corrected after the removal because it is a position: with entry 3 in use,
    // deleting entry 1 moves it to 2.
    endRemoveRows();
    // The entry in use keeps its place in the list.
    if (m_currentUsedIndex > idx)
        setCurrentUsedIndex(m_currentUsedIndex - 1);
    emit namesChanged();
    emit jsonCodeStringsChanged();
    // Deleting the last row while it is selected would leave the selection past the end: of three
    // entries with index 2 selected, removing 2 selects 1.
    if (m_currentIndex >= m_names.size())
        setCurrentIndex(m_names.isEmpty() ? 0 : m_names.size() - 1);
    // Sent even if the number is unchanged, since the same index may now stand for a different
    // entry.
    emit currentIndexChanged();
}

QString KAutoPLCManager::getName(int idx) const
{
    return valid(idx) ? m_names.at(idx) : QString();
}

void KAutoPLCManager::setName(int idx, const QString &name)
{
    if (!valid(idx))
        return;
    m_names[idx] = name;
    emit namesChanged();
    rowChanged(idx);
}

void KAutoPLCManager::setJsonCodeString(int idx, const QString &code)
{
    if (!valid(idx))
        return;
    m_codes[idx] = code;
    emit jsonCodeStringsChanged();
    rowChanged(idx);
}

QJsonObject KAutoPLCManager::encode() const
{
    QJsonArray arr;
    for (int i = 0; i < m_names.size(); ++i)
        arr.append(QJsonObject{{QStringLiteral("name"), m_names.at(i)},
                               {QStringLiteral("code"), i < m_codes.size() ? m_codes.at(i) : QString()}});
    return QJsonObject{{QStringLiteral("arr"), arr}, {QStringLiteral("usedIndex"), m_currentUsedIndex}};
}

// Replaces the whole list, the built-in entry included, with what jt holds. A missing "usedIndex"
// reads as 0.
void KAutoPLCManager::decode(const QJsonObject &jt)
{
    beginResetModel();
    m_names.clear();
    m_codes.clear();
    setCurrentIndex(0);
    for (const QJsonValue &v : jt.value(QStringLiteral("arr")).toArray()) {
        const QJsonObject o = v.toObject();
        m_names.append(o.value(QStringLiteral("name")).toString());
        m_codes.append(o.value(QStringLiteral("code")).toString());
    }
    endResetModel();
    emit namesChanged();
    emit jsonCodeStringsChanged();
    setCurrentUsedIndex(jt.value(QStringLiteral("usedIndex")).toInt());
    // Must follow the refill, since the index is checked against the new names and the programs
    // are read from the new codes.
    manageToCurrentPLC(m_currentUsedIndex);
}

bool KAutoPLCManager::load()
{
    QFile f(m_fileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QJsonObject o;
    // Parsing is finished before decode clears anything, which is what keeps the present setups
    // when the file is damaged.
    if (!parseObject(QString::fromUtf8(f.readAll()), &o)) {
        qWarning().noquote() << tr("自动PLC列表文件已损坏，保留原来的程序：") + m_fileName;
        return false;
    }
    decode(o);
    return true;
}

bool KAutoPLCManager::save()
{
    QString error;
    if (!VxSaveFile::write(m_fileName, QJsonDocument(encode()).toJson(QJsonDocument::Indented), &error)) {
        qWarning().noquote() << tr("自动PLC列表保存失败：") + m_fileName + QLatin1Char(' ') + error;
        return false;
    }
    return true;
}

void KAutoPLCManager::currentPLCToManager(int idx)
{
    if (!valid(idx))
        return;
    // The order is fixed: position 0 is instance() and position 1 is slaveInstance(), as
    // manageToCurrentPLC and programsSaved expect.
    const QJsonArray both{indented(KAutoPLCProcess::instance()->encode()),
                          indented(KAutoPLCProcess::slaveInstance()->encode())};
    m_codes[idx] = indented(QJsonObject{{QStringLiteral("arr"), both}});
    emit jsonCodeStringsChanged();
    rowChanged(idx);
}

void KAutoPLCManager::manageToCurrentPLC(int idx)
{
    if (!valid(idx))
        return;
    setCurrentUsedIndex(idx);
    QJsonObject entry;
    if (!parseObject(m_codes.value(idx), &entry))
        return;
    const QJsonArray arr = entry.value(QStringLiteral("arr")).toArray();
    QJsonObject program;
    // at() past the end gives an undefined value, whose text is empty and fails to parse. An entry
    // without programs, such as "{}", therefore becomes the one in use but leaves both program
    // lists as they are.
    if (!parseObject(arr.at(0).toString(), &program))
        return;
    KAutoPLCProcess::instance()->decode(program);
    if (parseObject(arr.at(1).toString(), &program))
        KAutoPLCProcess::slaveInstance()->decode(program);
}

void KAutoPLCManager::copyToCurrent(int idx)
{
    if (!valid(idx) || !valid(m_currentUsedIndex))
        return;
    // Only the code text is copied; the entry in use keeps its name. The reload below then
    // replaces the programs held in the two lists.
    m_codes[m_currentUsedIndex] = m_codes.at(idx);
    emit jsonCodeStringsChanged();
    manageToCurrentPLC(m_currentUsedIndex);
}

// Copies one platform's program over the other's, then exchanges the steps tied to a platform for
// their counterparts. Copying Y1 to Y2 turns "切割X1Y1" into "切割X1Y2", and a wait for Y2 into a wait
// for Y1, so the copy waits for the opposite platform. The result is stored in the entry in use.
void KAutoPLCManager::yCopyToY(bool y1ToY2)
{
    KAutoPLCProcess *from = y1ToY2 ? KAutoPLCProcess::instance() : KAutoPLCProcess::slaveInstance();
    KAutoPLCProcess *to = y1ToY2 ? KAutoPLCProcess::slaveInstance() : KAutoPLCProcess::instance();
    static const QList<QPair<QString, QString>> swaps = {
        {QStringLiteral("切割X1Y1"), QStringLiteral("切割X1Y2")},
        {QStringLiteral("切割X2Y1"), QStringLiteral("切割X2Y2")},
        {QStringLiteral("等待Y2平台切割/裂片"), QStringLiteral("等待Y1平台切割/裂片")},
    };
    to->decode(from->encode());
    // A separate copy of the list, so replaceStep in the loop does not disturb the steps being
    // walked.
    const QList<AutoPLCActionPtr> steps = to->steps();
    for (int i = 0; i < steps.size(); ++i) {
        const AutoPLCActionPtr &old = steps.at(i);
        QString newKey;
        for (const auto &s : swaps) {
            if (old->key == (y1ToY2 ? s.first : s.second)) {
                newKey = y1ToY2 ? s.second : s.first;
                break;
            }
        }
        if (newKey.isEmpty())
            continue;
        AutoPLCActionPtr made = to->makeStep(newKey);
        if (!made)
            continue;
        // A step from makeStep knows nothing of the one it replaces. Its depth must be carried
        // over because depth defines the blocks of the program; name and parameters follow.
        made->deepth = old->deepth;
        made->userName = old->userName;
        made->decodeParam(old->encodeParam());
        to->replaceStep(i, made);
    }
    currentPLCToManager(m_currentUsedIndex);
}

bool KAutoPLCManager::programsSaved() const
{
    QJsonObject entry;
    QJsonArray arr;
    if (valid(m_currentUsedIndex) && parseObject(m_codes.at(m_currentUsedIndex), &entry))
        arr = entry.value(QStringLiteral("arr")).toArray();
    KAutoPLCProcess *live[2] = {KAutoPLCProcess::instance(), KAutoPLCProcess::slaveInstance()};
    for (int i = 0; i < 2; ++i) {
        // Compared through a program list, so that layout and defaults of
        // the stored text do not count as edits.
        KAutoPLCProcess stored(i);
        // Declared per pass, so a failed parse leaves stored as newly constructed and the live
        // list is compared with that.
        QJsonObject program;
        if (parseObject(arr.at(i).toString(), &program))
            stored.decode(program);
        if (stored.encode() != live[i]->encode())
            return false;
    }
    return true;
}

bool KAutoPLCManager::ensureToClose()
{
    // Without an entry in use there is nowhere to store the programs.
    if (!valid(m_currentUsedIndex) || programsSaved())
        return true;
    const int answer = KMessageService::question(QStringLiteral("Varnex"), tr("自动PLC程序已修改，是否保存？"),
                                                 KMessageService::Yes | KMessageService::No | KMessageService::Cancel,
                                                 KMessageService::Cancel);
    if (answer == KMessageService::Cancel)
        return false;
    // Answering No also lets the close go on, with the edits left out of the entry. Yes updates
    // the entry in memory; writing the file is left to save.
    if (answer == KMessageService::Yes)
        currentPLCToManager(m_currentUsedIndex);
    return true;
}

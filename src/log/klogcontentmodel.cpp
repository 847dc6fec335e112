/*
 * Keeps the history of program starts as a flat list of month, day and run rows, and ten integer
 * values stored as JSON. At start-up init() reads the run file, drops expired runs, appends the
 * current start, reads the file again and rebuilds the rows from it, then loads the values;
 * deInit() writes the values back. Choosing a row passes its time to KLogRecord, which runs the
 * query. m_items and m_isVisibles are parallel lists, and the depth of a row follows from its kind
 * and its position alone.
 */
#include "klogcontentmodel.h"

#include "klogrecord.h"
#include "klogservices.h"
#include "settings/ksavefile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTextStream>

// The position in this table is the index into m_values, the number used by the header's getters
// and setters, and the case in emitValueChanged(). All of them must be changed together;
// reordering only this table would load stored values into the wrong fields.
const char *const KLogContentModel::valueKeys[10] = {
    "currentWorkSpeed", "currentUpHeight", "currentPuizeHeight", "currentMaxPower",   "currentFreq",
    "currentDutyRatio", "currentFocusPos", "currentStartDelay",  "currentAirPower",   "currentCloseDelay",
};

namespace {
// This name is joined to m_dataFolder, while kValuesFile is used as a bare name and so resolves
// against the working directory. setDataFolder() therefore moves the run file but not the values
// file.
const char *const kRunFile = "dateTime.txt";
const char *const kValuesFile = "paramColorDef.json";
} // namespace

KLogContentModel *KLogContentModel::instance()
{
    static KLogContentModel model;
    return &model;
}

KLogContentModel::KLogContentModel(QObject *parent) : QAbstractListModel(parent)
{
    // applicationDirPath() needs the application object, so the first call of instance() has to
    // come after that object has been created.
    m_dataFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/data");
    for (int i = 0; i < 10; ++i)
        emitValueChanged(i);
    emit currentIndexChanged();
    // When the run log emits syncData, the query for the selected run is repeated, so the
    // displayed rows follow the log.
    connect(KLogRecord::instance(), &KLogRecord::syncData, this, &KLogContentModel::querySQL);
}

QString KLogContentModel::runLineFormat()
{
    // The double colon before the seconds is part of the stored format. parseRunLine() has the
    // same layout built into its pattern and field offsets, so changing one requires changing the
    // other, and files already written would no longer parse.
    return QStringLiteral("yyyy-MM-ddThh:mm::ss:zzz");
}

QDateTime KLogContentModel::parseRunLine(const QString &line)
{
    // The lines this program writes ("2025-07-21T14:37::32:123") are read
    // field by field; the general parser takes a few tens of microseconds a
    // line, and the file holds a line for every start of the retention period.
    // Anything else goes to the general parser.
    static const char pattern[] = "dddd-dd-ddTdd:dd::dd:ddd";
    // sizeof counts the terminating zero, hence the minus one: the pattern is 24 characters long,
    // and a line of any other length goes straight to the general parser.
    constexpr int length = int(sizeof(pattern)) - 1;
    bool plain = line.size() == length;
    for (int i = 0; plain && i < length; ++i) {
        const ushort c = line.at(i).unicode();
        plain = pattern[i] == 'd' ? (c >= '0' && c <= '9') : c == ushort(pattern[i]);
    }
    if (plain) {
        auto field = [&line](int from, int count) {
            int v = 0;
            for (int i = from; i < from + count; ++i)
                v = v * 10 + (line.at(i).unicode() - '0');
            return v;
        };
        // For "2025-07-21T14:37::32:123" the offsets give 2025, 7, 21 and 14, 37, 32, 123. The
        // seconds start at 18, not 17, because of the double colon.
        const QDate date(field(0, 4), field(5, 2), field(8, 2));
        const QTime time(field(11, 2), field(14, 2), field(18, 2), field(21, 3));
        if (date.isValid() && time.isValid()) {
            const QDateTime t(date, time);
            // A local time skipped by a daylight-saving change may come back invalid or shifted.
            // Comparing date and time with the fields read catches that and leaves the line to the
            // general parser.
            if (t.isValid() && t.date() == date && t.time() == time)
                return t;
        }
    }
    return QDateTime::fromString(line, runLineFormat());
}

QString KLogContentModel::runFilePath() const
{
    return m_dataFolder + QLatin1Char('/') + QLatin1String(kRunFile);
}

QString KLogContentModel::logDatabasePath() const
{
    return m_dataFolder + QLatin1Char('/') + KLogRecord::databaseName();
}

// ---------------------------------------------------------------------------
// Model

int KLogContentModel::rowCount(const QModelIndex &parent) const
{
    // The tree is only implied by the order of the rows; to the view this is a flat list, so no
    // row has children.
    return parent.isValid() ? 0 : m_items.size();
}

QVariant KLogContentModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_items.size())
        return QVariant();
    const LogTreeItem &item = m_items.at(index.row());
    switch (role) {
    case DateRole:
        switch (item.kind) {
        case LogTreeItem::Month:
            return item.time.toString(QStringLiteral("yyyy-MM"));
        case LogTreeItem::Day:
            return item.time.toString(QStringLiteral("yyyy-MM-dd"));
        default:
            return item.time.toString(QStringLiteral("hh:mm:ss"));
        }
    case ItemTypeRole:
        return item.kind;
    case IsVisibleRole:
        // setIsVisibles() accepts a list of any length, so a row beyond its end counts as visible.
        return index.row() < m_isVisibles.size() ? m_isVisibles.at(index.row()) : true;
    case TimeStampRole:
        return int(item.time.toMSecsSinceEpoch() / 1000);
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> KLogContentModel::roleNames() const
{
    return {{DateRole, "date"}, {ItemTypeRole, "itemType"}, {IsVisibleRole, "isVisible"}, {TimeStampRole, "timeStamp"}};
}

// ---------------------------------------------------------------------------
// Start-up

void KLogContentModel::init()
{
    init(QDateTime::currentDateTime());
}

void KLogContentModel::init(const QDateTime &now)
{
    KLogRecord::instance()->setCurrentTimeStamp(int(quint32(now.toSecsSinceEpoch())));

    // save() appends, so the first line that parses is normally the oldest run, and checking that
    // one is enough to tell whether anything has expired.
    const QList<QDateTime> before = load_helper();
    m_referenceTime = before.isEmpty() ? QDateTime() : before.first();
    // On a first start there is no earlier run to compare with: nothing to keep or drop.
    if (m_referenceTime.isValid())
        checkLogTime(now, m_referenceTime);

    // Saved after the retention check, so the check compares against earlier runs only and the new
    // line is not subject to the pruning.
    save(now);

    // Read again because pruning and saving have both changed the file since the first read.
    const QList<QDateTime> runs = load_helper();
    beginResetModel();
    m_items.clear();
    m_isVisibles.clear();
    endResetModel();
    // The reset leaves an empty model; appendRun() then announces its own insertions, so this loop
    // must stay outside the reset.
    for (const QDateTime &t : runs)
        appendRun(t);

    if (!runs.isEmpty())
        loadSetup();
}

void KLogContentModel::deInit()
{
    // Only the values are written at exit, since init() has already recorded the run.
    saveSetup();
}

QList<QDateTime> KLogContentModel::load_helper()
{
    QList<QDateTime> result;
    QFile file(runFilePath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qWarning().noquote() << QStringLiteral("无法打开") << QLatin1String(kRunFile) << QStringLiteral("进行读取数据");
        return result;
    }
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        const QDateTime t = parseRunLine(line);
        if (t.isValid()) {
            result.append(t);
        } else {
            QString shown;
            QDebug(&shown) << t;
            qWarning().noquote() << QStringLiteral("无法转换") << shown.trimmed() << QStringLiteral("为有效的时间戳");
        }
    }
    return result;
}

void KLogContentModel::save(QDateTime time)
{
    // The run file is rewritten whole, so a failed write leaves the old one.
    QByteArray content;
    QFile current(runFilePath());
    // A missing file is fine and starts a new history. A file that exists but can't be opened
    // stops the save, as writing then would replace the whole history with one line.
    bool ok = true;
    if (current.exists()) {
        ok = current.open(QIODevice::ReadOnly);
        if (ok)
            content = current.readAll();
        current.close();
    }
    if (ok) {
        // Without this, a last line lacking its newline would merge with the new entry and neither
        // would parse.
        if (!content.isEmpty() && !content.endsWith('\n'))
            content += '\n';
        content += time.toString(runLineFormat()).toUtf8();
        content += '\n';
        ok = VxSaveFile::write(runFilePath(), content);
    }
    if (!ok)
        qWarning().noquote() << QStringLiteral("无法打开") << QLatin1String(kRunFile) << QStringLiteral("文件进行写入");
}

// Retention: runs that started at least logSaveDays before `first` (now) are
// removed, rows first, then their lines in the run file; newer runs stay.
bool KLogContentModel::checkLogTime(QDateTime first, QDateTime last)
{
    // With 30 days the period is 2592000 seconds. A run exactly that old is not below the limit,
    // so cleaning goes ahead, and the inclusive cutoff in pruneRunFile() removes it. The result is
    // false only when both rows and lines were removed; true covers nothing to do as well as a
    // failed step.
    const qint64 period = qint64(VxLogServices::logSaveDays()) * 86400;
    if (last.secsTo(first) < period)
        return true;

    const QString dbPath = logDatabasePath();
    if (!QFileInfo::exists(dbPath)) {
        QString shown;
        QDebug(&shown) << dbPath;
        qInfo().noquote() << QStringLiteral("文件不存在: ") + shown.trimmed();
        return true;
    }
    const qint64 cutoff = first.toSecsSinceEpoch() - period;
    // If this fails, the run lines stay, so the old first line triggers another attempt at the
    // next start. Pruning the lines first would lose that trigger while the rows remained.
    if (!KLogRecord::removeRowsUpTo(dbPath, cutoff)) {
        qWarning().noquote() << QStringLiteral("日志清理失败:") << dbPath;
        return true;
    }
    if (!pruneRunFile(cutoff))
        return true;
    return false;
}

bool KLogContentModel::pruneRunFile(qint64 cutoffSecs)
{
    QFile current(runFilePath());
    if (!current.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qWarning().noquote() << QStringLiteral("无法打开") << QLatin1String(kRunFile) << QStringLiteral("进行读取数据");
        return false;
    }
    QByteArray kept;
    while (!current.atEnd()) {
        const QByteArray raw = current.readLine();
        const QString line = QString::fromUtf8(raw).trimmed();
        const QDateTime t = parseRunLine(line);
        // Lines that do not parse stay where they are.
        if (t.isValid() && t.toSecsSinceEpoch() <= cutoffSecs)
            continue;
        // The raw bytes are kept, not the trimmed text used for parsing, so surviving lines keep
        // their spacing. Only a missing final newline is added.
        kept += raw;
        if (!kept.endsWith('\n'))
            kept += '\n';
    }
    // Closed before the write because the same path is about to be replaced, which an open handle
    // can block on Windows.
    current.close();
    if (!VxSaveFile::write(runFilePath(), kept)) {
        qWarning().noquote() << QStringLiteral("无法打开") << QLatin1String(kRunFile) << QStringLiteral("文件进行写入");
        return false;
    }
    return true;
}

bool KLogContentModel::deleteLog(QString deletePath)
{
    if (!QFile::exists(deletePath)) {
        QString shown;
        QDebug(&shown) << deletePath;
        qInfo().noquote() << QStringLiteral("文件不存在: ") + shown.trimmed();
        return false;
    }
    if (!QFile::remove(deletePath)) {
        qWarning().noquote() << QStringLiteral("无法删除") << deletePath;
        return false;
    }
    return true;
}

void KLogContentModel::appendRun(const QDateTime &t)
{
    // Only the levels that differ from the last row are added. After a run on 2025-07-21, one on
    // 2025-07-22 adds a day and a run, one on 2025-08-01 adds all three levels, and one with the
    // identical time adds nothing. Since only the last row is compared, runs must arrive in time
    // order to be grouped properly.
    QList<int> kinds;
    if (m_items.isEmpty()) {
        kinds = {LogTreeItem::Month, LogTreeItem::Day, LogTreeItem::Run};
    } else {
        const QDateTime p = m_items.last().time;
        const QDate pd = p.date();
        const QDate td = t.date();
        if (pd.year() != td.year() || pd.month() != td.month())
            kinds = {LogTreeItem::Month, LogTreeItem::Day, LogTreeItem::Run};
        else if (pd.day() != td.day())
            kinds = {LogTreeItem::Day, LogTreeItem::Run};
        else if (p != t)
            kinds = {LogTreeItem::Run};
    }
    // beginInsertRows() takes an inclusive last index: three rows added to five are 5 to 7. An
    // empty list would give a last index below the first, so it is skipped.
    if (!kinds.isEmpty()) {
        beginInsertRows(QModelIndex(), m_items.size(), m_items.size() + kinds.size() - 1);
        for (int kind : qAsConst(kinds)) {
            m_items.append(LogTreeItem{kind, t});
            m_isVisibles.append(true);
        }
        endInsertRows();
    }
    emit isVisiblesChanged();
}

// ---------------------------------------------------------------------------
// Tree commands

bool KLogContentModel::setSelectTimeStamp(int idx)
{
    if (idx < 0 || idx >= m_items.size())
        return false;
    // Month and day rows carry the time of their first run, so choosing one of them queries that
    // run.
    const int ts = int(m_items.at(idx).time.toMSecsSinceEpoch() / 1000);
    KLogRecord *log = KLogRecord::instance();
    log->setSelectTimeStamp(ts);
    return log->queryRun(ts);
}

bool KLogContentModel::querySQL()
{
    KLogRecord *log = KLogRecord::instance();
    return log->queryRun(log->selectTimeStamp());
}

void KLogContentModel::setVisible(int idx, bool v)
{
    if (idx < 0 || idx >= m_isVisibles.size())
        return;
    m_isVisibles[idx] = v;
    emit dataChanged(index(idx), index(idx), {IsVisibleRole});
    emit isVisiblesChanged();
}

void KLogContentModel::flats(int idx, bool isFlat)
{
    if (idx < 0 || idx >= m_items.size())
        return;
    // The descendants of a row are the rows directly after it with a larger kind. For month, day,
    // run, run, day, run, index 1 covers rows 2 and 3, and index 0 covers rows 1 to 5. The row
    // itself keeps its state, and a run row has nothing below it.
    const int kind = m_items.at(idx).kind;
    int last = idx;
    for (int i = idx + 1; i < m_items.size() && m_items.at(i).kind > kind; ++i) {
        m_isVisibles[i] = isFlat;
        last = i;
    }
    if (last > idx)
        emit dataChanged(index(idx + 1), index(last), {IsVisibleRole});
    emit isVisiblesChanged();
}

void KLogContentModel::setIsVisibles(const QList<bool> &v)
{
    if (m_isVisibles == v)
        return;
    m_isVisibles = v;
    if (!m_items.isEmpty())
        emit dataChanged(index(0), index(m_items.size() - 1), {IsVisibleRole});
    emit isVisiblesChanged();
}

void KLogContentModel::setCurrentIndex(int v)
{
    // Emitting only on a real change keeps two-way property bindings from looping.
    if (m_currentIndex == v)
        return;
    m_currentIndex = v;
    emit currentIndexChanged();
}

// ---------------------------------------------------------------------------
// Last process values

void KLogContentModel::setValue(int i, int v)
{
    if (m_values[i] == v)
        return;
    m_values[i] = v;
    emitValueChanged(i);
}

void KLogContentModel::emitValueChanged(int i)
{
    switch (i) {
    case 0: emit currentWorkSpeedChanged(); break;
    case 1: emit currentUpHeightChanged(); break;
    case 2: emit currentPuizeHeightChanged(); break;
    case 3: emit currentMaxPowerChanged(); break;
    case 4: emit currentFreqChanged(); break;
    case 5: emit currentDutyRatioChanged(); break;
    case 6: emit currentFocusPosChanged(); break;
    case 7: emit currentStartDelayChanged(); break;
    case 8: emit currentAirPowerChanged(); break;
    case 9: emit currentCloseDelayChanged(); break;
    default: break;
    }
}

QJsonObject KLogContentModel::encode()
{
    QJsonObject json;
    for (int i = 0; i < 10; ++i)
        json.insert(QLatin1String(valueKeys[i]), m_values[i]);
    return json;
}

void KLogContentModel::decode(QJsonObject json)
{
    for (int i = 0; i < 10; ++i) {
        const QString key = QLatin1String(valueKeys[i]);
        // A missing key leaves the current value alone, while a key whose value is not a whole
        // number, such as a string, becomes 0.
        if (json.contains(key))
            setValue(i, json.value(key).toInt(0));
    }
}

void KLogContentModel::loadSetup()
{
    QFile file{QString::fromLatin1(kValuesFile)};
    if (!file.exists())
        return;
    QJsonParseError error{};
    QJsonDocument doc;
    if (file.open(QIODevice::ReadOnly))
        doc = QJsonDocument::fromJson(file.readAll(), &error);
    // A failed open leaves error at NoError, so isOpen() has to be tested separately. Valid JSON
    // that is not an object counts as damaged too.
    if (!file.isOpen() || error.error != QJsonParseError::NoError || !doc.isObject()) {
        // Kept as it is: the values stay at what they were, and the file is
        // not saved over at exit, so nothing the operator had is lost.
        m_valuesFileDamaged = true;
        qWarning().noquote() << QStringLiteral("工艺参数颜色文件已损坏，未读取，已保留原文件:")
                             << QFileInfo(file).absoluteFilePath();
        return;
    }
    // A later successful load lifts the block, and saveSetup() writes again.
    m_valuesFileDamaged = false;
    decode(doc.object());
}

void KLogContentModel::saveSetup()
{
    if (m_valuesFileDamaged) {
        qWarning().noquote() << QStringLiteral("工艺参数颜色未保存: 原文件已损坏，已保留")
                             << QFileInfo(QString::fromLatin1(kValuesFile)).absoluteFilePath();
        return;
    }
    const QByteArray bytes = QJsonDocument(encode()).toJson(QJsonDocument::Indented);
    if (VxSaveFile::write(QString::fromLatin1(kValuesFile), bytes))
        qInfo().noquote() << QStringLiteral("工艺参数颜色保存成功");
    else
        qWarning().noquote() << QStringLiteral("工艺参数颜色保存失败");
}

void KLogContentModel::test() {}

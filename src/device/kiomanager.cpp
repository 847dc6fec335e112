/*
 * Keeps the registry of input and output numbers: row n of six parallel lists describes input n
 * and output n, and two sets hold the numbers that are free to claim. The main card has 0 to 31
 * and each extension board adds a block of 64, so configIO must run after the board list changes.
 * The regist, cancel and replace methods move numbers in or out of a free set, write the owner's
 * name and push the new free list to the picker models. Only the custom names are stored; claims
 * are not part of encode.
 */
#include "kiomanager.h"

#include "kioconfiger.h"
#include "kinputmodel.h"
#include "koutputmodel.h"

#include "settings/kusersetting.h"

#include <QJsonArray>

#include <algorithm>

namespace {

// Usable numbers of the main card by the setting boardIOCountsType.
const int MainCardCounts[8] = {16, 24, 32, 32, 32, 32, 32, 32};

// A QSet has no order, so the values are sorted before the "none" entry goes in front: free
// numbers 5 and 2 give -1, 2, 5.
QList<int> sortedWithNone(const QSet<int> &free)
{
    QList<int> list = free.values();
    std::sort(list.begin(), list.end());
    list.prepend(-1);
    return list;
}

// Inputs and outputs that machine-function settings hold by number (the
// settings pages assign them without the registry), with the names the
// pages give them.
struct SettingHeld
{
    // Property name that heldFrom looks up on KUserSetting. A name without such a property does
    // not convert to a number and is passed over.
    const char *setting;
    // Source text that is only marked for translation here; canRemoveBoard translates it with tr()
    // when it builds the message, so it follows the language in use then.
    const char *name;
};

// The order of the rows decides which holder is reported when several settings fall in the range,
// because heldFrom stops at the first match and not at the lowest number.
const SettingHeld SettingInputs[] = {
    {"ioEmergencyStop", QT_TRANSLATE_NOOP("KIOManager", "急停输入")},
    {"ioGrating", QT_TRANSLATE_NOOP("KIOManager", "光栅输入")},
    {"ioNormalAirWarning", QT_TRANSLATE_NOOP("KIOManager", "空气压力报警输入")},
    {"ioOxygenWarning", QT_TRANSLATE_NOOP("KIOManager", "氧气压力报警输入")},
    {"ioNitrogenWarning", QT_TRANSLATE_NOOP("KIOManager", "氮气压力报警输入")},
    {"ioHighpreNormalAirWarning", QT_TRANSLATE_NOOP("KIOManager", "高压空气报警输入")},
    {"ioHighpreOxygenWarning", QT_TRANSLATE_NOOP("KIOManager", "高压氧气报警输入")},
    {"ioHighpreNitrogenWarning", QT_TRANSLATE_NOOP("KIOManager", "高压氮气报警输入")},
    {"ioLowpreWarning", QT_TRANSLATE_NOOP("KIOManager", "低压报警输入")},
    {"ioHighpreWarning", QT_TRANSLATE_NOOP("KIOManager", "高压报警输入")},
    {"ioAirWarning", QT_TRANSLATE_NOOP("KIOManager", "气体报警输入")},
    {"ioPlatformALoadSignal", QT_TRANSLATE_NOOP("KIOManager", "平台A上料完成")},
    {"ioPlatformAUnLoadSignal", QT_TRANSLATE_NOOP("KIOManager", "平台A下料完成")},
    {"ioPlatformBLoadSignal", QT_TRANSLATE_NOOP("KIOManager", "平台B上料完成")},
    {"ioPlatformBUnLoadSignal", QT_TRANSLATE_NOOP("KIOManager", "平台B下料完成")},
};

const SettingHeld SettingOutputs[] = {
    {"ioGateNumber", QT_TRANSLATE_NOOP("KIOManager", "激光使能输出")},
    {"ioRedLaserNumber", QT_TRANSLATE_NOOP("KIOManager", "红光输出")},
    {"ioGateNumber_2", QT_TRANSLATE_NOOP("KIOManager", "激光使能输出")},
    {"ioRedLaserNumber_2", QT_TRANSLATE_NOOP("KIOManager", "红光输出")},
    {"ioNormalAirOn", QT_TRANSLATE_NOOP("KIOManager", "空气输出")},
    {"ioOxygenOn", QT_TRANSLATE_NOOP("KIOManager", "氧气输出")},
    {"ioNitrogenOn", QT_TRANSLATE_NOOP("KIOManager", "氮气输出")},
    {"ioHighpreNormalAirOn", QT_TRANSLATE_NOOP("KIOManager", "高压空气输出")},
    {"ioHighpreOxygenOn", QT_TRANSLATE_NOOP("KIOManager", "高压氧气输出")},
    {"ioHighpreNitrogenOn", QT_TRANSLATE_NOOP("KIOManager", "高压氮气输出")},
    {"ioLowpreOn", QT_TRANSLATE_NOOP("KIOManager", "低压气输出")},
    {"ioHighpreOn", QT_TRANSLATE_NOOP("KIOManager", "高压气输出")},
    {"ioAirOn", QT_TRANSLATE_NOOP("KIOManager", "气体总阀输出")},
    {"ioCutIndicate", QT_TRANSLATE_NOOP("KIOManager", "运行指示输出")},
    {"ioReadySignal", QT_TRANSLATE_NOOP("KIOManager", "就绪指示输出")},
    {"ioWarningRing", QT_TRANSLATE_NOOP("KIOManager", "报警铃输出")},
    {"ioWarningLight", QT_TRANSLATE_NOOP("KIOManager", "报警灯输出")},
    {"ioRedLaserIndicate", QT_TRANSLATE_NOOP("KIOManager", "红光指示输出")},
    {"ioLaserIndicate", QT_TRANSLATE_NOOP("KIOManager", "激光指示输出")},
    {"ioHeartBeat", QT_TRANSLATE_NOOP("KIOManager", "心跳输出")},
    {"lubricateControlOutput", QT_TRANSLATE_NOOP("KIOManager", "润滑输出")},
    {"ioMutiFileComplete", QT_TRANSLATE_NOOP("KIOManager", "多文件加工完成输出")},
};

// The first setting of the table that holds a number from `first` to `end` - 1.
template <size_t N>
const SettingHeld *heldFrom(const SettingHeld (&table)[N], int first, int end, int *number)
{
    const KUserSetting *s = KUserSetting::instance();
    for (const SettingHeld &h : table) {
        bool ok = false;
        const int n = s->property(h.setting).toInt(&ok);
        // end is exclusive. canRemoveBoard passes a first of at least 32, so a negative setting
        // never counts as holding a number.
        if (ok && n >= first && n < end) {
            *number = n;
            return &h;
        }
    }
    return nullptr;
}

QStringList readNames(const QJsonObject &json, const QString &key)
{
    // A missing key gives an empty list, and an entry that is no string becomes an empty name,
    // which keeps the later names at their own numbers.
    QStringList names;
    for (const QJsonValue &v : json.value(key).toArray())
        names << v.toString();
    return names;
}

} // namespace

KIOManager::KIOManager(QObject *parent)
    : QAbstractListModel(parent)
{
    m_isCombineIOList = true;
    // Fills the rows for the main card and the boards known so far. This makes the KIOConfiger and
    // KInputModel singletons complete their construction first, so they are destroyed after this
    // one. Nothing reached from here may call KIOManager::instance(), whose static is still being
    // initialised.
    configIO();
}

KIOManager::~KIOManager() = default;

KIOManager *KIOManager::instance()
{
    static KIOManager model;
    return &model;
}

int KIOManager::rowCount(const QModelIndex &parent) const
{
    // One list can stand for all six because resize grows and cuts them together.
    return parent.isValid() ? 0 : m_inputNumber.size();
}

QVariant KIOManager::data(const QModelIndex &index, int role) const
{
    const int row = index.row();
    if (!index.isValid() || row < 0 || row >= m_inputNumber.size())
        return QVariant();
    switch (role) {
    case InputNumberRole: return m_inputNumber.at(row);
    case InputRegistNameRole: return m_inputRegistName.at(row);
    case InputNameRole: return m_inputCustomName.at(row);
    case OutputNumberRole: return m_outputNumber.at(row);
    case OutputRegistNameRole: return m_outputRegistName.at(row);
    case OutputNameRole: return m_outputCustomName.at(row);
    default: return QVariant();
    }
}

QHash<int, QByteArray> KIOManager::roleNames() const
{
    return {{InputNumberRole, "inputNumber"},   {InputRegistNameRole, "inputRegistName"},
            {InputNameRole, "inputName"},       {OutputNumberRole, "outputNumber"},
            {OutputRegistNameRole, "outputRegistName"}, {OutputNameRole, "outputName"}};
}

void KIOManager::setIsCombineIOList(bool on)
{
    if (m_isCombineIOList == on)
        return;
    m_isCombineIOList = on;
    emit isCombineIOListChanged();
}

void KIOManager::setInputCurrentIndex(int index)
{
    if (m_inputCurrentIndex == index)
        return;
    m_inputCurrentIndex = index;
    emit inputCurrentIndexChanged();
}

void KIOManager::setOutputCurrentIndex(int index)
{
    if (m_outputCurrentIndex == index)
        return;
    m_outputCurrentIndex = index;
    emit outputCurrentIndexChanged();
}

// Sorted like the picker lists but without the leading -1.
QList<int> KIOManager::freeInputs() const
{
    QList<int> l = m_freeInputs.values();
    std::sort(l.begin(), l.end());
    return l;
}

QList<int> KIOManager::freeOutputs() const
{
    QList<int> l = m_freeOutputs.values();
    std::sort(l.begin(), l.end());
    return l;
}

// Main card numbers are shown as they are; others become a board letter and the place on that
// board. 32 gives A0, 95 gives A63, and 100 gives B4, since 68 / 64 is 1 with 4 left over. The cap
// on the board keeps the sum within 0xFFFF, so the cast to ushort cannot wrap.
QString KIOManager::displayForm(int number)
{
    if (number < 32)
        return QString::number(number);
    const int board = (number - 32) / 64;
    const int index = (number - 32) % 64;
    // Past 'Z' the letters run on through the character table; no machine
    // has that many boards, the form only has to stay defined.
    return QString(QChar(ushort('A' + std::min(board, 0xFFFF - 'A')))) + QString::number(index);
}

QString KIOManager::ioNumberToBorldNumber(int inputNum) const { return displayForm(inputNum); }

// Tells whether a number exists on the hardware, as blocks are always 64 wide even for smaller
// boards. With a first board of 16 IO, 40 is place 8 and visible, while 50 is place 18 and hidden.
// A value of -1 is below each limit and passes.
bool KIOManager::isIONumberVisible(int n) const
{
    if (n < 32) {
        const int type = KUserSetting::instance()->boardIOCountsType();
        // The setting is range-checked before it indexes the table; a type outside 0 to 7 counts
        // as a card with 32 numbers.
        const int usable = type >= 0 && type < 8 ? MainCardCounts[type] : 32;
        return n < usable;
    }
    const int board = (n - 32) / 64;
    // One copy serves both the size check and the access, so the two cannot see different lists.
    const QList<KIOConfiger::Board> boards = KIOConfiger::instance()->boards();
    return board < boards.size() && (n - 32) % 64 < boards.at(board).IOCount;
}

// ---- the number space ------------------------------------------------------------

void KIOManager::resize(int target)
{
    // The row index equals the number, so the space only grows or shrinks at its end. Going from
    // 32 to 96 appends rows 32 to 95, free in both directions and without names.
    const int current = m_inputNumber.size();
    if (target < current) {
        // Numbers past the new end disappear with their claims and names.
        beginRemoveRows(QModelIndex(), target, current - 1);
        // The free sets have to be cut too, or the pickers would go on offering numbers that no
        // longer have a row.
        for (int i = target; i < current; ++i) {
            m_freeInputs.remove(i);
            m_freeOutputs.remove(i);
        }
        m_inputNumber = m_inputNumber.mid(0, target);
        m_outputNumber = m_outputNumber.mid(0, target);
        m_inputRegistName = m_inputRegistName.mid(0, target);
        m_inputCustomName = m_inputCustomName.mid(0, target);
        m_outputRegistName = m_outputRegistName.mid(0, target);
        m_outputCustomName = m_outputCustomName.mid(0, target);
        endRemoveRows();
    } else if (target > current) {
        beginInsertRows(QModelIndex(), current, target - 1);
        for (int i = current; i < target; ++i) {
            m_freeInputs.insert(i);
            m_freeOutputs.insert(i);
            m_inputNumber << i;
            m_outputNumber << i;
            m_inputRegistName << QString();
            m_inputCustomName << QString();
            m_outputRegistName << QString();
            m_outputCustomName << QString();
        }
        endInsertRows();
    } else {
        return;
    }
    // Sent after the lists have reached their new common length, so a handler that reads several
    // of them finds matching sizes.
    emit inputNumberChanged();
    emit outputNumberChanged();
    emit inputRegistNameChanged();
    emit inputCustomNameChanged();
    emit outputRegistNameChanged();
    emit outputCustomNameChanged();
}

void KIOManager::configIO()
{
    // The full 64 are reserved whatever a board's IOCount, so numbers follow from the board's
    // place alone: no board gives 32 numbers, two boards give 160.
    const int target = 32 + 64 * KIOConfiger::instance()->size();
    resize(target);
    // Done even when the size is unchanged, so the pickers get the current free lists each time.
    refreshInputs();
    refreshOutputs();
    m_count = target;
}

bool KIOManager::canRemoveBoard(int board, QString *why) const
{
    // No such board: nothing to remove.
    if (board < 0 || board >= (m_inputNumber.size() - 32) / 64)
        return false;
    // The check runs from here to the end of the space, not just over one block: for board 1 of
    // three it covers 96 to 223.
    const int first = 32 + 64 * board;
    // A machine function set on the board (or on a later one, whose numbers
    // would move) holds it as much as a claim does.
    int held = -1;
    const SettingHeld *h = heldFrom(SettingInputs, first, m_inputNumber.size(), &held);
    // Remembered now because h is reassigned by the output search, and the message has to say
    // whether an input or an output is meant.
    const bool input = h != nullptr;
    if (!h)
        h = heldFrom(SettingOutputs, first, m_outputNumber.size(), &held);
    if (h) {
        if (why)
            *why = QStringLiteral("%1 %2(%3) %4").arg(input ? tr("输入口") : tr("输出口"), displayForm(held),
                                                     QString::number(held), tr(h->name));
        return false;
    }
    for (int n = first; n < m_inputNumber.size(); ++n) {
        // A name alone also counts as use, because KInputActionModel::decode labels a number
        // without taking it out of the free set.
        const bool inputUsed = !m_freeInputs.contains(n) || !m_inputRegistName.at(n).isEmpty();
        const bool outputUsed = !m_freeOutputs.contains(n) || !m_outputRegistName.at(n).isEmpty();
        if (inputUsed || outputUsed) {
            if (why) {
                // When both sides of a number are used, the input is reported. The multi-argument
                // arg() fills the places in one pass, so a %1 inside an owner's name stays as it
                // is.
                const QString owner = inputUsed ? m_inputRegistName.at(n) : m_outputRegistName.at(n);
                *why = QStringLiteral("%1 %2(%3) %4").arg(inputUsed ? tr("输入口") : tr("输出口"),
                                                         displayForm(n), QString::number(n), owner);
            }
            return false;
        }
    }
    return true;
}

// Moves labels only; the rows of the last block stay until the caller has shortened the board list
// and run configIO. Calling it after that would find the upper labels already cut off.
void KIOManager::removeBoard(int board)
{
    // Checked again here, so that a direct call cannot shift labels while a number in the range is
    // assigned.
    if (!canRemoveBoard(board))
        return;
    const int first = 32 + 64 * board;
    // Later boards move down one place: their labels go with them. Nothing of
    // those boards is claimed (canRemoveBoard), so the free sets are all of
    // their numbers before and after.
    for (int n = first; n + 64 < m_inputNumber.size(); ++n) {
        m_inputCustomName[n] = m_inputCustomName.at(n + 64);
        m_outputCustomName[n] = m_outputCustomName.at(n + 64);
    }
    const int last = m_inputNumber.size() - 1;
    // With two boards and board 0 removed, rows 32 to 95 have changed. For the last board first is
    // 96 and last - 64 is 95, so nothing moved and no range is announced.
    if (first <= last - 64)
        emit dataChanged(index(first), index(last - 64), {});
    emit inputCustomNameChanged();
    emit outputCustomNameChanged();
}

// ---- claims ------------------------------------------------------------------------

bool KIOManager::registInput(int number, QString useName)
{
    // Membership in the free set covers the upper bound as well, since numbers without a row are
    // never in it. A number already claimed is refused and keeps its owner's name.
    if (number < 0 || !m_freeInputs.contains(number))
        return false;
    m_freeInputs.remove(number);
    setInputRegistName(number, useName);
    refreshInputs();
    return true;
}

// Works on its own set, so output 5 can be claimed while input 5 belongs to someone else.
bool KIOManager::registOutput(int number, QString useName)
{
    if (number < 0 || !m_freeOutputs.contains(number))
        return false;
    m_freeOutputs.remove(number);
    setOutputRegistName(number, useName);
    refreshOutputs();
    return true;
}

// A number without a row (past the configured boards) has nothing to release.
bool KIOManager::cancelInput(int number)
{
    // The range test is needed because a number past the end is missing from the free set and
    // would look claimed; releasing it would offer a number without a row.
    if (number < 0 || number >= m_inputNumber.size() || m_freeInputs.contains(number))
        return false;
    m_freeInputs.insert(number);
    setInputRegistName(number, QString());
    refreshInputs();
    return true;
}

bool KIOManager::cancelOutput(int number)
{
    if (number < 0 || number >= m_outputNumber.size() || m_freeOutputs.contains(number))
        return false;
    m_freeOutputs.insert(number);
    setOutputRegistName(number, QString());
    refreshOutputs();
    return true;
}

// Releases the old number and claims the new one with a single refresh; -1 on either side skips
// that half. If another owner holds the new number, the old one is still released and nothing is
// claimed. The result is true in that case too, so a caller checks hasInput first, as comeUp does.
bool KIOManager::replaceInput(int replaced, int thenew, QString useName)
{
    if (replaced >= 0 && replaced < m_inputNumber.size() && !m_freeInputs.contains(replaced)) {
        m_freeInputs.insert(replaced);
        setInputRegistName(replaced, QString());
    }
    // Tested after the release, so passing the same number twice claims it again under the new
    // name.
    if (thenew >= 0 && m_freeInputs.contains(thenew)) {
        m_freeInputs.remove(thenew);
        setInputRegistName(thenew, useName);
    }
    refreshInputs();
    return true;
}

// The output counterpart of replaceInput, with the same order of release and claim.
bool KIOManager::replaceOutput(int replaced, int thenew, QString useName)
{
    if (replaced >= 0 && replaced < m_outputNumber.size() && !m_freeOutputs.contains(replaced)) {
        m_freeOutputs.insert(replaced);
        setOutputRegistName(replaced, QString());
    }
    if (thenew >= 0 && m_freeOutputs.contains(thenew)) {
        m_freeOutputs.remove(thenew);
        setOutputRegistName(thenew, useName);
    }
    refreshOutputs();
    return true;
}

// True means free to claim. A claimed number and a number without a row both give false.
bool KIOManager::hasInput(int n) const { return m_freeInputs.contains(n); }
bool KIOManager::hasOutput(int n) const { return m_freeOutputs.contains(n); }

void KIOManager::refreshInputs() { KInputModel::instance()->flashModel(sortedWithNone(m_freeInputs)); }
void KIOManager::refreshOutputs() { KOutputModel::instance()->flashModel(sortedWithNone(m_freeOutputs)); }

// ---- names -------------------------------------------------------------------------

void KIOManager::setName(QStringList &list, int idx, const QString &name)
{
    // Lets callers pass -1 or a number of a board that is not configured; such a name is simply
    // not kept.
    if (idx < 0 || idx >= list.size())
        return;
    list[idx] = name;
    emit dataChanged(index(idx), index(idx), {});
}

// Changes the label and leaves the free set as it is; a claim goes through registInput or
// replaceInput.
void KIOManager::setInputRegistName(int idx, QString name) { setName(m_inputRegistName, idx, name); }
void KIOManager::setInputCustomName(int idx, QString name) { setName(m_inputCustomName, idx, name); }
void KIOManager::setOutputRegistName(int idx, QString name) { setName(m_outputRegistName, idx, name); }
void KIOManager::setOutputCustomName(int idx, QString name) { setName(m_outputCustomName, idx, name); }

// ---- stored form -------------------------------------------------------------------

void KIOManager::decode(QJsonObject json)
{
    // The labels land on the existing rows; labels past the last row have no
    // number to belong to and are dropped, so the list never outgrows the
    // number space.
    auto apply = [this](QStringList &list, const QStringList &stored, void (KIOManager::*changed)()) {
        // With 160 stored labels and 96 rows, n is 96 and the last 64 are dropped. The board list
        // therefore has to be decoded before the labels, because KIOConfiger::decode is what
        // brings the rows to their number.
        const int n = std::min(list.size(), stored.size());
        bool any = false;
        for (int i = 0; i < n; ++i) {
            if (list.at(i) != stored.at(i)) {
                list[i] = stored.at(i);
                any = true;
            }
        }
        // One range over the compared rows is announced, even if a single label differs.
        if (any && n > 0)
            emit dataChanged(index(0), index(n - 1), {});
        if (any && stored.size() >= list.size())
            emit(this->*changed)();
    };
    // A missing key reads as an empty list, which makes n 0 and keeps the current labels.
    apply(m_inputCustomName, readNames(json, QStringLiteral("inputCustomName")), &KIOManager::inputCustomNameChanged);
    apply(m_outputCustomName, readNames(json, QStringLiteral("outputCustomName")),
          &KIOManager::outputCustomNameChanged);
}

QJsonObject KIOManager::encode() const
{
    // An entry's position is its number, so empty names are written too. Claims are left out
    // because claimStored rebuilds them from the numbers the owners store.
    return {{QStringLiteral("inputCustomName"), QJsonArray::fromStringList(m_inputCustomName)},
            {QStringLiteral("outputCustomName"), QJsonArray::fromStringList(m_outputCustomName)}};
}

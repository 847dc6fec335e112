// The nest manager's commands of the genetic strategy: outcomes become result
// rows, population snapshots are applied or taken as the debug strategy, and
// the part and sheet lists become the strategy's input.

#include "knestmanager.h"

#include "knestgeometry.h"
#include "knestlayoutcheck.h"
#include "knestmodel.h"

#include <algorithm>

using namespace DeepNest;

namespace {

// More records than this in one input are refused.
constexpr int maxGeneticRecords = 100000;

void logInfo(const QString &text)
{
    KNest::logNestInfo(text);
}

} // namespace

// The reference points into the row's cache, and a later call with other options overwrites what
// it refers to. Callers that need the outline for longer must copy it, as buildDeepNestInput does.
const KCutPath &NestEelement::nestOutline(const DeepNest::KNestParamBlock *options)
{
    prepareNestPolygons(options);
    return gaOutline;
}

// Shares one cache with nestOutline, so asking for both with the same options computes the
// polygons once.
const QList<KCutPath> &NestEelement::nestHoles(const DeepNest::KNestParamBlock *options)
{
    prepareNestPolygons(options);
    return gaHoles;
}

// Fills gaOutline and gaHoles for the given options, or for a default parameter block when options
// is null. The cache is keyed by the three values that outlineParams derives, so a change of
// options that leaves them alone causes no new computation.
void NestEelement::prepareNestPolygons(const DeepNest::KNestParamBlock *options)
{
    const KNestParamBlock block = options ? *options : KNestParamBlock();
    const KNest::DeepNestOutlineParams p = outlineParams(block, isComponment);
    if (gaValid && gaOptionFlag == p.useHull && gaOptionA == p.spacing && gaOptionB == p.simplifyFactor)
        return;
    gaOptionFlag = p.useHull;
    gaOptionA = p.spacing;
    gaOptionB = p.simplifyFactor;
    KCutPath outline;
    QList<KCutPath> holes;
    // Without an entity, or when the polygons cannot be made, gaValid stays false. The early
    // return above is then not taken, and the next call tries again.
    gaValid = entity && KNest::makeNestPartPolygons(entity, innerEntities, outline, holes, p, isComponment);
    // A failure empties both members, so polygons made for earlier options are not handed out for
    // the new ones.
    gaOutline = gaValid ? outline : KCutPath();
    gaHoles = gaValid ? holes : QList<KCutPath>();
}

namespace {

// A record's row index is its row's place when the input was built; the
// rows may have been removed or added since. Without the ids of that input
// the index is taken as it is.
int currentRowOf(int index, const QVector<qint64> &ids, const QList<NestEelement> &rows)
{
    // A negative index also comes back unchanged, so callers must check the range of the result.
    if (index < 0 || ids.isEmpty())
        return index;
    if (index >= ids.size())
        return -1;
    // With input ids 7, 8, 9 and the row of id 8 removed since, index 2 now gives row 1 and index
    // 1 gives -1.
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].rowId == ids[index])
            return i;
    return -1;
}

} // namespace

// Turns each used sheet of a layout into one result row and raises the nested counts of the sheet
// and part rows behind it. All counting is done on local lists first and written to the models
// afterwards. With isAsync it works from snapshots, writes count differences by row id and hands
// over the result rows by signal; otherwise it reads and writes the models directly.
void KNestManager::applyToResult(const QList<DeepNest::KNestComponment> &orgParts,
                                 const QList<DeepNest::KNestSheet> &orgSheets,
                                 const QList<DeepNest::KNestPotision> &allPlacements,
                                 const QList<DeepNest::KNestComponment> &allPlaced, bool isAsync)
{
    Q_UNUSED(orgParts)
    KNestModel *partModel = KNestModel::instance(KNestModel::Componment);
    KNestModel *boardModel = KNestModel::instance(KNestModel::Board);
    KNestModel *resultModel = KNestModel::instance(KNestModel::Result);
    const QList<NestEelement> partRows = isAsync ? partModel->snapshot() : partModel->elements();
    const QList<NestEelement> boardRows = isAsync ? boardModel->snapshot() : boardModel->elements();
    QList<int> partCounts, boardCounts;
    for (const NestEelement &r : partRows)
        partCounts.append(r.nestedCount);
    for (const NestEelement &r : boardRows)
        boardCounts.append(r.nestedCount);
    // Kept so that the asynchronous branch can pass on just what this layout added.
    const QList<int> partBefore = partCounts, boardBefore = boardCounts;
    const auto currentRow = currentRowOf;

    QList<NestEelement> rows;
    for (const GeneticResultSheet &s : geneticResultSheets(orgSheets, allPlacements, allPlaced)) {
        // Only rows that still exist take counts and keys.
        const int sheetRow = currentRow(s.sheetRow, inputSheetRowIds, boardRows);
        // A sheet whose row is gone is skipped whole, so the parts lying on it are not counted as
        // nested either.
        if (sheetRow < 0 || sheetRow >= boardRows.size())
            continue;
        boardCounts[sheetRow] += 1;
        NestEelement row;
        row.resultType = 1;
        row.isValid = true;
        row.elementImage = s.image;
        row.usageRatio = s.usageRatio;
        // This counts every part on the sheet, also those whose row is gone, while partCounts
        // below covers only rows that still exist. With 5 parts, one of them from a removed row,
        // allCount is 5 and the partCounts add up to 4.
        row.allCount = s.partRows.size();
        row.sheetKey = boardRows[sheetRow].key();
        for (int index : s.partRows) {
            const int a = currentRow(index, inputPartRowIds, partRows);
            if (a < 0 || a >= partRows.size())
                continue;
            partCounts[a] += 1;
            row.partCounts[partRows[a].key()] += 1;
        }
        row.sizeInfo = s.sizeInfo;
        row.resultSheetEntities = s.sheetEntities;
        row.resultPartEntities = s.partEntities;
        rows.append(row);
    }
    for (int i = 0; i < boardRows.size(); ++i) {
        // A difference by id stays right when rows have moved or counts have changed since the
        // snapshot: 3 before and 5 after adds 2 to whatever the row holds now. The other branch
        // sets the total by index, which needs the rows to be in the same places as when they were
        // read.
        if (isAsync)
            boardModel->addNestedCountById(boardRows[i].rowId, boardCounts[i] - boardBefore[i]);
        else
            boardModel->setNestedCount(i, boardCounts[i]);
    }
    for (int i = 0; i < partRows.size(); ++i) {
        if (isAsync)
            partModel->addNestedCountById(partRows[i].rowId, partCounts[i] - partBefore[i]);
        else
            partModel->setNestedCount(i, partCounts[i]);
    }
    for (const NestEelement &row : rows) {
        if (isAsync)
            emit resultModel->notifyAddElement(row);
        else
            resultModel->addElement(row);
    }
}

// Puts a population of the last published generation into the result list. Every check runs before
// cleanNestResult, so a refusal at any of them leaves the present results alone.
void KNestManager::applyPopulation(int idx)
{
    if (idx < 0 || idx >= populations.size()) {
        logInfo(tr("无法应用该种群"));
        return;
    }
    const KNestStrategy_DeepNest &p = populations[idx];
    // A population whose parts overlap or leave their sheets is not applied;
    // the result list stays as it was.
    const QString problem = KNest::geneticLayoutProblem(orgSheets, p.positions, p.placedParts);
    if (!problem.isEmpty()) {
        logInfo(tr("排样结果重叠或超出板材，未应用：") + problem);
        return;
    }
    // A population laid out on a sheet row removed since the run has no
    // result to give for it: refused, the result list stays as it was.
    const QList<NestEelement> boardRows = KNestModel::instance(KNestModel::Board)->elements();
    for (const DeepNest::KNestSheet &sheet : DeepNest::distributePlacementsToSheets(orgSheets, p.positions, p.placedParts)) {
        // Sheets that hold no parts produce no result to lose, so their rows may be missing.
        if (sheet.placedParts.isEmpty())
            continue;
        const int row = currentRowOf(sheet.rowIndex, inputSheetRowIds, boardRows);
        if (row < 0 || row >= boardRows.size()) {
            logInfo(tr("无法应用该种群：所用板材已不在板材列表中"));
            return;
        }
    }
    // Cleaning has to come before applyToResult, which adds its rows to the list and builds on the
    // nested counts it finds.
    cleanNestResult();
    applyToResult(orgParts, orgSheets, p.positions, p.placedParts, false);
    logInfo(tr("应用该种群成功"));
}

void KNestManager::setDebugPopulation(int idx)
{
    if (idx < 0 || idx >= populations.size()) {
        logInfo(tr("无法设置该种群为调试种群"));
        return;
    }
    // The next genetic run takes this strategy as its base, but KNestGeneticRunner::start replaces
    // its parts, sheets, placements, fitness and polygon cache. Only its other settings carry
    // over.
    strategy = populations[idx];
    logInfo(tr("设置该种群为调试种群成功"));
}

// Expands the rows into one record per remaining copy, parts first and then sheets. Each record
// stores the options pointer itself, so the block must outlive the records and any strategy built
// from them. Too many records give an empty pair, which the caller sees as no input.
QPair<QList<DeepNest::KNestComponment>, QList<DeepNest::KNestSheet>>
KNestManager::buildDeepNestInput(const DeepNest::KNestParamBlock *options)
{
    // Old results go first because the remaining counts are read right after this.
    if (isNestCleanResult())
        cleanNestResult();
    QPair<QList<KNestComponment>, QList<DeepNest::KNestSheet>> out;
    KNestModel *partModel = KNestModel::instance(KNestModel::Componment);
    KNestModel *boardModel = KNestModel::instance(KNestModel::Board);
    // The totals are 64 bits wide so that many large row counts cannot overflow before the limit
    // is tested, and the test comes before any record is made.
    qint64 partTotal = 0, sheetTotal = 0;
    for (const NestEelement &r : partModel->elements())
        partTotal += r.remainingCount();
    for (const NestEelement &r : boardModel->elements())
        sheetTotal += r.remainingCount();
    if (partTotal > maxGeneticRecords || sheetTotal > maxGeneticRecords) {
        logInfo(tr("排样：零件或板材数量过多，最多%1个").arg(maxGeneticRecords));
        return out;
    }
    int copy = 0;
    inputPartRowIds.clear();
    inputSheetRowIds.clear();
    partModel->updateData([&](QList<NestEelement> &rows) {
        for (int i = 0; i < rows.size(); ++i) {
            NestEelement &row = rows[i];
            const int n = row.remainingCount();
            if (n <= 0)
                continue;
            // Worked out once per row, outside the loop over its copies.
            const KCutPath outline = row.nestOutline(options);
            const QList<KCutPath> holes = row.nestHoles(options);
            for (int k = 0; k < n; ++k) {
                KNestComponment c;
                c.entity = row.entity;
                c.innerEntities = row.innerEntities;
                c.outline = outline;
                c.holes = holes;
                // The place among all rows, including those skipped for having nothing left,
                // because inputPartRowIds below is indexed the same way.
                c.rowIndex = i;
                // The number runs on across rows: a row with 2 copies gets 0 and 1, and the next
                // one starts at 2.
                c.copyNumber = copy;
                c.id = copy++;
                // Copies of one row share their no-fit polygons.
                c.textId = QStringLiteral("p%1").arg(row.rowId);
                c.params = options;
                out.first.append(c);
            }
        }
    });
    // After the update, which gives rows without an id theirs.
    for (const NestEelement &row : partModel->elements())
        inputPartRowIds.append(row.rowId);
    // Largest bounding box first, so 100 by 20 goes before 40 by 40. The sort is stable, which
    // keeps equal parts, and so the copies of one row, in list order. Ids were given before it and
    // therefore do not tell a part's position.
    std::stable_sort(out.first.begin(), out.first.end(), [](const KNestComponment &a, const KNestComponment &b) {
        const QRectF ra = a.outline.boundingRect(), rb = b.outline.boundingRect();
        return ra.width() * ra.height() > rb.width() * rb.height();
    });
    int sheetNumber = 0;
    // Sheets are not sorted: the order of the board list is their order of use.
    boardModel->updateData([&](QList<NestEelement> &rows) {
        for (int i = 0; i < rows.size(); ++i) {
            NestEelement &row = rows[i];
            const int n = row.remainingCount();
            if (n <= 0)
                continue;
            const KCutPath outline = row.nestOutline(options);
            const QList<KCutPath> holes = row.nestHoles(options);
            for (int k = 0; k < n; ++k) {
                DeepNest::KNestSheet s;
                s.entity = row.entity;
                s.innerEntities = row.innerEntities;
                s.outline = outline;
                s.holes = holes;
                s.rowIndex = i;
                s.copyNumber = sheetNumber;
                s.sheetId = sheetNumber;
                s.id = sheetNumber++;
                // The prefix keeps a sheet row and a part row with the same id apart.
                s.textId = QStringLiteral("s%1").arg(row.rowId);
                s.params = options;
                out.second.append(s);
            }
        }
    });
    // Every row is listed, also one that gave no sheet, so that rowIndex finds its id here.
    for (const NestEelement &row : boardModel->elements())
        inputSheetRowIds.append(row.rowId);
    return out;
}

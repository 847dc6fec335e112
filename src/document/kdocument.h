#pragma once

// KDocument: one drawing. It owns the drawing's entities (through shared
// handles) in a spatial index, keeps a second index keyed by whatever box its
// user rebuilds it with, gives the cut order, holds the copy buffer, the layer
// numbers of imported layer names, the entities of the last quick DXF load and
// a parking place for the undo history while the document is not current.
//
// It is a plain class without signals: a change of the entity set "with
// change marking" is announced through the user settings (isChangeEntitys and
// the vision and breakpoint flags) and by resetting the cut-path look-ahead
// queue. Only the two long-lived documents (document(0), document(1)) mark
// changes; scratch documents built by previews and importers never do, so a
// preview cannot clear the drawing's unsaved-changes or breakpoint state.
//
// Everything runs on the GUI thread; the document has no lock.
//
// The lead check of an entity (KCutPathNode::findNearbyEntities) finds its
// neighbours in the path index of the document whose path index holds the
// entity, or of the current document when none does. Every document takes
// part in that search from its construction to its destruction.

#include "kentityindex.h"

#include "entity/kentity.h"

#include <QColor>
#include <QPointF>
#include <QList>
#include <QMap>
#include <QMultiHash>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class KUndoCommand;
class QTextCodec;

class KDocument
{
public:
    KDocument();
    // Releases the entities; the undo commands parked in undoCommands are not deleted.
    ~KDocument();

    KDocument(const KDocument &) = delete;
    KDocument &operator=(const KDocument &) = delete;

    // ---- the two long-lived documents ------------------------------------------
    static constexpr int documentCount = 2;
    // The long-lived document of that index (0 main, 1 second platform); any
    // other index is refused with a critical log line and gives nullptr.
    static KDocument *document(int index);
    // The long-lived document of the current index.
    static KDocument *currentDocument();
    // The current index, 0 at start; switched by the editing dispatcher.
    // Indices other than 0 and 1 are refused (false, nothing changes).
    static int currentIndex();
    static bool setCurrentIndex(int index);
    // True for document(0) and document(1).
    bool isLongLived() const;

    // Cut-path look-ahead queue reset, run by every change marking of a
    // long-lived document. The motion side installs its queue's reset here
    // (it blocks until the queue's producer has stopped); an empty function
    // puts back the default, which does nothing.
    static void setCutPathQueueReset(std::function<void()> reset);
    // Whether a cutting job runs. While it says so, change marking leaves the
    // cut-path queue the job consumes alone and only remembers that a reset
    // is due; runPendingQueueReset makes it once the job has ended (true when
    // it ran). An empty function puts back the default (never cutting).
    static void setCuttingActiveCheck(std::function<bool()> check);
    static bool runPendingQueueReset();

    // Start-up and shutdown hooks (nothing to do).
    void init();
    void deInit();

    // ---- changing the entity set ----------------------------------------------------
    // Inserts (extents, entity). No duplicate check: the same handle added twice
    // gives two entries. The order number is left alone. A null handle, an
    // entity whose geometry its constructor refused or one with non-finite
    // extents is refused (false, a warning logged, nothing marked).
    bool addEntity(const KEntityHandle &entity, bool markChanged);
    // Adds a list in one step (one change marking; an empty index, or one
    // small against the list, is packed in bulk). Refused entries are
    // skipped; returns how many were added.
    int addEntities(const KEntityList &entities, bool markChanged);
    // The same for a vector handed over: its handles move into the index
    // (the vector is left with null handles), so a large import is not
    // walked once more to let its own references go.
    int takeEntities(QVector<KEntityHandle> &&entities, bool markChanged);
    // The same in two steps, for a caller that walks its entities anyway:
    // a batch takes each entity addEntity would take with its extents as
    // they are then (add: false, and the warning of addEntities, for one it
    // would refuse), and the document takes the batch into its index. The
    // entities must not change in between.
    class EntryBatch
    {
    public:
        // Room for count entities ahead (a hint: a count that cannot be had
        // is let go, the batch grows as it is filled).
        void reserve(int count);
        bool add(KEntityHandle &&entity);
        int size() const { return int(m_entries.size()); }

    private:
        friend class KDocument;
        std::vector<KEntityIndexEntry> m_entries;
    };
    int takeEntities(EntryBatch &&batch, bool markChanged);
    // Removes the entry equal to (current extents, entity). False when there
    // is none (not in this document, or its extents changed since it was added).
    // A removed entity also leaves the path index, with the members it
    // flattens into, so that it is no longer anyone's neighbour.
    bool removeEntity(const KEntityHandle &entity, bool markChanged);
    // Drops every entry of entityIndex. pathIndex, the copy buffer, layerNames
    // and loadedEntities stay.
    void clear(bool markChanged);
    // removeEntity for every handle of `removed`, in order, then addEntity for
    // every handle of `added` (the same refusals; null handles skipped), with
    // one change marking when anything is asked of the index. A change large
    // against the index (bulkRebuildAt) rebuilds it packed from the surviving
    // and added entries rather than updating it entry by entry; what the index
    // holds afterwards is the same either way. Returns how many were removed.
    int replaceEntities(const KEntityList &removed, const KEntityList &added, bool markChanged);
    // The same for a step that may be taken back and made again (an undo
    // step, named by keeper). A long-lived document that rebuilds its index
    // for it keeps the index from before, when every handle of `removed`
    // left it and every handle of `added` entered; the exact reverse (the
    // same two lists swapped, the same keeper), asked while nothing else has
    // changed the index, puts the kept index back, entries in the walk order
    // they had, and keeps the one it replaces for the way forward again. A
    // document keeps one such index; every other change of the index lets
    // it go, and so does forgetKeptIndex with its keeper.
    int replaceEntities(const KEntityList &removed, const KEntityList &added, bool markChanged, const void *keeper);
    // Lets go of the index a long-lived document keeps for that keeper (a
    // step about to be deleted); nothing for a keeper it does not know.
    static void forgetKeptIndex(const void *keeper);
    // Whether the document keeps an index for that keeper.
    bool keepsIndexFor(const void *keeper) const;
    // Whether addEntity takes the entity: not null, its geometry not refused
    // and its extents finite. Nothing is logged.
    static bool canHold(const KEntityHandle &entity);
    // Whether a replacement of `changes` entries in an index of `size`
    // entries is made by a packed rebuild.
    static bool bulkRebuildAt(std::size_t changes, std::size_t size);

    // ---- lists and counts (walk order of entityIndex, which carries no meaning) ----
    KEntityList entities() const;
    int entityCount() const;
    KEntityList selectedEntities() const;
    int selectedCount() const;
    // The selected entity when exactly one is selected, else null; the walk
    // stops at the second selected entity.
    KEntityHandle soleSelectedEntity() const;
    // Entities not on layer 0, sorted by order number (unstable) and renumbered
    // 1..n. The result is kept and given again (after one walk) while the
    // numbers are still dense and the cut set unchanged.
    KEntityList orderedEntities() const;
    // The selected entities of orderedEntities() (which renumbers as a side effect).
    KEntityList orderedSelectedEntities() const;
    // Entities not on layer 0; a group counts its basic entities.
    int cutEntityCount() const;
    // Marker entities by ascending order number (not renumbered).
    KEntityList markerEntities() const;

    // ---- spatial queries and path indexes ---------------------------------------------
    // Entries whose box intersects the given box (touching counts). A box with
    // a non-finite corner finds nothing.
    std::vector<KEntityIndexEntry> queryEntities(const KEntityBox &box) const;
    std::vector<KEntityIndexEntry> queryEntities(const QRectF &rect) const;
    std::vector<KEntityIndexEntry> queryPathIndex(const KEntityBox &box) const;
    std::vector<KEntityIndexEntry> queryPathIndex(const QRectF &rect) const;
    // Entries of entityIndex whose box the segment meets.
    std::vector<KEntityIndexEntry> queryEntities(const QPointF &from, const QPointF &to) const;
    // pathIndex := every entity keyed by the extents of its cut path.
    void rebuildPathIndex();
    // pathIndex := the given entities keyed by boxOf. Null handles and
    // non-finite boxes are left out (with a warning).
    void rebuildPathIndexWith(const std::function<KEntityBox(const KEntityHandle &)> &boxOf,
                              const KEntityList &entities);
    // True when the last rebuild of the path index put the entity there and
    // it has not been removed since.
    bool pathIndexHolds(const KEntity *entity) const;
    // A new index of the document's basic entities keyed by their cut-path extents.
    KEntityIndex cutPathIndex() const;

    // ---- picking, snapping and selection ------------------------------------------------
    // Pointer tolerances are pixels of the main drawing view.
    // The entity whose contour passes nearest to a drawing point within 5
    // pixels, with the position on that contour; a null handle and a position
    // whose found flag is false when there is none. Of the position, the
    // iterator is not valid after the call.
    KEntityHandle pickEntityAt(const QPointF &point, KCutPathPosition &position) const;
    // The same on pathIndex with the path pathOf gives for each entity.
    KEntityHandle pickPathAt(const QPointF &point, KCutPathPosition &position,
                             const std::function<KCutPath(const KEntityHandle &)> &pathOf) const;
    // Screen points in and out: the nearest point of any entity within 10
    // pixels (selected entities: 5), else the point itself.
    QPointF nearestPoint(const QPointF &screen) const;
    QPointF nearestPointSelected(const QPointF &screen) const;
    // Screen points in and out: the nearest characteristic point (parameter
    // point, start, end unless closed, extents centre, inner points, then the
    // relative zero) within 10 pixels (selected entities without the
    // parameter point: 5), else the nearest point.
    QPointF snapPoint(const QPointF &screen) const;
    QPointF snapPointSelected(const QPointF &screen) const;
    // Selection by click (equal screen points) or rectangle: pulled to the
    // right a window (entities wholly inside), to the left a crossing
    // (entities whose outline meets it). toggle adds by toggling; otherwise
    // the selection is replaced. Non-finite points change nothing.
    void select(const QPointF &first, const QPointF &second, bool toggle);
    // One rectangle and one list of marker centres per vision group
    // (maxVisionGroup of them, at most 256), appended to marks.
    QList<QRectF> visionGroups(QList<QList<QPointF>> &marks) const;
    // Records that the entity's vision group has entities.
    void markVisionGroupUsed(const KEntityHandle &entity);
    // Recomputes which vision groups have entities.
    void updateVisionGroupHasValue() const;

    // ---- copy buffer ------------------------------------------------------------------------
    // copyEntities := clones of the given entities in order (null handles skipped).
    void setCopyEntities(const KEntityList &entities);

    // ---- imported layer names and colours -----------------------------------------------------
    // The layer index of an imported layer name: known names keep theirs, the
    // first 19 new names get 1..19, every further name 0 (not stored).
    int layerIndexForName(const QString &name);
    // The DXF colour number nearest to an RGB colour (black gives 7).
    static int dxfColorIndex(const QColor &colour);

    // ---- job file ---------------------------------------------------------------------------
    // Reads a job file into this document, replacing its entities (added with
    // order numbers 1..n in file order, "co" craft and a dirty cut path;
    // marked changed unless silent). With importParameters the file's process
    // parameters and, unless silent, its curves replace the current ones; the
    // "extends" record goes to jobExtendsReadHook(). A file that cannot be read
    // or does not hold exactly one complete CBOR map is refused: "打开文件失败"
    // is logged, false returned and the document and settings stay as they were.
    bool readJobFile(const QString &path, bool silent, bool importParameters);
    // Writes this document (all entities, by cut order, renumbered 1..n) with
    // the process parameters, the curves and jobExtendsWriteHook()'s record,
    // through an atomic replace: on failure "保存文件失败" is logged, false
    // returned and the old file stays whole.
    bool writeJobFile(const QString &path);

    // ---- opening and saving files (kdocumentfile.cpp) ----------------------------------------
    // Fills the document from a file chosen by its extension (letter case
    // ignored): ".dxf" through the DXF import, ".vxc" through the job-file
    // reader (its settings record applied unless silent). Unless silent the
    // open is logged ("打开文件" and the path) and the layer-name table
    // restarts. The entities are replaced only by a file that was read:
    // a failure logs "打开文件失败" and leaves the document as it was. Success
    // clears isChangeEntitys (long-lived documents). DWG and other files fail.
    bool open(const QString &path, bool silent, bool loadProcessParameters);
    // The first of UTF-8, GB2312, GBK, GB18030 and UTF-16 that decodes the
    // whole content without invalid characters; nullptr when none does or the
    // file cannot be read.
    static QTextCodec *detectCodec(const QString &path);
    static QTextCodec *detectCodec(const QByteArray &content);
    // Saves the document under fileName: ".vxc" as a job file, ".dxf" as a
    // complete DXF file, any other name as fileName.vxc plus the bare
    // entities DXF file fileName.dxf.
    // Results reach the operator through the log ("保存成功", "保存文件失败",
    // "文件保存失败，请检查文件属性，或使用另存为").
    // True when every file was written.
    static bool save(KDocument *document, const QString &fileName);

    // ---- quick DXF import (kdocumentquick.cpp) ------------------------------------------------
    // The file a preview read, told by canonical path, size and modification
    // time; a preload is taken only by an open of that very file.
    struct QuickPreloadIdentity
    {
        QString canonicalPath;
        qint64 size = -1;
        qint64 modifiedMs = 0;
        bool readOk = false;
        int units = 0; // the unit code the file declares
        bool operator==(const QuickPreloadIdentity &o) const
        {
            return canonicalPath == o.canonicalPath && size == o.size && modifiedMs == o.modifiedMs;
        }
        static QuickPreloadIdentity of(const QString &path);
    };
    // Entities read by the last preview, with the file they came from.
    static KEntityList quickPreloadList;
    static QuickPreloadIdentity quickPreloadIdentity;
    // Forgets the preload unless it was read from keepPath (an empty path
    // drops it in any case).
    static void dropQuickPreload(const QString &keepPath = QString());
    // Where the quick import centres a drawing: the middle of the cutting
    // range of the current X axis and platform.
    static QPointF quickCentringTarget();
    // Opens a DXF file through the quick reader (the preload when it was read
    // from this file). Every path ends in the same post-processing: lines and
    // arcs shorter than 1e-5 dropped, the rest added with order numbers 1..n,
    // a successful read clears isChangeEntitys (long-lived documents). The
    // file is read aside: a file that was not read whole (damaged, cut short,
    // refused by a work bound) or is not a DXF file logs "打开文件失败" and
    // leaves the document, its layer names and its change state as they
    // were. True when the file was read whole.
    bool openDxfQuick(const QString &path, bool silent);
    // Reads a DXF file for a preview into loadedEntities (the index stays
    // empty, nothing is marked changed) and keeps it as the preload.
    void previewDxfQuick(const QString &path, bool silent);
    // The two halves of a preview: the read, which touches no document and
    // no setting (so it may run on any thread, cancelled through
    // KImportCancel), and taking its result as the loaded entities and the
    // preload (on the GUI thread). ok is false for a file that was not read
    // whole, a refused drawing and a cancelled read.
    // units receives the drawing unit the file declares (its entities come
    // scaled to millimetres).
    static KEntityList readDxfQuick(const QString &path, const QPointF &target, bool *ok, int *units = nullptr);
    void takeQuickPreview(const QString &path, const KEntityList &entities, bool ok, int units = 0);

    // ---- members ----------------------------------------------------------------------------
    QMap<QString, int> layerNames;
    KEntityIndex entityIndex;
    KEntityIndex pathIndex;
    KEntityList copyEntities;
    QList<KUndoCommand *> undoCommands;
    int undoIndex = 0;
    KEntityList loadedEntities;
    // The drawing unit ($INSUNITS code) the last DXF file read into this
    // document declared, 0 when it declared none; its entities were scaled
    // from that unit to millimetres (KDrawingUnits).
    int drawingUnits = 0;

private:
    KEntityHandle pickPathAt(const QPointF &point, KCutPathPosition &position,
                             const std::function<KCutPath(const KEntityHandle &)> &pathOf,
                             bool entityIndexWithContours) const;
    QPointF nearestPointAmong(const QPointF &screen, bool selectedOnly) const;
    void removeFromPathIndex(const KEntityHandle &entity);
    QPointF snapPointAmong(const QPointF &screen, bool selectedOnly) const;

    void markChangedBefore(bool queueFirst) const;
    // The index side of replaceEntities: removals matched by entity and box,
    // then the additions (taken from the vector).
    // With previous given, a packed rebuild moves the index it replaces
    // there (and says so through rebuilt). paired: additions[i] replaces
    // removals[i] (no handle of either list was left out).
    int replaceEntries(const std::vector<KEntityIndexEntry> &removals, std::vector<KEntityIndexEntry> &additions,
                       KEntityIndex *previous = nullptr, bool *rebuilt = nullptr, bool paired = false);
    // The reverse of the kept step, when the kept index matches it.
    bool restoreKeptIndex(const KEntityList &removed, const KEntityList &added, bool markChanged,
                          const void *keeper);
    bool orderCacheMatches() const;

    // The boxes under which each entity of pathIndex was inserted.
    QMultiHash<const KEntity *, KEntityBox> m_pathBoxes;
    // The last cut order given out; reused while it still holds.
    mutable KEntityList m_orderCache;
    // The index from before the last kept replacement, with the step that
    // made it and its two lists as that step gave them.
    struct KeptIndex
    {
        const void *keeper = nullptr;
        KEntityList removed;
        KEntityList added;
        KEntityIndex index;
    };
    std::unique_ptr<KeptIndex> m_keptIndex;
    bool openDxf(const QString &path, bool silent, QString *reason);
};

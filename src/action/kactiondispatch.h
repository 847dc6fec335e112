#pragma once
// The editing command dispatcher: the one object through which the QML user
// interface edits the drawing. It is its own undo stack (every edit is one
// undo command pushed onto it), carries the state the interface binds to, and
// offers every drawing command as a public slot called by name from QML.
//
// Two instances exist: the main dispatcher (QML actionDispatch) edits the
// current document, the second one (QML slaveActionDispatch) the other of the
// two documents. Each has its own undo stack and properties.
//
// The commands are spread over several source files: the object itself
// (kactiondispatch.cpp), progress, message boxes and language
// (kactiondispatch_progress.cpp), the file commands (kactiondispatch_file.cpp),
// the platform setup (kactiondispatch_setup.cpp), the lead commands
// (kactiondispatch_leads.cpp), the sorts (kactiondispatch_sort.cpp), the
// fly-cut commands (kactiondispatch_flycut.cpp), the path generators
// (kactiondispatch_generators.cpp), the diagnostic test commands
// (kactiondispatch_diagnostics.cpp) and the commands that are not offered yet
// (kactiondispatch_pending.cpp).

#include <QColor>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QLineF>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QProcess>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUndoStack>

#include "entity/kentity.h"

#include <functional>

class KDocument;
class KUndoCommand;
class QTranslator;

class KActionDispatch : public QUndoStack
{
    Q_OBJECT
    Q_PROPERTY(QString currentfileName READ currentfileName WRITE setCurrentfileName NOTIFY currentfileNameChanged)
    Q_PROPERTY(QPointF worldMousePosition READ worldMousePosition WRITE setWorldMousePosition NOTIFY worldMousePositionChanged)
    Q_PROPERTY(QString currentOperation READ currentOperation WRITE setCurrentOperation NOTIFY currentOperationChanged)
    Q_PROPERTY(QString appVer READ appVer WRITE setAppVer NOTIFY appVerChanged)
    Q_PROPERTY(QList<bool> layerFrozen READ layerFrozen WRITE setLayerFrozenList NOTIFY layerFrozenChanged)
    Q_PROPERTY(QList<bool> layerVisible READ layerVisible WRITE setLayerVisibleList NOTIFY layerVisibleChanged)
    Q_PROPERTY(QList<QColor> layerColor READ layerColor WRITE setLayerColor NOTIFY layerColorChanged)
    Q_PROPERTY(QString selectEntitysInfo READ selectEntitysInfo WRITE setSelectEntitysInfo NOTIFY selectEntitysInfoChanged)
    // The unit scale of the drawing last opened or imported, for the status
    // bar; empty when it was taken as it stands.
    Q_PROPERTY(QString drawingUnitsInfo READ drawingUnitsInfo WRITE setDrawingUnitsInfo NOTIFY drawingUnitsInfoChanged)
    Q_PROPERTY(QPointF drawFindEdgeAxisX_pt1 READ drawFindEdgeAxisX_pt1 WRITE setDrawFindEdgeAxisX_pt1 NOTIFY drawFindEdgeAxisX_pt1Changed)
    Q_PROPERTY(QPointF drawFindEdgeAxisX_pt2 READ drawFindEdgeAxisX_pt2 WRITE setDrawFindEdgeAxisX_pt2 NOTIFY drawFindEdgeAxisX_pt2Changed)
    Q_PROPERTY(QPointF drawFindEdgeAxisY_pt1 READ drawFindEdgeAxisY_pt1 WRITE setDrawFindEdgeAxisY_pt1 NOTIFY drawFindEdgeAxisY_pt1Changed)
    Q_PROPERTY(QPointF drawFindEdgeAxisY_pt2 READ drawFindEdgeAxisY_pt2 WRITE setDrawFindEdgeAxisY_pt2 NOTIFY drawFindEdgeAxisY_pt2Changed)
    Q_PROPERTY(QPointF drawFindEdgeOrginPt READ drawFindEdgeOrginPt WRITE setDrawFindEdgeOrginPt NOTIFY drawFindEdgeOrginPtChanged)
    Q_PROPERTY(double drawFindEdgeSpaceAngle READ drawFindEdgeSpaceAngle WRITE setDrawFindEdgeSpaceAngle NOTIFY drawFindEdgeSpaceAngleChanged)
    Q_PROPERTY(QList<double> drawCurseXPoints READ drawCurseXPoints WRITE setDrawCurseXPoints NOTIFY drawCurseXPointsChanged)
    Q_PROPERTY(QList<double> drawCurseYPoints READ drawCurseYPoints WRITE setDrawCurseYPoints NOTIFY drawCurseYPointsChanged)
    Q_PROPERTY(bool isProcessDialogShow READ isProcessDialogShow WRITE setIsProcessDialogShow NOTIFY isProcessDialogShowChanged)
    Q_PROPERTY(double progressDialogRatio READ progressDialogRatio WRITE setProgressDialogRatio NOTIFY progressDialogRatioChanged)
    Q_PROPERTY(QString progressDialogTitle READ progressDialogTitle WRITE setProgressDialogTitle NOTIFY progressDialogTitleChanged)
    Q_PROPERTY(bool isHandVisioning READ isHandVisioning WRITE setIsHandVisioning NOTIFY isHandVisioningChanged)
    Q_PROPERTY(double mainWindowHeight READ mainWindowHeight WRITE setMainWindowHeight NOTIFY mainWindowHeightChanged)
    Q_PROPERTY(double mainWindowWidth READ mainWindowWidth WRITE setMainWindowWidth NOTIFY mainWindowWidthChanged)
    Q_PROPERTY(QList<QString> netInfoList READ netInfoList WRITE setNetInfoList NOTIFY netInfoListChanged)
    Q_PROPERTY(int netInfoListSize READ netInfoListSize WRITE setNetInfoListSize NOTIFY netInfoListSizeChanged)
    Q_PROPERTY(bool isEnableActionProgress READ isEnableActionProgress WRITE setIsEnableActionProgress NOTIFY isEnableActionProgressChanged)
    Q_PROPERTY(double currentProgress READ currentProgress WRITE setCurrentProgress NOTIFY currentProgressChanged)
    Q_PROPERTY(double allProgress READ allProgress WRITE setAllProgress NOTIFY allProgressChanged)
    Q_PROPERTY(double progressUpdateRatio READ progressUpdateRatio WRITE setProgressUpdateRatio NOTIFY progressUpdateRatioChanged)
    Q_PROPERTY(double progressCurTime READ progressCurTime WRITE setProgressCurTime NOTIFY progressCurTimeChanged)
    Q_PROPERTY(double progressStartTime READ progressStartTime WRITE setProgressStartTime NOTIFY progressStartTimeChanged)
    Q_PROPERTY(bool hasCopyData READ hasCopyData WRITE setHasCopyData NOTIFY hasCopyDataChanged)
    Q_PROPERTY(int documentIndex READ documentIndex WRITE setDocumentIndex NOTIFY documentIndexChanged)
    Q_PROPERTY(bool beInOpenFile READ beInOpenFile WRITE setBeInOpenFile NOTIFY beInOpenFileChanged)
    Q_PROPERTY(bool selectTypeA READ selectTypeA WRITE setSelectTypeA NOTIFY selectTypeAChanged)
    Q_PROPERTY(bool canMoveToThis READ canMoveToThis WRITE setCanMoveToThis NOTIFY canMoveToThisChanged)
    Q_PROPERTY(bool importOperate READ importOperate WRITE setImportOperate NOTIFY importOperateChanged)
    Q_PROPERTY(bool hasDragCopy READ hasDragCopy WRITE setHasDragCopy NOTIFY hasDragCopyChanged)

public:
    // How the last loadSetup ended.
    enum class SetupLoad {
        None,           // not loaded yet
        Loaded,         // the stored document was read and handed to its owners
        Created,        // no stored document: created (from the older settings file or empty)
        Recreated,      // the stored document was damaged; kept as a backup, recreated by the operator's choice
        Quit,           // the operator declined, or a file could not be used: the process is to end with -1
        DatabaseFailed, // the settings database could not be opened or read
    };
    Q_ENUM(SetupLoad)

    // Gives the document a dispatcher edits; asked afresh by every command.
    using DocumentProvider = std::function<KDocument *()>;

    // The undo stack keeps at most this many commands.
    static constexpr int undoLimitCount = 100;
    // Two measured points of one sheet edge closer than this (mm) give no
    // edge direction and are refused.
    static constexpr double minEdgePointDistance = 1.0;
    // Why two measured edge points give no edge (not finite, too close);
    // empty when they do.
    static QString edgePointsProblem(const QPointF &p1, const QPointF &p2);
    // The recent-file list keeps at most this many paths.
    static constexpr int recentFileLimit = 10;

    explicit KActionDispatch(DocumentProvider provider, QObject *parent = nullptr);
    ~KActionDispatch() override;

    static KActionDispatch *instance();
    static KActionDispatch *slaveInstance();

    // Index of the document the main dispatcher edits (0 at start; written only
    // by switchDocument).
    static int currentDocumentIndex();

    // The document this dispatcher edits now.
    KDocument *document() const;

    // Members of the platform setup document, in the order they are handed to
    // their owners.
    static const QStringList &setupMembers();

    // One of the nine points of a rectangle, row by row from the top-left
    // (top is the larger y): 0 top-left ... 4 centre ... 8 bottom-right;
    // any other type gives (0, 0).
    static QPointF scaleReferencePoint(const QRectF &rect, int type);
    // The entity of the document's cut order whose order number is number
    // (the first such), or a null handle. Renumbers the cut order 1..n.
    static KEntityHandle entityWithOrder(KDocument *doc, int number);

    // Orders the list by a sort type of the sort menu (0 to 9; any other
    // type leaves it as it is), with sortNoReverse.
    static void orderBySortType(KEntityList &list, int type);
    // Moves the entity numbered from (in the document's cut order, 1..n) to
    // the number to; the entities between shift by one. Numbers that no
    // entity carries change nothing.
    static void moveEntityOrder(KDocument *doc, int from, int to);

    // The 20 default layer colours, by layer index.
    static const QList<QColor> &defaultLayerColors();

    // Start-up step (main dispatcher): loads the platform setup, saves it back
    // when that is safe, applies the interface language.
    void init();
    // Shutdown step: saves the platform setup.
    void deInit();
    // Points the canvas's interaction states at the main dispatcher: its
    // commands and its undo stack (run by init; tests call it directly).
    static void connectCanvasEditing();

    SetupLoad lastSetupLoad() const { return m_lastLoad; }
    // What the owners reported of the setup they refused at the last load
    // and the operator has not been told yet.
    QStringList pendingSetupReports() const { return m_setupReports; }
    // Once the run log is open: writes the refusals of the last load into it
    // (when they came before it opened) and tells the operator once. Does
    // nothing before the log opens; start-up calls it right after opening it.
    void reportSetupRefusals();
    // Whether saveSetup may write: only after a load that left a document the
    // operator may overwrite.
    bool canSaveSetup() const { return m_saveAllowed; }
    // The document saveSetup would write now.
    QJsonObject composeSetupDocument() const;

    // How the process ends when loadSetup decides so (the default ends it with
    // std::exit). Tests install their own.
    using ExitHandler = std::function<void(int code)>;
    static void setExitHandler(ExitHandler handler);

    // The file dialogs of the file commands. The defaults are Qt's dialogs
    // without parent; tests install their own answers. Each returns the chosen
    // path, or an empty string when cancelled; the save dialog also reports the
    // chosen filter.
    struct FileDialogs
    {
        std::function<QString(const QString &caption, const QString &start, const QString &filter)> open;
        std::function<QString(const QString &caption, const QString &start, const QString &filter,
                              QString *selectedFilter)>
            save;
    };
    static void setFileDialogs(const FileDialogs &dialogs);
    // The all-layers curve file: "data/cursePoints.vcps" beside the program
    // unless a path was set (an empty path restores that).
    static QString allLayerCurseFile();
    static void setAllLayerCurseFile(const QString &path);
    // A name the save dialog returned without a suffix gets the suffix of the
    // chosen filter's first pattern, as the operating system's own dialog
    // gives it ("Varnex files (*.vxc)": ".vxc"; "All files (*.*)": none).
    static QString withFilterSuffix(const QString &name, const QString &filter);
    static FileDialogs fileDialogs();

    // The recent-file list after opening path: an opened file moves to the
    // front (its first copy removed) and the list keeps recentFileLimit
    // entries; a missing file leaves the list everywhere. A file that exists
    // but could not be read leaves the list as it was.
    enum class OpenOutcome { Opened, Missing, Failed };
    static QStringList recentAfterOpen(const QStringList &recent, const QString &path, OpenOutcome outcome);

    // Property accessors.
    QString currentfileName() const { return m_currentfileName; }
    QPointF worldMousePosition() const { return m_worldMousePosition; }
    QString currentOperation() const { return m_currentOperation; }
    QString appVer() const { return m_appVer; }
    QList<bool> layerFrozen() const { return m_layerFrozen; }
    QList<bool> layerVisible() const { return m_layerVisible; }
    QList<QColor> layerColor() const { return m_layerColor; }
    QString selectEntitysInfo() const { return m_selectEntitysInfo; }
    QString drawingUnitsInfo() const { return m_drawingUnitsInfo; }
    QPointF drawFindEdgeAxisX_pt1() const { return m_drawFindEdgeAxisX_pt1; }
    QPointF drawFindEdgeAxisX_pt2() const { return m_drawFindEdgeAxisX_pt2; }
    QPointF drawFindEdgeAxisY_pt1() const { return m_drawFindEdgeAxisY_pt1; }
    QPointF drawFindEdgeAxisY_pt2() const { return m_drawFindEdgeAxisY_pt2; }
    QPointF drawFindEdgeOrginPt() const { return m_drawFindEdgeOrginPt; }
    double drawFindEdgeSpaceAngle() const { return m_drawFindEdgeSpaceAngle; }
    QList<double> drawCurseXPoints() const { return m_drawCurseXPoints; }
    QList<double> drawCurseYPoints() const { return m_drawCurseYPoints; }
    bool isProcessDialogShow() const { return m_isProcessDialogShow; }
    double progressDialogRatio() const { return m_progressDialogRatio; }
    QString progressDialogTitle() const { return m_progressDialogTitle; }
    bool isHandVisioning() const { return m_isHandVisioning; }
    double mainWindowHeight() const { return m_mainWindowHeight; }
    double mainWindowWidth() const { return m_mainWindowWidth; }
    QList<QString> netInfoList() const { return m_netInfoList; }
    int netInfoListSize() const { return m_netInfoListSize; }
    bool isEnableActionProgress() const { return m_isEnableActionProgress; }
    double currentProgress() const { return m_currentProgress; }
    double allProgress() const { return m_allProgress; }
    double progressUpdateRatio() const { return m_progressUpdateRatio; }
    double progressCurTime() const { return m_progressCurTime; }
    double progressStartTime() const { return m_progressStartTime; }
    bool hasCopyData() const { return m_hasCopyData; }
    int documentIndex() const { return m_documentIndex; }
    bool beInOpenFile() const { return m_beInOpenFile; }
    bool selectTypeA() const { return m_selectTypeA; }
    bool canMoveToThis() const { return m_canMoveToThis; }
    bool importOperate() const { return m_importOperate; }
    bool hasDragCopy() const { return m_hasDragCopy; }

    void setCurrentfileName(const QString &v) { assign(m_currentfileName, v, &KActionDispatch::currentfileNameChanged); }
    void setWorldMousePosition(const QPointF &v) { assign(m_worldMousePosition, v, &KActionDispatch::worldMousePositionChanged); }
    void setCurrentOperation(const QString &v) { assign(m_currentOperation, v, &KActionDispatch::currentOperationChanged); }
    void setAppVer(const QString &v) { assign(m_appVer, v, &KActionDispatch::appVerChanged); }
    void setLayerFrozenList(const QList<bool> &v) { assign(m_layerFrozen, v, &KActionDispatch::layerFrozenChanged); }
    void setLayerVisibleList(const QList<bool> &v) { assign(m_layerVisible, v, &KActionDispatch::layerVisibleChanged); }
    void setLayerColor(const QList<QColor> &v) { assign(m_layerColor, v, &KActionDispatch::layerColorChanged); }
    void setSelectEntitysInfo(const QString &v) { assign(m_selectEntitysInfo, v, &KActionDispatch::selectEntitysInfoChanged); }
    void setDrawingUnitsInfo(const QString &v) { assign(m_drawingUnitsInfo, v, &KActionDispatch::drawingUnitsInfoChanged); }
    void setDrawFindEdgeAxisX_pt1(const QPointF &v) { assign(m_drawFindEdgeAxisX_pt1, v, &KActionDispatch::drawFindEdgeAxisX_pt1Changed); }
    void setDrawFindEdgeAxisX_pt2(const QPointF &v) { assign(m_drawFindEdgeAxisX_pt2, v, &KActionDispatch::drawFindEdgeAxisX_pt2Changed); }
    void setDrawFindEdgeAxisY_pt1(const QPointF &v) { assign(m_drawFindEdgeAxisY_pt1, v, &KActionDispatch::drawFindEdgeAxisY_pt1Changed); }
    void setDrawFindEdgeAxisY_pt2(const QPointF &v) { assign(m_drawFindEdgeAxisY_pt2, v, &KActionDispatch::drawFindEdgeAxisY_pt2Changed); }
    void setDrawFindEdgeOrginPt(const QPointF &v) { assign(m_drawFindEdgeOrginPt, v, &KActionDispatch::drawFindEdgeOrginPtChanged); }
    void setDrawFindEdgeSpaceAngle(double v) { assign(m_drawFindEdgeSpaceAngle, v, &KActionDispatch::drawFindEdgeSpaceAngleChanged); }
    void setDrawCurseXPoints(const QList<double> &v) { assign(m_drawCurseXPoints, v, &KActionDispatch::drawCurseXPointsChanged); }
    void setDrawCurseYPoints(const QList<double> &v) { assign(m_drawCurseYPoints, v, &KActionDispatch::drawCurseYPointsChanged); }
    void setIsProcessDialogShow(bool v) { assign(m_isProcessDialogShow, v, &KActionDispatch::isProcessDialogShowChanged); }
    void setProgressDialogRatio(double v) { assign(m_progressDialogRatio, v, &KActionDispatch::progressDialogRatioChanged); }
    void setProgressDialogTitle(const QString &v) { assign(m_progressDialogTitle, v, &KActionDispatch::progressDialogTitleChanged); }
    void setIsHandVisioning(bool v) { assign(m_isHandVisioning, v, &KActionDispatch::isHandVisioningChanged); }
    void setMainWindowHeight(double v) { assign(m_mainWindowHeight, v, &KActionDispatch::mainWindowHeightChanged); }
    void setMainWindowWidth(double v) { assign(m_mainWindowWidth, v, &KActionDispatch::mainWindowWidthChanged); }
    void setNetInfoList(const QList<QString> &v) { assign(m_netInfoList, v, &KActionDispatch::netInfoListChanged); }
    void setNetInfoListSize(int v) { assign(m_netInfoListSize, v, &KActionDispatch::netInfoListSizeChanged); }
    void setIsEnableActionProgress(bool v) { assign(m_isEnableActionProgress, v, &KActionDispatch::isEnableActionProgressChanged); }
    void setCurrentProgress(double v) { assign(m_currentProgress, v, &KActionDispatch::currentProgressChanged); }
    void setAllProgress(double v) { assign(m_allProgress, v, &KActionDispatch::allProgressChanged); }
    void setProgressUpdateRatio(double v) { assign(m_progressUpdateRatio, v, &KActionDispatch::progressUpdateRatioChanged); }
    void setProgressCurTime(double v) { assign(m_progressCurTime, v, &KActionDispatch::progressCurTimeChanged); }
    void setProgressStartTime(double v) { assign(m_progressStartTime, v, &KActionDispatch::progressStartTimeChanged); }
    void setHasCopyData(bool v) { assign(m_hasCopyData, v, &KActionDispatch::hasCopyDataChanged); }
    void setDocumentIndex(int v) { assign(m_documentIndex, v, &KActionDispatch::documentIndexChanged); }
    void setBeInOpenFile(bool v) { assign(m_beInOpenFile, v, &KActionDispatch::beInOpenFileChanged); }
    void setSelectTypeA(bool v) { assign(m_selectTypeA, v, &KActionDispatch::selectTypeAChanged); }
    void setCanMoveToThis(bool v) { assign(m_canMoveToThis, v, &KActionDispatch::canMoveToThisChanged); }
    void setImportOperate(bool v) { assign(m_importOperate, v, &KActionDispatch::importOperateChanged); }
    void setHasDragCopy(bool v) { assign(m_hasDragCopy, v, &KActionDispatch::hasDragCopyChanged); }

    bool event(QEvent *e) override;

    // The selection changed: the summary is rebuilt once the current command
    // is done (a swap that keeps the selected count included).
    static void selectionChanged();

public slots:
    // ---- the object itself ----
    // Cancels the canvas operation, or clears the selection in the select state.
    void reset();
    // Rebuilds the one-line selection summary (always on the main dispatcher).
    void updateSelectInfo();
    // Entities per layer index, 20 entries.
    QList<int> countByLayerIndex();
    void shareEdge();
    // Takes ownership of an entity built on another thread and adds it to the
    // document; a null pointer is refused.
    void slotAddEntity(void *pEntity, bool isStateChanged);
    void slotAddEntity(void *pEntity);
    bool fileIsExists(QString file);
    // Makes the other document current, keeping each document's undo history.
    void switchDocument();

    // ---- progress, messages and language ----
    void startProgress(double allCount);
    void updateProgress(double curCount);
    void endProgress();
    int exceptionTest(QString type);
    void switchLanguage(int languageType);
    // Installs the translations of the stored languageType; always emits
    // notifySwitchLanguage.
    void changeLanguage();
    bool messageBox(QString text, QString title, int btns);
    void errorPopupInformation(QString text);
    void errorPopupInformation_MS(QString text, QString title);

    // ---- file commands ----
    void newFile();
    // Asks for a file (after asking to save unsaved changes) and opens it.
    void openFile(bool autoFitCenter);
    void openFile();
    // Opens a job or drawing file; true when it was read. Only a file that was
    // read becomes the current file and the newest recent file.
    bool openFile(const QString &filename, bool autoFitCenter, bool importParam);
    bool openFile(const QString &filename, bool autoFitCenter);
    bool openFile(const QString &filename);
    // "另存为": asks for a name and saves.
    void saveFile();
    // Saves under the name (format by suffix); true when it was written. Only a
    // written file becomes the current file.
    bool saveFile(const QString &filename);
    void importFile();
    void importFile(const QString &filename);
    void importImage();
    // Asks about unsaved changes before the window closes; true when it may close.
    bool ensureToClose();
    void printData();
    void toPasteEntitysState();
    void copyProcessParamTo(int a, int tob);

    // ---- platform setup and configuration files ----
    // Reads the platform setup from the settings database and hands every member
    // to its owner; filename names the older settings file used to seed an empty
    // database. True when the result may be saved back.
    bool loadSetup(const QString &filename);
    bool loadSetup();
    // Writes the platform setup document into the settings database; true when
    // it was stored. Members without an owner are written back as they were read.
    bool saveSetup(const QString &filename);
    bool saveSetup();
    // Asks for a ".vxconfig" file and loads it: the file is checked whole
    // first (it parses, every member has its form, tube and flat machines
    // match), then every member is handed to its owner; a file refused in the
    // check changes nothing.
    void importPlatformConfig();
    bool importPlatformConfig(const QString &path);
    // Asks for a ".vxconfig" file and writes the nine exported members.
    void exportPlatformConfig();
    // The members of a platform configuration file, in their order.
    static const QStringList &platformConfigMembers();
    QJsonObject composePlatformConfig() const;
    bool writePlatformConfig(const QString &path, QString *error) const;

    // ---- editing commands (kactiondispatch_edit.cpp) ----
    // Commands that change the drawing refuse, with a line in the drawing
    // view's information line, while a job is cutting, while the operator
    // level locks editing (isUseAdminMode on, currentAdminMode 0), and on a
    // dispatcher whose document is not the current one (undo commands always
    // work on the current document).
    // Undo and redo with the same refusals.
    void undo();
    void redo();
    QRectF getSelectedBox();
    QRectF getCraftSelectedBox();
    void select(QPointF p1, QPointF p2);
    void selectAll();
    void selectInverted();
    void selectClosed();
    void selectNegative(bool selValue);
    void selectOpened();
    void selectSmallerThan(double value);
    void selectSame();
    void selectLayer(int index);
    void selectType(int type);
    void selectCutted();
    void selectNoCutted();
    QPointF getSnapPoint(QPointF p);
    QPointF getSnapPointSelected(QPointF p);
    QPointF getNearestPoint(QPointF p);
    QPointF getNearestPointSelected(QPointF p);
    void selectAllGroup();
    void selectCut(bool isCut);
    bool isSelectGroup();
    bool isSelectNormalEntity();
    int getSelectEntityType();
    void setLayerVisible(int index, bool visible);
    void setLayerFrozen(int index, bool frozen);
    void eraseSelected();
    void setLayerIndex(int value);
    void groupSelected();
    void setCutedBefore(int order);
    void copyEntity();
    void cutEntitys();
    void pasteEntitys(QPointF offset);
    void scaleSelected(QPointF ref, double sx, double sy, int refType);
    void mirrorSelected(QPointF ref, int type);
    void tanslateSelected(double dx, double dy);
    void rotateSelected(QPointF ref, double angle);
    void rotateCenterSelected(double angle);
    void shearSelected(QPointF ref, double ax, double ay);
    void reverseSelected();
    void cwSelected();
    void ccwSelected();
    void setAbsoluteDocked(QPointF p);
    void translateAll(QPointF offset);
    void translateSelected();
    void orderToLast();
    void orderToFirst();
    void orderToFront();
    void orderToBack();
    void drawEntity(QList<QPointF> pts);
    void entryExtendState();
    void entryTrimState();
    void enterSeparateCurseState();

    // ---- bridge link and common-edge cutting (kactiondispatch_commonedge.cpp) ----
    // A band of bridgeLinklength along the line unites the parts it crosses
    // (started on material) or cuts a gap through them; false when it
    // crosses no closed contour.
    bool bridgeLink(QLineF line);
    // Facing axis-aligned sides of the selected polylines cut once as lines.
    void togetherSide();
    // Touching parts of the selection cut as the outline of their union plus
    // the shared stretches ("共边"), or each part giving up the stretches it
    // shares with the parts after it ("C字形共边").
    void togSide();
    void ctogSide();

    // ---- commands not offered yet: each logs so and does nothing ----
    void saveAllLayerCurse();
    void loadAllLayerCurse();
    void saveOneLayerCurse(int layerIndex);
    void loadOneLayerCurse(int layerIndex);
    void regularArray(int cols, int rows, double colSpan, double rowSpan, int spanType, int colDir, int rowDir);
    void fullOfPlace();
    void alignToLeft();
    void alignToRight();
    void alignToTop();
    void alignToBottom();
    void alignToVertical();
    void alignToHorizontal();
    void alignToCenter();
    void getCurrentTextInfo();
    void setCurrentTextInfo(QString text, QString fontName, double charHeight, double charWidthScale);
    void polylineToGraph();
    void allPolylineToGraph();
    void mergePolyline();
    void mergeSelectedOrAllPolyline();
    void convert2PointSelected();
    void splitPolyline();
    void splineToPolyline();
    void splitIntersect();
    void convertTextToPolyline();
    void nagativeSelected();
    void positiveSelected();
    void FilterIsLikeShape();
    void dropOverlap();
    // The ribbon's "删除重复线": dropOverlap on the selection, then the
    // join of what it left (still selected) at the tolerance 0.01.
    void dropOverlapAndJoin();
    void dropTiny();
    void autoOptim(bool autoFitCenter);
    void autoOptim();
    void identityNegative();
    void likeCircleToCircle();
    void leadSelected(bool addOrClear);
    void checkLeadwire();
    void buildCompensateCutPathTree();
    QLineF genVirtualLeadLine(QPointF position);
    void ringCutSelected(bool addOrClear);
    void compensateSelected(bool addOrClear);
    void overCutSelected(bool isGap, bool isAdd);
    void mutiCircleSelected(bool isMutiCircle);
    void batchChangeCraft();
    void testOffset();
    void testOffset2();
    void autoCoolPointSelect(bool addOrClear);
    void startPointCloseTo(QPointF p);
    void setReleaseAngle(QPointF point);
    void selectReleaseAngle();
    void setReverseAngle(QPointF point);
    void selectReverseAngle();
    bool setStartPoint(QList<QPointF> pts);
    bool appendCoolPoint(QPointF point);
    void setStartPoint();
    void microJointSelected(bool addOrClear);
    void bombMicroJointSelect();
    void breakupSelected();
    void breakupAllSelected();
    void manualMicojoint(QPointF pt);
    void microJointIntersect(bool isRow);
    void microJointIntersect(double len);
    void craftBreakUpSelected(bool isAdd);
    void test_index();
    void test_simpleCutPath();
    void test_splineCtrlPoints();
    void test_getLongestLine();
    void test_getRDP();
    void setMarker(bool value);
    bool visionFailedWarning();
    void TwoPointFindEdge();
    void getFindEdgeAxisXForDraw(QPointF x_pt1, QPointF x_pt2);
    void getFindEdgeAxisYForDraw(QPointF x_pt1, QPointF x_pt2, QPointF y_pt);
    void getSpaceAngleForDraw(QPointF x_pt1, QPointF o_pt);
    void getSpaceAngleAndOrgin();
    void selectVisionGroup(int index);
    void updateVisionGroupHasValue();
    void genVisionLog(double x, double y, double length);
    QString markOncePoint(int index);
    void bindEntityVisionModel();
    void getEntityVisionModel();
    void cancleEntityVisionModel();
    bool visionScaleFailedEnsureContinue();
    void circleFlyCut();
    void lineFlyCut();
    void runwayFlyCut();
    void flyCut();
    int checkFlyCutType();
    void genFlycutCurse();
    void genInterpCurse();
    void genCrossTubePath();
    void projectOnTube();
    void genSectionPath();
    void genFocusTestEntitys();
    void genBesizerJumpLine();
    void sortCurrentSortType();
    void sortNearest();
    void sortLeftToRight();
    void sortRightToLeft();
    void sortTopToBottom();
    void sortBottomToTop();
    void sortInToOut();
    void sortOutToIn();
    void sortSmallToBig();
    void sortBigToSmall();
    void sortAnyAngleDir(QLineF line);
    void sortByGrid();
    void layerSort();
    void advSort();
    void manualSetEntityOrder(QPointF pt);
    void setAllEntityUnManualSort(bool isManualSorts);
    void sortGroup(int type);
    void sortAtThisPosition(QPointF position);
    void setRelativeZeroDocked(QPointF p);
    void setRelativeZero(QPointF p);
    void setRelativeDocked(int type);
    bool clearMachineProgramCoord(bool isClearMachineCoord, bool isClearProgramCoord);
    void doublePlatformSelectCoord(QString filename, int csType);
    void doubleInterpSelectCoord(bool isChangeFile);
    void doubleInterpSelectCoord();
    void setZeroForCameraInMark();
    void setDoubleInterpCoord(int csType, QString fileName);
    bool ensureToOpenCubeMode(bool isEnableCube);
    bool softwareLimitWarning();
    void openCHCProcess();
    void setSoftLimit(bool isLimit);
    bool setVaildPSO(int layerIndex, bool enable);
    void setMccConfig();
    void flashNetInfo();
    void setHeightControllerNet(int index);
    void setMccBoardNet(int index);
    double unitSpeedTranslate(double k, bool uiToCore, int bindNoUseds);
    double unitSpeedTranslate(double k, bool uiToCore);
    double unitAirTranslate(double k, bool uiToCore, int bindNoUseds);
    double unitAirTranslate(double k, bool uiToCore);
    double unitAccTranslate(double k, bool uiToCore, int bindNoUseds);
    double unitAccTranslate(double k, bool uiToCore);
    double unitTimeTranslate(double k, bool uiToCore, int bindNoUseds);
    double unitTimeTranslate(double k, bool uiToCore);
    void setCubeThrough(bool value);

public:
    // A motor number the card has (1 to 13); otherwise the error box
    // "%1轴错误：轴号为%2，请检查" and false.
    static bool checkMotorNumber(int number, const QString &axisName);
    // The docking point of the drawing (dockedType values 0..9) from the
    // extents of its basic entities (those not to be cut left out while
    // excludedNoCutShape is set); progress is called after each basic entity.
    static QPointF dockingReferencePoint(KDocument *doc, const std::function<void()> &progress, int type);
    // Through the network-adapter service, after the operator's Ok; true when
    // the request was confirmed and applied.
    bool setAdapterAddress(const QString &name, const QString &address, const QString &mask);

signals:
    void currentfileNameChanged();
    void worldMousePositionChanged();
    void currentOperationChanged();
    void appVerChanged();
    void layerFrozenChanged();
    void layerVisibleChanged();
    void layerColorChanged();
    void selectEntitysInfoChanged();
    void drawingUnitsInfoChanged();
    void drawFindEdgeAxisX_pt1Changed();
    void drawFindEdgeAxisX_pt2Changed();
    void drawFindEdgeAxisY_pt1Changed();
    void drawFindEdgeAxisY_pt2Changed();
    void drawFindEdgeOrginPtChanged();
    void drawFindEdgeSpaceAngleChanged();
    void drawCurseXPointsChanged();
    void drawCurseYPointsChanged();
    void isProcessDialogShowChanged();
    void progressDialogRatioChanged();
    void progressDialogTitleChanged();
    void isHandVisioningChanged();
    void mainWindowHeightChanged();
    void mainWindowWidthChanged();
    void netInfoListChanged();
    void netInfoListSizeChanged();
    void isEnableActionProgressChanged();
    void currentProgressChanged();
    void allProgressChanged();
    void progressUpdateRatioChanged();
    void progressCurTimeChanged();
    void progressStartTimeChanged();
    void hasCopyDataChanged();
    void documentIndexChanged();
    void beInOpenFileChanged();
    void selectTypeAChanged();
    void canMoveToThisChanged();
    void importOperateChanged();
    void hasDragCopyChanged();

    void notifyReset();
    void notifyAddEntity(void *pEntity, bool isStateChanged);
    void notifyAddEntity(void *pEntity);
    void notifyWarningSoftLimit();
    bool notifyVisionFailed();
    void notifyHandleVisionDialog();
    void notifyCloseVisionDialog();
    void notifyMainWindowHeightChanged();
    void notifyMainWindowWidthChanged();
    void notifySwitchLanguage();
    void notifyDoubleInterpSelectCoord(bool isChangeFile);
    void notifyDoubleInterpSelectCoord();
    bool notifyVisionScaleFailedEnsureContinue();
    void notifySetRelativeZero(QPointF p);
    void notifySetDoubleInterpCoord(int csType, QString fileName);
    void notifySwitchDocument();
    bool notifyMessageBox(QString text, QString title, int btns);

private:
    // Compare-and-emit: stores the value and emits the signal only when it
    // changed. Doubles compare exactly, except that NaN equals NaN (so a NaN
    // written twice signals once).
    template <typename T>
    void assign(T &field, const T &value, void (KActionDispatch::*signal)())
    {
        if (same(field, value))
            return;
        field = value;
        emit(this->*signal)();
    }
    template <typename T>
    static bool same(const T &a, const T &b)
    {
        return a == b;
    }
    static bool same(const double &a, const double &b);

    // True (with the reason shown and logged) when the drawing may not be
    // edited now: a job is cutting, the operator level locks editing, or
    // this dispatcher's document is not the current one.
    // ownDocument: the command's undo step works on this dispatcher's own
    // document, so it may run on a document that is not the current one.
    bool editRefused(const char *command, bool ownDocument = false) const;
    // The start of the fly-cut commands: the selection in cut order (one
    // entity refused with a message) narrowed to the cut-enabled entities
    // (none: a message). False when the command ends there.
    bool flyCutSelection(const char *command, KEntityList &kept);
    // dropOverlap's work; false when it was refused. result receives the
    // entities that replaced the selection.
    bool dropOverlapSelected(KEntityList *result);
    // The refusals of the sorts (kactiondispatch_sort.cpp): those of the
    // edits, except that each dispatcher sorts its own document.
    bool sortRefused(const char *command) const;
    // Numbers nothing: pushes the cut-order step from the old numbers to the
    // numbers the ordered entities carry, on this dispatcher's document.
    void pushSortStep(const QMap<KEntityHandle, int> &oldOrder, const KEntityList &ordered, const QString &text);
    // Pushes a sort's undo step bound to this dispatcher's document: it undoes
    // and redoes there whichever document is current.
    void pushOnOwnDocument(KUndoCommand *step);
    // One directional sort: the cut order through the order, the marker
    // entities last when markersLast (then isModifyEntitys is set too).
    void sortWith(const char *command, const QString &text, bool markersLast,
                  const std::function<void(KEntityList &, bool)> &order);
    template <typename Op>
    bool transformSelected(const char *command, const QString &text, bool stopWhenEmpty, Op op);
    void swapWithNeighbour(const char *command, int step);
    void moveSelectedInOrder(const char *command, bool toFront);

    // The positioning figure of kind (0 cross, 1 circle, 2 square) of the
    // given length centred at (x, y); other kinds add nothing.
    void genVisionLogOfKind(int kind, double x, double y, double length);

    // Logs, once per command, that a command is not offered yet.
    void notAvailable(const char *command) const;

    // The process clock in milliseconds (the progress times).
    static double processClockMs();
    // updateProgress writes the bar's count, ratio and time on every call but
    // signals their changes only once per pump of the event loop, just before
    // it: whatever the window binds to them runs once per pump, not per item.
    enum HeldProgress : unsigned { HeldCurrent = 1, HeldRatio = 2, HeldCurTime = 4 };
    void holdProgress(double &field, double value, HeldProgress which);
    void releaseHeldProgress();

    // One box of the message service, framed by isMessageBoxPopping.
    static int askBox(int kind, const QString &title, const QString &text, int buttons, int defaultButton);
    QString unsavedQuestion() const;
    // "另存为"; true when the drawing was written.
    bool saveAs();
    void breakupOpenedGroups();
    void runDxfSteps();
    // The optimisation steps the settings switch on (drop overlap, join,
    // drop tiny, sort and inner contours), each on the whole drawing.
    void runCleanupSteps();

    // The card configuration (kactiondispatch_machine.cpp).
    class CardLines;
    bool mccConfigValid();
    void sendGantryLines(CardLines &out, int m, int sl, bool paired);
    void configurePlatformBYAxis(CardLines &out);
    void configurePlatformBXAxis(CardLines &out);
    void configurePlatformBZAxis(CardLines &out);
    void configurePlatformBSingleAxis(CardLines &out, int m, int dirMode, bool zPhase, int homeType, int polar);
    void setBoardNet(int index, const QString &address);
    // One alignment: every selected entity moved by vector(entity, the
    // selection's minX, minY, maxX, maxY).
    void alignWith(const char *command,
                   const std::function<QPointF(const KEntity &, double, double, double, double)> &vector);

    bool platformConfigAcceptable(const QJsonObject &doc, QString *why, bool *tubeMismatch,
                                  bool *contentRefused) const;
    void releasePlatformAssignment();

    SetupLoad loadStoredSetup(const QString &filename);
    bool readLegacySetup(const QString &filename, QJsonObject *doc);
    void handToOwners(const QJsonObject &doc);
    enum class OwnerTake { NoOwner, Taken, Refused };
    OwnerTake handToOwner(const QString &member, const QJsonValue &value);
    QJsonValue ownerValue(const QString &member) const;
    QString keepDamagedDocument(const QString &text) const;
    bool storeDocument(const QString &text);
    void requestExit(int code);

    QString m_currentfileName;
    QPointF m_worldMousePosition;
    QString m_currentOperation;
    QString m_appVer;
    QList<bool> m_layerFrozen;
    QList<bool> m_layerVisible;
    QList<QColor> m_layerColor;
    QString m_selectEntitysInfo;
    QString m_drawingUnitsInfo;
    QPointF m_drawFindEdgeAxisX_pt1;
    QPointF m_drawFindEdgeAxisX_pt2;
    QPointF m_drawFindEdgeAxisY_pt1;
    QPointF m_drawFindEdgeAxisY_pt2;
    QPointF m_drawFindEdgeOrginPt;
    double m_drawFindEdgeSpaceAngle = 0;
    QList<double> m_drawCurseXPoints;
    QList<double> m_drawCurseYPoints;
    bool m_isProcessDialogShow = false;
    double m_progressDialogRatio = 0;
    bool m_longCommandMarked = false; // between startProgress and endProgress
    QString m_progressDialogTitle;
    bool m_isHandVisioning = false;
    double m_mainWindowHeight = 0;
    double m_mainWindowWidth = 0;
    QList<QString> m_netInfoList;
    int m_netInfoListSize = 0;
    bool m_isEnableActionProgress = false;
    double m_currentProgress = 0;
    double m_allProgress = 100;
    double m_progressUpdateRatio = 0;
    double m_progressCurTime = 0;
    double m_progressStartTime = 0;
    unsigned m_heldProgress = 0; // HeldProgress bits written but not yet signalled
    bool m_hasCopyData = false;
    int m_documentIndex = 1;
    bool m_beInOpenFile = false;
    bool m_selectTypeA = true;
    bool m_canMoveToThis = false;
    bool m_importOperate = false;
    bool m_hasDragCopy = false;

    QProcess m_displayProcess;
    QTimer m_selectInfoRefresh; // the summary after a step of the stack
    QTranslator *m_appTranslator = nullptr;
    QTranslator *m_coreTranslator = nullptr;
    DocumentProvider m_documentProvider;

    bool m_connected = false; // init made its connections
    QJsonObject m_storedSetup; // last document read or written
    // Members their owner refused at the last load, with what the owner held
    // right after: while it still holds that, the stored value is written back.
    QHash<QString, QJsonValue> m_refusedSetup;
    QStringList m_setupReports;       // refusals of the last load, not told yet
    bool m_setupReportsLogged = false; // they reached the run log as they came
    bool m_saveAllowed = false;
    SetupLoad m_lastLoad = SetupLoad::None;
};

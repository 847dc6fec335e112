#pragma once

// The nest manager: the nesting parameters and the state of the nesting
// panel, the commands on nesting results and the import of part files. The
// parameters live in "nest.param" in the working directory; the program loads
// them at start and writes them back (whole file, atomically) whenever one
// changes.
//
// The worker thread reads the parameters while the user may change them, so
// every value sits in an atomic.

#include "knestdeepnest.h"

#include <QJsonObject>
#include <QPair>
#include <QObject>
#include <QString>

#include <atomic>
#include <cmath>

class KNestManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isNestState READ isNestState WRITE setIsNestState NOTIFY isNestStateChanged)
    Q_PROPERTY(int currentNestModelIndex READ currentNestModelIndex WRITE setCurrentNestModelIndex NOTIFY
                   currentNestModelIndexChanged)
    Q_PROPERTY(int debugType READ debugType WRITE setDebugType NOTIFY debugTypeChanged)
    Q_PROPERTY(double curveTolLevel READ curveTolLevel WRITE setCurveTolLevel NOTIFY curveTolLevelChanged)
    Q_PROPERTY(double partSpacing READ partSpacing WRITE setPartSpacing NOTIFY partSpacingChanged)
    Q_PROPERTY(double sheetSpacing READ sheetSpacing WRITE setSheetSpacing NOTIFY sheetSpacingChanged)
    Q_PROPERTY(double curveTol READ curveTol WRITE setCurveTol NOTIFY curveTolChanged)
    Q_PROPERTY(int rotateCount READ rotateCount WRITE setRotateCount NOTIFY rotateCountChanged)
    Q_PROPERTY(int placeSquazeType READ placeSquazeType WRITE setPlaceSquazeType NOTIFY placeSquazeTypeChanged)
    Q_PROPERTY(bool complexPartUseHull READ complexPartUseHull WRITE setComplexPartUseHull NOTIFY
                   complexPartUseHullChanged)
    Q_PROPERTY(int threadCount READ threadCount WRITE setThreadCount NOTIFY threadCountChanged)
    Q_PROPERTY(double mutationRate READ mutationRate WRITE setMutationRate NOTIFY mutationRateChanged)
    Q_PROPERTY(int populationCount READ populationCount WRITE setPopulationCount NOTIFY populationCountChanged)
    Q_PROPERTY(bool isShowImage READ isShowImage WRITE setIsShowImage NOTIFY isShowImageChanged)
    Q_PROPERTY(bool isShowCollsionBorder READ isShowCollsionBorder WRITE setIsShowCollsionBorder NOTIFY
                   isShowCollsionBorderChanged)
    Q_PROPERTY(bool isNestCleanResult READ isNestCleanResult WRITE setIsNestCleanResult NOTIFY
                   isNestCleanResultChanged)
    Q_PROPERTY(int partSelectType READ partSelectType WRITE setPartSelectType NOTIFY partSelectTypeChanged)
    Q_PROPERTY(int sheetSelectType READ sheetSelectType WRITE setSheetSelectType NOTIFY sheetSelectTypeChanged)
    Q_PROPERTY(double normalSheetWidth READ normalSheetWidth WRITE setNormalSheetWidth NOTIFY
                   normalSheetWidthChanged)
    Q_PROPERTY(double normalSheetHeight READ normalSheetHeight WRITE setNormalSheetHeight NOTIFY
                   normalSheetHeightChanged)

public:
    explicit KNestManager(QObject *parent = nullptr);
    ~KNestManager() override;

    static KNestManager *instance();

    // The name of the parameters file, relative to the working directory.
    static QString paramFileName();

#define VX_NEST_PARAM(type, name, setter)                                                                   \
    type name() const { return m_##name.load(); }                                                            \
    void setter(type value)                                                                                  \
    {                                                                                                        \
        if (!differs(m_##name.load(), value))                                                                \
            return;                                                                                          \
        m_##name.store(value);                                                                               \
        emit name##Changed();                                                                                \
    }
    VX_NEST_PARAM(bool, isNestState, setIsNestState)
    VX_NEST_PARAM(int, currentNestModelIndex, setCurrentNestModelIndex)
    VX_NEST_PARAM(int, debugType, setDebugType)
    VX_NEST_PARAM(double, curveTolLevel, setCurveTolLevel)
    VX_NEST_PARAM(double, partSpacing, setPartSpacing)
    VX_NEST_PARAM(double, sheetSpacing, setSheetSpacing)
    VX_NEST_PARAM(double, curveTol, setCurveTol)
    VX_NEST_PARAM(int, rotateCount, setRotateCount)
    VX_NEST_PARAM(int, placeSquazeType, setPlaceSquazeType)
    VX_NEST_PARAM(bool, complexPartUseHull, setComplexPartUseHull)
    VX_NEST_PARAM(int, threadCount, setThreadCount)
    VX_NEST_PARAM(double, mutationRate, setMutationRate)
    VX_NEST_PARAM(int, populationCount, setPopulationCount)
    VX_NEST_PARAM(bool, isShowImage, setIsShowImage)
    VX_NEST_PARAM(bool, isShowCollsionBorder, setIsShowCollsionBorder)
    VX_NEST_PARAM(bool, isNestCleanResult, setIsNestCleanResult)
    VX_NEST_PARAM(int, partSelectType, setPartSelectType)
    VX_NEST_PARAM(int, sheetSelectType, setSheetSelectType)
    VX_NEST_PARAM(double, normalSheetWidth, setNormalSheetWidth)
    VX_NEST_PARAM(double, normalSheetHeight, setNormalSheetHeight)
#undef VX_NEST_PARAM

    // The seventeen keys of the parameters file, in file order.
    static QStringList paramKeys();
    QJsonObject toJson() const;
    // Applies the keys present (converted to the key's type; a value of
    // another JSON type counts as 0 or false); other keys are ignored.
    void fromJson(const QJsonObject &object);
    // Writes the parameters file in one step (a partial file never replaces
    // the old one). False when it could not be written.
    bool save();
    // Reads the parameters file; a missing, unreadable or unparsable file
    // leaves the parameters as they are. False then.
    bool load();
    // Start-up: loads the file, then saves it after every parameter change.
    // Further calls do nothing.
    void loadAndKeepSaved();

    // ---- genetic strategy (knestgeneticresult.cpp) --------------------------------
    // The part and sheet rows' remaining copies as the genetic strategy's
    // records (parts largest first), which keep the options pointer. The
    // result list is cleared first when isNestCleanResult is set.
    QPair<QList<DeepNest::KNestComponment>, QList<DeepNest::KNestSheet>>
    buildDeepNestInput(const DeepNest::KNestParamBlock *options);
    KNestStrategy_DeepNest strategy;
    QList<KNestStrategy_DeepNest> populations;
    QList<DeepNest::KNestComponment> orgParts;
    QList<DeepNest::KNestSheet> orgSheets;
    // The ids of the part and sheet rows as the latest input saw them, by
    // the row index its records carry: an outcome gives its counts to those
    // rows, wherever they stand in the lists by then.
    QVector<qint64> inputPartRowIds;
    QVector<qint64> inputSheetRowIds;
    // The parameter block the genetic records of a run point at.
    DeepNest::KNestParamBlock nestParamBlock;

public slots:
    void cleanNestResult();
    // Puts clones of a result row's sheet and part entities into the current
    // document's copy buffer and switches the drawing to the paste tool.
    // A list or row that does not exist does nothing and returns false.
    bool copyNestResult(int idx, int modelIndex = 2);
    void importComponment();
    // Adds the entities of a drawing file to the part list with the count 1;
    // the number of rows added (0 for a file that does not open).
    int importComponmentFile(const QString &path);
    // A genetic outcome as result rows; from another thread with isAsync.
    void applyToResult(const QList<DeepNest::KNestComponment> &orgParts, const QList<DeepNest::KNestSheet> &orgSheets,
                       const QList<DeepNest::KNestPotision> &allPlacements,
                       const QList<DeepNest::KNestComponment> &allPlaced, bool isAsync = true);
    void applyPopulation(int idx);
    void setDebugPopulation(int idx);

signals:
    void isNestStateChanged();
    void currentNestModelIndexChanged();
    void debugTypeChanged();
    void curveTolLevelChanged();
    void partSpacingChanged();
    void sheetSpacingChanged();
    void curveTolChanged();
    void rotateCountChanged();
    void placeSquazeTypeChanged();
    void complexPartUseHullChanged();
    void threadCountChanged();
    void mutationRateChanged();
    void populationCountChanged();
    void isShowImageChanged();
    void isShowCollsionBorderChanged();
    void isNestCleanResultChanged();
    void partSelectTypeChanged();
    void sheetSelectTypeChanged();
    void normalSheetWidthChanged();
    void normalSheetHeightChanged();

private:
    static bool differs(bool a, bool b) { return a != b; }
    static bool differs(int a, int b) { return a != b; }
    static bool differs(double a, double b) { return std::isnan(a) || std::isnan(b) || a != b; }

    std::atomic<bool> m_isNestState{false};
    std::atomic<int> m_currentNestModelIndex{0};
    std::atomic<int> m_debugType{0};
    std::atomic<double> m_curveTolLevel{0.0};
    std::atomic<double> m_partSpacing{0.0};
    std::atomic<double> m_sheetSpacing{0.0};
    std::atomic<double> m_curveTol{0.0};
    std::atomic<int> m_rotateCount{0};
    std::atomic<int> m_placeSquazeType{0};
    std::atomic<bool> m_complexPartUseHull{false};
    std::atomic<int> m_threadCount{0};
    std::atomic<double> m_mutationRate{0.0};
    std::atomic<int> m_populationCount{0};
    std::atomic<bool> m_isShowImage{false};
    std::atomic<bool> m_isShowCollsionBorder{false};
    std::atomic<bool> m_isNestCleanResult{false};
    std::atomic<int> m_partSelectType{0};
    std::atomic<int> m_sheetSelectType{0};
    std::atomic<double> m_normalSheetWidth{0.0};
    std::atomic<double> m_normalSheetHeight{0.0};

    bool m_keepSaved = false;

    // ---- state of the genetic strategy (its commands are added below) ----
};

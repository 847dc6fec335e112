#pragma once

#include <initializer_list>

// The program side of the motion card's motion buffer (script name
// "moterBuffer"). It collects card program lines on the PC, joins them into
// "$line|line|" packets of about 1300 characters, starts the card buffer,
// polls its state and turns abnormal run states into thrown texts. It also
// defines the buffer's coordinate system, sends the immediate buffer commands
// (speed, acceleration, pulse settings, Z and XY moves, laser) and builds the
// program of a cut unit, either as card-interpolated lines or as PC
// micro-steps.
//
// Failures inside a job are thrown as QString texts, which the job frame
// catches ("电机缓冲区：未打开异常", "电机缓冲停止：执行指令时停止", the run
// exception texts, ...). Calls that arrive through the meta-object (scripts,
// queued calls) never throw: the text is logged as a warning and the call
// returns its default value.
//
// One thread at a time uses an instance; waits read stop flags that other
// threads set.

#include "kcutpathcomputer.h"
#include "kcutunit.h"

#include "geometry/kcutpath.h"

#include <QObject>
#include <QPointF>
#include <QPolygonF>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <limits>
#include <mutex>

// How a buffer reaches the card. The default goes through the motion
// manager's getResponse and sendLine and its warning hook; benchmarks and
// tests may give their own.
struct KMotorBufferLink
{
    std::function<QString(const QString &)> getResponse;
    std::function<void(const QString &)> sendLine;
    std::function<void(const QString &, int)> warn;

    static KMotorBufferLink motionManager();
};

class KMotorBuffer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isFirstForwardLookingSegment READ isFirstForwardLookingSegment WRITE
                   setIsFirstForwardLookingSegment NOTIFY isFirstForwardLookingSegmentChanged)
    Q_PROPERTY(int foucsDebug_cutModel READ foucsDebug_cutModel WRITE setFoucsDebug_cutModel NOTIFY
                   foucsDebug_cutModelChanged)

public:
    static constexpr double Unset = std::numeric_limits<double>::max();
    static constexpr int DefaultPacketLength = 1300;

    // The main buffer (index 0) and the second buffer (index 1) of the
    // double-platform mode, each made on first use.
    static KMotorBuffer *instance();
    static KMotorBuffer *secondInstance();

    // A buffer of its own (tests, benchmarks); the program uses the two above.
    static KMotorBuffer *create(int bufferIndex, KMotorBufferLink link = KMotorBufferLink::motionManager());

    ~KMotorBuffer() override;

    bool isFirstForwardLookingSegment() const { return m_isFirstForwardLookingSegment; }
    void setIsFirstForwardLookingSegment(bool value);
    int foucsDebug_cutModel() const { return m_foucsDebug_cutModel; }
    void setFoucsDebug_cutModel(int value);

    // ---- state read by the job and by tests ----
    const QStringList &program() const { return m_program; }
    int pendingLineCount() const { return m_program.size(); }
    bool laserIsOn() const { return m_laserIsOn; }
    void setLaserIsOn(bool on) { m_laserIsOn = on; }
    double lastX() const { return m_lastX; }
    double lastY() const { return m_lastY; }
    // The per-unit cut steps forget the last point and the laser state
    // before they build a unit.
    void resetUnitState();
    // Forgets the last Z sent, so that the next Z command always goes out.
    void resetZCache() { m_lastZ = Unset; }
    double lastSpeed() const { return m_lastSpeed; }
    double lastLineAcc() const { return m_lastLineAcc; }
    int xAxis() const { return m_xAxis; }
    int yAxis() const { return m_yAxis; }
    int zAxis() const { return m_zAxis; }
    bool isRunning() const { return m_isRunning; }
    bool flyCutTagged() const { return m_flyCutTagged; }
    int flyCutKind() const { return m_flyCutKind; }
    int maxPacketLength() const { return m_maxPacketLength; }
    bool useDelay() const { return m_useDelay; }
    int currentLaser() const { return m_currentLaser; }
    // Lines the card took (answers without the error marker) and lines sent,
    // since the buffer opened.
    qint64 acknowledgedLineCount() const { return m_acknowledgedLines; }
    qint64 sentLineCount() const { return m_sentLines; }
    // The prefix every buffer command carries ("@M2<", "@M1<" or nothing).
    QString bufferPrefix() const;

    // Stop flag of the job that uses the buffer; the idle wait after an
    // immediate command reads it. Null: no job flag.
    void setStopFlag(const std::atomic<bool> *stop) { m_jobStop = stop; }
    // Longest wait for the card to report idle after an immediate command,
    // and longest run of empty state answers a program wait accepts.
    void setIdleTimeoutMs(int ms) { m_idleTimeoutMs = ms; }
    void setNoAnswerTimeoutMs(int ms) { m_noAnswerTimeoutMs = ms; }

    // Switch points of a positioned laser switch (fly-cut kind 2), taken from
    // the front by the micro-step appender; the PC builders set them from the
    // unit's own interpolation.
    void setLaserSwitchPoints(const QPolygonF &points) { m_switchPoints = points; }
    const QPolygonF &laserSwitchPoints() const { return m_switchPoints; }

    // Card variable "i10" must be at least 1000 for PC interpolation: asks the
    // card once per opened buffer (later calls reuse the answer) and throws
    // "i10过小，无法插补" when the value is lower or cannot be read.
    void checkUpperInterpolation();

    // ---- C++ forms of the waits and moves with a job stop flag ----
    void waitExcute(const std::atomic<bool> &stoped);
    void waitExcute(const std::atomic<bool> &stoped, int waitMsTime, const std::function<void()> &doWaitFrame);
    bool moveToX(double x, const std::atomic<bool> &stoped);
    bool moveToY(double y, const std::atomic<bool> &stoped);
    bool moveToXY(double x, double y, const std::atomic<bool> &stoped);
    bool moveToXY_G01(double x, double y, const std::atomic<bool> &stoped);

    // Removal of superseded setting lines from lines[from - 1 ..] (the lines
    // before were compared already): a line is dropped when the next one is
    // a setting of the same kind. Returns the number removed.
    static int removeSupersededLines(QStringList &lines, int from = 0);
    static bool isSupersededBy(const QString &earlier, const QString &later);

    // The program builders (card interpolation and PC interpolation).
    void buildCutPathProgram(const KCutPath &path, bool isCut, const CutUnit &unit);
    void buildCutPathProgramParall(const KCutPath &path, bool isCut, const KCutPathComputerHandle &cutComputor,
                                   const CutUnit &unit);
    void buildCutPathProgram_downner(const KCutPath &path, bool isCut, const CutUnit &unit);
    void buildCutPathProgram_upper(const KCutPath &path, bool isCut, const CutUnit &unit);
    void buildCutPathProgram_upperAndParall(const KCutPathComputerHandle &cutComputor, bool isCut, const CutUnit &unit);

public slots:
    // ---- program lines ----
    void appendLineTo(double x, double y);
    void appendLineTo(double x, double y, bool nextNoLaser, int delayTime);
    void appendArcTo(bool cw, double centerOffsetX, double centerOffsetY, double endX, double endY);
    void appendArcTo(bool cw, double centerOffsetX, double centerOffsetY, double endX, double endY, bool nextNoLaser,
                     int delayTime);
    void appendMicroStepTo(double x, double y);
    void appendMicroStepTo(double x, double y, bool nextNoLaser, int delayTime);
    void appendSetDelayTime(double value);
    void appendLaserOn(double time = -1);
    void appendLaserOff(double time = -1);
    void appendM2(double time = -1);
    void appendDisableForwardLook();

    // ---- lifecycle and streaming ----
    void openBuffer();
    void openBuffer(int x, int y, int z);
    void closeBuffer();
    // The end of a run that must leave the machine safe: halts the card
    // program, closes the card buffer and its pulse output (safety lines, see
    // KMotionManager::isSafetyLine), then forgets the program as closeBuffer
    // does. Nothing when the buffer is not open.
    void shutOff();
    bool isMoterBufferOn() const { return m_isOpen; }
    void setCoordinateSystem(bool isCutThrough = false);
    QString genCoordinateDefineCmd(int num, int xN, int xDn, int xAxis, int yN, int yDn, int yAxis, int zN, int zDn,
                                   int zAxis) const;
    void commitProgram(int count = 5000000);
    void bufferRun();
    void bufferStop();
    void setDataHunger(bool enable);
    // Halts the card program of the main buffer ("R", as the pause and the
    // stop send it). From the halt on, the program streamed so far is dead:
    // its further lines (packets, moves, laser on, run) are refused with the
    // stop text until the buffer is opened or closed again, so nothing the
    // job had still to send can set the machine moving after the halt. A
    // line already on its way when the halt came is answered by a second
    // halt right after it.
    void haltProgram();

    // ---- waits (script forms: the flag is a value) and queries ----
    void waitExcute(bool stoped);
    int getBufferCount();
    bool isBufferIdle();
    bool isBufferLookForword();
    void checkBufferRunException();
    QPointF realCurrentXY(int xAxis, int yAxis);

    // ---- options ----
    bool circleUseUpperInterp() const { return m_circleUseUpperInterp; }
    void setCircleUseUpperInterp(bool v) { m_circleUseUpperInterp = v; }
    void setCurrentLaser(int i) { m_currentLaser = i; }
    int getCurrentBuffer() const { return m_bufferIndex; }
    void setUseDelay(bool isUseDelay) { m_useDelay = isUseDelay; }

    // ---- immediate commands ----
    bool laserOn(double time = -1);
    bool laserOff(double time = -1);
    bool moveToX(double x, bool stoped);
    bool moveToY(double y, bool stoped);
    bool moveToXY(double x, double y, bool stoped);
    bool moveToXY_G01(double x, double y, bool stoped);
    bool setSpeed(double speed);
    bool setAcc(double lineAcc, double arcAcc);
    bool setPWM(double hi, double lo);
    bool setG13PWM(double hi, double lo);
    bool setG26PSO(double ha, double la, double delay, double count, double hi, double lo);
    bool setG26PSO_ABC(double ha, double la, double delay, double count, double hi, double lo, double a, double b,
                       double c);
    bool setPSO(double len, double hi);
    bool setZ(double z);
    bool setMixParam(double len, double con);
    bool setPowerFreqTable(int powerIndex, int freqIndex);
    bool setPowerTable(int index);
    bool commitSetZ(double z);

signals:
    void isFirstForwardLookingSegmentChanged();
    void foucsDebug_cutModelChanged();

protected:
    KMotorBuffer(int bufferIndex, KMotorBufferLink link);

private:
    void resetCaches();
    // Forgets the program and closes the card buffer and its pulse output,
    // after a halt (halt) or after the short dwell of an ordinary close.
    void closeCardBuffer(bool halt);
    void requireOpen() const;
    QString exchange(const QString &cmd);            // unprefixed, through getResponse
    QString bufferExchange(const QString &cmd);      // prefixed, through getResponse
    void sendBufferLine(const QString &cmd);         // prefixed, through sendLine
    void sendPacket(const QString &packet, int lines);
    // Sends one line of the program stream unless the stream was halted
    // since the buffer opened (see haltProgram).
    template <typename Send>
    void streamLine(Send &&send);
    void waitIdle();
    void checkAbnormalRun();
    bool waitStopped(const std::atomic<bool> *stop) const;
    void appendRaw(const QString &line) { m_program.append(line); }
    QString laserSwitchSuffix(bool nextNoLaser, int delayTime);
    bool beginMove(std::initializer_list<double> values, double x, double y, bool dropRepeat);
    QString microStepSwitchSuffix(bool nextNoLaser, int delayTime);
    void clampZ(double &z);
    bool sendZ(double z, bool wait);
    void sendMove(const QString &packet, const std::atomic<bool> &stoped);
    QPair<int, int> ratioOf(int motor) const;
    // The count range and travel of the buffer's axes, taken when the buffer
    // opens or its coordinate system is defined.
    void refreshLimits();
    // Throws "电机缓冲区：无效数值" unless v is a number whose count on axis k
    // (0 X, 1 Y, 2 Z) fits the card's 32-bit counts and, for a position
    // (not an offset), that lies within the axis's known travel.
    void requireTarget(int k, double v, bool position = true) const;

    // builders
    void buildFlyCutGroupProgram(const KCutPath &path, bool isCut, const CutUnit &unit);
    void buildWholeCircleProgram(const KCutPath &path, bool isCut, const CutUnit &unit);
    void appendEdge(const KEdge &e, bool nextNoLaser);
    void writeInterpolatedSegments(const QVector<QVector<QPointF>> &framed, const QList<bool> &flags, bool isCut,
                                   const CutUnit &unit, bool lookAhead);

    KMotorBufferLink m_link;
    bool m_isFirstForwardLookingSegment = false;
    int m_foucsDebug_cutModel = 0;
    double m_lastSpeed = Unset;
    double m_lastX = Unset;
    double m_lastY = Unset;
    double m_lastZ = Unset;
    double m_lastLineAcc = Unset;
    double m_lastArcAcc = Unset;
    int m_freqMode = 4;
    int m_powerMode = 4;
    double m_psoLen = Unset, m_psoHi = Unset;
    double m_pwmHi = Unset, m_pwmLo = Unset;
    int m_freqTableIndex = -1, m_powerTableIndex = -1;
    double m_g26Values[6];
    double m_g26AbcValues[9];
    int m_xNegLimitAtOpen = 0, m_xPosLimitAtOpen = 0, m_yNegLimitAtOpen = 0, m_yPosLimitAtOpen = 0,
        m_zNegLimitAtOpen = 0, m_zPosLimitAtOpen = 0;
    int m_lastLowFreqSent = 0;
    QStringList m_program;
    int m_scannedLines = 0; // lines at the front of m_program already compared with their successor
    int m_bufferIndex = 0;
    int m_currentLaser = 0;
    bool m_flyCutTagged = false;
    int m_flyCutKind = 0;
    bool m_laserIsOn = false;
    bool m_isOpen = false;
    bool m_isRunning = false;
    int m_maxPacketLength = DefaultPacketLength;
    int m_xAxis = 0, m_yAxis = 0, m_zAxis = 0;
    struct AxisLimit
    {
        double countsPerUnit = 1.0; // 0: no count test
        bool hasTravel = false;
        double lo = 0.0, hi = 0.0;
    };
    AxisLimit m_limits[3];
    bool m_circleUseUpperInterp = true;
    bool m_useDelay = true;
    QPolygonF m_switchPoints;
    int m_upperCheck = 0; // 0 not asked since the buffer opened, 1 passed
    qint64 m_acknowledgedLines = 0;
    qint64 m_sentLines = 0;
    const std::atomic<bool> *m_jobStop = nullptr;
    // the stream's lines and the halt, one at a time
    std::timed_mutex m_streamMutex;
    std::atomic<quint64> m_halts{0};
    std::atomic<quint64> m_haltsAtOpen{0};
    int m_idleTimeoutMs = 30000;
    int m_noAnswerTimeoutMs = 5000;
};

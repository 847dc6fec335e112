#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>

// Machine geometry the motion side needs beside the general settings: the pulse
// ratio and direction switches of every motor (lists indexed by motor number
// 0..12), the rotary-axis resolutions, the travel ranges of the two platforms,
// the Z soft limits and the laser's maximum power. One process-wide object,
// published to QML as "deviceConfig" and stored as the member "deviceConfig"
// of the platform setup document.
//
// Written in the GUI thread (QML, set-up loader, import); readers take no lock.
class KDeviceConfig : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<int> countNumerator READ countNumerator WRITE setCountNumerator NOTIFY countNumeratorChanged)
    Q_PROPERTY(QList<int> countDenominator READ countDenominator WRITE setCountDenominator NOTIFY countDenominatorChanged)
    Q_PROPERTY(QList<bool> jogReverse READ jogReverse WRITE setJogReverse NOTIFY jogReverseChanged)
    Q_PROPERTY(QList<bool> moterEncoderReverse READ moterEncoderReverse WRITE setMoterEncoderReverse NOTIFY moterEncoderReverseChanged)
    Q_PROPERTY(QList<bool> moterVirtualEncoderReverse READ moterVirtualEncoderReverse WRITE setMoterVirtualEncoderReverse NOTIFY moterVirtualEncoderReverseChanged)
    Q_PROPERTY(double wAxisCircleCount READ wAxisCircleCount WRITE setWAxisCircleCount NOTIFY wAxisCircleCountChanged)
    Q_PROPERTY(double wPlatformAxisCircleCount READ wPlatformAxisCircleCount WRITE setWPlatformAxisCircleCount NOTIFY wPlatformAxisCircleCountChanged)
    Q_PROPERTY(double cutRangeLeft READ cutRangeLeft WRITE setCutRangeLeft NOTIFY cutRangeLeftChanged)
    Q_PROPERTY(double cutRangeTop READ cutRangeTop WRITE setCutRangeTop NOTIFY cutRangeTopChanged)
    Q_PROPERTY(double cutRangeRight READ cutRangeRight WRITE setCutRangeRight NOTIFY cutRangeRightChanged)
    Q_PROPERTY(double cutRangeBottom READ cutRangeBottom WRITE setCutRangeBottom NOTIFY cutRangeBottomChanged)
    Q_PROPERTY(double secureHeight READ secureHeight WRITE setSecureHeight NOTIFY secureHeightChanged)
    Q_PROPERTY(double zNegSoftwareLimit READ zNegSoftwareLimit WRITE setZNegSoftwareLimit NOTIFY zNegSoftwareLimitChanged)
    Q_PROPERTY(double zPosSoftwareLimit READ zPosSoftwareLimit WRITE setZPosSoftwareLimit NOTIFY zPosSoftwareLimitChanged)
    Q_PROPERTY(bool enableHeightController READ enableHeightController WRITE setEnableHeightController NOTIFY enableHeightControllerChanged)
    Q_PROPERTY(bool enableVision READ enableVision WRITE setEnableVision NOTIFY enableVisionChanged)
    Q_PROPERTY(bool enableDoublePlatform READ enableDoublePlatform WRITE setEnableDoublePlatform NOTIFY enableDoublePlatformChanged)
    Q_PROPERTY(double cutRangeLeft2 READ cutRangeLeft2 WRITE setCutRangeLeft2 NOTIFY cutRangeLeft2Changed)
    Q_PROPERTY(double cutRangeTop2 READ cutRangeTop2 WRITE setCutRangeTop2 NOTIFY cutRangeTop2Changed)
    Q_PROPERTY(double cutRangeRight2 READ cutRangeRight2 WRITE setCutRangeRight2 NOTIFY cutRangeRight2Changed)
    Q_PROPERTY(double cutRangeBottom2 READ cutRangeBottom2 WRITE setCutRangeBottom2 NOTIFY cutRangeBottom2Changed)
    Q_PROPERTY(double maxPower READ maxPower WRITE setMaxPower NOTIFY maxPowerChanged)

public:
    // Number of entries of every per-motor list (motor numbers 0..12).
    static constexpr int MotorCount = 13;

    // The process-wide object (built on first use, destroyed at exit).
    static KDeviceConfig *instance();

    // A free-standing object with the initial values; the program uses instance().
    explicit KDeviceConfig(QObject *parent = nullptr);
    ~KDeviceConfig() override;

    QList<int> countNumerator() const { return m_countNumerator; }
    QList<int> countDenominator() const { return m_countDenominator; }
    QList<bool> jogReverse() const { return m_jogReverse; }
    QList<bool> moterEncoderReverse() const { return m_moterEncoderReverse; }
    QList<bool> moterVirtualEncoderReverse() const { return m_moterVirtualEncoderReverse; }
    double wAxisCircleCount() const { return m_wAxisCircleCount; }
    double wPlatformAxisCircleCount() const { return m_wPlatformAxisCircleCount; }
    double cutRangeLeft() const { return m_cutRangeLeft; }
    double cutRangeTop() const { return m_cutRangeTop; }
    double cutRangeRight() const { return m_cutRangeRight; }
    double cutRangeBottom() const { return m_cutRangeBottom; }
    double secureHeight() const { return m_secureHeight; }
    double zNegSoftwareLimit() const { return m_zNegSoftwareLimit; }
    double zPosSoftwareLimit() const { return m_zPosSoftwareLimit; }
    bool enableHeightController() const { return m_enableHeightController; }
    bool enableVision() const { return m_enableVision; }
    bool enableDoublePlatform() const { return m_enableDoublePlatform; }
    double cutRangeLeft2() const { return m_cutRangeLeft2; }
    double cutRangeTop2() const { return m_cutRangeTop2; }
    double cutRangeRight2() const { return m_cutRangeRight2; }
    double cutRangeBottom2() const { return m_cutRangeBottom2; }
    double maxPower() const { return m_maxPower; }

    void setCountNumerator(const QList<int> &value);
    // A list holding a 0 is refused as a whole (a motor with 0 mm per pulse
    // group would divide by zero); the old list is kept and nothing is emitted.
    void setCountDenominator(const QList<int> &value);
    void setJogReverse(const QList<bool> &value);
    void setMoterEncoderReverse(const QList<bool> &value);
    void setMoterVirtualEncoderReverse(const QList<bool> &value);
    void setWAxisCircleCount(double value);
    void setWPlatformAxisCircleCount(double value);
    void setCutRangeLeft(double value);
    void setCutRangeTop(double value);
    void setCutRangeRight(double value);
    void setCutRangeBottom(double value);
    void setSecureHeight(double value);
    void setZNegSoftwareLimit(double value);
    void setZPosSoftwareLimit(double value);
    void setEnableHeightController(bool value);
    void setEnableVision(bool value);
    void setEnableDoublePlatform(bool value);
    void setCutRangeLeft2(double value);
    void setCutRangeTop2(double value);
    void setCutRangeRight2(double value);
    void setCutRangeBottom2(double value);
    void setMaxPower(double value);

    // All 22 keys: the lists as arrays of numbers (counts) or booleans
    // (directions), the rest as numbers or booleans.
    QJsonObject toJson() const;
    // Applies only the keys present. A list key writes its array element by
    // element into the existing 13 entries (one change signal per element
    // written); a scalar key is assigned, with its signal, only when it differs.
    void fromJson(const QJsonObject &json);

public slots:
    int countNumeratorGetAt(int idx) const;
    bool countNumeratorSetAt(int idx, int value);
    int countDenominatorGetAt(int idx) const;
    // Refuses 0 (returns false, keeps the old entry).
    bool countDenominatorSetAt(int idx, int value);
    bool jogReverseGetAt(int idx) const;
    bool jogReverseSetAt(int idx, bool value);
    bool moterEncoderReverseGetAt(int idx) const;
    bool moterEncoderReverseSetAt(int idx, bool value);
    bool moterVirtualEncoderReverseGetAt(int idx) const;
    bool moterVirtualEncoderReverseSetAt(int idx, bool value);

    // Sets the pulses (num) and millimetres (denum) of one motor, each cut
    // toward zero to a whole number; each list is assigned and signalled only
    // when it changed. An axisNum outside the lists changes nothing; so does a
    // pair whose denominator cuts to 0 or a value that is no finite int.
    void setCountPerUnit(int axisNum, double num, double denum);

    // The flat machine's X ratio while tube mode has replaced it: kept by
    // storeFlatXCount when tube mode is switched on, put back by
    // restoreFlatXCount when it is switched off. Stored as the key
    // "flatXAxisCount" ({"motor", "countNumerator", "countDenominator"}),
    // written only while a ratio is kept.
    bool hasFlatXCount() const { return m_flatMotor >= 0; }
    // Keeps the current ratio of motor (0..12); false for another number.
    bool storeFlatXCount(int motor);
    // Puts the kept ratio back on its motor and forgets it; false when none is kept.
    bool restoreFlatXCount();

signals:
    void countNumeratorChanged();
    void countDenominatorChanged();
    void jogReverseChanged();
    void moterEncoderReverseChanged();
    void moterVirtualEncoderReverseChanged();
    void wAxisCircleCountChanged();
    void wPlatformAxisCircleCountChanged();
    void cutRangeLeftChanged();
    void cutRangeTopChanged();
    void cutRangeRightChanged();
    void cutRangeBottomChanged();
    void secureHeightChanged();
    void zNegSoftwareLimitChanged();
    void zPosSoftwareLimitChanged();
    void enableHeightControllerChanged();
    void enableVisionChanged();
    void enableDoublePlatformChanged();
    void cutRangeLeft2Changed();
    void cutRangeTop2Changed();
    void cutRangeRight2Changed();
    void cutRangeBottom2Changed();
    void maxPowerChanged();

private:
    QList<int> m_countNumerator;
    QList<int> m_countDenominator;
    QList<bool> m_jogReverse;
    QList<bool> m_moterEncoderReverse;
    QList<bool> m_moterVirtualEncoderReverse;
    double m_wAxisCircleCount = 200000;
    double m_wPlatformAxisCircleCount = 200000;
    double m_cutRangeLeft = 0;
    double m_cutRangeTop = 3000;
    double m_cutRangeRight = 1500;
    double m_cutRangeBottom = 0;
    double m_secureHeight = 0;
    double m_zNegSoftwareLimit = -100;
    double m_zPosSoftwareLimit = 100;
    bool m_enableHeightController = true;
    bool m_enableVision = false;
    bool m_enableDoublePlatform = false;
    double m_cutRangeLeft2 = 0;
    double m_cutRangeTop2 = 3000;
    double m_cutRangeRight2 = -1500;
    double m_cutRangeBottom2 = 0;
    double m_maxPower = 3000;
    int m_flatMotor = -1; // no flat X ratio kept
    int m_flatNumerator = 0;
    int m_flatDenominator = 1;
};

#pragma once

#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>

// The production report sheet (QML "reportSheet"): what the report of the
// current drawing shows. The cutting-time estimate fills in the empty-move
// length, the piercing count and the estimated times from its own thread;
// every setter stores and signals only a changed value, and the texts are
// guarded, so the window may read them while the estimate writes.
class KCutterReportSheet : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString nullMoveLength READ nullMoveLength WRITE setNullMoveLength NOTIFY nullMoveLengthChanged)
    Q_PROPERTY(QString doPunchTimes READ doPunchTimes WRITE setDoPunchTimes NOTIFY doPunchTimesChanged)
    Q_PROPERTY(QString defWorkTime READ defWorkTime WRITE setDefWorkTime NOTIFY defWorkTimeChanged)
    Q_PROPERTY(QString defCutTime READ defCutTime WRITE setDefCutTime NOTIFY defCutTimeChanged)
    Q_PROPERTY(QString defNullMoveTime READ defNullMoveTime WRITE setDefNullMoveTime NOTIFY defNullMoveTimeChanged)
    Q_PROPERTY(QString defDoPunchTime READ defDoPunchTime WRITE setDefDoPunchTime NOTIFY defDoPunchTimeChanged)
    Q_PROPERTY(double workTotalTime READ workTotalTime WRITE setWorkTotalTime NOTIFY workTotalTimeChanged)
    // Number of progress steps of a report (twice the number of cut units).
    Q_PROPERTY(double shapeIndex READ shapeIndex WRITE setShapeIndex NOTIFY shapeIndexChanged)
    // Progress in percent, 0 to 100.
    Q_PROPERTY(double currentProgress READ currentProgress WRITE setCurrentProgress NOTIFY currentProgressChanged)
    // The operator's stop request of a report being prepared.
    Q_PROPERTY(bool stopProduce READ stopProduce WRITE setStopProduce NOTIFY stopProduceChanged)
public:
    explicit KCutterReportSheet(QObject *parent = nullptr);
    ~KCutterReportSheet() override;

    static KCutterReportSheet *instance();

    QString nullMoveLength() const;
    QString doPunchTimes() const;
    QString defWorkTime() const;
    QString defCutTime() const;
    QString defNullMoveTime() const;
    QString defDoPunchTime() const;
    double workTotalTime() const { return m_workTotalTime; }
    double shapeIndex() const { return m_shapeIndex; }
    double currentProgress() const { return m_currentProgress; }
    bool stopProduce() const { return m_stopProduce; }
    // The flag itself, for waits that poll it.
    const std::atomic<bool> &stopProduceFlag() const { return m_stopProduce; }

    void setNullMoveLength(const QString &value);
    void setDoPunchTimes(const QString &value);
    void setDefWorkTime(const QString &value);
    void setDefCutTime(const QString &value);
    void setDefNullMoveTime(const QString &value);
    void setDefDoPunchTime(const QString &value);
    void setWorkTotalTime(double value);
    void setShapeIndex(double value);
    void setCurrentProgress(double value);
    void setStopProduce(bool value);

public slots:
    // currentIndex / shapeIndex x 100; 0 with an information box when
    // shapeIndex is not positive (the box is shown by the GUI thread).
    double getProgressBarValue(int currentIndex);

signals:
    void nullMoveLengthChanged();
    void doPunchTimesChanged();
    void defWorkTimeChanged();
    void defCutTimeChanged();
    void defNullMoveTimeChanged();
    void defDoPunchTimeChanged();
    void workTotalTimeChanged();
    void shapeIndexChanged();
    void currentProgressChanged();
    void stopProduceChanged();

private:
    bool storeText(QString &member, const QString &value);
    bool storeNumber(std::atomic<double> &member, double value);

    mutable QMutex m_textMutex;
    QString m_nullMoveLength;
    QString m_doPunchTimes;
    QString m_defWorkTime;
    QString m_defCutTime;
    QString m_defNullMoveTime;
    QString m_defDoPunchTime;
    std::atomic<double> m_workTotalTime{0.0};
    std::atomic<double> m_shapeIndex{0.0};
    std::atomic<double> m_currentProgress{0.0};
    std::atomic<bool> m_stopProduce{false};
};

#pragma once

#include <QFutureWatcher>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

// Readers of the computer's description on Linux (the texts of the kernel's
// files and tools are passed in, so they can be checked with fixtures).
namespace VxSystemInfo {
// "MemTotal:  16777216 kB" -> "16.0" (gigabytes, one decimal); empty when absent.
QString memoryGigabytes(const QString &meminfo);
// The first "model name" (else "Hardware", "Processor" or "cpu model") line, trimmed.
QString processorName(const QString &cpuinfo);
// "6.1.0-18-amd64" -> "6.1"; "0.0" when the text holds no such numbers.
QString kernelMajorMinor(const QString &kernelVersion);
// Display controllers of "lspci -mm" output: "vendor device" per card.
QStringList graphicsCardsFromLspci(const QString &lspciOutput);
// Display devices under /sys/class/drm: "driver (vendor:device)" per card.
QStringList graphicsCardsFromSysfs(const QString &drmFolder = QStringLiteral("/sys/class/drm"));
} // namespace VxSystemInfo

// The texts of the About dialog: release, card and height-controller
// versions, and the computer's description. Published to QML as verInfo.
class KVersionInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString softwareNameInfo READ softwareNameInfo WRITE setSoftwareNameInfo NOTIFY softwareNameInfoChanged)
    Q_PROPERTY(QString companyNameInfo READ companyNameInfo WRITE setCompanyNameInfo NOTIFY companyNameInfoChanged)
    Q_PROPERTY(QString companyFaxInfo READ companyFaxInfo WRITE setCompanyFaxInfo NOTIFY companyFaxInfoChanged)
    Q_PROPERTY(QString technicalSupportInfo READ technicalSupportInfo WRITE setTechnicalSupportInfo NOTIFY technicalSupportInfoChanged)
    Q_PROPERTY(QString companyAddressInfo READ companyAddressInfo WRITE setCompanyAddressInfo NOTIFY companyAddressInfoChanged)
    Q_PROPERTY(QString windowsInfo READ windowsInfo WRITE setWindowsInfo NOTIFY windowsInfoChanged)
    Q_PROPERTY(QString graphicsCardInfo READ graphicsCardInfo WRITE setGraphicsCardInfo NOTIFY graphicsCardInfoChanged)
    Q_PROPERTY(QString processorRank READ processorRank WRITE setProcessorRank NOTIFY processorRankChanged)
    Q_PROPERTY(QString memorySize READ memorySize WRITE setMemorySize NOTIFY memorySizeChanged)
    Q_PROPERTY(QString cpuInfo READ cpuInfo WRITE setCpuInfo NOTIFY cpuInfoChanged)
    Q_PROPERTY(QString mccxInfo READ mccxInfo WRITE setMccxInfo NOTIFY mccxInfoChanged)
    Q_PROPERTY(QString fpgaInfo READ fpgaInfo WRITE setFpgaInfo NOTIFY fpgaInfoChanged)
    Q_PROPERTY(QString snInfo READ snInfo WRITE setSnInfo NOTIFY snInfoChanged)
    Q_PROPERTY(QString hwInfo READ hwInfo WRITE setHwInfo NOTIFY hwInfoChanged)
    Q_PROPERTY(QString romInfo READ romInfo WRITE setRomInfo NOTIFY romInfoChanged)
    Q_PROPERTY(QString heightControllerVerInfo READ heightControllerVerInfo WRITE setHeightControllerVerInfo NOTIFY heightControllerVerInfoChanged)
    Q_PROPERTY(QString releaseVersion READ releaseVersion WRITE setReleaseVersion NOTIFY releaseVersionChanged)
    Q_PROPERTY(QString releaseDate READ releaseDate WRITE setReleaseDate NOTIFY releaseDateChanged)

public:
    static KVersionInfo *instance();

    // What one refresh found; applied on the object's thread.
    struct Gathered
    {
        QString heightControllerAnswer;
        QString cardAnswer;
        QString osName;
        QString osVersion;
        QStringList gpus;
        QString memory; // empty: unknown, keep the previous text
        QString cpu;
    };

    // Applies a card's "ver" answer to the five card versions (unchanged
    // when the answer holds no pair).
    void applyBoardCardInfo(const QString &verAnswer);
    void apply(const Gathered &g);
    // Blocks until a running refresh has been applied (for scripts and tests).
    bool waitForRefresh(int timeoutMs = 60000);

    QString softwareNameInfo() const { return m_text[SoftwareName]; }
    QString companyNameInfo() const { return m_text[CompanyName]; }
    QString companyFaxInfo() const { return m_text[CompanyFax]; }
    QString technicalSupportInfo() const { return m_text[TechnicalSupport]; }
    QString companyAddressInfo() const { return m_text[CompanyAddress]; }
    QString windowsInfo() const { return m_text[Windows]; }
    QString graphicsCardInfo() const { return m_text[GraphicsCard]; }
    QString processorRank() const { return m_text[ProcessorRank]; }
    QString memorySize() const { return m_text[MemorySize]; }
    QString cpuInfo() const { return m_text[Cpu]; }
    QString mccxInfo() const { return m_text[Mccx]; }
    QString fpgaInfo() const { return m_text[Fpga]; }
    QString snInfo() const { return m_text[Sn]; }
    QString hwInfo() const { return m_text[Hw]; }
    QString romInfo() const { return m_text[Rom]; }
    QString heightControllerVerInfo() const { return m_text[HeightControllerVer]; }
    QString releaseVersion() const { return m_text[ReleaseVersion]; }
    QString releaseDate() const { return m_text[ReleaseDate]; }

    void setSoftwareNameInfo(const QString &v) { setText(SoftwareName, v); }
    void setCompanyNameInfo(const QString &v) { setText(CompanyName, v); }
    void setCompanyFaxInfo(const QString &v) { setText(CompanyFax, v); }
    void setTechnicalSupportInfo(const QString &v) { setText(TechnicalSupport, v); }
    void setCompanyAddressInfo(const QString &v) { setText(CompanyAddress, v); }
    void setWindowsInfo(const QString &v) { setText(Windows, v); }
    void setGraphicsCardInfo(const QString &v) { setText(GraphicsCard, v); }
    void setProcessorRank(const QString &v) { setText(ProcessorRank, v); }
    void setMemorySize(const QString &v) { setText(MemorySize, v); }
    void setCpuInfo(const QString &v) { setText(Cpu, v); }
    void setMccxInfo(const QString &v) { setText(Mccx, v); }
    void setFpgaInfo(const QString &v) { setText(Fpga, v); }
    void setSnInfo(const QString &v) { setText(Sn, v); }
    void setHwInfo(const QString &v) { setText(Hw, v); }
    void setRomInfo(const QString &v) { setText(Rom, v); }
    void setHeightControllerVerInfo(const QString &v) { setText(HeightControllerVer, v); }
    void setReleaseVersion(const QString &v) { setText(ReleaseVersion, v); }
    void setReleaseDate(const QString &v) { setText(ReleaseDate, v); }

public slots:
    void ins();
    // Starts a refresh of every gathered text and returns true at once: the
    // card and height-controller exchanges and the computer's description
    // are read on a worker thread, and the properties change (with their
    // signals) when the answers are in. A call during a refresh is a no-op.
    bool getAllinformation();
    bool analyzeBoardCardInfo(QMap<QString, QString> &result, QString verInfo);
    bool analyzeWindowsInfo(QString &osName, QString &osVersion, QStringList &gpuList);

signals:
    void softwareNameInfoChanged();
    void companyNameInfoChanged();
    void companyFaxInfoChanged();
    void technicalSupportInfoChanged();
    void companyAddressInfoChanged();
    void windowsInfoChanged();
    void graphicsCardInfoChanged();
    void processorRankChanged();
    void memorySizeChanged();
    void cpuInfoChanged();
    void mccxInfoChanged();
    void fpgaInfoChanged();
    void snInfoChanged();
    void hwInfoChanged();
    void romInfoChanged();
    void heightControllerVerInfoChanged();
    void releaseVersionChanged();
    void releaseDateChanged();

private:
    enum Field {
        SoftwareName, CompanyName, CompanyFax, TechnicalSupport, CompanyAddress, Windows, GraphicsCard,
        ProcessorRank, MemorySize, Cpu, Mccx, Fpga, Sn, Hw, Rom, HeightControllerVer, ReleaseVersion,
        ReleaseDate, FieldCount
    };

    KVersionInfo();
    void setText(Field f, const QString &v);
    void emitChanged(Field f);
    static Gathered gather(bool cardConnected, int heightControllerType, bool heightControllerConnected);
    // The computer's description (blocks up to 30 s for the display list).
    static void readSystem(QString &osName, QString &osVersion, QStringList &gpuList, QString &memory,
                           QString &cpu);

    QString m_text[FieldCount];
    QFutureWatcher<Gathered> m_watcher;
};

#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The multi-file processing table: inputs bound to job files. A bound input
// going high opens its file as the main drawing and selects the row's work
// coordinate system.
class KMutiFileConfig : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QList<int> inputPins READ inputPins WRITE setInputPinsList NOTIFY inputPinsChanged)
    Q_PROPERTY(QStringList paths READ paths WRITE setPathsList NOTIFY pathsChanged)
    Q_PROPERTY(QList<int> coordTypes READ coordTypes WRITE setCoordTypesList NOTIFY coordTypesChanged)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(int ioCompleteOutPin READ ioCompleteOutPin WRITE setIoCompleteOutPin NOTIFY ioCompleteOutPinChanged)
public:
    enum Roles { PinRole = Qt::UserRole + 1, PathRole, CoordTypeRole };

    explicit KMutiFileConfig(QObject *parent = nullptr);
    ~KMutiFileConfig() override;

    static KMutiFileConfig *instance();

    // Reads and writes "mutiFileCfg.vxmfc" in the working folder.
    void init();
    void deInit();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    QList<int> inputPins() const { return m_inputPins; }
    void setInputPinsList(const QList<int> &pins);
    QStringList paths() const { return m_paths; }
    void setPathsList(const QStringList &paths);
    QList<int> coordTypes() const { return m_coordTypes; }
    void setCoordTypesList(const QList<int> &types);
    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int index);
    int ioCompleteOutPin() const { return m_ioCompleteOutPin; }
    void setIoCompleteOutPin(int pin);

    // The table file; tests point it elsewhere.
    void setFileName(const QString &name) { m_fileName = name; }

    // How a job is opened as the main drawing (true when it opened) and how
    // a work coordinate system is selected (0 the floating one at the head,
    // 1 to 12 the workpiece systems); the manual-control dispatcher installs
    // both at start-up.
    using FileOpener = std::function<bool(const QString &path)>;
    using CoordSelector = std::function<void(int coordType)>;
    void setFileOpener(FileOpener opener) { m_opener = std::move(opener); }
    void setCoordSelector(CoordSelector selector) { m_selector = std::move(selector); }

public slots:
    void add();
    void erease(int idx);
    void clear();
    void setInputPins(int idx, int pins);
    void setPath(int idx, const QString &path);
    void setCoordType(int idx, int coordType);
    // Opens the job bound to the input on its rising level: false when
    // multi-file processing is off, for a low level, for an input without a
    // file or a file that does not exist or does not open.
    bool openFile(int pin, bool isHigh);
    // False (with a warning in the log) when the table file could not be
    // replaced; the old file then stays as it was.
    bool save();
    void load();

signals:
    void inputPinsChanged();
    void pathsChanged();
    void coordTypesChanged();
    void currentIndexChanged();
    void ioCompleteOutPinChanged();

private:
    void removeRow(int idx);
    bool pinUsedByOtherRow(int pin, int idx) const;
    // Releases an input of an erased row in the IO registry and the action table.
    void freeInput(int pin);

    QList<int> m_inputPins;
    QStringList m_paths;
    QList<int> m_coordTypes;
    int m_currentIndex = 0;
    int m_ioCompleteOutPin = 0;
    QString m_fileName = QStringLiteral("mutiFileCfg.vxmfc");
    FileOpener m_opener;
    CoordSelector m_selector;
};

#pragma once

#include <QAtomicInt>
#include <QMutex>
#include <QPolygon>
#include <QQuickPaintedItem>
#include <QSqlDatabase>
#include <QStringList>

// The contour models of the recogniser and the preview of the current one.
// The models live in the SQLite database "VxVision.db" in the working
// directory (the data folder).
class KContourView : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QStringList contourNames READ contourNames WRITE setContourNames NOTIFY contourNamesChanged)
    Q_PROPERTY(QString currentName READ currentName WRITE setCurrentName NOTIFY currentNameChanged)
    Q_PROPERTY(bool modelUpdated READ modelUpdated WRITE setModelUpdated NOTIFY modelUpdatedChanged)
public:
    explicit KContourView(QQuickItem *parent = nullptr);
    ~KContourView() override;

    static KContourView *instance();

    // Opens the store once per process; later calls return at once.
    void openStore();
    bool isStoreOpen() const;

    QStringList contourNames() const;
    void setContourNames(const QStringList &names);

    // The model the preview shows and the recogniser uses.
    QString currentName() const;
    void setCurrentName(const QString &name);
    // Set by every paint of the preview; the recogniser clears it when it
    // reloads the current model, so a repaint makes it reload.
    bool modelUpdated() const;
    void setModelUpdated(bool updated);

    // A name a model may have: not empty, at most 50 characters, no path
    // separator, no "..", no control character.
    static bool isValidModelName(const QString &name);

    // The model's points, the recognition point last; empty when not stored.
    QPolygon loadModel(const QString &name);
    // Stores the model under name in one transaction. Every statement is
    // checked: on a failure the transaction is rolled back, false is returned
    // with the reason in *message, and the name list is left as it was.
    bool storeModel(const QString &name, const QPolygon &points, QString *message = nullptr);
    // Asks the operator for the name (proposed: defaultName) and stores the
    // points under it. Cancelled or empty: false, nothing stored. A name the
    // store does not take, or a failed write, is refused with a message. An
    // existing name is overwritten only when the operator agrees.
    bool saveModel(const QPolygon &points, const QString &defaultName);
    Q_INVOKABLE void removeModel(const QString &name);

    void paint(QPainter *painter) override;

signals:
    void contourNamesChanged();
    void currentNameChanged();
    void modelUpdatedChanged();

private:
    QStringList m_contourNames;
    QString m_currentName;
    // currentName is read by the recognition thread.
    mutable QMutex m_nameLock;
    QAtomicInt m_modelUpdated {0};
    QSqlDatabase m_db;
    bool m_opened = false;
    QMutex m_lock;
};

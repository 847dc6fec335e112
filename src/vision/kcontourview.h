#pragma once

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
public:
    explicit KContourView(QQuickItem *parent = nullptr);
    ~KContourView() override;

    static KContourView *instance();

    // Opens the store once per process; later calls return at once.
    void openStore();
    bool isStoreOpen() const;

    QStringList contourNames() const;
    void setContourNames(const QStringList &names);

    // A name a model may have: not empty, at most 50 characters, no path
    // separator, no "..", no control character.
    static bool isValidModelName(const QString &name);

    // The model's points, the recognition point last; empty when not stored.
    QPolygon loadModel(const QString &name);
    // Stores the model under name in one transaction. Every statement is
    // checked: on a failure the transaction is rolled back, false is returned
    // with the reason in *message, and the name list is left as it was.
    bool storeModel(const QString &name, const QPolygon &points, QString *message = nullptr);
    Q_INVOKABLE void removeModel(const QString &name);

    void paint(QPainter *painter) override;

signals:
    void contourNamesChanged();

private:
    QStringList m_contourNames;
    QSqlDatabase m_db;
    bool m_opened = false;
    QMutex m_lock;
};

/*
 * Keeps named contour models in an SQLite database and paints the current one. Names live in one
 * table and their points in another; a list in memory mirrors the names and is announced by
 * signal. openStore has to run first, because loading and storing refuse to work on a closed
 * database. One mutex guards database access and a second one the current name, while the updated
 * flag is atomic. Saving runs from the name prompt through the checks to a single transaction, and
 * painting reads the points back from the database.
 */
#include "kcontourview.h"

#include "kmessageservice.h"
#include "kvisionprompts.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QPainter>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace {

// A named connection keeps this database apart from Qt's default connection.
const char *const kConnection = "VxVision";

QString visionFolder()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("vision"));
}

bool exec(QSqlQuery &q, QString *message)
{
    if (q.exec())
        return true;
    if (message)
        *message = q.lastError().text();
    return false;
}

} // namespace

KContourView::KContourView(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
}

KContourView::~KContourView() = default;

KContourView *KContourView::instance()
{
    static KContourView view;
    return &view;
}

void KContourView::openStore()
{
    // The flag is set before the open is tried, so a failed open is not repeated by later calls.
    if (m_opened)
        return;
    m_opened = true;
    QDir().mkpath(visionFolder());
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(kConnection));
    m_db.setDatabaseName(QStringLiteral("VxVision.db"));
    if (!m_db.open()) {
        qWarning().noquote() << QStringLiteral("轮廓模型数据库打开失败 ");
        return;
    }
    QSqlQuery q(m_db);
    // Once the tables exist these statements fail, which is the normal case after the first run,
    // so their results are not checked.
    q.exec(QStringLiteral("create table model ( name varchar(50) )"));
    q.exec(QStringLiteral("create table contour ( name varchar(50), x int, y int )"));
    QStringList names;
    if (q.exec(QStringLiteral("select * from model"))) {
        while (q.next())
            names << q.value(QStringLiteral("name")).toString();
    }
    setContourNames(names);
}

bool KContourView::isStoreOpen() const
{
    return m_db.isOpen();
}

QStringList KContourView::contourNames() const
{
    return m_contourNames;
}

void KContourView::setContourNames(const QStringList &names)
{
    // An unchanged list emits nothing, which spares bound views a needless refresh.
    if (names == m_contourNames)
        return;
    m_contourNames = names;
    emit contourNamesChanged();
}

QString KContourView::currentName() const
{
    QMutexLocker lock(&m_nameLock);
    return m_currentName;
}

void KContourView::setCurrentName(const QString &name)
{
    {
        QMutexLocker lock(&m_nameLock);
        if (name == m_currentName)
            return;
        m_currentName = name;
    }
    // Emitted after the lock's scope has ended, because a handler that reads currentName takes the
    // same mutex.
    emit currentNameChanged();
}

bool KContourView::modelUpdated() const
{
    return m_modelUpdated.loadAcquire() != 0;
}

void KContourView::setModelUpdated(bool updated)
{
    // The exchange returns the old value in one step, so when two threads set the same new value
    // only one of them sees a change and emits.
    if (m_modelUpdated.fetchAndStoreOrdered(updated ? 1 : 0) != (updated ? 1 : 0))
        emit modelUpdatedChanged();
}

// The name also becomes a file name in removeModel, hence the ban on separators and "..": "a.b"
// passes, "a..b" does not. SQLite does not enforce varchar(50), so the length limit is kept here.
bool KContourView::isValidModelName(const QString &name)
{
    if (name.isEmpty() || name.size() > 50 || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

// An unknown name, a closed database and a failed query all give an empty polygon; callers cannot
// tell them apart.
QPolygon KContourView::loadModel(const QString &name)
{
    QPolygon points;
    QMutexLocker lock(&m_lock);
    if (!m_db.isOpen())
        return points;
    QSqlQuery q(m_db);
    // The row order restores the order in which the points were stored. paint relies on it, since
    // it marks the last point.
    q.prepare(QStringLiteral("select x, y from contour where name = ? order by rowid"));
    q.addBindValue(name);
    if (!q.exec())
        return points;
    while (q.next())
        points << QPoint(q.value(0).toInt(), q.value(1).toInt());
    return points;
}

bool KContourView::storeModel(const QString &name, const QPolygon &points, QString *message)
{
    if (!isValidModelName(name)) {
        if (message)
            *message = QStringLiteral("模型名称无效");
        return false;
    }
    if (points.isEmpty()) {
        if (message)
            *message = QStringLiteral("模型没有点");
        return false;
    }
    {
        QMutexLocker lock(&m_lock);
        // One transaction covers both tables, so a failure at any point leaves the earlier model
        // of that name intact.
        if (!m_db.isOpen() || !m_db.transaction()) {
            if (message)
                *message = m_db.isOpen() ? m_db.lastError().text() : QStringLiteral("轮廓模型数据库打开失败");
            return false;
        }
        // Undoes the transaction and returns false, so a failing step can return its result
        // directly.
        auto fail = [&](QSqlQuery &q) {
            if (message)
                *message = q.lastError().text();
            m_db.rollback();
            return false;
        };
        QSqlQuery q(m_db);
        // Neither table has a unique key. Without deleting first, a second save would list the
        // name twice and append the new points to the old ones.
        q.prepare(QStringLiteral("delete from model where name = ?"));
        q.addBindValue(name);
        if (!exec(q, message))
            return fail(q);
        q.prepare(QStringLiteral("insert into model (name) values (?)"));
        q.addBindValue(name);
        if (!exec(q, message))
            return fail(q);
        q.prepare(QStringLiteral("delete from contour where name = ?"));
        q.addBindValue(name);
        if (!exec(q, message))
            return fail(q);
        // Prepared once and bound again for each point.
        q.prepare(QStringLiteral("insert into contour (name, x, y) values (?, ?, ?)"));
        for (const QPoint &p : points) {
            q.bindValue(0, name);
            q.bindValue(1, p.x());
            q.bindValue(2, p.y());
            if (!exec(q, message))
                return fail(q);
        }
        if (!m_db.commit()) {
            if (message)
                *message = m_db.lastError().text();
            m_db.rollback();
            return false;
        }
    }
    // Reached only after the commit, so a failed save leaves the list as it was. An overwritten
    // name moves to the end: saving A into [A, B, C] gives [B, C, A].
    QStringList names = m_contourNames;
    names.removeAll(name);
    names << name;
    setContourNames(names);
    update();
    return true;
}

bool KContourView::saveModel(const QPolygon &points, const QString &defaultName)
{
    const QString name = KVisionPrompts::askText(tr("模型名称"), defaultName);
    // An empty answer ends the save without a message.
    if (name.isEmpty())
        return false;
    if (!isValidModelName(name)) {
        KMessageService::warning(QString(), tr("模型名称无效：") + name);
        return false;
    }
    // The overwrite question appears only for a name already in the list; any answer but Ok leaves
    // the stored model alone.
    if (m_contourNames.contains(name)
        && KMessageService::warning(QString(), tr("将覆盖已经存在该名字的模型哦 "),
                                    KMessageService::Ok | KMessageService::Cancel)
               != KMessageService::Ok)
        return false;
    QString message;
    if (!storeModel(name, points, &message)) {
        KMessageService::warning(QString(), tr("模型保存失败：") + message);
        return false;
    }
    return true;
}

void KContourView::removeModel(const QString &name)
{
    // A name that could reach outside the vision folder deletes nothing.
    if (!isValidModelName(name))
        return;
    QMutexLocker lock(&m_lock);
    // With the database closed, the name still leaves the list and the file is still removed.
    if (m_db.isOpen()) {
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("delete from model where name = ?"));
        q.addBindValue(name);
        q.exec();
        q.prepare(QStringLiteral("delete from contour where name = ?"));
        q.addBindValue(name);
        q.exec();
    }
    QStringList names = m_contourNames;
    names.removeAll(name);
    setContourNames(names);
    const QString file = QDir(visionFolder()).filePath(name + QStringLiteral(".shm"));
    // A second guard besides the name check: the file is deleted only if it lies directly in the
    // vision folder.
    if (QFileInfo(file).absolutePath() == QDir(visionFolder()).absolutePath())
        QFile::remove(file);
}

void KContourView::paint(QPainter *painter)
{
    // Set before the early returns, so it also happens when there is no model to draw.
    setModelUpdated(true);
    const QPolygon points = loadModel(currentName());
    if (points.isEmpty() || width() <= 0 || height() <= 0)
        return;
    const QRect box = points.boundingRect();
    // The larger ratio decides, so both sides fit. A 100 x 100 box in a 200 x 100 item gives
    // ratios 0.5 and 1, so s is 1 and k is 0.8: the box takes up 80 of the 100 pixels in height.
    const double s = std::max(box.width() / width(), box.height() / height());
    if (!(s > 0))
        return;
    const double k = 0.8 / s;
    const double tx = (width() - box.width() * k) / 2.0;
    const double ty = (height() - box.height() * k) / 2.0;
    auto map = [&](const QPoint &p) { return QPointF(k * p.x() + tx, k * p.y() + ty); };
    painter->setPen(QPen(Qt::green, 1));
    for (const QPoint &p : points)
        painter->drawPoint(map(p));
    // The last stored point gets the red cross, so whoever stores a model must put the point to be
    // marked at the end. The arms are 5 pixels long whatever the scale.
    const QPointF c = map(points.last());
    painter->setPen(QPen(Qt::red, 1));
    painter->drawLine(QPointF(c.x(), c.y() - 5), QPointF(c.x(), c.y() + 5));
    painter->drawLine(QPointF(c.x() - 5, c.y()), QPointF(c.x() + 5, c.y()));
}

// A job through the program's own path: the start-up's open step (the
// dispatcher's openFile with the file named on the command line) loads the
// drawing with its cut order, layers, craft, process parameters and settings
// record into the current document; after an edit, the close question's save
// writes the drawing back, and that file reads back to the same drawing.

#include "action/kactiondispatch.h"
#include "document/kdocument.h"
#include "document/kjobentityrecord.h"
#include "document/kjobextends.h"
#include "document/kjobfile.h"
#include "entity/kentities.h"
#include "process/kprocessparameter.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"

#include <QCborMap>
#include <QCborValue>
#include <QFile>
#include <QJsonArray>
#include <QPainterPath>
#include <QTemporaryDir>
#include <QtTest>

using S = KMessageService;

namespace {

// The records of a document in cut order.
QList<QJsonObject> recordsOf(const KDocument &doc)
{
    // The selection is not part of the drawing: an open selects its open
    // contours, and a job file does not carry the selected bit back.
    QList<QJsonObject> out;
    for (const KEntityHandle &e : doc.orderedEntities()) {
        QJsonObject record = entityToJson(e);
        record.insert(QStringLiteral("s"), double(quint32(record.value(QStringLiteral("s")).toDouble())
                                                  & ~quint32(KEntity::SelectedState)));
        out << record;
    }
    return out;
}

QJsonObject storedJob(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QCborValue::fromCbor(f.readAll()).toMap().toJsonObject();
}

} // namespace

class TestJobAtStart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void openAtStartThenCloseAndSave();
    void refusedJobAtStartKeepsTheDrawing();

private:
    QTemporaryDir m_dir;
    QString m_job;
    QList<QJsonObject> m_written;
};

void TestJobAtStart::initTestCase()
{
    QVERIFY(QDir::setCurrent(m_dir.path()));
    KActionDispatch::FileDialogs dialogs;
    dialogs.save = [this](const QString &, const QString &, const QString &, QString *selected) {
        if (selected)
            *selected = QStringLiteral("Varnex files (*.vxc)");
        return m_dir.filePath(QStringLiteral("saved.vxc"));
    };
    KActionDispatch::setFileDialogs(dialogs);

    // The job: one entity of each basic kind on layers 1..7 with a lead-in,
    // saved with the settings record and the process parameters.
    KDocument scratch;
    QPainterPath spline;
    spline.moveTo(0, 0);
    spline.cubicTo(5, 10, 15, -10, 20, 0);
    const KEntityList kinds = {makeEntity<KEntityPoint>(1, 1),
                               makeEntity<KEntityLine>(0, 0, 50, 0),
                               makeEntity<KEntityPolyline>(QList<KBulgeVertex>{{0, 0, 0}, {20, 0, 1}, {20, 20, 0}, {0, 0, 0}}),
                               makeEntity<KEntitySpline>(spline),
                               makeEntity<KEntityArc>(10, 10, 5, 0.0, 1.5),
                               makeEntity<KEntityCircle>(40, 40, 8, 0.7, true),
                               makeEntity<KEntityEllipse>(60, 60, 10, 5, 0.4, 0.0, 2 * M_PI)};
    for (int i = 0; i < kinds.size(); ++i) {
        kinds[i]->setLayer(i + 1, false);
        kinds[i]->order = 10 * (kinds.size() - i);
        KCraftMap map;
        LeadCraftInfo lead;
        lead.t = 1;
        lead.ll = 1.0 + i;
        setCraftLeadIn(map, lead);
        kinds[i]->setCraftMap(map);
        scratch.addEntity(kinds[i], false);
    }
    KUserSetting *s = KUserSetting::instance();
    s->setIsCutCube(false);
    s->setLeadInLength(7.25);
    QList<double> speeds = KProcessParameter::instance()->lineSpeed();
    speeds[2] += 3.0;
    KProcessParameter::instance()->setLineSpeed(speeds);
    m_job = m_dir.filePath(QStringLiteral("start.vxc"));
    {
        const KJobExtendsScope scope(false);
        QVERIFY(scratch.writeJobFile(m_job));
    }
    m_written = recordsOf(scratch);
    // Other values in place before the start.
    s->setLeadInLength(1.0);
    speeds[2] -= 3.0;
    KProcessParameter::instance()->setLineSpeed(speeds);
}

void TestJobAtStart::cleanup()
{
    S::stopScripted();
}

void TestJobAtStart::openAtStartThenCloseAndSave()
{
    KUserSetting *s = KUserSetting::instance();
    const double speedBefore = KProcessParameter::instance()->lineSpeed()[2];
    S::setScripted({});
    // What the start-up runs for its command-line argument.
    QVERIFY(KActionDispatch::instance()->openFile(m_job, true, true));
    KDocument *doc = KDocument::currentDocument();
    QCOMPARE(doc->entityCount(), m_written.size());
    QCOMPARE(recordsOf(*doc), m_written);
    QCOMPARE(s->leadInLength(), 7.25);
    QCOMPARE(KProcessParameter::instance()->lineSpeed()[2], speedBefore + 3.0);
    QVERIFY(!s->isChangeEntitys());
    QCOMPARE(s->recentFile().value(0), m_job);

    // An edit, then the close: asked to save, yes, saved where the dialog says.
    const KEntityHandle added = makeEntity<KEntityLine>(100, 100, 120, 100);
    added->order = 99;
    doc->addEntity(added, true);
    QVERIFY(s->isChangeEntitys());
    S::setScripted({S::Yes, S::Ok});
    QVERIFY(KActionDispatch::instance()->ensureToClose());
    const QString saved = m_dir.filePath(QStringLiteral("saved.vxc"));
    QVERIFY(QFileInfo::exists(saved));
    QVERIFY(!s->isChangeEntitys());

    const QJsonObject job = storedJob(saved);
    QCOMPARE(job.value("ents").toArray().size(), m_written.size() + 1);
    QCOMPARE(job.value("extends").toObject().value("leadInLength").toDouble(), 7.25);
    QCOMPARE(job.value("cursePoints").toArray().size(), 20);
    KDocument reread;
    QVERIFY(reread.readJobFile(saved, true, false));
    QCOMPARE(recordsOf(reread), recordsOf(*doc));
    QCOMPARE(recordsOf(reread).mid(0, m_written.size()), m_written);
}

void TestJobAtStart::refusedJobAtStartKeepsTheDrawing()
{
    KDocument *doc = KDocument::currentDocument();
    const KEntityList before = doc->entities();
    QVERIFY(!before.isEmpty());
    const QString bad = m_dir.filePath(QStringLiteral("bad.vxc"));
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QFile source(m_job);
    QVERIFY(source.open(QIODevice::ReadOnly));
    f.write(source.readAll().left(100)); // cut short
    f.close();
    KUserSetting::instance()->setIsChangeEntitys(true);
    S::setScripted({S::Ok});
    QVERIFY(!KActionDispatch::instance()->openFile(bad, true, true));
    QCOMPARE(doc->entities(), before);
    QVERIFY(KUserSetting::instance()->isChangeEntitys());
    QVERIFY(S::asked().size() == 1 && S::asked().first().text.contains(QStringLiteral("打开文件失败")));
}

QTEST_MAIN(TestJobAtStart)
#include "test_jobatstart.moc"

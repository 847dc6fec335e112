// The cut paths of a small job, edge by edge, against the text kept next to
// the test: contours with lead-ins and lead-outs, micro-joints with and
// without re-entry leads, cooling points, over-cut, a hole whose arc lead is
// limited, and an open path with an end gap and corner loops. Any change in
// the assembly order or in one of the pieces shows up as a changed line.
//
// Setting VARNEX_WRITE_GOLDEN=1 writes the current dump over the kept text
// (for a deliberate change, to be read through before it is committed).

#include "entity/kentities.h"

#include "craft/kcraftmap.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <cmath>

namespace {

QString number(double v)
{
    return QString::number(std::abs(v) < 5e-7 ? 0.0 : v, 'f', 6);
}

QStringList dump(const KCutPath &path)
{
    QStringList lines;
    for (const KEdge &e : path) {
        const QString flags = QString::number(e.flags(), 2).rightJustified(9, QLatin1Char('0'));
        if (e.isArc())
            lines << QStringLiteral("  arc  %1 centre %2 %3 radius %4 start %5 sweep %6")
                         .arg(flags, number(e.centre().x()), number(e.centre().y()), number(e.radius()),
                              number(e.startAngle()), number(e.sweep()));
        else
            lines << QStringLiteral("  line %1 %2 %3 -> %4 %5")
                         .arg(flags, number(e.x1()), number(e.y1()), number(e.x2()), number(e.y2()));
    }
    return lines;
}

KEntityHandle entityFrom(const QJsonObject &obj)
{
    KEntityHandle e;
    const QString kind = obj.value(QStringLiteral("kind")).toString();
    if (kind == QLatin1String("circle")) {
        const QJsonArray c = obj.value(QStringLiteral("centre")).toArray();
        e = makeEntity<KEntityCircle>(c.at(0).toDouble(), c.at(1).toDouble(),
                                      obj.value(QStringLiteral("radius")).toDouble(), 0.0,
                                      obj.value(QStringLiteral("clockwise")).toBool());
    } else {
        QList<KBulgeVertex> vertices;
        for (const QJsonValue &v : obj.value(QStringLiteral("vertices")).toArray()) {
            const QJsonArray a = v.toArray();
            vertices.append(KBulgeVertex(a.at(0).toDouble(), a.at(1).toDouble(), a.at(2).toDouble()));
        }
        e = makeEntity<KEntityPolyline>(vertices);
    }
    if (obj.value(QStringLiteral("inner")).toBool()) {
        e->setState(KEntity::NegativeState, true);
        e->edgeChain.setFlag(KEdgeChain::Negative, true);
    }
    KCraftMap craft;
    craftMapFromJson(craft, obj.value(QStringLiteral("craft")).toObject());
    // The two run-time entries the job file does not carry in "craft".
    if (obj.value(QStringLiteral("coolPoints")).toBool())
        setCraftCoolPoint(craft, false);
    if (obj.value(QStringLiteral("pclead")).toBool())
        craft.insert(QStringLiteral("pclead"), QVariant());
    e->setCraftMap(craft);
    return e;
}

} // namespace

class TestCutPathGolden : public QObject
{
    Q_OBJECT

private slots:
    void jobPathsMatchTheKeptText();
};

void TestCutPathGolden::jobPathsMatchTheKeptText()
{
    QFile job(QFINDTESTDATA("data/craftjob.json"));
    QVERIFY(job.open(QIODevice::ReadOnly));
    const QJsonArray entities = QJsonDocument::fromJson(job.readAll()).object().value(QStringLiteral("entities")).toArray();
    QCOMPARE(entities.size(), 3);

    QStringList lines;
    int index = 0;
    for (const QJsonValue &v : entities) {
        const KEntityHandle e = entityFrom(v.toObject());
        const KCutPath &path = e->cutPath();
        lines << QStringLiteral("entity %1: %2 edges, length %3").arg(index++).arg(path.size()).arg(number(path.length()));
        lines << dump(path);
        // The cached path and a fresh one at the same tolerance agree.
        QCOMPARE(e->computeCutPath(0.05), path);
    }
    const QString text = lines.join(QLatin1Char('\n')) + QLatin1Char('\n');

    const QString goldenPath = QFINDTESTDATA("data/craftjob_cutpath.txt");
    if (qEnvironmentVariableIntValue("VARNEX_WRITE_GOLDEN") == 1) {
        const QString target = goldenPath.isEmpty() ? QFINDTESTDATA("data") + QStringLiteral("/craftjob_cutpath.txt")
                                                    : goldenPath;
        QFile out(target);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text.toUtf8());
        QSKIP("golden text written");
    }
    QFile golden(goldenPath);
    QVERIFY2(golden.open(QIODevice::ReadOnly), "data/craftjob_cutpath.txt missing");
    const QStringList expected = QString::fromUtf8(golden.readAll()).split(QLatin1Char('\n'));
    const QStringList got = text.split(QLatin1Char('\n'));
    for (int i = 0; i < std::min(expected.size(), got.size()); ++i)
        QVERIFY2(expected[i] == got[i], qPrintable(QStringLiteral("line %1:\n  kept: %2\n  now:  %3")
                                                       .arg(i + 1)
                                                       .arg(expected[i], got[i])));
    QCOMPARE(got.size(), expected.size());
}

QTEST_GUILESS_MAIN(TestCutPathGolden)
#include "test_cutpathgolden.moc"

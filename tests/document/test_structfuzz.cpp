// Structural fuzz of the drawing readers: random drawings built from the
// pieces that make imports costly or wrong (fan-out and cycles of block
// references, arrays, spline degrees and counts, parameter spans, texts,
// declared counts that lie, stray group codes, files cut short) go through
// both DXF import paths, and random job records (kinds, nesting, numbers of
// every kind, truncated bytes) through the job reader. The drawings are read
// at the importers' own limits, and every entity imported is taken on to its
// cut path, plain and kerf-compensated inwards and outwards by a small and a
// huge distance, so that faults behind the import are reached too. Nothing
// crashes, no case hangs, whatever is built is finite.

#include "dxftestsupport.h"

#include "document/kdocument.h"
#include "document/kdwginterface.h"
#include "document/kdxfimport.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <thread>

using Pairs = QList<QPair<int, QString>>;

namespace {

// A hang guard per case, not a speed goal: a case that reaches the work or
// entity cap of an import builds up to half a million entities and cuts each
// of them nine times.
constexpr qint64 kCaseMs = 60000;
constexpr qint64 kMaxResidentKb = 1024 * 1024;

// Drawings read at the importers' own limits (each cut and compensated), job files.
constexpr int kDrawingCases = 1000;
constexpr int kJobCases = 10000;

// Peak resident memory of the process so far, in kB.
qint64 peakResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

class Generator
{
public:
    explicit Generator(quint32 seed)
        : r(seed)
    {
    }

    int pick(int n) { return int(r.bounded(n)); }
    double real(double low, double high) { return low + r.bounded(high - low); }
    bool chance(int percent) { return pick(100) < percent; }

    // Numbers as a file may hold them: ordinary, huge, tiny, negative, not numbers.
    QString number()
    {
        static const char *const hostile[] = {"0", "-0", "1", "-1", "1e300", "-1e300", "1e12", "1e13", "nan",
                                              "inf", "-inf", "1e-320", "2147483648", "6.283185307179586",
                                              "1000000000", "-2147483649", "99999999999999999999", "", "abc"};
        if (chance(70))
            return QString::number(real(-500.0, 500.0), 'g', 10);
        return QString::fromLatin1(hostile[pick(int(sizeof(hostile) / sizeof(hostile[0])))]);
    }
    QString count()
    {
        static const char *const counts[] = {"0", "1", "2", "3", "4", "7", "-1", "100", "1000", "100000",
                                             "2147483647", "-2147483648", "4294967296", "nan"};
        return chance(60) ? QString::number(pick(5)) : QString::fromLatin1(counts[pick(int(sizeof(counts) / sizeof(counts[0])))]);
    }
    QString span()
    {
        static const char *const spans[] = {"0", "360", "720", "-360", "1e9", "2147483648", "1e300", "nan", "6.2831853",
                                            "12.566", "-1e9", "1e12"};
        return chance(50) ? number() : QString::fromLatin1(spans[pick(int(sizeof(spans) / sizeof(spans[0])))]);
    }

    Pairs point(int x, int y) { return {{10, QString::number(x)}, {20, QString::number(y)}}; }

    Pairs entity(int blocks)
    {
        Pairs p;
        switch (pick(blocks > 0 ? 11 : 10)) {
        case 0:
            p = {{0, "LINE"}, {8, layer()}, {10, number()}, {20, number()}, {11, number()}, {21, number()}};
            break;
        case 1:
            p = {{0, "ARC"}, {8, layer()}, {10, number()}, {20, number()}, {40, number()}, {50, span()}, {51, span()}};
            break;
        case 2:
            p = {{0, "CIRCLE"}, {8, layer()}, {10, number()}, {20, number()}, {40, number()}};
            break;
        case 3:
            p = {{0, "ELLIPSE"}, {8, layer()}, {10, number()}, {20, number()}, {11, number()}, {21, number()},
                 {40, chance(80) ? QString::number(r.bounded(1.0)) : number()}, {41, span()}, {42, span()}};
            break;
        case 4: {
            const int n = pick(8);
            p = {{0, "LWPOLYLINE"}, {8, layer()}, {90, chance(70) ? QString::number(n) : count()}, {70, count()}};
            for (int i = 0; i < n; ++i) {
                p += {10, number()};
                p += {20, number()};
                if (chance(30))
                    p += {42, number()};
            }
            break;
        }
        case 5:
        case 6: {
            static const int degrees[] = {0, 1, 2, 3, 3, 3, 4, 5, 11, 25, 26, 2000, -1};
            const int degree = degrees[pick(int(sizeof(degrees) / sizeof(degrees[0])))];
            const int controls = pick(40);
            const int knots = chance(80) ? std::max(0, controls + degree + 1) : pick(60);
            const bool rational = chance(30);
            p = {{0, "SPLINE"}, {8, layer()}, {70, rational ? "12" : "8"}, {71, QString::number(degree)},
                 {72, chance(85) ? QString::number(std::min(knots, 5000)) : count()},
                 {73, chance(85) ? QString::number(controls) : count()}, {74, "0"}};
            double k = 0;
            for (int i = 0; i < std::min(knots, 5000); ++i) {
                if (chance(85))
                    k += chance(50) ? 0.0 : 1.0;
                else
                    k = real(-10.0, 10.0); // a knot vector that decreases
                p += {40, QString::number(k)};
            }
            for (int i = 0; i < controls; ++i) {
                p += {10, chance(95) ? QString::number(i) : number()};
                p += {20, chance(95) ? QString::number(pick(10)) : number()};
                if (rational)
                    p += qMakePair(41, chance(85) ? QString::number(real(0.1, 2.0)) : number());
            }
            if (controls == 0)
                for (int i = 0, n = pick(6); i < n; ++i) {
                    p += {11, number()};
                    p += {21, number()};
                }
            break;
        }
        case 7:
            if (chance(30))
                p = {{0, "TEXT"}, {8, layer()}, {10, number()}, {20, number()}, {40, chance(70) ? "2.5" : number()},
                     {1, "Ab1"}, {72, count()}, {11, number()}, {21, number()}, {73, count()}};
            else
                p = {{0, "POINT"}, {8, layer()}, {10, number()}, {20, number()}};
            break;
        case 8:
            if (chance(20))
                p = {{0, "MTEXT"}, {8, layer()}, {10, number()}, {20, number()}, {40, chance(70) ? "2.5" : number()},
                     {41, number()}, {71, count()}, {1, "A\\PB"}};
            else
                p = {{0, "POINT"}, {8, layer()}, {10, number()}, {20, number()}};
            break;
        case 9: // a stray group of any code
            p = {{0, "LINE"}, {8, layer()}, {pick(1100), number()}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}};
            break;
        default: // a reference, possibly an array, possibly to a missing block
            p = {{0, "INSERT"}, {8, layer()}, {2, QStringLiteral("B%1").arg(pick(blocks + 1))}, {10, number()},
                 {20, number()}};
            if (chance(40))
                p += Pairs{{41, number()}, {42, number()}, {50, span()}};
            if (chance(40))
                p += Pairs{{70, count()}, {71, count()}, {44, number()}, {45, number()}};
            break;
        }
        return p;
    }

    QString layer()
    {
        static const char *const names[] = {"0", "A", "B", "\xb2\xe3", "\xff", ""};
        return QString::fromLatin1(names[pick(int(sizeof(names) / sizeof(names[0])))]);
    }

    QByteArray drawing()
    {
        const int blocks = pick(7);
        Pairs p{{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1015"}, {0, "ENDSEC"}};
        if (blocks > 0) {
            p += {{0, "SECTION"}, {2, "BLOCKS"}};
            for (int b = 0; b < blocks; ++b) {
                p += {{0, "BLOCK"}, {8, "0"}, {2, QStringLiteral("B%1").arg(b)}, {70, "0"}, {10, number()},
                      {20, number()}};
                // Fan-out: many references to other blocks (cycles included).
                const int items = chance(30) ? pick(16) : pick(4);
                for (int i = 0; i < items; ++i)
                    p += chance(40) ? Pairs{{0, "INSERT"}, {8, "0"}, {2, QStringLiteral("B%1").arg(pick(blocks))},
                                            {10, QString::number(i)}, {20, "0"}, {70, count()}, {71, count()},
                                            {44, "1"}, {45, "1"}}
                                    : entity(blocks);
                p += {{0, "ENDBLK"}};
            }
            p += {{0, "ENDSEC"}};
        }
        p += {{0, "SECTION"}, {2, "ENTITIES"}};
        for (int i = 0, n = 1 + pick(12); i < n; ++i)
            p += entity(blocks);
        p += {{0, "ENDSEC"}, {0, "EOF"}};
        QByteArray bytes = DxfTest::groups(p);
        if (chance(10)) // cut short anywhere
            bytes.truncate(pick(bytes.size() + 1));
        if (chance(5)) // a repeated run of lines
            bytes.insert(pick(bytes.size() + 1), bytes.mid(pick(bytes.size() + 1), pick(400)));
        return bytes;
    }

    // ---- job records ----
    QCborValue jobNumber()
    {
        static const double hostile[] = {0.0, -0.0, 1e300, -1e300, 2147483648.0, 1e12, 1e13, 1e9,
                                         std::numeric_limits<double>::quiet_NaN(),
                                         std::numeric_limits<double>::infinity(), -1.0, 6.283185307179586};
        if (chance(75))
            return real(-500.0, 500.0);
        if (chance(10))
            return QCborValue(QStringLiteral("x"));
        return hostile[pick(int(sizeof(hostile) / sizeof(hostile[0])))];
    }
    QCborMap record(int depth)
    {
        static const int kinds[] = {0, 1, 2, 3, 4, 5, 6, 6, 7, 7, 8, 9, 10, 11, 12, 13, -1, 2147483647};
        const int kind = kinds[pick(int(sizeof(kinds) / sizeof(kinds[0])))];
        QCborMap m;
        m.insert(QStringLiteral("t"), kind);
        QCborArray d;
        if ((kind == 7 || kind == 11 || kind == 13) && depth < 80) {
            const int n = depth > 3 ? pick(2) : pick(4);
            QCborArray parts;
            for (int i = 0; i < n; ++i)
                parts.append(record(depth + 1));
            if (kind == 7) {
                if (chance(20)) {
                    QCborMap both;
                    both.insert(QStringLiteral("ents"), parts);
                    both.insert(QStringLiteral("shadows"), parts);
                    d.append(both);
                } else {
                    d = parts;
                }
            } else if (kind == 11) {
                QCborMap h;
                h.insert(QStringLiteral("bounds"), parts);
                d.append(h);
            } else {
                QCborMap c;
                if (chance(70))
                    c.insert(QStringLiteral("entity"), record(depth + 1));
                c.insert(QStringLiteral("children"), parts);
                d.append(c);
            }
        } else if (kind == 9) {
            QCborMap text;
            text.insert(QStringLiteral("text"), QStringLiteral("Ab"));
            text.insert(QStringLiteral("charHeight"), jobNumber());
            text.insert(QStringLiteral("x"), jobNumber());
            text.insert(QStringLiteral("y"), jobNumber());
            d.append(text);
            d.append(QCborMap());
        } else {
            for (int i = 0, n = pick(12); i < n; ++i)
                d.append(jobNumber());
        }
        m.insert(QStringLiteral("d"), d);
        if (chance(30))
            m.insert(QStringLiteral("s"), jobNumber());
        return m;
    }
    QByteArray job()
    {
        QCborArray ents;
        for (int i = 0, n = pick(10); i < n; ++i)
            ents.append(record(chance(5) ? 70 : 0));
        QCborMap top;
        top.insert(QStringLiteral("ents"), ents);
        QByteArray bytes = QCborValue(top).toCbor();
        if (chance(10))
            bytes.truncate(pick(bytes.size() + 1));
        return bytes;
    }

private:
    QRandomGenerator r;
};

// Empty when every entity has finite extents, else what the first other one is.
QString unfinite(const KEntityList &entities)
{
    for (const KEntityHandle &e : entities)
        if (!std::isfinite(e->minX) || !std::isfinite(e->minY) || !std::isfinite(e->maxX) || !std::isfinite(e->maxY)) {
            QStringList params;
            for (double v : e->params())
                params << QString::number(v);
            return QStringLiteral("kind %1 (%2) extents %3 %4 %5 %6")
                .arg(int(e->type()))
                .arg(params.join(' '))
                .arg(e->minX)
                .arg(e->minY)
                .arg(e->maxX)
                .arg(e->maxY);
        }
    return QString();
}

// The hang guard: a case that runs past kCaseMs is kept for a look and the
// program stops there, since a case stuck in a loop never returns to be
// timed.
class Watchdog
{
public:
    Watchdog()
        : m_thread([this] { run(); })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    // A new case starts (its bytes kept for the report); stage tells what is being done.
    void start(const QByteArray &content, const char *name)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_content = content;
        m_name = name;
        m_entity = -1;
        m_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCaseMs);
        m_armed = true;
        m_wake.notify_all();
    }
    // The entity being cut, and its compensation (0: the plain cut path).
    void stage(int entity, int kind, double l, bool round)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entity = entity;
        m_kind = kind;
        m_l = l;
        m_round = round;
    }
    void stop()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_armed = false;
    }

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_quit = false;
    bool m_armed = false;
    std::chrono::steady_clock::time_point m_deadline;
    QByteArray m_content;
    const char *m_name = "";
    int m_entity = -1;
    int m_kind = -1;
    double m_l = 0.0;
    bool m_round = false;
    std::thread m_thread;
};

Watchdog *watchdog()
{
    static Watchdog dog;
    return &dog;
}

// Arms the watchdog for one case, and disarms it however the case ends.
struct GuardedCase
{
    GuardedCase(const QByteArray &content, const char *name) { watchdog()->start(content, name); }
    ~GuardedCase() { watchdog()->stop(); }
    GuardedCase(const GuardedCase &) = delete;
    GuardedCase &operator=(const GuardedCase &) = delete;
};

// Keeps a failing case for a look: its path, to go into the failure message.
QString keepCase(const QByteArray &content, const char *name)
{
    const QString path = QDir::temp().filePath(QStringLiteral("varnex-structfuzz-%1").arg(QLatin1String(name)));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    return path;
}

void Watchdog::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_quit) {
        if (!m_armed) {
            m_wake.wait(lock);
            continue;
        }
        if (m_wake.wait_until(lock, m_deadline) == std::cv_status::timeout && m_armed && !m_quit
            && std::chrono::steady_clock::now() >= m_deadline) {
            const QString path = keepCase(m_content, m_name);
            std::fprintf(stderr,
                         "FAIL: a case ran past %lld ms (%s, entity %d of kind %d compensated by %g%s), kept in %s\n",
                         static_cast<long long>(kCaseMs), m_entity < 0 ? "reading" : "cutting", m_entity, m_kind, m_l,
                         m_round ? " round" : "", qPrintable(path));
            std::fflush(stderr);
            std::abort();
        }
    }
}

} // namespace

class TestStructFuzz : public QObject
{
    Q_OBJECT

private slots:
    void normalImport();
    void quickImport();
    void jobReader();
    void hugeDenseContourCuts_data();
    void hugeDenseContourCuts();
    void memoryStaysBounded();
};

void TestStructFuzz::normalImport()
{
    Generator g(0x5eed01);
    QElapsedTimer timer;
    for (int round = 0; round < kDrawingCases; ++round) {
        const QByteArray content = g.drawing();
        timer.start();
        const GuardedCase guarded(content, "normal.dxf");
        KDxfImport importer;
        importer.setCodec("GBK");
        QString error;
        const bool ok = importer.readContent(content, &error);
        KEntityList entities;
        importer.addEntities([](const QString &) { return 1; }, [&](const KEntityHandle &e) { entities.append(e); },
                             true);
        if (timer.elapsed() >= kCaseMs)
            QFAIL(qPrintable(QStringLiteral("round %1: %2 ms, %3").arg(round).arg(timer.elapsed()).arg(keepCase(content, "normal.dxf"))));
        QVERIFY2(ok || !error.isEmpty(), qPrintable(QString::number(round)));
        QVERIFY2(unfinite(entities).isEmpty(), qPrintable(QString::number(round) + ": " + unfinite(entities)));
        const QString fault = DxfTest::cutPathFault(entities, [](int index, int kind, double l, bool round) { watchdog()->stage(index, kind, l, round); });
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("round %1: %2, %3").arg(round).arg(fault, keepCase(content, "normal.dxf"))));
        if (timer.elapsed() >= kCaseMs)
            QFAIL(qPrintable(QStringLiteral("round %1: %2 ms with the cut paths, %3").arg(round).arg(timer.elapsed()).arg(keepCase(content, "normal.dxf"))));
    }
}

void TestStructFuzz::quickImport()
{
    Generator g(0x5eed02);
    QElapsedTimer timer;
    for (int round = 0; round < kDrawingCases; ++round) {
        const QByteArray content = g.drawing();
        timer.start();
        const GuardedCase guarded(content, "quick.dxf");
        dx_ifaceData store;
        KDwgInteface reader;
        const bool ok = reader.readContent(content, &store);
        const KEntityList entities = ok ? reader.toEntities(QPointF(1500, 750)) : KEntityList();
        if (timer.elapsed() >= kCaseMs)
            QFAIL(qPrintable(QStringLiteral("round %1: %2 ms, %3").arg(round).arg(timer.elapsed()).arg(keepCase(content, "quick.dxf"))));
        QVERIFY2(!reader.refused() || entities.isEmpty(), qPrintable(QString::number(round)));
        QVERIFY2(unfinite(entities).isEmpty(), qPrintable(QString::number(round) + ": " + unfinite(entities)));
        const QString fault = DxfTest::cutPathFault(entities, [](int index, int kind, double l, bool round) { watchdog()->stage(index, kind, l, round); });
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("round %1: %2, %3").arg(round).arg(fault, keepCase(content, "quick.dxf"))));
        if (timer.elapsed() >= kCaseMs)
            QFAIL(qPrintable(QStringLiteral("round %1: %2 ms with the cut paths, %3").arg(round).arg(timer.elapsed()).arg(keepCase(content, "quick.dxf"))));
    }
}

void TestStructFuzz::jobReader()
{
    Generator g(0x5eed03);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fuzz.vxc"));
    QElapsedTimer timer;
    KDocument document;
    for (int round = 0; round < kJobCases; ++round) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QByteArray job = g.job();
        file.write(job);
        file.close();
        timer.start();
        document.readJobFile(path, true, false);
        if (timer.elapsed() >= kCaseMs)
            QFAIL(qPrintable(QStringLiteral("round %1: %2 ms, %3").arg(round).arg(timer.elapsed()).arg(keepCase(job, "job.vxc"))));
        QVERIFY2(unfinite(document.entities()).isEmpty(), qPrintable(QString::number(round) + ": " + unfinite(document.entities())));
    }
}

// Closed polylines of huge arcs sample to some hundred thousand points: two
// nearly full arcs of tens of metres turning opposite ways and crossing each
// other, and a nearly full arc of 115 m whose gap a half circle of half a
// metre closes (in a drawing of the fuzz, among hostile entities; its grow by
// a metre with square corners took a minute and a half). Every cut of every
// entity, square corners too, is made within the bound of one fuzz case.
void TestStructFuzz::hugeDenseContourCuts_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("crossing arcs of 67 and 95 m") << QStringLiteral("data/huge-crossing-arcs.dxf");
    QTest::newRow("arc of 115 m closed by a half circle") << QStringLiteral("data/fuzz-huge-arc-half-circle.dxf");
}

void TestStructFuzz::hugeDenseContourCuts()
{
    QFETCH(QString, file);
    const QString path = QFINDTESTDATA(file);
    QVERIFY(!path.isEmpty());
    QFile in(path);
    QVERIFY(in.open(QIODevice::ReadOnly));
    const QByteArray content = in.readAll();
    QElapsedTimer timer;
    timer.start();
    KDxfImport importer;
    QString error;
    QVERIFY2(importer.readContent(content, &error), qPrintable(error));
    KEntityList entities;
    importer.addEntities([](const QString &) { return 1; }, [&](const KEntityHandle &e) { entities.append(e); }, true);
    QVERIFY(std::any_of(entities.begin(), entities.end(),
                        [](const KEntityHandle &e) { return e->cutPath().length() > 5e5; }));
    const QString fault = DxfTest::cutPathFault(entities);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY2(timer.elapsed() < kCaseMs, qPrintable(QStringLiteral("%1 ms").arg(timer.elapsed())));
}

void TestStructFuzz::memoryStaysBounded()
{
    const qint64 peak = peakResidentKb();
    QVERIFY2(peak < kMaxResidentKb, qPrintable(QStringLiteral("%1 kB").arg(peak)));
}

QTEST_MAIN(TestStructFuzz)
#include "test_structfuzz.moc"

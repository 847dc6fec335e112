// DXF text rendering into outlines against Qt's own outline of the same
// characters (QPainterPath::addText), in one run.
//
//   cmake --build <build> --target bench_text
//   QT_QPA_PLATFORM=offscreen <build>/bin/bench_text
//
// Mtext: 10^4 MTEXT records of 200 characters each (words, height and font
// codes, a stack, line breaks, word wrap). Text: 10^4 single-line TEXT
// records of 12 to 20 characters with %% codes. The references outline the
// plain characters of the same strings with addText at the same font. Time
// per entity is the reported time (one iteration = one entity).

#include "document/kdxftextrender.h"

#include <benchmark/benchmark.h>

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainterPath>
#include <QRandomGenerator>

namespace {

QString family()
{
    static const QString f = [] {
        const int id = QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QStringLiteral("DejaVu Sans") : families.first();
    }();
    return f;
}

QString word(QRandomGenerator &rng)
{
    QString w;
    const int n = 2 + int(rng.bounded(7));
    for (int i = 0; i < n; ++i)
        w += QChar('a' + int(rng.bounded(26)));
    return w;
}

const QStringList &mtexts()
{
    static const QStringList list = [] {
        QRandomGenerator rng(7);
        QStringList out;
        for (int i = 0; i < 10000; ++i) {
            QString s;
            while (s.size() < 200) {
                switch (rng.bounded(12)) {
                case 0: s += "\\P"; break;
                case 1: s += "{\\H1.5x;" + word(rng) + "}"; break;
                case 2: s += "\\S1^2;"; break;
                case 3: s += "{\\f" + family() + "|b1|i0;" + word(rng) + "}"; break;
                default: s += word(rng); break;
                }
                s += ' ';
            }
            out << s.left(200);
        }
        return out;
    }();
    return list;
}

const QStringList &texts()
{
    static const QStringList list = [] {
        QRandomGenerator rng(11);
        QStringList out;
        for (int i = 0; i < 10000; ++i)
            out << QString("%%c%1 %2 %3%%d").arg(rng.bounded(1000)).arg(word(rng)).arg(word(rng));
        return out;
    }();
    return list;
}

QString plain(const QString &s)
{
    QString p = s;
    p.remove(QRegularExpression("\\\\[A-Za-z][^;]*;|\\\\P|[{}]|%%"));
    return p;
}

void Mtext(benchmark::State &state)
{
    const QStringList &list = mtexts();
    int i = 0;
    for (auto _ : state) {
        KTextBaseData d(QPointF(), QPointF(10, 10), 2.5, 60.0, 0, 0, 1, 2, 1.0, list[i++ % list.size()], family(),
                        false, false, 0.3, false);
        benchmark::DoNotOptimize(d.painterPaths());
    }
}

void outlineReference(benchmark::State &state, const QStringList &source)
{
    QStringList list;
    for (const QString &s : source)
        list << plain(s);
    QFont font(family());
    font.setPointSizeF(100);
    int i = 0;
    for (auto _ : state) {
        QPainterPath path;
        path.addText(QPointF(), font, list[i++ % list.size()]);
        benchmark::DoNotOptimize(path.elementCount());
    }
}

void Text(benchmark::State &state)
{
    const QStringList &list = texts();
    int i = 0;
    for (auto _ : state) {
        KTextBaseData d(QPointF(), QPointF(10, 10), 2.5, 0.0, 2, 1, 1, 2, 1.0, list[i++ % list.size()], family(),
                        false, false, 0.0, true);
        benchmark::DoNotOptimize(d.painterPaths());
    }
}

void MtextReference(benchmark::State &state)
{
    outlineReference(state, mtexts());
}

void TextReference(benchmark::State &state)
{
    outlineReference(state, texts());
}

BENCHMARK(Mtext)->Iterations(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(MtextReference)->Iterations(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Text)->Iterations(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(TextReference)->Iterations(10000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

#include "kgdataimport.h"

#include <QIODevice>
#include <QRegularExpression>
#include <QTextStream>

#include <cmath>

namespace {

// Beyond this an entity refuses its defining values.
constexpr double kRange = 1e12;

bool usable(double v) { return std::isfinite(v) && std::fabs(v) <= kRange; }

} // namespace

KGDataTrack readGDataTrack(QIODevice &device)
{
    KGDataTrack track;
    QTextStream in(&device);
    if (in.atEnd())
        return track;
    track.header = in.readLine();
    // "G01 X%lf Y%lf": the numbers as a C reader takes them, infinities and
    // NaN included (they are refused below); what follows the Y value is not
    // looked at.
    static const QString number =
        QStringLiteral("([-+]?(?:(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?|[iI][nN][fF](?:[iI][nN][iI][tT][yY])?|[nN][aA][nN]))");
    static const QRegularExpression move(QStringLiteral("^G01\\s*X\\s*") + number + QStringLiteral("(?:\\s*Y\\s*") + number
                                         + QStringLiteral(")?"));
    double x = 0.0;
    double y = 0.0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.trimmed().isEmpty())
            continue;
        const QRegularExpressionMatch m = move.match(line);
        if (!m.hasMatch()) {
            ++track.skippedLines;
            continue;
        }
        bool okX = false;
        const double nx = m.captured(1).toDouble(&okX);
        double ny = y;
        bool okY = true;
        if (m.capturedLength(2) > 0)
            ny = m.captured(2).toDouble(&okY);
        if (!okX || !okY || !usable(nx) || !usable(ny)) {
            ++track.skippedLines;
            continue;
        }
        x = nx;
        y = ny;
        track.vertices.append(KBulgeVertex(x, y, 0.0));
    }
    return track;
}

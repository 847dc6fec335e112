/*
 * Turns the measured sides and diagonals of a test piece into the inverse of the machine's shear.
 * One axis is tilted by the corner angle, the measurements are checked, and only then is the
 * matrix inverted and marked valid. A proper correction can also be the identity, so only the
 * valid flag tells success from failure.
 */
#include "ksquareness.h"

#include "kentityviewlink.h"

#include <QDebug>
#include <QtMath>

#include <cmath>

KSquarenessCorrection verticalCorrection(bool correctionType, double ab, double ac, double l1, double l2)
{
    KSquarenessCorrection result;
    const double f = l1 / 2.0, g = l2 / 2.0;
    // The law of cosines gives the angle at A between AB and the diagonal, which is doubled. With
    // ab = 100 and l1 = l2 = 141.42 the cosine is 0.7071, so alpha is 90 degrees and both branches
    // build the identity.
    const double alpha = 2.0 * std::acos((f * f + ab * ab - g * g) / (2.0 * f * ab));
    QTransform m;
    if (correctionType) {
        qInfo().noquote() << QStringLiteral("垂直校正角度: ") + QString::number(alpha * 57.29577951308232);
        m.setMatrix(1.0, 0.0, 0.0, std::cos(alpha), std::sin(alpha), 0.0, 0.0, 0.0, 1.0);
    } else {
        const double beta = M_PI_2 - alpha;
        qInfo().noquote() << QStringLiteral("垂直校正角度: ") + QString::number(beta * 57.29577951308232);
        m.setMatrix(std::cos(beta), std::sin(beta), 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0);
    }
    const double e = 0.01;
    // Written so that a measurement that is not a number fails every test.
    const bool closes = f + ab > g + e && g + ab > f + e && f + g > ab + e && f + ac > g + e && g + ac > f + e
                        && f + g > ac + e && ab + ac > l2 + e && ab + l2 > ac + e && ac + l2 > ab + e
                        && std::isfinite(alpha);
    if (!closes) {
        KEntityViewLink::notifyMainViewWarning(QStringLiteral("垂直校正设置错误"), 1);
        qWarning().noquote() << QStringLiteral("垂直校正设置错误");
        return result;
    }
    bool invertible = false;
    // The matrix describes the skew of the machine, so the drawing needs its inverse.
    const QTransform inverse = m.inverted(&invertible);
    if (!invertible) {
        KEntityViewLink::notifyMainViewWarning(QStringLiteral("垂直校正设置错误，无法切割"), 1);
        qWarning().noquote() << QStringLiteral("垂直校正设置错误，无法切割");
        return result;
    }
    result.transform = inverse;
    result.valid = true;
    return result;
}

QTransform verticalCorrectionTransform(bool correctionType, double ab, double ac, double l1, double l2)
{
    return verticalCorrection(correctionType, ab, ac, l1, l2).transform;
}

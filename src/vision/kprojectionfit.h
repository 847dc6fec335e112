#pragma once

#include <QObject>
#include <QPointF>

#include <gmpxx.h>

#include <vector>

// The sheet transform fitted from expected mark positions (from) to measured
// ones (to). Four to twenty pairs: the perspective transform
//   X = (h0 x + h1 y + h2) / (h6 x + h7 y + 1), Y = (h3 x + h4 y + h5) / (h6 x + h7 y + 1)
// of the four-pair combination whose transform reproduces all pairs with the
// smallest deviation sum, solved and evaluated in multi-precision floats. Two
// pairs: a rigid turn and offset. The model keeps the last fit; a failed fit
// maps nothing.
class KProjectionFit
{
public:
    enum FitStatus {
        Fitted = 0,
        TooFew = 1,     // 0, 1 or 3 pairs; a two-pair fit with coincident points
        TooMany = 2,    // more than 20 pairs
        Collinear = 3,  // every four-pair combination holds three collinear points
        Deviation = 4,  // no combination came below the deviation limit
        BadInput = 5,   // a coordinate that is not finite, or no point data
    };
    static constexpr int kMaxPairs = 20;
    static constexpr int kMinPrecision = 64;
    static constexpr int kMaxPrecision = 1 << 16;

    KProjectionFit();

    // precisionBits is brought into kMinPrecision..kMaxPrecision.
    int fit(int count, const QPointF *from, const QPointF *to, double deviationLimit, int precisionBits);
    // Maps (x, y) through the last fit. False, X and Y untouched, when the last
    // fit failed or x or y is not finite.
    bool mapPoint(double x, double y, double &X, double &Y) const;

    int status() const { return m_status; }
    bool isValid() const { return m_valid; }
    bool isRigid() const { return m_rigid; }
    double bestDeviation() const { return m_bestDeviation; }
    int improvements() const { return m_improvements; }
    double rigidAngle() const { return m_rigidAngle; }
    QPointF rigidOffset() const { return QPointF(m_offsetX, m_offsetY); }
    // h0..h7 of the best transform, as doubles.
    std::vector<double> coefficients() const;

    static bool isCollinear(const QPointF &a, const QPointF &b, const QPointF &c);

private:
    bool solveRigid();
    bool solveCandidate(const int idx[4]);
    void evaluateCandidate();

    std::vector<QPointF> m_from;
    std::vector<QPointF> m_to;
    mpf_class m_best[8];
    mpf_class m_candidate[8];
    double m_bestDeviation = 0;
    int m_count = 0;
    int m_improvements = 0;
    int m_status = Fitted;
    bool m_usable = false;
    int m_precision = 2000;
    bool m_rigid = false;
    double m_rigidAngle = 0, m_offsetX = 0, m_offsetY = 0;
    bool m_valid = false;
};

// The process-wide projection model the vision view fits and the cutting
// side maps through.
class KCProjection : public QObject
{
    Q_OBJECT
public:
    static KCProjection *instance();
    KProjectionFit fit;
};

/*
 * Locates a mark in an 8-bit grey camera frame and reports its position, size and angle in frame
 * pixels. identify() picks the method: plain geometry for the image centre, a Hough search for a
 * line, and template matching for circle, cross and model. Matching thresholds a centred window,
 * turns its contours into a distance map, slides the template's outline points over it, refines
 * the best placement and accepts it only if enough points lie on contours. Templates and working
 * images are members reused between calls, so one object carries state from search to search.
 * Model searches need setModel() first.
 */
#include "krecognizer.h"

#include <QDebug>

#include <opencv2/imgproc.hpp>

#include <cfloat>
#include <cmath>

namespace {

// Half-degree steps from -8 to +8 degrees: 16 / 0.5 + 1 = 33. Index 16 is the unturned template,
// which refineCross() and the model's rotation pass start from, so the count must stay odd and
// match the step in rotations().
constexpr int kVariants = 33;
// Grey levels between the darkest and brightest smoothed pixel below which a
// window counts as showing nothing.
constexpr double kMinContrast = 24.0;

// The search window of the frame, smoothed and thresholded into *out;
// *smooth is the working copy (both keep their memory between calls).
bool windowOf(const cv::Mat &frame, const KRecognizer::Params &p, cv::Mat *out, int *x0, int *y0,
              cv::Mat *smooth)
{
    if (frame.empty() || frame.type() != CV_8UC1)
        return false;
    // Written as negated ranges so that NaN is rejected as well. The window is centred: a 640
    // pixel wide frame with rangeW 0.5 gives x0 = 160 and a width of 320.
    if (!(p.rangeW > 0.0 && p.rangeW <= 1.0) || !(p.rangeH > 0.0 && p.rangeH <= 1.0))
        return false;
    *x0 = int((1.0 - p.rangeW) * frame.cols * 0.5);
    *y0 = int((1.0 - p.rangeH) * frame.rows * 0.5);
    const int w = int(frame.cols * p.rangeW);
    const int h = int(frame.rows * p.rangeH);
    if (w < 1 || h < 1)
        return false;
    cv::Mat &win = *smooth;
    // The copy keeps the blur from writing into the caller's frame.
    frame(cv::Rect(*x0, *y0, w, h)).copyTo(win);
    cv::blur(win, win, cv::Size(7, 7));
    // A window without a mark (a plain sheet, a cleared frame) has only its
    // noise to split: Otsu's threshold would cut the noise into random blobs
    // that the template search then "finds". Too little contrast: no contours.
    double lo = 0, hi = 0;
    cv::minMaxLoc(win, &lo, &hi);
    if (hi - lo < kMinContrast)
        return false;
    // With the Otsu flag the given threshold of 0 is ignored and the level is chosen from the
    // window's own histogram.
    cv::threshold(win, *out, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    return true;
}

// Pixel sizes from millimetres; -1 when not a usable number.
int pixels(double mm, double ppmm)
{
    // The result is cut, not rounded: 2 mm at 12.7 pixels per millimetre gives 25. The upper bound
    // also limits the template pictures, whose sides have this length.
    const double v = mm * ppmm;
    if (!std::isfinite(v) || v < 0.0 || v > 4096.0)
        return -1;
    return int(v);
}

// Keeps the number and order of the points, though rounding can put two of them on the same pixel.
// The scoring code relies on the equal count.
std::vector<cv::Point> rotated(const std::vector<cv::Point> &pts, cv::Point centre, double angle, double scale)
{
    const cv::Mat m = cv::getRotationMatrix2D(cv::Point2f(float(centre.x), float(centre.y)), angle, scale);
    const double a = m.at<double>(0, 0), b = m.at<double>(0, 1), c = m.at<double>(0, 2);
    const double d = m.at<double>(1, 0), e = m.at<double>(1, 1), f = m.at<double>(1, 2);
    std::vector<cv::Point> out;
    out.reserve(pts.size());
    for (const cv::Point &q : pts)
        out.emplace_back(int(std::lround(a * q.x + b * q.y + c)), int(std::lround(d * q.x + e * q.y + f)));
    return out;
}

void shuffle(std::vector<cv::Point> &pts)
{
    if (pts.size() < 2)
        return;
    // A fixed seed gives the same order for the same template, so results repeat. Mixing the
    // outline lets the coarse search meet a badly placed point early and give up on that
    // placement.
    cv::RNG rng(0x5eed);
    cv::randShuffle(pts, 1.0, &rng);
}

// Index i stands for the angle i * 0.5 - 8, so 0 is -8 degrees, 16 is 0 and 32 is +8.
// findTemplate() turns the index back into degrees with the same relation.
std::vector<std::vector<cv::Point>> rotations(const std::vector<cv::Point> &pts, cv::Point centre)
{
    std::vector<std::vector<cv::Point>> out;
    for (int i = 0; i < kVariants; ++i)
        out.push_back(rotated(pts, centre, i * 0.5 - 8.0, 1.0));
    return out;
}

// Sum of squared deviations of the map values under pts + o; false when a
// point falls outside.
bool variance(const cv::Mat &dist, const std::vector<cv::Point> &pts, cv::Point o, double *sum)
{
    if (pts.empty())
        return false;
    std::vector<float> v;
    v.reserve(pts.size());
    double mean = 0;
    for (const cv::Point &q : pts) {
        const int x = q.x + o.x, y = q.y + o.y;
        if (x < 0 || y < 0 || x >= dist.cols || y >= dist.rows)
            return false;
        v.push_back(dist.at<float>(y, x));
        mean += v.back();
    }
    // A low sum means that the distances are alike, not that they are small: 2, 2, 2 gives 0,
    // while 0, 0, 3 has mean 1 and gives 1 + 1 + 4 = 6. It is not divided by the count, so only
    // point sets of equal size compare.
    mean /= double(v.size());
    double s = 0;
    for (float f : v)
        s += (f - mean) * (f - mean);
    *sum = s;
    return true;
}

// Distance-map value at a point between pixels (bilinear); false outside.
inline bool sample(const cv::Mat &dist, double x, double y, double *value)
{
    if (!(x >= 0.0 && y >= 0.0 && x <= dist.cols - 1.0 && y <= dist.rows - 1.0))
        return false;
    // The left column stops at cols - 2 so that its right neighbour exists. With 10 columns, x = 9
    // uses column 8 with fx = 1 and so reads column 9. A map one column wide uses column 0 twice.
    const int x0 = std::min(int(x), dist.cols - 2 < 0 ? 0 : dist.cols - 2);
    const int y0 = std::min(int(y), dist.rows - 2 < 0 ? 0 : dist.rows - 2);
    const int x1 = std::min(x0 + 1, dist.cols - 1), y1 = std::min(y0 + 1, dist.rows - 1);
    const double fx = x - x0, fy = y - y0;
    const double top = dist.at<float>(y0, x0) * (1 - fx) + dist.at<float>(y0, x1) * fx;
    const double bottom = dist.at<float>(y1, x0) * (1 - fx) + dist.at<float>(y1, x1) * fx;
    *value = top * (1 - fy) + bottom * fy;
    return true;
}

// Placement of the cross after the coarse search. The coarse search scores
// a placement by its worst point and the variance passes by how alike its
// distances are, so the turn they settle on can lie degrees off (a template
// turned against straight arms keeps its distances alike) and the position a
// pixel or two aside. Here a placement is scored by the mean squared
// distance-map value under the template's points, turned without rounding
// and read between pixels: first every variant's turn (the half-degree grid
// of -8 to +8 degrees) at shifts of up to kShift pixels around the coarse
// position, then turns in steps of kFineStep within half a grid step of the
// best one at shifts of up to one pixel around its position. The cheapest
// placement wins; false when every placement leaves the window.
constexpr int kShift = 1;
constexpr double kFineStep = 0.1;

// The cheapest placement of the template turned by `angle` at shifts of up
// to `shift` pixels around `around`; updates *bestCost, *offset and *best.
void placeTurned(const cv::Mat &dist, const std::vector<cv::Point> &upright, cv::Point centre, double angle,
                 cv::Point around, int shift, double *bestCost, cv::Point *offset, double *best)
{
    const cv::Mat m = cv::getRotationMatrix2D(cv::Point2f(float(centre.x), float(centre.y)), angle, 1.0);
    const double m00 = m.at<double>(0, 0), m01 = m.at<double>(0, 1), m02 = m.at<double>(0, 2);
    const double m10 = m.at<double>(1, 0), m11 = m.at<double>(1, 1), m12 = m.at<double>(1, 2);
    std::vector<cv::Point2d> turned;
    turned.reserve(upright.size());
    for (const cv::Point &q : upright)
        turned.emplace_back(m00 * q.x + m01 * q.y + m02, m10 * q.x + m11 * q.y + m12);
    const double n = double(turned.size());
    for (int dy = -shift; dy <= shift; ++dy) {
        for (int dx = -shift; dx <= shift; ++dx) {
            const double ox = around.x + dx, oy = around.y + dy;
            double sum = 0;
            bool inside = true;
            for (const cv::Point2d &q : turned) {
                double d;
                if (!sample(dist, q.x + ox, q.y + oy, &d)) {
                    inside = false;
                    break;
                }
                sum += d * d;
                // The sum can only grow, so a placement that has reached the best cost is dropped
                // early. bestCost is a mean, hence the factor n; while it is still DBL_MAX the
                // product overflows to infinity and the first placement inside the window can win.
                if (sum >= *bestCost * n)
                    break;
            }
            if (!inside || !(sum < *bestCost * n))
                continue;
            *bestCost = sum / n;
            *offset = cv::Point(int(ox), int(oy));
            *best = angle;
        }
    }
}

bool refineCross(const cv::Mat &dist, const std::vector<cv::Point> &upright, cv::Point centre, cv::Point *offset,
                 double *angle)
{
    // The cost stays at DBL_MAX only if no placement fitted inside the map; the caller's offset
    // and angle are then left as they were.
    double cost = DBL_MAX;
    cv::Point o = *offset;
    double a = *angle;
    for (int i = 0; i < kVariants; ++i)
        placeTurned(dist, upright, centre, i * 0.5 - 8.0, *offset, kShift, &cost, &o, &a);
    if (cost == DBL_MAX)
        return false;
    // placeTurned() moves o and a as it finds better placements, so the fine pass works from fixed
    // copies; otherwise its search range would drift along.
    const cv::Point coarseO = o;
    const double coarseA = a;
    for (int i = -4; i <= 4; ++i) {
        const double t = coarseA + i * kFineStep;
        // Turns outside the -8 to +8 range are left out: around a best turn of 8 degrees only 7.6
        // to 7.9 are tried.
        if (i != 0 && t >= -8.0 - 1e-9 && t <= 8.0 + 1e-9)
            placeTurned(dist, upright, centre, t, coarseO, 1, &cost, &o, &a);
    }
    *offset = o;
    *angle = a;
    return true;
}

} // namespace

// Only stores the points; the template is built at the next model search. The last point is taken
// as the centre of rotation, not as part of the outline.
void KRecognizer::setModel(const std::string &name, const std::vector<cv::Point> &points)
{
    m_modelName = name;
    m_modelPoints = points;
    m_modelDirty = true;
}

void KRecognizer::circleFromThreePoints(const QPointF &a, const QPointF &b, const QPointF &c, QPointF *centre,
                                        double *radius)
{
    const double x1 = a.x(), y1 = a.y(), x2 = b.x(), y2 = b.y(), x3 = c.x(), y3 = c.y();
    // g is twice the signed area of the triangle and the common divisor of the two bisector
    // equations. For (0,0), (2,0), (0,2) it is -4, h and l are both -2, and the centre comes out
    // as (1,1).
    const double g = (x1 - x3) * (y1 - y2) - (y1 - y3) * (x1 - x2);
    // Coincident or nearly collinear points have no usable circle, and the negated test catches
    // NaN too. Callers recognise the case by the radius of -1.
    if (!(std::abs(g) >= 1e-5) || !std::isfinite(g)) {
        *centre = QPointF(0, 0);
        *radius = -1;
        return;
    }
    const double h = ((y1 * y1 - y2 * y2) + (x1 * x1 - x2 * x2)) / 2.0;
    const double l = ((y1 * y1 - y3 * y3) + (x1 * x1 - x3 * x3)) / 2.0;
    const double cx = -(h * (y1 - y3) - l * (y1 - y2)) / g;
    const double cy = -(l * (x1 - x2) - h * (x1 - x3)) / g;
    *centre = QPointF(cx, cy);
    *radius = std::hypot(x1 - cx, y1 - cy);
}

KRecognizer::Result KRecognizer::identify(const cv::Mat &frame, const Params &params)
{
    Result r;
    try {
        switch (params.typeIndex) {
        case Circle:
        case Cross:
        case Model:
            return findTemplate(frame, params, params.typeIndex);
        case ImageCenter:
            return findImageCenter(params);
        case Line:
            return findLine(frame, params);
        case Manual:
            // No search is made for a manual mark; the size of -1 tells it apart from the other
            // outcomes.
            r.size = -1;
            return r;
        default:
            return r;
        }
    } catch (const cv::Exception &e) {
        // An OpenCV error is logged and ends as a default result, so callers need not catch it.
        qInfo().noquote() << QString::fromStdString(e.what());
    }
    return Result();
}

KRecognizer::Result KRecognizer::findImageCenter(const Params &p) const
{
    Result r;
    if (p.threePointLocate) {
        QPointF c;
        double radius = -1;
        circleFromThreePoints(p.treePoint[0], p.treePoint[1], p.treePoint[2], &c, &radius);
        // Nearly collinear points can give an enormous circle; the bound keeps the diameter within
        // the range of int.
        if (!(radius > 0) || !std::isfinite(c.x()) || !std::isfinite(c.y()) || !(2.0 * radius < 1e9))
            return r;
        r.x = int(c.x());
        r.y = int(c.y());
        r.size = int(2.0 * radius);
        return r;
    }
    // Without three points the middle of the image is reported, with a nominal size of a fifth of
    // its width: 200 for a width of 1000.
    r.x = int(p.imgWidth * 0.5);
    r.y = int(p.imgHeight * 0.5);
    r.size = int(p.imgWidth * 0.2);
    return r;
}

KRecognizer::Result KRecognizer::findLine(const cv::Mat &frame, const Params &p)
{
    Result r;
    cv::Mat &win = m_window;
    int x0 = 0, y0 = 0;
    if (!windowOf(frame, p, &win, &x0, &y0, &m_smooth))
        return r;
    cv::Mat edges;
    cv::Canny(win, edges, 50, 200, 3, false);
    std::vector<cv::Vec4f> lines;
    // Steps of one pixel and half a degree, at least 200 votes, segments of 100 pixels or more,
    // and gaps of up to 20 pixels bridged.
    cv::HoughLinesP(edges, lines, 1, CV_PI / 360.0, 200, 100, 20);
    if (lines.empty())
        return r;
    size_t best = 0;
    double bestLen = DBL_MAX;
    for (size_t i = 0; i < lines.size(); ++i) {
        const double len = std::hypot(lines[i][2] - lines[i][0], lines[i][3] - lines[i][1]);
        // The shortest of the segments found is kept, the first one on a tie.
        if (len < bestLen) {
            bestLen = len;
            best = i;
        }
    }
    const cv::Vec4f &s = lines[best];
    r.size = int(bestLen);
    r.x = x0 + int((s[0] + s[2]) / 2);
    r.y = y0 + int((s[1] + s[3]) / 2);
    // The angle is measured from the vertical: a vertical segment gives 0 or 180 and a horizontal
    // one 90 or -90, depending on which end is listed first.
    r.angle = p.isUseAngle ? double(float(std::atan2(s[0] - s[2], s[1] - s[3]) * 57.29578)) : 0.0;
    return r;
}

KRecognizer::Result KRecognizer::findTemplate(const cv::Mat &frame, const Params &p, int type)
{
    Result r;
    Template *t = nullptr;
    if (type == Circle) {
        const int d = pixels(p.diameter, p.pixelsPerMM);
        // Also catches the -1 that pixels() returns for an unusable size.
        if (d < 10)
            return r;
        // The pixel diameter is the cache key and is stored last, so a template whose construction
        // throws is built again on the next call.
        if (d != m_circleD) {
            cv::Mat pic = cv::Mat::zeros(d, d, CV_8UC1);
            const cv::Point c(pic.cols / 2, pic.rows / 2);
            cv::circle(pic, c, d / 2, 255, 1, cv::LINE_8);
            std::vector<cv::Point> pts;
            cv::findNonZero(pic, pts);
            shuffle(pts);
            // A circle looks the same at any turn, so one variant is enough and its angle stays 0.
            m_circle.variants = {pts};
            m_circle.centre = c;
            m_circle.size = d;
            m_circleD = d;
        }
        t = &m_circle;
    } else if (type == Cross) {
        const int s = pixels(p.crossSize, p.pixelsPerMM);
        const int w = pixels(p.lineWidth, p.pixelsPerMM);
        if (s < 10 || w < 2 || s <= w)
            return r;
        if (s != m_crossS || w != m_crossW) {
            cv::Mat pic = cv::Mat::zeros(s, s, CV_8UC1);
            const cv::Point c(pic.cols / 2, pic.rows / 2);
            cv::drawMarker(pic, c, 255, cv::MARKER_CROSS, s, w, cv::LINE_8);
            std::vector<std::vector<cv::Point>> contours;
            cv::findContours(pic, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
            std::vector<cv::Point> pts;
            // The arms reach the border of the picture. Leaving out its outer two pixels removes
            // the arm ends and keeps the long sides, so the arm length of the printed cross
            // matters less to the match.
            if (!contours.empty())
                for (const cv::Point &q : contours.front())
                    if (q.x >= 2 && q.x < s - 2 && q.y >= 2 && q.y < s - 2)
                        pts.push_back(q);
            shuffle(pts);
            m_cross.variants = pts.empty() ? std::vector<std::vector<cv::Point>>() : rotations(pts, c);
            m_cross.centre = c;
            m_cross.size = s;
            m_crossS = s;
            m_crossW = w;
        }
        t = &m_cross;
    } else {
        if (m_modelDirty) {
            // Cleared before the build, so an unusable point list is tried once and the template
            // stays empty until the next setModel().
            m_modelDirty = false;
            m_model = Template();
            std::vector<cv::Point> pts = m_modelPoints;
            if (pts.size() >= 2) {
                const cv::Point c = pts.back();
                pts.pop_back();
                shuffle(pts);
                const cv::Rect box = cv::boundingRect(pts);
                m_model.centre = c;
                m_model.size = std::max(box.width, box.height);
                m_model.variants = rotations(pts, c);
            }
        }
        t = &m_model;
    }
    if (t->variants.empty() || t->variants.front().empty() || t->size <= 0)
        return r;

    cv::Mat &win = m_window;
    int x0 = 0, y0 = 0;
    if (!windowOf(frame, p, &win, &x0, &y0, &m_smooth))
        return r;
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(win, contours, cv::RETR_LIST, cv::CHAIN_APPROX_NONE);
    if (contours.empty())
        return r;
    cv::Mat &map = m_map;
    map.create(win.size(), CV_8UC1);
    // The distance transform measures to the nearest zero pixel, so contours are drawn as 0 on a
    // field of 1.
    map.setTo(cv::Scalar(1));
    cv::drawContours(map, contours, -1, cv::Scalar(0), 1, cv::LINE_8);
    // Wipes contour pixels along the window's edge, which would otherwise attract the circle.
    if (type == Circle)
        cv::rectangle(map, cv::Rect(0, 0, win.cols, win.rows), cv::Scalar(1), 3);
    cv::Mat &dist = m_dist;
    cv::distanceTransform(map, dist, cv::DIST_L2, 3, CV_32F);
    const int W = dist.cols, H = dist.rows;
    const auto &variants = t->variants;
    const bool dropRest = type != Circle;

    // Coarse search: the template's first point is laid on each contour pixel in turn, and a
    // placement scores by its worst point. Distances 0, 1 and 3 score 3, and with a best of 2 the
    // loop stops at the 3.
    float best = FLT_MAX;
    cv::Point bestO(0, 0);
    int k = 0;
    for (const auto &contour : contours) {
        for (const cv::Point &pt : contour) {
            for (size_t v = 0; v < variants.size(); ++v) {
                const std::vector<cv::Point> &tv = variants[v];
                const cv::Point o = pt - tv.front();
                float score = 0;
                bool outside = false;
                for (const cv::Point &q : tv) {
                    const int x = q.x + o.x, y = q.y + o.y;
                    if (x < 0 || y < 0 || x >= W || y >= H) {
                        outside = true;
                        break;
                    }
                    score = std::max(score, dist.at<float>(y, x));
                    if (score > best)
                        break;
                }
                if (outside) {
                    // For cross and model, one variant leaving the window drops the remaining
                    // turns at this contour pixel as well.
                    if (dropRest)
                        break;
                    continue;
                }
                if (score < best) {
                    best = score;
                    bestO = o;
                    k = int(v);
                }
            }
        }
    }
    if (best == FLT_MAX)
        return r;

    // Refinement along x, then y.
    const int rr = int(best);
    double minSum = DBL_MAX;
    // The shifts run from -rr to rr - 1: a best score of 3.4 gives rr = 3 and tries -3 to +2.
    // Below 1 the step is skipped and minSum stays at DBL_MAX, so the rotation pass starts without
    // a bar to beat.
    if (rr >= 1) {
        cv::Point o = bestO;
        for (int i = 0; i < 2 * rr; ++i) {
            double s;
            const cv::Point c(bestO.x - rr + i, bestO.y);
            if (variance(dist, variants[size_t(k)], c, &s) && s < minSum) {
                minSum = s;
                o.x = c.x;
            }
        }
        // Starts from the x just found and shares minSum, so y moves only if that improves on the
        // x pass.
        for (int i = 0; i < 2 * rr; ++i) {
            double s;
            const cv::Point c(o.x, bestO.y - rr + i);
            if (variance(dist, variants[size_t(k)], c, &s) && s < minSum) {
                minSum = s;
                o.y = c.y;
            }
        }
        bestO = o;
    }

    // Rotation pass.
    if (type == Cross) {
        for (size_t j = 0; j < variants.size(); ++j) {
            double s;
            // A turn that leaves the window at the final position ends the search as not found,
            // for the model below too.
            if (!variance(dist, variants[j], bestO, &s))
                return r;
            if (s < minSum) {
                minSum = s;
                k = int(j);
            }
        }
    } else if (type == Model) {
        const size_t mid = variants.size() / 2;
        double threshold;
        if (!variance(dist, variants[mid], bestO, &threshold))
            return r;
        // A turned model has to beat the unturned one by 0.1 per point, 20 for 200 points, so
        // small noise does not tilt the result.
        threshold -= 0.1 * double(variants[mid].size());
        k = int(mid);
        for (size_t j = 0; j < variants.size(); ++j) {
            double s;
            if (!variance(dist, variants[j], bestO, &s))
                return r;
            if (s < threshold) {
                threshold = s;
                k = int(j);
            }
        }
    }

    // Index back to degrees: with 33 variants, k = 20 gives 20 * 16 / 32 - 8 = 2.
    double angle = variants.size() > 1 ? k * 16.0 / double(variants.size() - 1) - 8.0 : 0.0;
    std::vector<cv::Point> placed = variants[size_t(k)];
    // The refined angle is applied to the unturned outline, so the points are rounded once only.
    // If the refinement fails, the variant and position found above stay in use.
    if (type == Cross && variants.size() == size_t(kVariants)
        && refineCross(dist, variants[size_t(kVariants / 2)], t->centre, &bestO, &angle))
        placed = rotated(variants[size_t(kVariants / 2)], t->centre, angle, 1.0);

    // Scale check.
    const int D = t->size;
    const double n = double(placed.size());
    double bestScore = 0;
    // Scales of about 0.8 to just under 1.2 are tried: D = 50 runs j from -10 to 9. This tolerates
    // a mark printed slightly larger or smaller than the template.
    for (int j = int(-0.2 * D); j < 0.2 * D; ++j) {
        const std::vector<cv::Point> scaled = rotated(placed, t->centre, 0.0, double(D + j) / D);
        int count = 0;
        for (const cv::Point &q : scaled) {
            const int x = q.x + bestO.x, y = q.y + bestO.y;
            // The first point outside ends the count for this scale; the hits so far still stand.
            if (x < 0 || y < 0 || x >= W || y >= H)
                break;
            // Below 1.4 lie the contour pixel itself and its eight direct neighbours, diagonal
            // ones included.
            if (dist.at<float>(y, x) < 1.4f)
                ++count;
        }
        bestScore = std::max(bestScore, count / n);
    }
    // The best share of hits must exceed 100 minus the tolerance: with 30, more than 70 percent of
    // the points. At 0 nothing passes, since the share cannot exceed 100.
    if (!(bestScore * 100.0 > 100.0 - p.tolerance))
        return r;
    // The nominal template size is reported, not the scale that matched best.
    r.size = D;
    // From template to window to frame: x0 = 160, an offset of 40 and a centre at 25 give 225.
    r.x = x0 + bestO.x + t->centre.x;
    r.y = y0 + bestO.y + t->centre.y;
    if (type != Circle && p.isUseAngle && variants.size() > 1)
        r.angle = angle;
    return r;
}

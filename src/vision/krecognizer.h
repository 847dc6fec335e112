#pragma once

#include <opencv2/core.hpp>

#include <QPointF>

#include <string>
#include <vector>

// The mark recognisers on one 8-bit frame. Circle, cross and contour model
// match a point template on the distance map of the frame's contours; the line
// takes the shortest Hough segment; the image centre looks at no image.
// Template caches live in the object and are rebuilt only when their pixel
// sizes or the model change. Not thread-safe: the caller holds its result lock.
class KRecognizer
{
public:
    enum Type { Circle = 0, Cross = 1, Model = 2, ImageCenter = 3, Line = 4, Manual = 5 };

    struct Params
    {
        int typeIndex = Circle;
        double rangeW = 1.0; // search window, part of the frame (0, 1]
        double rangeH = 1.0;
        double pixelsPerMM = 20.0;
        double diameter = 2.0; // mm
        double crossSize = 4.0; // mm
        double lineWidth = 0.3; // mm
        double tolerance = 30.0; // percent
        bool isUseAngle = true;
        int imgWidth = 1280;
        int imgHeight = 960;
        // Three-point locate: the three picks in frame pixels, used when set.
        bool threePointLocate = false;
        QPointF treePoint[3];
    };

    struct Result
    {
        int x = 0;
        int y = 0;
        int size = 0; // > 0 found, 0 not found, -1 manual
        double angle = 0.0;
    };

    // One recognition of params.typeIndex on frame (8-bit, one channel). An
    // image-library failure inside ends the recognition with nothing found.
    Result identify(const cv::Mat &frame, const Params &params);

    // The contour model: its points in the pixels of its picture, the last
    // point being the model centre. A new name or `modelUpdated` rebuilds it.
    void setModel(const std::string &name, const std::vector<cv::Point> &points);

    // Circle through three points; radius -1 and centre (0, 0) when collinear.
    static void circleFromThreePoints(const QPointF &a, const QPointF &b, const QPointF &c, QPointF *centre,
                                      double *radius);

    struct Template
    {
        std::vector<std::vector<cv::Point>> variants;
        cv::Point centre;
        int size = 0;
    };

private:
    Result findTemplate(const cv::Mat &frame, const Params &p, int type);
    Result findLine(const cv::Mat &frame, const Params &p);
    Result findImageCenter(const Params &p) const;

    Template m_circle;
    int m_circleD = -1;
    Template m_cross;
    int m_crossS = -1;
    int m_crossW = -1;
    Template m_model;
    std::string m_modelName;
    std::vector<cv::Point> m_modelPoints;
    bool m_modelDirty = false;
    // Working images, kept so that a recognition allocates no frame-sized memory.
    cv::Mat m_smooth;
    cv::Mat m_window;
    cv::Mat m_map;
    cv::Mat m_dist;
};

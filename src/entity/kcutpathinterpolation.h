#pragma once

// PC-side interpolation of one cut path: the path cut into runs where the
// laser state changes and at cooling points, every run turned into the points
// the card follows one per millisecond, with the laser state of each run.

#include "geometry/kcutpath.h"

#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QVector>

#include <atomic>
#include <vector>

struct KInterpCurse
{
    // Point sequences in path order; a sequence of two equal points is a
    // cooling pause.
    QVector<QVector<QPointF>> curves;
    // laserOff[i]: the laser is off along curve i (link edges, a cooling
    // point, or a pass without laser).
    QList<bool> laserOff;
    // Start point of every run after the first: the places where the laser is
    // switched, in path order. Each interpolation has its own list.
    QPolygonF laserSwitchPoints;
};

// isCut false makes every run laser-off. stop (may be null) is polled between
// edges and runs; a set flag ends the work early with what was made. A path
// of one zero-length edge gives no curve and the flags [false]. Speeds,
// accelerations or factors that are not finite, or a speed that is not
// positive, give an empty result (no curve, no flag) and a logged refusal.
KInterpCurse interpolateCutPath(bool isCut, const KCutPath &path, const std::atomic<bool> *stop, double speed, double acc,
                                bool quick, double lowFreq);

// Jerk-limited step planner of the quick sampler: every value per time step,
// so speeds are millimetres per step.
struct KSpeedStepPlanner
{
    double maxStep = 0.0;    // cruise step (speed x time step)
    double accStep = 0.0;    // acceleration x time step^2
    double jerkUp = 0.0;     // jerk of the speed-up, per step^3
    double jerkDown = 0.0;   // jerk of the slow-down
    double speedDelta = 0.0; // the last speed difference a ramp computed
    double startStep = 0.0;
    double endStep = 0.0;
    std::vector<double> steps; // the planned step lengths

    // Fills steps with a profile of the given length: ramp up from
    // startStep, cruise, ramp down to endStep, the steps adding up to the
    // length, every step within the speed, acceleration and jerk (the cruise
    // lowered until the distance the whole steps leave over fits). False,
    // with nothing added, when the length leaves no such profile between
    // the two join speeds (or a join is faster than the cruise, or the
    // length is not positive).
    bool plan(double length);
    // One try of plan at the current maxStep; false (nothing added) when the
    // leftover does not fit the limits and force is not set.
    bool planAtCruise(double length, bool force);
    // Lowers maxStep by halving until both ramps fit the length.
    void fitCruiseStep(double length);
    std::vector<double> accelerationSteps(double fromStep);
    std::vector<double> decelerationSteps(double toStep);
};

// The path cut into sub-paths of consecutive edges with the same link flag.
QList<KCutPath> splitCutPathByLinkFlag(const KCutPath &path);

// Points of a line edge at the start of every time step of its planned speed
// profile, its end point left to the next edge; nothing for a line too short
// for two steps, nothing for limits that are not positive and finite or
// join speeds that are negative or not finite, and nothing when no profile
// between the two join speeds keeps the limits (a join above the speed, or
// a line too short for the change between them).
QVector<QPointF> sampleLineEdge(const KEdge &edge, double speed, double acc, double startSpeed, double endSpeed,
                                double lowFreq, double timeStep);

// Quick sampler of circle fly-cut groups: one point vector per sub-path of
// splitCutPathByLinkFlag, the points at the start of every time step. Lines
// cruise at the speed, arcs at the quick speed of the settings (less where
// the cutting speed or the arc's radius allows less), each edge on a
// jerk-limited profile between join speeds planned over the whole path: at
// rest at its ends and at corners, lowered where the lengths or a change of
// curvature ask for it, so that every step keeps the speed, acceleration and
// jerk on each axis. Values that are not finite or not positive, or a path
// needing more than 2 million steps, give nothing (logged).
QVector<QVector<QPointF>> sampleCutPathPoints(const KCutPath &path, double speed, double acc, double lowFreq,
                                              double timeStep);

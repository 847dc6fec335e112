#ifndef KCRAFTRECORDS_H
#define KCRAFTRECORDS_H

// The cutting craft of one contour, one small value per kind of craft: leads,
// start point, kerf compensation, micro-joints and cooling points, over-cut,
// ring-cut, break-up and the leads the lead check found invalid. An entity
// keeps them in its craft map (kcraftmap.h) inside QVariants.
//
// Lengths are millimetres, angles radians unless a field says degrees. A
// position on an edge is the fraction 0..1 of the edge's length from its start
// in the running direction of the contour; an edge index counts the edges of
// the entity's edge chain.
//
// Every record has toJson() and a static fromJson(). Reading never fails: a
// missing or mistyped value reads as 0 or false (not as the record's default).

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QtGlobal>

#include <set>

// A lead-in ("li"), a lead-out ("lo") or the lead back into the cut after a
// micro-joint. The four flags share one byte: t bits 0-1, ot bits 2-3, n bit 4,
// i bit 5; bits 6-7 stay 0.
struct LeadCraftInfo
{
    quint8 t : 2;  // effective lead type: 0 none, 1 line, 2 arc, 3 line plus arc
    quint8 ot : 2; // lead type the operator chose, same values
    quint8 n : 1;  // travelled with the laser off
    quint8 i : 1;  // carried along, not interpreted here
    quint8 unused : 2;
    double a = 0.0;  // effective lead angle
    double oa = 0.0; // lead angle the operator chose
    double ll = 0.0; // straight length of types 1 and 3
    double al = 0.0; // arc size: chord for type 2, radius for type 3

    LeadCraftInfo() : t(0), ot(0), n(0), i(0), unused(0) {}

    QJsonObject toJson() const;
    static LeadCraftInfo fromJson(const QJsonObject &obj);
    bool operator==(const LeadCraftInfo &o) const;
    bool operator!=(const LeadCraftInfo &o) const { return !(*this == o); }
};

// Where the cut of a closed contour starts ("sp").
struct StartPointCraftInfo
{
    quint8 v : 1; // placed by the prefer-a-vertex rule
    quint8 unused : 7;
    qint32 idx = 0;   // edge holding the start point
    double p = 0.0;   // position on that edge; 0 and 1 are vertices
    double va = -1.0; // corner angle at the start vertex, -1 when none was taken

    StartPointCraftInfo() : v(0), unused(0) {}

    QJsonObject toJson() const;
    static StartPointCraftInfo fromJson(const QJsonObject &obj);
    bool operator==(const StartPointCraftInfo &o) const;
    bool operator!=(const StartPointCraftInfo &o) const { return !(*this == o); }
};

// Kerf compensation ("cs").
struct CompensateCraftInfo
{
    double l = 0.0; // signed distance: positive grows the contour, negative shrinks it
    bool r = false; // round corners when set, square corners otherwise

    QJsonObject toJson() const;
    static CompensateCraftInfo fromJson(const QJsonObject &obj);
    bool operator==(const CompensateCraftInfo &o) const { return l == o.l && r == o.r; }
    bool operator!=(const CompensateCraftInfo &o) const { return !(*this == o); }
};

// Corner avoidance of an entity's micro-joints ("mj").
struct MicroJointCraftInfo
{
    double aa = 0.0; // corner-avoid angle, degrees as entered
    double al = 0.0; // corner-avoid length

    QJsonObject toJson() const;
    static MicroJointCraftInfo fromJson(const QJsonObject &obj);
    bool operator==(const MicroJointCraftInfo &o) const { return aa == o.aa && al == o.al; }
    bool operator!=(const MicroJointCraftInfo &o) const { return !(*this == o); }
};

// Over-cut, gap or multi-turn cutting ("oc").
struct OverCutCraftInfo
{
    bool b = false; // multi-turn cutting
    double l = 0.0; // turns when b is set; otherwise over-cut (> 0) or gap (< 0) length

    QJsonObject toJson() const;
    static OverCutCraftInfo fromJson(const QJsonObject &obj);
    bool operator==(const OverCutCraftInfo &o) const { return b == o.b && l == o.l; }
    bool operator!=(const OverCutCraftInfo &o) const { return !(*this == o); }
};

// Ring-cut of a polyline's sharp corners ("rc").
struct RingCutCraftInfo
{
    bool n = false; // loops travelled with the laser off
    double l = 0.0; // extension length
    double a = 0.0; // largest corner angle that gets a loop, degrees

    QJsonObject toJson() const;
    static RingCutCraftInfo fromJson(const QJsonObject &obj);
    bool operator==(const RingCutCraftInfo &o) const { return n == o.n && l == o.l && a == o.a; }
    bool operator!=(const RingCutCraftInfo &o) const { return !(*this == o); }
};

// Break-up of an entity into strips ("breakup").
struct BreakUpInfo
{
    bool isP = false; // by line counts when set, by spacing otherwise
    double xc = 1.0;  // count in x, a whole number
    double yc = 1.0;  // count in y, a whole number
    double sp = 10.0; // spacing of the break-up lines

    QJsonObject toJson() const;
    static BreakUpInfo fromJson(const QJsonObject &obj);
    bool operator==(const BreakUpInfo &o) const
    {
        return isP == o.isP && xc == o.xc && yc == o.yc && sp == o.sp;
    }
    bool operator!=(const BreakUpInfo &o) const { return !(*this == o); }
};

// Cooling points switched on ("co"); the flag adds one at the lead-in point.
struct coolPointCraftInfo
{
    bool autoLiCo = false;

    coolPointCraftInfo() = default;
    explicit coolPointCraftInfo(bool atLeadIn) : autoLiCo(atLeadIn) {}

    QJsonObject toJson() const;
    static coolPointCraftInfo fromJson(const QJsonObject &obj);
    bool operator==(const coolPointCraftInfo &o) const { return autoLiCo == o.autoLiCo; }
    bool operator!=(const coolPointCraftInfo &o) const { return !(*this == o); }
};

// The leads the lead check found invalid ("invLead"): -1 the lead-in, -2 the
// lead-out, n >= 0 the n-th lead inside the path.
struct InvaildLeadCraftInfo
{
    QList<qint32> invLead;

    QJsonObject toJson() const;
    static InvaildLeadCraftInfo fromJson(const QJsonObject &obj);
    bool operator==(const InvaildLeadCraftInfo &o) const { return invLead == o.invLead; }
    bool operator!=(const InvaildLeadCraftInfo &o) const { return !(*this == o); }
};

// One micro-joint: an uncut bridge of width l running forward from its position.
struct EdgeMicroJoint
{
    LeadCraftInfo ld; // lead back into the cut after the gap
    double l = 0.0;   // gap width
    bool a = false;   // may be dropped next to a sharp corner

    QJsonObject toJson() const;
    static EdgeMicroJoint fromJson(const QJsonObject &obj);
    bool operator==(const EdgeMicroJoint &o) const { return ld == o.ld && l == o.l && a == o.a; }
    bool operator!=(const EdgeMicroJoint &o) const { return !(*this == o); }
};

// The craft that sits on one edge.
struct EdgeCraftInfo
{
    qint32 idx = 0;                    // copy of the edge index (0 for entries made by adding craft)
    QMap<double, EdgeMicroJoint> mjs;  // micro-joints by position on the edge
    std::set<double> cpts;             // cooling points by position on the edge

    QJsonObject toJson() const;
    static EdgeCraftInfo fromJson(const QJsonObject &obj);
    bool operator==(const EdgeCraftInfo &o) const { return idx == o.idx && mjs == o.mjs && cpts == o.cpts; }
    bool operator!=(const EdgeCraftInfo &o) const { return !(*this == o); }
};

// Edge craft by edge index ("edgeInfo").
struct CraftEdges
{
    QMap<qint32, EdgeCraftInfo> edges;

    QJsonObject toJson() const;
    static CraftEdges fromJson(const QJsonObject &obj);
    bool operator==(const CraftEdges &o) const { return edges == o.edges; }
    bool operator!=(const CraftEdges &o) const { return !(*this == o); }
};

// A position on a contour, as the craft remapping passes it around.
struct EdgePosition
{
    qint32 idx = 0;
    double p = 0.0;

    QJsonObject toJson() const;
    static EdgePosition fromJson(const QJsonObject &obj);
    bool operator==(const EdgePosition &o) const { return idx == o.idx && p == o.p; }
    bool operator!=(const EdgePosition &o) const { return !(*this == o); }
};

Q_DECLARE_METATYPE(LeadCraftInfo)
Q_DECLARE_METATYPE(StartPointCraftInfo)
Q_DECLARE_METATYPE(CompensateCraftInfo)
Q_DECLARE_METATYPE(MicroJointCraftInfo)
Q_DECLARE_METATYPE(OverCutCraftInfo)
Q_DECLARE_METATYPE(RingCutCraftInfo)
Q_DECLARE_METATYPE(BreakUpInfo)
Q_DECLARE_METATYPE(coolPointCraftInfo)
Q_DECLARE_METATYPE(InvaildLeadCraftInfo)
Q_DECLARE_METATYPE(CraftEdges)

// Registers the record types with the meta-type system under their own names,
// together with equality, so that QVariants (and craft maps) holding them
// compare by value. Runs once; later calls do nothing. The craft map functions
// call it themselves.
void registerCraftRecordTypes();

#endif // KCRAFTRECORDS_H

#ifndef KCRAFTMAP_H
#define KCRAFTMAP_H

// An entity's craft map: its craft records (kcraftrecords.h) inside QVariants
// under short keys. The keys, in the order of VxStatic::craftKeys:
//   "sp" start point, "li" lead-in, "lo" lead-out, "cs" compensation,
//   "rc" ring-cut, "oc" over-cut, "edgeInfo" edge craft, "mj" micro-joint
//   avoidance, "co" cooling points on, "invLead" invalid leads, "pclead" a
//   marker without value, "breakup" break-up.
// Other subsystems may keep keys of their own in the same map for their own
// use; the functions here ignore them, craftItems() drops them and the JSON
// form never carries them.
//
// Typed reads return a copy of the record, or the record's default when the
// key is absent or holds something that does not convert to the record type.
// Typed writes replace what was stored under the key.

#include "kcraftrecords.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

using KCraftMap = QMap<QString, QVariant>;

// The keys of the craft map.
namespace KCraftKey {
extern const QString startPoint;   // "sp"
extern const QString leadIn;       // "li"
extern const QString leadOut;      // "lo"
extern const QString compensate;   // "cs"
extern const QString ringCut;      // "rc"
extern const QString overCut;      // "oc"
extern const QString edges;        // "edgeInfo"
extern const QString microJoint;   // "mj"
extern const QString coolPoint;    // "co"
extern const QString invalidLead;  // "invLead"
extern const QString innerArcLimit; // "pclead"
extern const QString breakUp;      // "breakup"
} // namespace KCraftKey

// Typed reads.
StartPointCraftInfo craftStartPoint(const KCraftMap &map);
LeadCraftInfo craftLeadIn(const KCraftMap &map);
LeadCraftInfo craftLeadOut(const KCraftMap &map);
CompensateCraftInfo craftCompensate(const KCraftMap &map);
RingCutCraftInfo craftRingCut(const KCraftMap &map);
OverCutCraftInfo craftOverCut(const KCraftMap &map);
CraftEdges craftEdges(const KCraftMap &map);
MicroJointCraftInfo craftMicroJoint(const KCraftMap &map);
// "co" may hold a coolPointCraftInfo or a plain bool (as the job reader adds it).
bool craftCoolPoint(const KCraftMap &map);
QList<qint32> craftInvalidLeads(const KCraftMap &map);
BreakUpInfo craftBreakUp(const KCraftMap &map);

// Typed writes.
void setCraftStartPoint(KCraftMap &map, const StartPointCraftInfo &record);
void setCraftLeadIn(KCraftMap &map, const LeadCraftInfo &record);
void setCraftLeadOut(KCraftMap &map, const LeadCraftInfo &record);
void setCraftCompensate(KCraftMap &map, const CompensateCraftInfo &record);
void setCraftRingCut(KCraftMap &map, const RingCutCraftInfo &record);
void setCraftOverCut(KCraftMap &map, const OverCutCraftInfo &record);
void setCraftEdges(KCraftMap &map, const CraftEdges &record);
void setCraftMicroJoint(KCraftMap &map, const MicroJointCraftInfo &record);
void setCraftCoolPoint(KCraftMap &map, const coolPointCraftInfo &record);
void setCraftCoolPoint(KCraftMap &map, bool atLeadIn);
void setCraftInvalidLead(KCraftMap &map, const InvaildLeadCraftInfo &record);
void setCraftBreakUp(KCraftMap &map, const BreakUpInfo &record);

// Edge craft. The adders create "edgeInfo" and the edge's entry when absent and
// touch neither "co", "mj" nor "invLead".
void addCraftCoolPoint(KCraftMap &map, int edgeIndex, double position);
void addCraftMicroJoint(KCraftMap &map, int edgeIndex, double position, const EdgeMicroJoint &joint);
void addCraftInvalidLead(KCraftMap &map, int index);
// Remove "co" (or "mj") and every cooling point (or micro-joint); entries left
// without any craft go, and "edgeInfo" goes when no entry keeps the other kind.
void clearCraftCoolPoints(KCraftMap &map);
void clearCraftMicroJoints(KCraftMap &map);

// Whole map.
// The entries of map whose key is one of VxStatic::craftKeys, nothing else.
KCraftMap craftItems(const KCraftMap &map);
// The "craft" object of the job file: "sp", "li", "lo", "cs", "rc", "oc",
// "edgeInfo", "mj", "invLead", "breakup" as their typed reads give them;
// "co", "pclead" and any other key are not written.
QJsonObject craftMapToJson(const KCraftMap &map);
// Reads those same ten keys from obj into map, replacing entries already
// there; every other key of obj is ignored, so a file cannot plant markers or
// the run-time entries other code keeps in the map.
void craftMapFromJson(KCraftMap &map, const QJsonObject &obj);

#endif // KCRAFTMAP_H

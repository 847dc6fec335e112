// The entity's automatic micro-joint and cooling-point commands: the
// settings records filled from the user settings, applied to the entity's
// edge chain.

#include "kentity.h"

#include "craft/kautocraft.h"
#include "settings/kusersetting.h"

#include <QtMath>

// Enabling rebuilds the edge chain before the joints are placed, since applyAutoMicroJoints works
// from that chain. Both branches end by dropping the invalidLead entry and marking cut path and
// bounds dirty.
void KEntity::setAutoMicroJoint(bool enable)
{
    if (type() == POINT)
        return;
    if (!enable) {
        clearCraftMicroJoints(craft);
    } else {
        KUserSetting *s = KUserSetting::instance();
        AutoMicroJointSettings a;
        a.byCount = s->microJointByCountOrInterval();
        a.count = s->microJointCount();
        a.interval = s->microJointInterval();
        a.width = s->microJointLength();
        // Keeps the low two bits, so the type stays within 0 to 3; a stored 5 becomes 1.
        a.lead.t = quint8(s->leadInType() & 3);
        a.lead.a = s->leadInAngle() * M_PI / 180.0;
        // Written as a negated test so that NaN is caught too. An angle of -30 degrees becomes pi
        // / 2, except for type 1, which keeps it.
        if (!(a.lead.a > 0.0) && a.lead.t != 1)
            a.lead.a = M_PI / 2;
        a.lead.ll = s->leadInLength();
        a.lead.al = s->leadInRadius();
        a.avoid = s->isMicroJointAvoid();
        a.avoidAngle = s->microJointAvoidAngle();
        a.avoidLength = s->microJointAvoidLength();
        buildEdgeChain();
        applyAutoMicroJoints(craft, edgeChain, a);
    }
    craft.remove(KCraftKey::invalidLead);
    setState(CutPathDirtyState | BoundsDirtyState, true);
}

// Follows the same order as setAutoMicroJoint, but marks just the cut path dirty.
void KEntity::setAutoCoolPoint(bool enable)
{
    if (type() == POINT)
        return;
    if (!enable) {
        clearCraftCoolPoints(craft);
    } else {
        KUserSetting *s = KUserSetting::instance();
        AutoCoolPointSettings a;
        a.coolLeadIn = s->isCoolLeadin();
        a.coolCorners = s->isCoolAngle();
        a.cornerAngle = s->coolAngle();
        buildEdgeChain();
        applyAutoCoolPoints(craft, edgeChain, a);
    }
    setState(CutPathDirtyState, true);
}

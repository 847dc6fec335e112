// The base part of an entity's job-file record: craft, state word and vision data.

#include "kentity.h"
#include "kvisionmodelinfo.h"

#include <QJsonValue>

#include <cmath>

namespace {

const QString keyCraft = QStringLiteral("craft");
const QString keyState = QStringLiteral("s");
const QString keyVision = QStringLiteral("vision");
const QString keyVisionRealPt = QStringLiteral("visionRealPt");

// The bits taken from a stored state word besides the layer.
constexpr quint32 kStoredHighBits = 0xFFFC0000u; // bits 18-31

// "s" as a 32-bit word: a whole number from -2^31 to 2^32 - 1 (a writer that
// stored the word unsigned is read the same); anything else reads as 0.
quint32 readStateWord(const QJsonValue &value)
{
    if (!value.isDouble())
        return 0;
    const double d = value.toDouble();
    if (!std::isfinite(d) || d != std::trunc(d) || d < -2147483648.0 || d > 4294967295.0)
        return 0;
    return quint32(qint64(d));
}

double readNumber(const QJsonObject &object, const QString &key)
{
    const double d = object.value(key).toDouble();
    return std::isfinite(d) ? d : 0.0;
}

} // namespace

void KEntity::toJson(QJsonObject &object) const
{
    object.insert(keyCraft, craftMapToJson(craft));
    object.insert(keyState, qint64(qint32(state)));

    const QVariantMap extension = userExtension();
    const auto vision = extension.constFind(keyVision);
    if (vision != extension.constEnd()) {
        registerVisionModelInfoType();
        VisionModelInfo info;
        if (vision->canConvert<VisionModelInfo>())
            info = vision->value<VisionModelInfo>();
        object.insert(keyVision, info.toJson());
    }
    const auto real = extension.constFind(keyVisionRealPt);
    if (real != extension.constEnd()) {
        const QPointF p = real->toPointF();
        object.insert(keyVisionRealPt, QJsonObject{{QStringLiteral("x"), p.x()}, {QStringLiteral("y"), p.y()}});
    }
}

void KEntity::fromJson(const QJsonObject &object)
{
    const quint32 s = readStateWord(object.value(keyState));

    KCraftMap map = craft;
    craftMapFromJson(map, object.value(keyCraft).toObject());
    setCraftMap(map);

    if (object.contains(keyVision)) {
        registerVisionModelInfoType();
        QVariantMap extension = userExtension();
        extension.insert(keyVision, QVariant::fromValue(VisionModelInfo::fromJson(object.value(keyVision).toObject())));
        setUserExtension(extension);
    }
    if (object.contains(keyVisionRealPt)) {
        const QJsonObject p = object.value(keyVisionRealPt).toObject();
        QVariantMap extension = userExtension();
        extension.insert(keyVisionRealPt, QPointF(readNumber(p, QStringLiteral("x")), readNumber(p, QStringLiteral("y"))));
        setUserExtension(extension);
    }

    // The stored layer is kept as it stands, as setLayer() keeps it; only
    // the layer tables are read through a bound. A group stored on layer 1
    // (or on no layer of the lists) keeps its children's own layers.
    const int stored = int(s & LayerMask);
    const bool recursive = !(type() == GROUP && (stored == 1 || stored != boundedLayer(stored)));
    setLayer(stored, recursive);

    setState(NegativeState, (s & NegativeState) != 0);
    setState(MarkerState, (s & MarkerState) != 0);
    edgeChain.setFlag(KEdgeChain::Negative, (s & NegativeState) != 0);
    setCutEnabled((s & CutEnabledState) != 0);
    setStateWord((state & ~kStoredHighBits) | (s & kStoredHighBits));
}

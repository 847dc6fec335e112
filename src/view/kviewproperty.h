#pragma once

// Properties of the canvas items: a getter, a setter that refuses NaN and
// infinite numbers, compares with the stored value by the type's own
// equality (QPointF fuzzily) and emits <name>Changed only on a change.

#include <QPointF>

#include <cmath>

namespace KViewProperty {

template <typename T>
inline bool acceptable(const T &)
{
    return true;
}
inline bool acceptable(double v)
{
    return std::isfinite(v);
}
inline bool acceptable(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

} // namespace KViewProperty

#define KVIEW_PROPERTY(Type, name, Setter)                                                                   \
    Q_PROPERTY(Type name READ name WRITE Setter NOTIFY name##Changed)                                        \
public:                                                                                                      \
    Type name() const { return m_##name; }                                                                   \
    void Setter(const Type &value)                                                                           \
    {                                                                                                        \
        if (!KViewProperty::acceptable(value) || m_##name == value)                                          \
            return;                                                                                          \
        m_##name = value;                                                                                    \
        emit name##Changed();                                                                                \
    }                                                                                                        \
    Q_SIGNAL void name##Changed();                                                                           \
                                                                                                             \
private:

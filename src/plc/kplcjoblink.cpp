/*
 * Keeps the current link as an immutable snapshot: setLink swaps the pointer under a mutex, and a
 * caller of link() keeps its snapshot alive through later swaps.
 */
#include "kplcjoblink.h"

#include <QMutex>
#include <QMutexLocker>

namespace KPlcJobLink {

namespace {
QMutex &linkMutex()
{
    static QMutex m;
    return m;
}
std::shared_ptr<const Link> &stored()
{
    static std::shared_ptr<const Link> l = std::make_shared<const Link>();
    return l;
}
} // namespace

void setLink(const Link &link)
{
    auto next = std::make_shared<const Link>(link);
    QMutexLocker lock(&linkMutex());
    stored() = std::move(next);
}

std::shared_ptr<const Link> link()
{
    QMutexLocker lock(&linkMutex());
    return stored();
}

} // namespace KPlcJobLink

#pragma once

// Finds an object of the window's QML tree by its objectName, through both
// the QObject children and the visual items.

#include <QQuickItem>
#include <QQuickWindow>
#include <QString>

inline QObject *findNamed(QObject *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QObject *c : root->children())
        if (QObject *f = findNamed(c, name))
            return f;
    if (auto *item = qobject_cast<QQuickItem *>(root))
        for (QQuickItem *c : item->childItems())
            if (QObject *f = findNamed(c, name))
                return f;
    if (auto *w = qobject_cast<QQuickWindow *>(root))
        return findNamed(w->contentItem(), name);
    return nullptr;
}

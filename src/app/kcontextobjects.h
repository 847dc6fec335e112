#pragma once

#include <QString>
#include <QStringList>

class QQmlContext;

// Registers the QML module "Varnex" 1.0: the singleton KDrawingView (the main
// drawing view itself) and the type CuttingModeType. Safe to call more than once.
void registerQmlTypes();

// Registers the shared QML controls (KButton, KWindow, ...) of the resources
// in the module "Varnex" 1.0; part of registerQmlTypes.
void registerQmlControls();

// Publishes the program's objects on the given (root) context, in their fixed
// order, and returns the published names in that order. appDir is the
// program's folder, published as the text appDir. The objects belong to the
// program, never to the engine.
QStringList publishContextObjects(QQmlContext *context, const QString &appDir);

// Routes what the operator must see to the main drawing view: the run log's
// info and critical messages (notifyMessage, notifyQmlWarning) and the motion
// card link's warnings (notifyWarning with their level). Once per process.
void routeOperatorMessages();

// Hands the script manager the objects every script sees as globals (after
// dp, in their fixed order), and lets the machine's stop (the window's stop
// button, the handwheel, the emergency input: all end in the cutter's stop)
// abort a running script. Before the script manager's init; once.
void prepareScripts();

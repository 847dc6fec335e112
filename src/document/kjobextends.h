#pragma once

// The job settings record: the user settings that travel with a job file
// under "extends" (machine kind, tube radius, platform positions, the craft
// dialog settings and the workpiece coordinate system).

#include <QJsonObject>
#include <QString>
#include <QVector>

struct KJobExtendsKey
{
    enum Kind { Bool, Int, Double };
    QString name;
    Kind kind;
};

// The 55 keys in write and read order.
const QVector<KJobExtendsKey> &jobExtendsKeys();

// The record from the current settings: every key, every time.
QJsonObject jobExtendsToJson();

// Applies a record to the settings. Nothing happens when silent or when the
// record is empty. A record of the other machine kind ("isCutCube") is
// refused with a message box. Otherwise each key that is present with its
// JSON type (a whole number for the integer settings, a finite number for
// the others) is applied through the setting's own setter; absent and
// mistyped keys leave their settings alone. A platform position outside the
// machine's travel is refused, and every applied platform position is
// logged. "csType" is taken only when openFileAutoFitChangeZeroPosition is on.
void jobExtendsFromJson(bool silent, const QJsonObject &record);

// The two texts of the machine-kind refusal.
QString jobExtendsTubeMachineText(); // a flat-sheet job on a tube machine
QString jobExtendsFlatMachineText(); // a tube job on a flat-sheet machine

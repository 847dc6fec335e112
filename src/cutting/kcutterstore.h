#pragma once

#include <QString>

class KCutTime;

// The cutter's values that survive a restart, kept in "cutter.json" in the working folder.
struct KCutterStore
{
    int cutType = 0;
    int laserDelayType = 0;
    int planCutCount = 1;
    int currentCutCount = 0;
    int cutFinashPlanType = 0;
    bool isOutofCutTimeAutoPause = false;
    int outofCutTimeAutoPauseType = 0;
    bool isDoPunch = false;

    enum class ReadResult { Read, Missing, Damaged };

    static QString fileName() { return QStringLiteral("cutter.json"); }

    // Takes every key the file holds; a missing key leaves its value as it is. A file that
    // cannot be read or parsed leaves all values and is copied aside to "<path>.damaged"
    // (with a warning in the log) so that the next write does not lose it.
    ReadResult read(const QString &path, QString *warning = nullptr);
    // Writes all eight keys; false when the file cannot be written.
    bool write(const QString &path) const;

    // The counts and the auto-pause choice go to and come from the cut-time record.
    void applyTo(KCutTime &cutTime) const;
    void takeFrom(const KCutTime &cutTime);
};

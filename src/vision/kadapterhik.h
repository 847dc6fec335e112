#pragma once

#include "kcamera.h"

#include <QPair>
#include <QString>
#include <QVector>

// The industrial cameras behind the camera library "MVCameraControl", loaded
// at run time and bound by name.
class KAdapterHik : public KCamera
{
public:
    KAdapterHik(int width, int height);
    ~KAdapterHik() override;

    void setExposure(double exposure) override;
    bool grabFrame(uchar *buffer, int cameraIndex) override;
    const QStringList &cameraNames() override;

    // Where the library is looked for, in order: the configured folder (this
    // setting, else $VARNEX_CAMERA_LIB_DIR), the program's own folder, then
    // the platform's search by name.
    static void setLibraryFolder(const QString &folder);
    static QString libraryFolder();
    // The file actually loaded by the last construction (empty: none).
    static QString loadedLibrary();
    // Replaces the whole candidate list (files without extension); an empty
    // list restores the order above.
    static void setLibraryCandidates(const QStringList &files);
    static QStringList libraryCandidates();

    static QVector<QPair<QString, void *>> cameraList;

private:
    QStringList m_names;
};

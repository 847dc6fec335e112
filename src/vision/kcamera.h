#pragma once

#include <QStringList>

// A source of 8-bit mono frames from one or more cameras.
class KCamera
{
public:
    virtual ~KCamera() = default;
    // exposure in 0..1 of the dialog's slider.
    virtual void setExposure(double exposure) = 0;
    // Grabs one frame of width x height bytes into buffer. Returns false and
    // leaves the buffer cleared (all zero) when the camera did not deliver; an
    // index outside the camera list returns false and leaves the buffer as it is.
    virtual bool grabFrame(uchar *buffer, int cameraIndex) = 0;
    // Valid while the object lives; in camera-index order.
    virtual const QStringList &cameraNames() = 0;
};

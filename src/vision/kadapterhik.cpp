/*
 * Finds the camera library at run time, binds its functions and delivers frames from the cameras
 * it reports. Construction does the whole set-up in order: load, bind, enumerate, create handles,
 * sort, then configure and start each camera. The function table, the frame size and the camera
 * list are shared by the whole process rather than held per object, so a new construction replaces
 * them for existing objects too. Exposure and grabbing do nothing unless the binding was complete.
 */
#include "kadapterhik.h"

#include "kvisionview.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QLibrary>
#include <QMutex>

#include <algorithm>
#include <cmath>
#include <cstring>

// Display name and library handle, in camera-index order. The handles stay valid until the
// destructor destroys them.
QVector<QPair<QString, void *>> KAdapterHik::cameraList;

namespace {

enum { kMaxDevices = 256, kNameSize = 64, kFrameInfoSize = 128, kGrabTimeoutMs = 3000, kMaxErrorTips = 10 };

struct Names
{
    char model[kNameSize];
    char user[kNameSize];
    char serial[kNameSize];
};

struct DeviceInfo
{
    unsigned int layer;
    Names gige;
    Names usb3;
};

// Filled by the library. The list is zeroed before the call, so an enumeration that writes nothing
// reads as no cameras.
struct DeviceList
{
    unsigned int count;
    DeviceInfo *devices[kMaxDevices];
};

struct FrameInfo
{
    unsigned char reserved[kFrameInfoSize];
};

struct Api
{
    int (*enumDevices)(unsigned int, DeviceList *) = nullptr;
    int (*createHandle)(void **, const DeviceInfo *) = nullptr;
    int (*setWidth)(void *, unsigned int) = nullptr;
    int (*setHeight)(void *, unsigned int) = nullptr;
    int (*setTriggerMode)(void *, unsigned int) = nullptr;
    int (*setGrabStrategy)(void *, int) = nullptr;
    int (*openDevice)(void *, unsigned int, unsigned short) = nullptr;
    int (*startGrabbing)(void *) = nullptr;
    int (*getOneFrame)(void *, unsigned char *, unsigned int, FrameInfo *, unsigned int) = nullptr;
    int (*closeDevice)(void *) = nullptr;
    int (*setExposureTime)(void *, float) = nullptr;
    int (*destroyHandle)(void *) = nullptr;
    // Set only after every pointer above was resolved. Callers test this flag instead of the
    // single pointers.
    bool complete = false;
};

Api g_api;
// Bytes per frame, handed to the library as the buffer size and used to clear the buffer after a
// failure. A buffer given to grabFrame must hold at least this many.
unsigned int g_frameSize = 0;
QString g_folder;
QString g_loaded;
QStringList g_candidates;

template<typename F>
bool bind(QLibrary &lib, F &fn, const char *name)
{
    fn = reinterpret_cast<F>(lib.resolve(name));
    if (!fn)
        qInfo().noquote() << QStringLiteral("相机库缺少入口") << QString::fromLatin1(name);
    return fn != nullptr;
}

QString nameOf(const DeviceInfo *d)
{
    const Names *n = nullptr;
    if (d->layer == 1)
        n = &d->gige;
    else if (d->layer == 4)
        n = &d->usb3;
    if (!n)
        return QString();
    // The length is bounded by the field size, so a name that fills all 64 bytes without a
    // terminator is not read past its end.
    auto text = [](const char *field) { return QString::fromUtf8(field, int(strnlen(field, kNameSize))); };
    const QString user = text(n->user);
    // The serial number stands in for an empty user name: model "CamA" with serial "0012" becomes
    // "CamA(0012)". Both values go into one arg call, so a "%2" inside a model name is not
    // replaced.
    return QStringLiteral("%1(%2)").arg(text(n->model), user.isEmpty() ? text(n->serial) : user);
}

// Restarts a camera with the same open arguments as the constructor; grabFrame uses it after a
// failed grab.
void reopen(void *handle)
{
    g_api.closeDevice(handle);
    g_api.openDevice(handle, 1, 0);
    g_api.startGrabbing(handle);
}

} // namespace

void KAdapterHik::setLibraryFolder(const QString &folder)
{
    g_folder = folder;
}

QString KAdapterHik::libraryFolder()
{
    if (!g_folder.isEmpty())
        return g_folder;
    return QString::fromLocal8Bit(qgetenv("VARNEX_CAMERA_LIB_DIR"));
}

QString KAdapterHik::loadedLibrary()
{
    return g_loaded;
}

// Takes effect at the next construction, since a library already loaded is not exchanged.
void KAdapterHik::setLibraryCandidates(const QStringList &files)
{
    g_candidates = files;
}

QStringList KAdapterHik::libraryCandidates()
{
    if (!g_candidates.isEmpty())
        return g_candidates;
    const QString name = QStringLiteral("MVCameraControl");
    QStringList out;
    const QString configured = libraryFolder();
    if (!configured.isEmpty())
        out << QDir(configured).filePath(name);
    out << QDir(QCoreApplication::applicationDirPath()).filePath(name);
    // A bare name leaves the search to the platform. QLibrary adds the platform's prefix or suffix
    // to these candidates itself.
    out << name;
    return out;
}

KAdapterHik::KAdapterHik(int width, int height)
{
    cameraList.clear();
    g_loaded.clear();
    g_api = Api();
    // QLibrary does not unload in its destructor, so the bound pointers outlive this local object.
    QLibrary lib;
    bool loaded = false;
    for (const QString &file : libraryCandidates()) {
        lib.setFileName(file);
        if (lib.load()) {
            loaded = true;
            break;
        }
    }
    if (!loaded) {
        qInfo().noquote() << QStringLiteral("加载MVCameraControl.dll失败");
        return;
    }
    g_loaded = lib.fileName();
    qInfo().noquote() << QStringLiteral("加载相机库") << g_loaded;
    bool ok = true;
    // The results are joined with &= and not &&, so binding goes on after a miss and the log names
    // each missing entry point.
    ok &= bind(lib, g_api.enumDevices, "MV_CC_EnumDevices");
    ok &= bind(lib, g_api.createHandle, "MV_CC_CreateHandleWithoutLog");
    ok &= bind(lib, g_api.setWidth, "MV_CC_SetWidth");
    ok &= bind(lib, g_api.setHeight, "MV_CC_SetHeight");
    ok &= bind(lib, g_api.setTriggerMode, "MV_CC_SetTriggerMode");
    ok &= bind(lib, g_api.setGrabStrategy, "MV_CC_SetGrabStrategy");
    ok &= bind(lib, g_api.openDevice, "MV_CC_OpenDevice");
    ok &= bind(lib, g_api.startGrabbing, "MV_CC_StartGrabbing");
    ok &= bind(lib, g_api.getOneFrame, "MV_CC_GetOneFrameTimeout");
    ok &= bind(lib, g_api.closeDevice, "MV_CC_CloseDevice");
    ok &= bind(lib, g_api.setExposureTime, "MV_CC_SetExposureTime");
    ok &= bind(lib, g_api.destroyHandle, "MV_CC_DestroyHandle");
    // A library without every entry point is not used at all: no call ever
    // goes through a missing one.
    if (!ok) {
        g_api = Api();
        return;
    }
    g_api.complete = true;
    // Multiplied in 64 bits, with negative sides taken as 0. 1280 x 1024 gives 1310720; 70000 x
    // 70000 would exceed the 31-bit limit and gives 0.
    const qint64 size = qint64(std::max(0, width)) * qint64(std::max(0, height));
    g_frameSize = size > 0 && size <= qint64(0x7fffffff) ? unsigned(size) : 0u;

    DeviceList list;
    std::memset(&list, 0, sizeof list);
    // The mask asks for the two layers that nameOf can tell apart.
    g_api.enumDevices(1 | 4, &list);
    // The count comes from the library and is capped to the array's length before it is used as an
    // index bound.
    const unsigned count = std::min<unsigned>(list.count, kMaxDevices);
    for (unsigned i = 0; i < count; ++i) {
        const DeviceInfo *d = list.devices[i];
        if (!d)
            continue;
        void *handle = nullptr;
        g_api.createHandle(&handle, d);
        cameraList.append(qMakePair(nameOf(d), handle));
    }
    // The sorted order defines the camera index, so it does not hang on the order of enumeration.
    // Cameras with equal names keep their enumeration order.
    std::stable_sort(cameraList.begin(), cameraList.end(),
                     [](const QPair<QString, void *> &a, const QPair<QString, void *> &b) {
                         return QString::compare(a.first, b.first) < 0;
                     });
    // Filled after the sort, so a position in the names matches the same position in cameraList.
    for (const auto &c : cameraList)
        m_names << c.first;
    for (const auto &c : cameraList) {
        g_api.setWidth(c.second, unsigned(std::max(0, width)));
        g_api.setHeight(c.second, unsigned(std::max(0, height)));
        g_api.setTriggerMode(c.second, 0);
        g_api.setGrabStrategy(c.second, 1);
        g_api.openDevice(c.second, 1, 0);
        g_api.startGrabbing(c.second);
    }
}

KAdapterHik::~KAdapterHik()
{
    // Handles are created only once the table is complete, so nothing is left undestroyed when
    // this is skipped.
    if (g_api.complete) {
        for (const auto &c : cameraList)
            g_api.destroyHandle(c.second);
    }
    cameraList.clear();
}

void KAdapterHik::setExposure(double exposure)
{
    if (!g_api.complete || !std::isfinite(exposure))
        return;
    double ratio = KVisionView::instance()->exposureRatio();
    if (!std::isfinite(ratio))
        ratio = 1.0;
    // The constant 50 keeps the value above zero at the slider's lower end: exposure 0 gives 50,
    // and 0.5 with ratio 1 gives 50050. The same value goes to every camera.
    const float us = float(exposure * 100000.0 * ratio + 50.0);
    for (const auto &c : cameraList)
        g_api.setExposureTime(c.second, us);
}

bool KAdapterHik::grabFrame(uchar *buffer, int cameraIndex)
{
    if (!g_api.complete || !buffer || cameraIndex < 0 || cameraIndex >= cameraList.size())
        return false;
    void *handle = cameraList.at(cameraIndex).second;
    FrameInfo info;
    std::memset(&info, 0, sizeof info);
    KVisionView *view = KVisionView::instance();
    // Zero means success. The call can block for up to kGrabTimeoutMs, so the calling thread must
    // be able to wait that long.
    if (g_api.getOneFrame(handle, buffer, g_frameSize, &info, kGrabTimeoutMs) == 0) {
        if (view->errorTipsCounts() > 0)
            view->setErrorTipsCounts(0);
        return true;
    }
    // The counter lives in the vision view and is shared by the cameras. After ten logged failures
    // the log stays quiet until some grab succeeds and resets it.
    if (view->errorTipsCounts() < kMaxErrorTips) {
        qInfo().noquote() << cameraIndex + 1 << QStringLiteral("号相机取图失败");
        view->setErrorTipsCounts(view->errorTipsCounts() + 1);
    }
    reopen(handle);
    // What the library left in the buffer is not a frame: clear it so it is
    // never stored, shown or recognised as one.
    std::memset(buffer, 0, g_frameSize);
    return false;
}

const QStringList &KAdapterHik::cameraNames()
{
    return m_names;
}

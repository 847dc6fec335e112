// The simulated camera library: camera entry points over a scene renderer.
#include "simcamera_abi.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <dlfcn.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// One created camera, owned by the caller until MV_CC_DestroyHandle. A frame needs open, then
// grabbing, and a buffer that matches width times height.
struct Handle
{
    int id = 0;
    unsigned int width = 0;
    unsigned int height = 0;
    bool open = false;
    bool grabbing = false;
};

// Shared by all handles of the process and guarded by lock. failNext and blockNext count down as
// grabs use them up; created also supplies the handle numbers.
struct State
{
    std::mutex lock;
    QJsonObject scene;
    std::vector<VxCamDeviceInfo> devices;
    double headX = 0, headY = 0;
    int failNext = 0, blockNext = 0, latencyMs = 0;
    bool failEnum = false;
    float exposureUs = 0;
    std::string log;
    int created = 0, destroyed = 0, grabs = 0, failed = 0;
};

void applyScene(State &s, const QJsonObject &scene);

// A scene named by VXSIM_CAM_SCENE (a JSON file) is in place from the first
// call on, so that a program run in a process of its own sees it too.
State &state()
{
    // Both statics are initialised once, on the first call, and s is complete before the scene is
    // applied to it. Other threads wait for that initialisation, so applyScene needs no lock here.
    static State s;
    static const bool fromFile = [] {
        const char *path = std::getenv("VXSIM_CAM_SCENE");
        if (!path || !*path)
            return false;
        FILE *f = std::fopen(path, "rb");
        if (!f)
            return false;
        QByteArray text;
        char chunk[4096];
        size_t n = 0;
        // Reading stops once 16 MiB are collected; a longer file is cut there and as a rule no
        // longer parses, which leaves the scene empty.
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0 && text.size() < (16 << 20))
            text.append(chunk, int(n));
        std::fclose(f);
        const QJsonDocument doc = QJsonDocument::fromJson(text);
        if (!doc.isObject())
            return false;
        applyScene(s, doc.object());
        return true;
    }();
    (void)fromFile;
    return s;
}

// The caller holds the state lock. Each entry ends in a newline, so the log reads as one call per
// line.
void logLine(State &s, const std::string &line)
{
    s.log += line;
    s.log += '\n';
}

// dst has to offer VXCAM_NAME_SIZE bytes. A longer name is cut to fit and still terminated; the
// limit counts UTF-8 bytes, not characters.
void copyName(char *dst, const QString &text)
{
    const QByteArray b = text.toUtf8();
    std::snprintf(dst, VXCAM_NAME_SIZE, "%s", b.constData());
}

// Missing keys, values of another type and non-finite numbers all give the fallback; the text "5"
// is not taken as 5.
double num(const QJsonObject &o, const char *key, double fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() && std::isfinite(v.toDouble()) ? v.toDouble() : fallback;
}

// The head position: from the simulated card when it is loaded in this
// process and the scene names its axes, else the position set by the tests.
void headPosition(State &s, double *x, double *y)
{
    *x = s.headX;
    *y = s.headY;
    const QJsonObject axes = s.scene.value(QLatin1String("cardAxes")).toObject();
    if (axes.isEmpty())
        return;
    using Query = int (*)(const char *, char *, int);
    // Kept after the first success. Until then each call looks again, so a card library loaded
    // later is still found; RTLD_NOLOAD keeps this lookup from loading it.
    static Query query = nullptr;
    if (!query) {
        void *lib = dlopen("libmotcard.so", RTLD_NOW | RTLD_NOLOAD);
        if (!lib)
            return;
        query = reinterpret_cast<Query>(dlsym(lib, "mccsim_query"));
        if (!query)
            return;
    }
    const QJsonArray cpm = axes.value(QLatin1String("countsPerMm")).toArray();
    // Motor numbers default to 1 for x and 2 for y, which makes the queries #1MI and #2MI.
    const int motors[2] = {int(num(axes, "x", 1)), int(num(axes, "y", 2))};
    double *out[2] = {x, y};
    for (int i = 0; i < 2; ++i) {
        char cmd[16];
        char answer[256] = {0};
        std::snprintf(cmd, sizeof cmd, "#%dMI", motors[i]);
        query(cmd, answer, sizeof answer);
        // An axis whose answer lacks the PACT: mark keeps the position set by the tests. Otherwise
        // the number after the five characters is divided by the scale: 10 000 counts at 1000 per
        // mm give 10.
        const char *p = std::strstr(answer, "PACT:");
        const double scale = cpm.size() > i ? cpm.at(i).toDouble(1.0) : 1.0;
        if (p && scale != 0.0 && std::isfinite(scale))
            *out[i] = std::atof(p + 5) / scale;
    }
}

// Brightness of the scene under the camera light. A scene with
// "lightFollows" (the ambient share 0..1 of the brightness) is lit by the
// light state the simulated card keeps ("epwm": duty while it is switched
// on); without the key, or without the card in this process, it is fully lit.
double lightGain(const QJsonObject &scene)
{
    const QJsonValue follows = scene.value(QLatin1String("lightFollows"));
    if (!follows.isDouble() || !std::isfinite(follows.toDouble()))
        return 1.0;
    // Clamped so that the mix below stays between the ambient share and full light.
    const double ambient = std::min(1.0, std::max(0.0, follows.toDouble()));
    using Light = void (*)(double *, double *, int *);
    static Light light = nullptr;
    if (!light) {
        void *lib = dlopen("libmotcard.so", RTLD_NOW | RTLD_NOLOAD);
        if (!lib)
            return 1.0;
        light = reinterpret_cast<Light>(dlsym(lib, "mccsim_light"));
        if (!light)
            return 1.0;
    }
    double frequency = 0, duty = 0;
    int open = 0;
    light(&frequency, &duty, &open);
    // Duty is a percentage and counts only while the light is on. An ambient share of 0.2 with a
    // duty of 50 gives 0.2 + 0.8 x 0.5 = 0.6; switched off, 0.2 remains.
    const double lit = open && std::isfinite(duty) ? std::min(100.0, std::max(0.0, duty)) / 100.0 : 0.0;
    return ambient + (1.0 - ambient) * lit;
}

// Holds the view (centre cx, cy in machine coordinates, pixels per mm, image size) and the pose of
// the sheet (shift, cosine and sine of its angle, two perspective terms).
struct Mapper
{
    double cx, cy, ppmm, w, h;
    double dx, dy, c, s, g, hh;
    // Sheet point -> machine point -> pixel, in 1/16 px fixed point.
    cv::Point2d machine(double x, double y) const
    {
        // Rotation comes first, then the shift; the perspective divisor below therefore scales the
        // shift too.
        double mx = c * x - s * y + dx;
        double my = s * x + c * y + dy;
        const double den = 1.0 + g * x + hh * y;
        if (g != 0.0 || hh != 0.0) {
            mx /= den;
            my /= den;
        }
        return {mx, my};
    }
    cv::Point px(double x, double y) const
    {
        const cv::Point2d m = machine(x, y);
        // The view centre lands in the middle of the image, and rows count downwards while machine
        // y counts upwards. At 20 pixels per mm and 640 columns, a point 2 mm right of the centre
        // gives 320 + 40 = 360, stored as 5760.
        const double col = w / 2.0 + (m.x - cx) * ppmm;
        const double row = h / 2.0 - (m.y - cy) * ppmm;
        return {int(std::lround(col * 16.0)), int(std::lround(row * 16.0))};
    }
};

// Draws into the memory behind img, so each step has to keep its size and type; otherwise OpenCV
// would allocate a new image and the caller's buffer would miss the result. The order matters:
// blur and noise act on the finished drawing, mirroring and rotation come last.
void render(const QJsonObject &scene, double cx, double cy, float exposureUs, cv::Mat &img)
{
    const double light = lightGain(scene);
    // A scale of zero or less falls back to 20, as a missing one does.
    const double ppmm = num(scene, "ppmm", 20.0) > 0 ? num(scene, "ppmm", 20.0) : 20.0;
    const QJsonObject sheet = scene.value(QLatin1String("sheet")).toObject();
    const double a = num(sheet, "angle", 0.0) * M_PI / 180.0;
    const QJsonArray persp = sheet.value(QLatin1String("persp")).toArray();
    const Mapper m {cx, cy, ppmm, double(img.cols), double(img.rows), num(sheet, "dx", 0), num(sheet, "dy", 0),
                    std::cos(a), std::sin(a), persp.size() == 2 ? persp.at(0).toDouble() : 0.0,
                    persp.size() == 2 ? persp.at(1).toDouble() : 0.0};
    double bg = num(scene, "background", 200.0);
    double ink = num(scene, "ink", 30.0);
    const double ref = num(scene, "exposureRef", 0.0);
    if (ref > 0) {
        // Exposure scales paper and ink alike, at most twofold: with a reference of 5000, an
        // exposure of 2500 turns 200 and 30 into 100 and 15. Before an exposure is set it is 0,
        // and a scene with a reference comes out black.
        const double gain = std::min(2.0, std::max(0.0, double(exposureUs) / ref));
        bg *= gain;
        ink *= gain;
    }
    bg *= light;
    ink *= light;
    img.setTo(cv::Scalar(std::min(255.0, bg)));
    const cv::Scalar inkColour(std::min(255.0, ink));
    // Four fractional bits, matching the factor 16 in Mapper::px, in the circle radius and in the
    // stroke mapping below; these change together.
    const int shift = 4;
    for (const QJsonValue &iv : scene.value(QLatin1String("items")).toArray()) {
        const QJsonObject it = iv.toObject();
        const QString type = it.value(QLatin1String("type")).toString();
        // At least one pixel, since OpenCV takes no thickness of zero. The default 0.2 mm at 20
        // pixels per mm gives 4.
        const int width = std::max(1, int(std::lround(num(it, "width", 0.2) * ppmm)));
        if (type == QLatin1String("circle")) {
            // The radius uses the same 1/16 pixel units: d = 2 at 20 pixels per mm gives 320, or
            // 20 pixels. Only the centre goes through the sheet mapping, so a circle stays round
            // under perspective.
            const int r = int(std::lround(num(it, "d", 2.0) / 2.0 * ppmm * 16.0));
            const bool filled = it.value(QLatin1String("filled")).toBool(true);
            cv::circle(img, m.px(num(it, "x", 0), num(it, "y", 0)), r, inkColour, filled ? cv::FILLED : width,
                       cv::LINE_AA, shift);
        } else if (type == QLatin1String("cross")) {
            const double x = num(it, "x", 0), y = num(it, "y", 0), arm = num(it, "arm", 2.0);
            const double ca = num(it, "angle", 0.0) * M_PI / 180.0;
            // Two strokes at right angles, each reaching arm to both sides of the centre. Their
            // ends are mapped one by one, so the cross turns with the sheet.
            for (int k = 0; k < 2; ++k) {
                const double ang = ca + k * M_PI / 2;
                const double ux = std::cos(ang) * arm, uy = std::sin(ang) * arm;
                cv::line(img, m.px(x - ux, y - uy), m.px(x + ux, y + uy), inkColour, width, cv::LINE_AA, shift);
            }
        } else if (type == QLatin1String("line")) {
            cv::line(img, m.px(num(it, "x1", 0), num(it, "y1", 0)), m.px(num(it, "x2", 0), num(it, "y2", 0)),
                     inkColour, width, cv::LINE_AA, shift);
        } else if (type == QLatin1String("polygon")) {
            std::vector<cv::Point> pts;
            for (const QJsonValue &pv : it.value(QLatin1String("points")).toArray()) {
                const QJsonArray p = pv.toArray();
                // Entries that are not pairs are left out, and the polygon is drawn from the rest
                // if at least three remain.
                if (p.size() == 2)
                    pts.push_back(m.px(p.at(0).toDouble(), p.at(1).toDouble()));
            }
            if (pts.size() < 3)
                continue;
            std::vector<std::vector<cv::Point>> polys {pts};
            if (it.value(QLatin1String("filled")).toBool(true))
                cv::fillPoly(img, polys, inkColour, cv::LINE_AA, shift);
            else
                cv::polylines(img, polys, true, inkColour, width, cv::LINE_AA, shift);
        }
    }
    // What the simulated card cut with the laser, as dark strokes on the
    // sheet ("laserStrokes": {"buffer": 1, "width": mm}), in machine
    // coordinates: a test figure cut is then seen by the camera.
    const QJsonObject strokes = scene.value(QLatin1String("laserStrokes")).toObject();
    if (!strokes.isEmpty()) {
        using Trace = int (*)(int, const char *, char *, int);
        static Trace trace = nullptr;
        if (!trace) {
            if (void *lib = dlopen("libmotcard.so", RTLD_NOW | RTLD_NOLOAD))
                trace = reinterpret_cast<Trace>(dlsym(lib, "mccsim_trace"));
        }
        if (trace) {
            const int buffer = int(num(strokes, "buffer", 1));
            // Called twice: without a buffer to learn the length, then with one that has room for
            // a terminator. Nothing is drawn for an empty trace or one of 64 MiB and more.
            const int n = trace(buffer, "laser1", nullptr, 0);
            if (n > 0 && n < (64 << 20)) {
                std::string text(size_t(n) + 1, '\0');
                trace(buffer, "laser1", &text[0], n + 1);
                text.resize(size_t(n));
                const int strokeWidth = std::max(1, int(std::lround(num(strokes, "width", 0.2) * ppmm)));
                // Same view mapping as Mapper::px but without the pose of the sheet, because the
                // strokes are already in machine coordinates.
                auto px = [&](double x, double y) {
                    return cv::Point(int(std::lround((img.cols / 2.0 + (x - cx) * ppmm) * 16.0)),
                                     int(std::lround((img.rows / 2.0 - (y - cy) * ppmm) * 16.0)));
                };
                size_t start = 0;
                // One text line is one stroke of blank-separated x,y pairs: "0,0 5,0 5,5" draws
                // two joined segments. A token that does not parse is skipped and its neighbours
                // are joined; strokes on different lines stay apart.
                while (start < text.size()) {
                    size_t end = text.find('\n', start);
                    if (end == std::string::npos)
                        end = text.size();
                    std::vector<cv::Point> pts;
                    std::istringstream line(text.substr(start, end - start));
                    std::string token;
                    while (line >> token) {
                        double x = 0, y = 0;
                        if (std::sscanf(token.c_str(), "%lf,%lf", &x, &y) == 2 && std::isfinite(x) && std::isfinite(y))
                            pts.push_back(px(x, y));
                    }
                    for (size_t i = 1; i < pts.size(); ++i)
                        cv::line(img, pts[i - 1], pts[i], inkColour, strokeWidth, cv::LINE_AA, shift);
                    start = end + 1;
                }
            }
        }
    }
    // Values below 3 leave the image sharp. Setting the lowest bit makes the kernel size odd, as
    // GaussianBlur requires: 4 becomes 5.
    const int blur = int(num(scene, "blur", 0));
    if (blur >= 3)
        cv::GaussianBlur(img, img, cv::Size(blur | 1, blur | 1), 0);
    const double noise = num(scene, "noise", 0.0);
    if (noise > 0) {
        // Seeded anew for each frame, so the same scene and size give the same noise and tests can
        // be repeated.
        cv::RNG rng(uint64_t(num(scene, "seed", 1)));
        // Signed 16-bit values keep negative noise and sums above 255 until the conversion back
        // limits them: 250 + 12 ends at 255, 5 - 9 at 0.
        cv::Mat n(img.size(), CV_16SC1);
        rng.fill(n, cv::RNG::NORMAL, 0, noise);
        cv::Mat f;
        img.convertTo(f, CV_16SC1);
        f += n;
        f.convertTo(img, CV_8UC1);
    }
    const bool mx = scene.value(QLatin1String("mirrorX")).toBool(false);
    const bool my = scene.value(QLatin1String("mirrorY")).toBool(false);
    // OpenCV's flip code: 1 mirrors left to right, 0 top to bottom, -1 both.
    if (mx || my)
        cv::flip(img, img, mx && my ? -1 : (mx ? 1 : 0));
    const int rot = int(num(scene, "rotate", 0));
    if (rot == 180)
        cv::rotate(img, img, cv::ROTATE_180);
    // 90/270 only for square frames (the buffer size stays the same).
    else if ((rot == 90 || rot == 270) && img.cols == img.rows)
        cv::rotate(img, img, rot == 90 ? cv::ROTATE_90_CLOCKWISE : cv::ROTATE_90_COUNTERCLOCKWISE);
}

// Replaces the scene and the device list as a whole. The caller holds the lock, except during the
// first initialisation in state(). Without a "head" pair the previous head position stays.
void applyScene(State &s, const QJsonObject &scene)
{
    s.scene = scene;
    std::vector<VxCamDeviceInfo> devices;
    for (const QJsonValue &cv : s.scene.value(QLatin1String("cameras")).toArray()) {
        // Entries after the fourth are ignored.
        if (devices.size() >= 4)
            break;
        const QJsonObject c = cv.toObject();
        VxCamDeviceInfo d;
        // Zeroing leaves the name block of the other layer, and fields the scene does not set,
        // empty.
        std::memset(&d, 0, sizeof d);
        d.transportLayer = unsigned(c.value(QLatin1String("layer")).toInt(1));
        // Layers other than USB3, unknown ones included, keep their names in the gige block.
        VxCamNames &n = d.transportLayer == VXCAM_LAYER_USB3 ? d.usb3 : d.gige;
        copyName(n.modelName, c.value(QLatin1String("model")).toString());
        copyName(n.userDefinedName, c.value(QLatin1String("user")).toString());
        copyName(n.serialNumber, c.value(QLatin1String("serial")).toString());
        devices.push_back(d);
    }
    // Records handed out by an earlier enumeration stay valid until the next
    // scene only; the adapter reads them during its construction.
    s.devices = devices;
    const QJsonArray head = s.scene.value(QLatin1String("head")).toArray();
    if (head.size() == 2) {
        s.headX = head.at(0).toDouble();
        s.headY = head.at(1).toDouble();
    }
}

Handle *asHandle(void *h)
{
    return static_cast<Handle *>(h);
}

// Reads the number from the handle itself, so the handle must not have been destroyed yet; a null
// handle is logged by name.
std::string idOf(void *h)
{
    return h ? std::to_string(asHandle(h)->id) : std::string("null");
}

} // namespace

extern "C" {

// Hands out pointers into the state's own device list, not copies; a reset also ends their life.
// The call is logged before the checks, so refused calls show up in the log as well.
int MV_CC_EnumDevices(unsigned int layerMask, VxCamDeviceList *list)
{
    State &s = state();
    std::lock_guard<std::mutex> g(s.lock);
    logLine(s, "EnumDevices " + std::to_string(layerMask));
    if (!list)
        return -1;
    if (s.failEnum)
        return -2;
    list->deviceCount = 0;
    for (VxCamDeviceInfo &d : s.devices) {
        const unsigned int layer = d.transportLayer;
        // Other layers are listed whatever the mask says (they are neither).
        if ((layer == VXCAM_LAYER_GIGE || layer == VXCAM_LAYER_USB3) && !(layerMask & layer))
            continue;
        list->devices[list->deviceCount++] = &d;
    }
    return 0;
}

// The device record is tested for null but not read, so a handle is not tied to a camera of the
// scene. A refused call leaves no log line, unlike the other entry points.
int MV_CC_CreateHandleWithoutLog(void **handle, const VxCamDeviceInfo *device)
{
    State &s = state();
    std::lock_guard<std::mutex> g(s.lock);
    if (!handle || !device)
        return -1;
    auto *h = new Handle;
    h->id = ++s.created;
    *handle = h;
    logLine(s, "CreateHandle " + std::to_string(h->id));
    return 0;
}

// Generates an entry point that logs name, handle and value, refuses a null handle, and then runs
// FIELD, an expression that may use handle and value.
#define SIMCAM_SETTER(NAME, TYPE, FIELD)                                                                  \
    int MV_CC_##NAME(void *handle, TYPE value)                                                            \
    {                                                                                                     \
        State &s = state();                                                                               \
        std::lock_guard<std::mutex> g(s.lock);                                                            \
        logLine(s, std::string(#NAME " ") + idOf(handle) + " " + std::to_string(value));                  \
        if (!handle)                                                                                      \
            return -1;                                                                                    \
        FIELD;                                                                                            \
        return 0;                                                                                         \
    }

// Sizes are stored as given and first matter when a frame is requested. Trigger mode and grab
// strategy are logged without further effect.
SIMCAM_SETTER(SetWidth, unsigned int, asHandle(handle)->width = value)
SIMCAM_SETTER(SetHeight, unsigned int, asHandle(handle)->height = value)
SIMCAM_SETTER(SetTriggerMode, unsigned int, (void)value)
SIMCAM_SETTER(SetGrabStrategy, int, (void)value)

int MV_CC_OpenDevice(void *handle, unsigned int accessMode, unsigned short switchoverKey)
{
    State &s = state();
    std::lock_guard<std::mutex> g(s.lock);
    logLine(s, "OpenDevice " + idOf(handle) + " " + std::to_string(accessMode) + " " + std::to_string(switchoverKey));
    if (!handle)
        return -1;
    // Access mode and key are logged but decide nothing; opening an open device succeeds again.
    asHandle(handle)->open = true;
    return 0;
}

int MV_CC_StartGrabbing(void *handle)
{
    State &s = state();
    std::lock_guard<std::mutex> g(s.lock);
    logLine(s, "StartGrabbing " + idOf(handle));
    // The device has to be open first; starting twice is accepted.
    if (!handle || !asHandle(handle)->open)
        return -1;
    asHandle(handle)->grabbing = true;
    return 0;
}

int MV_CC_GetOneFrameTimeout(void *handle, unsigned char *buffer, unsigned int size, VxCamFrameInfo *info,
                             unsigned int timeoutMs)
{
    (void)info; // left as it was
    State &s = state();
    std::unique_lock<std::mutex> g(s.lock);
    logLine(s, "GetOneFrameTimeout " + idOf(handle) + " " + std::to_string(size) + " " + std::to_string(timeoutMs));
    Handle *h = asHandle(handle);
    // One byte per pixel: a 640 x 480 handle wants exactly 307 200. A new handle has width and
    // height 0, so grabs fail until both are set.
    if (!h || !buffer || !h->grabbing || size == 0 || size != h->width * h->height) {
        ++s.failed;
        return -1;
    }
    // Blocking is tested before failing: with both counters set, the blocked grabs are used up
    // first.
    if (s.blockNext > 0) {
        --s.blockNext;
        ++s.failed;
        // The lock is released before the wait, so other calls go on while this one plays a
        // timeout.
        g.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        return -3;
    }
    if (s.failNext > 0) {
        --s.failNext;
        ++s.failed;
        return -2;
    }
    double cx, cy;
    headPosition(s, &cx, &cy);
    // The camera looks beside the head: head x 100 with an offset of 25 centres the image on 125.
    const QJsonArray off = s.scene.value(QLatin1String("camOffset")).toArray();
    if (off.size() == 2) {
        cx += off.at(0).toDouble();
        cy += off.at(1).toDouble();
    }
    // Copies taken under the lock let the slow rendering run without it; a scene set meanwhile
    // affects the next frame.
    const QJsonObject scene = s.scene;
    const float exposure = s.exposureUs;
    const int latency = s.latencyMs;
    ++s.grabs;
    g.unlock();
    // Wraps the caller's buffer without copying, so what render draws is already the result.
    // OpenCV takes rows, here the height, first.
    cv::Mat img(int(h->height), int(h->width), CV_8UC1, buffer);
    render(scene, cx, cy, exposure, img);
    if (latency > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(latency));
    return 0;
}

// Also ends grabbing, so after reopening StartGrabbing is needed again. The handle itself lives on
// until it is destroyed.
int MV_CC_CloseDevice(void *handle)
{
    State &s = state();
    std::lock_guard<std::mutex> g(s.lock);
    logLine(s, "CloseDevice " + idOf(handle));
    if (!handle)
        return -1;
    asHandle(handle)->open = false;
    asHandle(handle)->grabbing = false;
    return 0;
}

#ifndef SIMCAM_WITHOUT_EXPOSURE
// The value belongs to the process, not to the handle: the last one set applies to all cameras and
// to vxsim_cam_render. It changes the picture only in a scene with a positive exposureRef.
int MV_CC_SetExposureTime(void *handle, float microseconds)
{
    State &s = state();
    std::lock_guard<std::mutex> g(s.lock);
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", double(microseconds));
    logLine(s, "SetExposureTime " + idOf(handle) + " " + text);
    if (!handle)
        return -1;
    s.exposureUs = microseconds;
    return 0;
}
#endif

int MV_CC_DestroyHandle(void *handle)
{
    State &s = state();
    std::lock_guard<std::mutex> g(s.lock);
    // Has to precede the delete, since idOf reads the handle.
    logLine(s, "DestroyHandle " + idOf(handle));
    if (!handle)
        return -1;
    ++s.destroyed;
    delete asHandle(handle);
    return 0;
}

// Existing handles are neither freed nor changed. Numbering starts again at 1, so an old and a new
// handle can then share a number in the log. A scene from the environment variable is not loaded
// again.
void vxsim_cam_reset(void)
{
    State &s = state();
    std::lock_guard<std::mutex> g(s.lock);
    s.scene = QJsonObject();
    s.devices.clear();
    s.headX = s.headY = 0;
    s.failNext = s.blockNext = s.latencyMs = 0;
    s.failEnum = false;
    s.exposureUs = 0;
    s.log.clear();
    s.created = s.destroyed = s.grabs = s.failed = 0;
}

int vxsim_cam_set_scene(const char *json)
{
    if (!json)
        return -1;
    // Parsed before the lock is taken; text that is not a JSON object leaves the current scene in
    // place. Log, counters and pending failures are untouched either way.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json));
    if (!doc.isObject())
        return -1;
    State &s = state();
    std::lock_guard<std::mutex> g(s.lock);
    applyScene(s, doc.object());
    return 0;
}

// Ignored as a whole if either value is not finite. Axes read from the simulated card take
// precedence over this position.
void vxsim_cam_set_head(double x, double y)
{
    State &s = state();
    std::lock_guard<std::mutex> g(s.lock);
    if (std::isfinite(x) && std::isfinite(y)) {
        s.headX = x;
        s.headY = y;
    }
}

void vxsim_cam_fail_next(int count)
{
    State &s = state();
    std::lock_guard<std::mutex> g(s.lock);
    // Sets the number of grabs to fail rather than adding to it; negative counts mean none.
    s.failNext = std::max(0, count);
}

// The next count grabs wait out their timeout and then fail with -3, whereas failNext makes them
// fail at once with -2.
void vxsim_cam_block_next(int count)
{
    State &s = state();
    std::lock_guard<std::mutex> g(s.lock);
    s.blockNext = std::max(0, count);
}

void vxsim_cam_set_latency(int ms)
{
    State &s = state();
    std::lock_guard<std::mutex> g(s.lock);
    // Kept within 0 to 10 seconds; the wait comes on top of the time rendering takes.
    s.latencyMs = std::max(0, std::min(ms, 10000));
}

void vxsim_cam_fail_enum(int fail)
{
    State &s = state();
    std::lock_guard<std::mutex> g(s.lock);
    s.failEnum = fail != 0;
}

// Returns the full length whatever fits, so a call with a null text tells the size needed. With
// 120 bytes logged and a capacity of 50, 49 bytes and a terminator are written and 120 is
// returned.
int vxsim_cam_call_log(char *text, int capacity)
{
    State &s = state();
    std::lock_guard<std::mutex> g(s.lock);
    const int n = int(s.log.size());
    if (text && capacity > 0) {
        const int k = std::min(n, capacity - 1);
        std::memcpy(text, s.log.data(), size_t(k));
        text[k] = 0;
    }
    return n;
}

void vxsim_cam_clear_log(void)
{
    State &s = state();
    std::lock_guard<std::mutex> g(s.lock);
    s.log.clear();
}

// Pointers may be null for values that are not wanted. failed covers refused, blocked and
// deliberately failed grabs; grabs counts those that went on to render.
void vxsim_cam_stats(int *created, int *destroyed, int *grabs, int *failed)
{
    State &s = state();
    std::lock_guard<std::mutex> g(s.lock);
    if (created)
        *created = s.created;
    if (destroyed)
        *destroyed = s.destroyed;
    if (grabs)
        *grabs = s.grabs;
    if (failed)
        *failed = s.failed;
}

// Renders the current scene around a given centre without a handle: camOffset, latency and the
// failure counters play no part, and nothing is logged or counted. buf must hold width times
// height bytes.
int vxsim_cam_render(double centreX, double centreY, unsigned char *buf, int width, int height)
{
    if (!buf || width <= 0 || height <= 0 || width > 16384 || height > 16384 || !std::isfinite(centreX)
        || !std::isfinite(centreY))
        return -1;
    State &s = state();
    std::unique_lock<std::mutex> g(s.lock);
    const QJsonObject scene = s.scene;
    const float exposure = s.exposureUs;
    g.unlock();
    cv::Mat img(height, width, CV_8UC1, buf);
    render(scene, centreX, centreY, exposure, img);
    return 0;
}

} // extern "C"

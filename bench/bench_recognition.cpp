// Mark recognition on rendered 1280 x 960 frames: the time per recognition of
// a circle and of a cross (with angle) among clutter, the share of marks found
// within one pixel and half a degree over rendered frames with noise and blur
// at random places, and how many marks are "found" on frames without one.
// Goals: at most 20 ms per recognition, at least 99 % found, none on an empty
// frame.
//
// Run: build/bin/bench_recognition [frames]   (default 200)

#include "krecognizer.h"
#include "simcamera_abi.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

// At 20 pixels per mm the frame shows 64 x 48 mm, so with the origin in the middle x runs to 32 mm
// and y to 24 mm either way. The random ranges for marks and clutter below are chosen to start
// inside that.
constexpr int kW = 1280;
constexpr int kH = 960;
constexpr double kPpmm = 20.0;

std::string num(double v)
{
    char b[64];
    std::snprintf(b, sizeof b, "%.4f", v);
    return b;
}

// Every item starts with a comma so that the list can be appended straight to a mark. A caller
// without a mark has to cut the first character off.
std::string clutter(std::mt19937 &rng, double mx, double my)
{
    std::uniform_real_distribution<double> px(-30, 30), py(-22, 22);
    std::string s;
    // Scratches and specks away from the mark.
    for (int i = 0; i < 12; ++i) {
        // Both coordinates are drawn before the distance test, so a skipped item uses up as many
        // random numbers as one that is kept.
        double x = px(rng), y = py(rng);
        if (std::hypot(x - mx, y - my) < 6)
            continue;
        // Items 0, 3, 6 and 9 are scratches, the others specks of 0.35 mm (i = 1) to 0.85 mm (i =
        // 11), well under the 2 mm mark.
        if (i % 3 == 0)
            s += ",{\"type\": \"line\", \"x1\": " + num(x) + ", \"y1\": " + num(y) + ", \"x2\": " + num(x + 3)
                 + ", \"y2\": " + num(y + 1) + ", \"width\": 0.15}";
        else
            s += ",{\"type\": \"circle\", \"x\": " + num(x) + ", \"y\": " + num(y) + ", \"d\": " + num(0.3 + i * 0.05)
                 + "}";
    }
    return s;
}

// The ppmm written here must equal kPpmm, since the expected pixel positions and the recognizer's
// scale both use the constant. The seed gives each frame of a series its own number.
std::string scene(const std::string &items, int seed)
{
    return "{\"ppmm\": 20, \"background\": 50, \"ink\": 210, \"noise\": 8, \"blur\": 3, \"seed\": "
           + std::to_string(seed) + ", \"items\": [" + items + "]}";
}

double ms(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

int main(int argc, char **argv)
{
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    // A fixed seed repeats the same sequence of places and angles from run to run, so two runs can
    // be compared.
    std::mt19937 rng(20261227);
    std::uniform_real_distribution<double> px(-20, 20), py(-15, 15), pa(-7.5, 7.5);
    // One 8-bit channel, allocated once and refilled by each render. The size handed to the
    // renderer must stay that of this buffer.
    cv::Mat img(kH, kW, CV_8UC1);
    bool ok = true;

    for (int type : {KRecognizer::Circle, KRecognizer::Cross}) {
        KRecognizer rec;
        KRecognizer::Params p;
        p.typeIndex = type;
        p.pixelsPerMM = kPpmm;
        p.diameter = 2.0;
        p.crossSize = 4.0;
        p.lineWidth = 0.3;
        int found = 0;
        double total = 0, worst = 0;
        for (int f = 0; f < frames; ++f) {
            // A circle has no direction, so its expected angle is 0 and no random number is drawn
            // for it.
            const double x = px(rng), y = py(rng), a = type == KRecognizer::Cross ? pa(rng) : 0.0;
            std::string mark = type == KRecognizer::Circle
                                   ? "{\"type\": \"circle\", \"x\": " + num(x) + ", \"y\": " + num(y) + ", \"d\": 2}"
                                   : "{\"type\": \"cross\", \"x\": " + num(x) + ", \"y\": " + num(y)
                                         + ", \"arm\": 2, \"width\": 0.3, \"angle\": " + num(a) + "}";
            vxsim_cam_set_scene(scene(mark + clutter(rng, x, y), f + 1).c_str());
            vxsim_cam_render(0, 0, img.data, kW, kH);
            // The clock starts after rendering, so only the recognition itself is timed.
            const auto t0 = std::chrono::steady_clock::now();
            const KRecognizer::Result r = rec.identify(img, p);
            const double t = ms(std::chrono::steady_clock::now() - t0);
            total += t;
            worst = std::max(worst, t);
            // Scene y points up and pixel y down, hence the minus sign: a mark at (10, 5) mm is
            // expected at pixel (840, 380).
            const double wx = kW / 2.0 + x * kPpmm, wy = kH / 2.0 - y * kPpmm;
            if (r.size > 0 && std::abs(r.x - wx) <= 1.0 && std::abs(r.y - wy) <= 1.0 && std::abs(r.angle - a) <= 0.5)
                ++found;
            else if (std::getenv("BENCH_VERBOSE"))
                std::printf("  missed at (%.2f, %.2f) %.2f deg: size %d at (%d, %d) %.2f deg\n", wx, wy, a, r.size, r.x,
                            r.y, r.angle);
        }
        int falseFinds = 0;
        for (int f = 0; f < 20; ++f) {
            // The mark is put 1e9 mm away so that no clutter item is skipped. The string is
            // therefore never empty, and substr(1) can drop its leading comma.
            vxsim_cam_set_scene(scene(clutter(rng, 1e9, 1e9).substr(1), 1000 + f).c_str());
            vxsim_cam_render(0, 0, img.data, kW, kH);
            if (rec.identify(img, p).size > 0)
                ++falseFinds;
            // The second frame of each pass has no items at all, only background; 20 passes of two
            // frames give the 40 in the printed line.
            vxsim_cam_set_scene(scene("", 2000 + f).c_str());
            vxsim_cam_render(0, 0, img.data, kW, kH);
            if (rec.identify(img, p).size > 0)
                ++falseFinds;
        }
        const double mean = total / frames;
        const double rate = 100.0 * found / frames;
        std::printf("%-6s %4d frames: %.2f ms per recognition (worst %.2f), %.1f %% found, %d found on 40 frames "
                    "without a mark\n",
                    type == KRecognizer::Circle ? "circle" : "cross", frames, mean, worst, rate, falseFinds);
        // One missed goal for either mark type fails the whole run. With 200 frames two misses
        // still pass (198 / 200 = 99 %); the worst time is printed but not judged.
        ok = ok && mean <= 20.0 && rate >= 99.0 && falseFinds == 0;
    }
    std::printf("%s\n", ok ? "goals met" : "goals NOT met");
    return ok ? 0 : 1;
}

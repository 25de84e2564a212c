#pragma once
// The comic-merge fixtures the canvas and editor benchmarks share: a photo-like 1200 x 1200
// picture, a frame picture with alpha, round stickers, and the 375-point canvas holding the
// photo, the frame, 11 stickers (four turned, some mirrored) and one two-row bubble of each
// of the 8 styles with Chinese text.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <random>
#include <vector>

#include "canvas/JEditView.h"
#include "canvas/JExpressionView.h"
#include "canvas/JTextFrameView.h"
#include "canvas/VidOraEditView.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Path.h"

namespace canvas_bench {

using Clock = std::chrono::steady_clock;

inline double canvasBenchSeconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// CPU time of every thread of the process, in seconds: the merge's cost whatever the number
// of threads it is shared out on (the bare encode runs on one thread, so its CPU time is its
// own).
inline double canvasBenchCpuNow() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

inline double canvasBenchMedian(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Smooth colour fields plus a little grain: compresses like a photo.
inline gfx::Image canvasBenchPhoto(int w, int h) {
    auto bitmap = gfx::Bitmap::create(w, h);
    std::mt19937 rng(7);
    for (int y = 0; y < h; ++y) {
        std::uint32_t* row = bitmap->row(y);
        for (int x = 0; x < w; ++x) {
            const double fx = static_cast<double>(x) / w, fy = static_cast<double>(y) / h;
            const int grain = static_cast<int>(rng() % 9) - 4;
            auto ch = [&](double v) {
                return static_cast<std::uint32_t>(std::clamp(static_cast<int>(v) + grain, 0, 255));
            };
            const std::uint32_t r = ch(128 + 100 * std::sin(fx * 7 + fy * 3));
            const std::uint32_t g = ch(128 + 90 * std::cos(fy * 5 - fx * 2));
            const std::uint32_t b = ch(110 + 80 * std::sin((fx + fy) * 9));
            row[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    return gfx::Image(std::move(bitmap));
}

// A frame picture as the editor merges one: a full-size picture, opaque border with
// half-transparent ornaments, clear in the middle.
inline gfx::Image canvasBenchFrame(int side) {
    auto c = gfx::Context::create({static_cast<double>(side), static_cast<double>(side)}, 1.0);
    const double s = side;
    c->setFillColor(gfx::Color::fromRGB255(240, 200, 90));
    gfx::Path border = gfx::Path::rect({0, 0, s, s});
    border.addPath(gfx::Path::roundedRect({s * 0.06, s * 0.06, s * 0.88, s * 0.88}, s * 0.08));
    c->fillPath(border, gfx::FillRule::EvenOdd);
    c->setFillColor(gfx::Color::fromRGB255(255, 255, 255, 0.45f));
    for (int i = 0; i < 12; ++i) {
        const double t = i / 12.0 * 2 * 3.14159265;
        c->fillEllipse({s / 2 + std::cos(t) * s * 0.44 - s * 0.05, s / 2 + std::sin(t) * s * 0.44 - s * 0.05, s * 0.1,
                        s * 0.1});
    }
    return c->makeImage();
}

// A sticker as the shop sends them: a round shape with transparency around it.
inline gfx::Image canvasBenchSticker(int side, int seed) {
    auto c = gfx::Context::create({static_cast<double>(side), static_cast<double>(side)}, 1.0);
    c->setFillColor(gfx::Color::fromRGB255(60 + seed * 17 % 180, 200 - seed * 13 % 150, 90 + seed * 29 % 160));
    c->fillEllipse({side * 0.05, side * 0.05, side * 0.9, side * 0.9});
    c->setFillColor(gfx::Color::white());
    c->fillEllipse({side * 0.25, side * 0.3, side * 0.15, side * 0.15});
    c->fillEllipse({side * 0.6, side * 0.3, side * 0.15, side * 0.15});
    c->setStrokeColor(gfx::Color::black());
    c->setLineWidth(side * 0.03);
    c->strokeEllipse({side * 0.05, side * 0.05, side * 0.9, side * 0.9});
    return c->makeImage();
}

// The pictures every bench canvas shares, made once.
struct CanvasBenchPictures {
    gfx::Image photo = canvasBenchPhoto(1200, 1200);
    gfx::Image frame = canvasBenchFrame(1200);
    std::vector<gfx::Image> stickers;
    CanvasBenchPictures() {
        for (int i = 0; i < 11; ++i) stickers.push_back(canvasBenchSticker(160 + 12 * i, i));
    }
    static const CanvasBenchPictures& shared() {
        static const CanvasBenchPictures pictures;
        return pictures;
    }
};

struct BenchCanvas {
    std::shared_ptr<VidOraEditView> canvas = std::make_shared<VidOraEditView>(gfx::Rect(0, 0, 375, 375));

    // `frame`: the frame picture (none: a drawn one of the same kind). A new canvas over the
    // same pictures has nothing of an earlier merge kept (a first merge after editing).
    explicit BenchCanvas(const gfx::Image& frame = {}) {
        const CanvasBenchPictures& pictures = CanvasBenchPictures::shared();
        canvas->setPictureImage(pictures.photo);
        canvas->setRahmenImage(frame ? frame : pictures.frame);
        JEditView& layers = *canvas->jEditView();
        for (int i = 0; i < 11; ++i) {
            canvas->addExpression(pictures.stickers[static_cast<std::size_t>(i)]);
            auto sticker = std::dynamic_pointer_cast<JExpressionView>(layers.subviews().back());
            sticker->setCenter({40.0 + (i % 4) * 100, 50.0 + (i / 4) * 130});
            if (i % 3 == 1) {
                sticker->setRotationAngle(0.2 * i);
                sticker->setTransform(gfx::AffineTransform::makeRotation(sticker->rotationAngle()));
            }
            if (i % 4 == 2) {  // a release on the mirror handle
                const gfx::Point at = sticker->convertPointToView({33, sticker->bounds().height() - 33}, &layers);
                sticker->isLatchAtLocation(at);
                sticker->latchEndedAtLocation(at);
            }
        }
        for (int mode = 1; mode <= 8; ++mode) {
            canvas->addTextDialog(mode);
            auto frame = std::dynamic_pointer_cast<JTextFrameView>(layers.subviews().back());
            const gfx::Point o{mode % 2 == 1 ? 30.0 : 210.0, 40.0 + ((mode - 1) / 2) * 85};
            frame->setPoint({o, {o.x + 124, o.y}, {o.x, o.y + 37}, {o.x + 124, o.y + 37}, {o.x + 20, o.y + 70}});
            frame->mTextView()->setText("今天天气真好我们去公园玩");
            frame->setRowCount(2);
        }
        // Laid out, as a canvas on the screen is before anyone merges it.
        canvas->layoutIfNeeded();
    }

    // Shows only the layers of one kind (stickers or bubbles); none = all again.
    enum class Show { All, Stickers, Bubbles, None };
    void show(Show what) {
        for (const auto& layer : canvas->jEditView()->subviews()) {
            const bool sticker = std::dynamic_pointer_cast<JExpressionView>(layer) != nullptr;
            const bool visible = what == Show::All || (what == Show::Stickers && sticker) ||
                                 (what == Show::Bubbles && !sticker);
            layer->setHidden(!visible);
        }
    }
};

}  // namespace canvas_bench

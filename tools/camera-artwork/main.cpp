// camera-artwork: draws the camera flow's pictures.
//
//   build/tools/camera-artwork/camera-artwork [resources folder]     (default: <source>/resources)
//
// Into <resources>/editor/camera, at @2x:
// camera_mask_top, camera_mask_bottom     the two halves of the lens cap, 320 x 200 / 320 x 178.4 pt
// take_photo_btn                          the shutter, 60 x 60 pt
// capture_flip                            the front/back switch, 48 x 48 pt
// camera_flash_close/open/auto            the flash modes, 48 x 48 pt
// camera_out_focus_ok, camera_in_focus_ok the focus targets, 74 / 36 pt
// openLibraryFlag                         the album title's arrow, 16 x 16 pt
// gradual_shadow_bg                       the crop drawer's shadow strip, 320 x 18 pt
// cancelBtn                               the flow's cancel cross, 50 x 50 pt
#include <array>
#include <cmath>
#include <functional>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/FileManager.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Path.h"
#include "platform/base/SourceTree.h"

namespace {

const gfx::Color kInk = gfx::Color::fromRGB255(32, 32, 32);
const gfx::Color kCoral = gfx::Color::fromRGB255(247, 122, 107);
const gfx::Color kLens = gfx::Color::fromRGB255(28, 30, 34);
const gfx::Color kLensEdge = gfx::Color::fromRGB255(60, 64, 70);
constexpr double kPi = 3.14159265358979323846;

// Returns false without writing when the encoder produced no bytes, so a failed encode counts as a
// failure in main.
bool writeBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    return !bytes.empty() &&
           base::FileManager::writeAtomically(file, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

// Every picture except the shadow strip starts here, at 2 px per pt with round caps and joins.
// Later strokes inherit the caps and joins because the setters persist on the context.
std::unique_ptr<gfx::Context> canvas(double w, double h) {
    auto ctx = gfx::Context::create({w, h}, 2);
    ctx->setLineCap(gfx::LineCap::Round);
    ctx->setLineJoin(gfx::LineJoin::Round);
    return ctx;
}

// A lens-cap half: dark with a circular notch edge where the halves meet; `top` curves down.
gfx::Image drawMask(bool top) {
    const double w = 320, h = top ? 200 : 178.4;
    auto ctx = canvas(w, h);
    ctx->setFillColor(kLens);
    ctx->fillRect({0, 0, w, h});
    ctx->setStrokeColor(kLensEdge);
    ctx->setLineWidth(3);
    // Shutter blades: a few arcs around the centre of the square.
    // The square's middle: the bottom edge of the upper half, 18 pt into the lower one.
    const double cy = top ? h : 18;
    // Six blade lines. In the top half the angles run from π to 11π/6, where sin ≤ 0, so each line
    // starts at or above cy = h, inside the canvas. In the bottom half they run from 0 to 5π/6,
    // below cy = 18. Each line goes from radius 30 out to radius 150, 0.9 rad further round; for
    // the top half with i = 0 that is (130, 200) to about (66.8, 82.5).
    for (int i = 0; i < 6; ++i) {
        gfx::Path p;
        const double a = kPi * (top ? (1 + i / 6.0) : (i / 6.0));
        p.moveTo({160 + std::cos(a) * 30, cy + std::sin(a) * 30});
        p.lineTo({160 + std::cos(a + 0.9) * 150, cy + std::sin(a + 0.9) * 150});
        ctx->strokePath(p);
    }
    ctx->setStrokeColor(kCoral);
    ctx->setLineWidth(2);
    // A coral ring of radius 28 about (160, cy). In the bottom half its top lies 10 pt above the
    // canvas and is clipped.
    ctx->strokePath(gfx::Path::ellipse({160 - 28, cy - 28, 56, 56}));
    return ctx->makeImage();
}

gfx::Image drawShutter() {
    auto ctx = canvas(60, 60);
    ctx->setFillColor(kCoral);
    // Discs are painted from the outside in: coral of radius 28, white of 23, coral of 19. This
    // leaves a 4 pt white ring between the coral rim and the coral centre.
    ctx->fillEllipse({2, 2, 56, 56});
    ctx->setFillColor(gfx::Color::white());
    ctx->fillEllipse({7, 7, 46, 46});
    ctx->setFillColor(kCoral);
    ctx->fillEllipse({11, 11, 38, 38});
    return ctx->makeImage();
}

gfx::Image drawRound(const std::function<void(gfx::Context&)>& inner) {
    auto ctx = canvas(48, 48);
    // A translucent black disc sits behind each round button so the white glyph shows against any
    // background.
    ctx->setFillColor(gfx::Color(0, 0, 0, 0.35f));
    ctx->fillEllipse({4, 4, 40, 40});
    // Both stroke and fill are set to white, and the width to 2, before inner runs. The lambdas
    // passed in therefore draw without choosing colours.
    ctx->setStrokeColor(gfx::Color::white());
    ctx->setFillColor(gfx::Color::white());
    ctx->setLineWidth(2);
    inner(*ctx);
    return ctx->makeImage();
}

// A closed lightning bolt shared by all three flash icons.
gfx::Path bolt() {
    gfx::Path p;
    p.moveTo({26, 12});
    p.lineTo({17, 26});
    p.lineTo({23, 26});
    p.lineTo({21, 36});
    p.lineTo({31, 21});
    p.lineTo({25, 21});
    p.close();
    return p;
}

gfx::Image drawFlip() {
    return drawRound([](gfx::Context& c) {
        gfx::Path a;
        // Two arcs of radius 10, each 0.8π long, leave 0.2π gaps at the left and right. t1 and t2
        // then add arrowheads near the arc ends.
        a.addArc({24, 24}, 10, kPi * 1.1, kPi * 1.9, false);
        c.strokePath(a);
        gfx::Path b;
        b.addArc({24, 24}, 10, kPi * 0.1, kPi * 0.9, false);
        c.strokePath(b);
        gfx::Path t1;
        t1.moveTo({32, 14});
        t1.lineTo({33, 20});
        t1.lineTo({27, 19});
        c.strokePath(t1);
        gfx::Path t2;
        t2.moveTo({16, 34});
        t2.lineTo({15, 28});
        t2.lineTo({21, 29});
        c.strokePath(t2);
    });
}

gfx::Image drawTarget(double side, const gfx::Color& color) {
    auto ctx = canvas(side, side);
    ctx->setStrokeColor(color);
    ctx->setLineWidth(1.5);
    ctx->strokeRect({1, 1, side - 2, side - 2});
    // Ticks are side / 8 long, running inward from each edge midpoint: 9.25 pt for side 74 and 4.5
    // pt for side 36.
    const double m = side / 2, t = side / 8;
    // The four arrays are the top, bottom, left and right ticks, each as x1, y1, x2, y2 unpacked
    // by the structured binding.
    for (auto [x1, y1, x2, y2] : {std::array<double, 4>{m, 1, m, 1 + t}, {m, side - 1 - t, m, side - 1},
                                  {1, m, 1 + t, m}, {side - 1 - t, m, side - 1, m}}) {
        gfx::Path p;
        p.moveTo({x1, y1});
        p.lineTo({x2, y2});
        ctx->strokePath(p);
    }
    return ctx->makeImage();
}

gfx::Image drawArrow() {
    auto ctx = canvas(16, 16);
    ctx->setFillColor(kInk);
    gfx::Path p;
    // A filled triangle with its base at y 5 and its apex at (8, 11).
    p.moveTo({3, 5});
    p.lineTo({13, 5});
    p.lineTo({8, 11});
    p.close();
    ctx->fillPath(p);
    return ctx->makeImage();
}

gfx::Image drawShadow() {
    // Drawn at scale 1, unlike canvas(), and written without the @2x suffix, so the file is 320 x
    // 18 px.
    auto ctx = gfx::Context::create({320, 18}, 1);
    for (int i = 0; i < 18; ++i) {
        // Alpha falls linearly from 0.45 on row 0 to 0.45 / 18 = 0.025 on row 17; it never reaches
        // zero.
        ctx->setFillColor(gfx::Color(0, 0, 0, 0.45f * (1 - i / 18.0f)));
        ctx->fillRect({0, static_cast<double>(i), 320, 1});
    }
    return ctx->makeImage();
}

gfx::Image drawCancel() {
    auto ctx = canvas(50, 50);
    ctx->setStrokeColor(kInk);
    ctx->setLineWidth(2.2);
    gfx::Path p;
    p.moveTo({18, 18});
    p.lineTo({32, 32});
    p.moveTo({32, 18});
    p.lineTo({18, 32});
    ctx->strokePath(p);
    return ctx->makeImage();
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path resources =
        argc > 1 ? std::filesystem::path(argv[1]) : base::sourceTreeRoot() / "resources";
    const std::filesystem::path out = resources / "editor" / "camera";
    std::filesystem::create_directories(out);
    bool ok = true;
    // As in the other tools, the write comes before && ok, so every picture is attempted even
    // after a failure.
    auto png = [&](const std::string& name, const gfx::Image& image) {
        ok = writeBytes(out / (name + "@2x.png"), image.pngData()) && ok;
    };
    png("camera_mask_top", drawMask(true));
    png("camera_mask_bottom", drawMask(false));
    png("take_photo_btn", drawShutter());
    png("capture_flip", drawFlip());
    png("camera_flash_close", drawRound([](gfx::Context& c) {
        c.fillPath(bolt());
        gfx::Path slash;
        // The slash from (14, 14) to (34, 34) across the bolt marks flash off. Its width of 2 and
        // its white colour come from drawRound.
        slash.moveTo({14, 14});
        slash.lineTo({34, 34});
        c.strokePath(slash);
    }));
    png("camera_flash_open", drawRound([](gfx::Context& c) { c.fillPath(bolt()); }));
    png("camera_flash_auto", drawRound([](gfx::Context& c) {
        c.fillPath(bolt());
        // The dot at the bolt's lower right marks auto.
        c.fillEllipse({31, 30, 7, 7});
    }));
    png("camera_out_focus_ok", drawTarget(74, kCoral));
    png("camera_in_focus_ok", drawTarget(36, gfx::Color::white()));
    png("openLibraryFlag", drawArrow());
    // Written directly rather than through png() because this name carries no @2x suffix.
    ok = writeBytes(out / "gradual_shadow_bg.png", drawShadow().pngData()) && ok;
    png("cancelBtn", drawCancel());
    std::printf("camera-artwork: %s %s\n", ok ? "wrote" : "FAILED writing", out.c_str());
    return ok ? 0 : 1;
}

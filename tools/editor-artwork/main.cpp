// editor-artwork: draws the comic editor's pictures.
//
//   build/tools/editor-artwork/editor-artwork [resources folder]     (default: <source>/resources)
//
// backBtn                                 the top bar's back arrow, 50 x 50 pt (@2x)
// add_filter_nor, add_emotion_nor, add_frame_nor, add_text_nor, add_other_nor
//                                         the bottom bar's tool icons, 28 x 28 pt (@2x)
// frame_N.png                             the twelve frames, 1200 x 1200 px with a clear middle
// frame_icon_N.png / .jpg                 their thumbnails, 150 x 150 px (JPEG for 11, 12, 13, 7)
//
// Flat shapes only, so the big frames stay small files.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/FileManager.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Path.h"
#include "platform/base/SourceTree.h"

namespace {

// Stroke and fill colour for every context made by icon().
const gfx::Color kInk = gfx::Color::fromRGB255(32, 32, 32);
// The accent for the camera-screen pieces; the same value is frame 12's band and frame 1's accent
// in main's table.
const gfx::Color kCoral = gfx::Color::fromRGB255(247, 122, 107);

// An empty encoding counts as a failure: the && stops before writeAtomically, so no empty file is
// written. The bytes are handed over as a char view of the same buffer and size.
bool writeBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    return !bytes.empty() &&
           base::FileManager::writeAtomically(file, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

// Each tool icon starts from a fresh context at scale 2, so a 28-pt side gives a 56 x 56 px image.
// It has ink stroke and fill and a 2-pt round line. Callers that want a thinner or thicker line
// override it.
std::unique_ptr<gfx::Context> icon(double side = 28) {
    auto ctx = gfx::Context::create({side, side}, 2);
    ctx->setStrokeColor(kInk);
    ctx->setFillColor(kInk);
    ctx->setLineWidth(2);
    ctx->setLineCap(gfx::LineCap::Round);
    ctx->setLineJoin(gfx::LineJoin::Round);
    return ctx;
}

// A 50-pt canvas with a left-pointing chevron 9 pt wide and 18 pt tall. Its tip at (20, 25) sits
// on the canvas's middle row.
gfx::Image drawBack() {
    auto ctx = icon(50);
    gfx::Path p;
    p.moveTo({29, 16});
    p.lineTo({20, 25});
    p.lineTo({29, 34});
    // The width must be set before strokePath; the path itself carries no width.
    ctx->setLineWidth(2.5);
    ctx->strokePath(p);
    return ctx->makeImage();
}

gfx::Image drawFilterIcon() {  // three overlapping circles
    auto ctx = icon();
    // All three circles are 12 pt across and stay inside the 28-pt canvas. The top two start 8 pt
    // apart, so they overlap by 4 pt, and the third sits between them 7 pt lower.
    ctx->setLineWidth(1.6);
    ctx->strokePath(gfx::Path::ellipse({4, 4, 12, 12}));
    ctx->strokePath(gfx::Path::ellipse({12, 4, 12, 12}));
    ctx->strokePath(gfx::Path::ellipse({8, 11, 12, 12}));
    return ctx->makeImage();
}

gfx::Image drawEmotionIcon() {  // a smiling face
    auto ctx = icon();
    ctx->setLineWidth(1.8);
    ctx->strokePath(gfx::Path::ellipse({3, 3, 22, 22}));
    ctx->fillEllipse({9, 10, 3, 3});
    ctx->fillEllipse({16, 10, 3, 3});
    gfx::Path smile;
    // The arc has radius 5.5 around (14, 15) and runs from 0.3 to π − 0.3 rad, so its ends sit
    // about 5.25 pt either side of the centre line. The final argument picks the direction the arc
    // runs between those angles.
    smile.addArc({14, 15}, 5.5, 0.3, M_PI - 0.3, true);
    ctx->strokePath(smile);
    return ctx->makeImage();
}

gfx::Image drawFrameIcon() {  // a picture frame
    auto ctx = icon();
    ctx->setLineWidth(1.8);
    // The outer rounded square is inset 3 pt. The inner square is inset 8 pt, which leaves a 5-pt
    // gap between the two.
    ctx->strokePath(gfx::Path::roundedRect({3, 3, 22, 22}, 3));
    ctx->strokePath(gfx::Path::rect({8, 8, 12, 12}));
    return ctx->makeImage();
}

gfx::Image drawTextIcon() {  // a speech bubble
    auto ctx = icon();
    ctx->setLineWidth(1.8);
    // The bubble body runs from y 4 to 19. The tail below starts on that bottom edge.
    gfx::Path p = gfx::Path::roundedRect({3, 4, 22, 15}, 5);
    ctx->strokePath(p);
    gfx::Path tail;
    tail.moveTo({9, 19});
    tail.lineTo({8, 25});
    tail.lineTo({14, 19});
    // The tail is stroked as an open two-segment line, so the bubble's own bottom edge closes it.
    ctx->strokePath(tail);
    return ctx->makeImage();
}

gfx::Image drawOtherIcon() {  // three dots
    auto ctx = icon();
    // Each dot is 3.5 pt across, with left edges 7.5 pt apart: 5, 12.5 and 20. The row spans x 5
    // to 23.5 and y 12 to 15.5.
    for (double x : {5.0, 12.5, 20.0}) ctx->fillEllipse({x, 12, 3.5, 3.5});
    return ctx->makeImage();
}

// Describes one frame row in main's table. number names the files frame_N and frame_icon_N. band
// is the main colour and accent the second. style picks drawFrame's branch, and any value outside
// 0 to 4 falls to the circle-window default. jpegIcon sends the thumbnail to JPEG.
struct FrameLook {
    int number;
    gfx::Color band;
    gfx::Color accent;
    int style;  // 0 band, 1 rounded window, 2 dotted band, 3 corner triangles, 4 film strip, 5 circle window
    bool jpegIcon;
};

// One frame at `side` pixels: the coloured parts, the middle left clear.
gfx::Image drawFrame(const FrameLook& f, double side) {
    // Scale 1, so side is in pixels. main calls this with 1200 for the full frame, and
    // drawFrameThumb calls it with 150.
    auto ctx = gfx::Context::create({side, side}, 1);
    // Every length is written for a 1200 px frame and multiplied by u, so the thumbnail is the
    // same drawing shrunk. At 150 px, u = 0.125 and band = 8.75 px.
    const double u = side / 1200.0;
    const double band = 70 * u;
    ctx->setFillColor(f.band);
    switch (f.style) {
        case 0: {
            gfx::Path p = gfx::Path::rect({0, 0, side, side});
            p.addRect({band, band, side - 2 * band, side - 2 * band});
            // The full square plus an inner square under even-odd leaves only the 70u ring filled
            // and the middle clear.
            ctx->fillPath(p, gfx::FillRule::EvenOdd);
            ctx->setFillColor(f.accent);
            gfx::Path inner = gfx::Path::rect({band, band, side - 2 * band, side - 2 * band});
            // The accent stripe is the inner square minus a copy inset 14u per side. At 1200 px it
            // lies 70 to 84 px in from each edge.
            inner.addRect({band + 14 * u, band + 14 * u, side - 2 * band - 28 * u, side - 2 * band - 28 * u});
            ctx->fillPath(inner, gfx::FillRule::EvenOdd);
            break;
        }
        case 1: {
            gfx::Path p = gfx::Path::rect({0, 0, side, side});
            // A rounded window with a 160u radius, so the band grows wider toward the corners.
            p.addPath(gfx::Path::roundedRect({band, band, side - 2 * band, side - 2 * band}, 160 * u));
            ctx->fillPath(p, gfx::FillRule::EvenOdd);
            ctx->setFillColor(f.accent);
            // One accent dot at each corner, centred on the band's midline (35 px in at 1200) and
            // 48u across.
            for (double x : {band * 0.5, side - band * 0.5}) {
                for (double y : {band * 0.5, side - band * 0.5}) ctx->fillEllipse({x - 24 * u, y - 24 * u, 48 * u, 48 * u});
            }
            break;
        }
        case 2: {
            gfx::Path p = gfx::Path::rect({0, 0, side, side});
            p.addRect({band, band, side - 2 * band, side - 2 * band});
            ctx->fillPath(p, gfx::FillRule::EvenOdd);
            ctx->setFillColor(f.accent);
            const double step = 100 * u, r = 16 * u;
            // At 1200 px, t takes 50, 150, …, 1150, which is twelve steps. Each step places one
            // 32u dot on the midline of each of the four edges.
            for (double t = step / 2; t < side; t += step) {
                for (const gfx::Point c : {gfx::Point{t, band / 2}, gfx::Point{t, side - band / 2},
                                           gfx::Point{band / 2, t}, gfx::Point{side - band / 2, t}}) {
                    ctx->fillEllipse({c.x - r, c.y - r, 2 * r, 2 * r});
                }
            }
            break;
        }
        case 3: {
            // Only four corner triangles are filled, with legs 320u long. Everything else,
            // including the middle, stays clear.
            const double c = 320 * u;
            for (int k = 0; k < 4; ++k) {
                // Bit 0 of k picks the right edge and bit 1 the bottom. dx and dy point inward, so
                // k = 3 is the bottom-right corner with legs running left and up.
                const double x0 = (k & 1) ? side : 0, y0 = (k & 2) ? side : 0;
                const double dx = (k & 1) ? -c : c, dy = (k & 2) ? -c : c;
                gfx::Path t;
                t.moveTo({x0, y0});
                t.lineTo({x0 + dx, y0});
                t.lineTo({x0, y0 + dy});
                t.close();
                // The band colour is set again on each pass because the previous pass ended on the
                // accent.
                ctx->setFillColor(f.band);
                ctx->fillPath(t);
                gfx::Path s;
                // The stripe lies between two lines parallel to the hypotenuse, at 55 % and 62 %
                // of the leg. At 1200 px that is 176 and 198.4 px from the corner.
                s.moveTo({x0 + dx * 0.55, y0});
                s.lineTo({x0 + dx * 0.62, y0});
                s.lineTo({x0, y0 + dy * 0.62});
                s.lineTo({x0, y0 + dy * 0.55});
                s.close();
                ctx->setFillColor(f.accent);
                ctx->fillPath(s);
            }
            break;
        }
        case 4: {
            // Film strip: only the top and bottom bands are filled, each 110u tall, and the sides
            // stay clear.
            const double b = 110 * u;
            ctx->fillRect({0, 0, side, b});
            ctx->fillRect({0, side - b, side, b});
            ctx->setFillColor(f.accent);
            // Holes are 50u squares every 90u from 30u. At 1200 px that gives x = 30 to 1110,
            // thirteen per strip, each 30u in from the outer edge.
            for (double x = 30 * u; x < side; x += 90 * u) {
                ctx->fillPath(gfx::Path::roundedRect({x, 30 * u, 50 * u, 50 * u}, 8 * u));
                ctx->fillPath(gfx::Path::roundedRect({x, side - 80 * u, 50 * u, 50 * u}, 8 * u));
            }
            break;
        }
        default: {
            gfx::Path p = gfx::Path::rect({0, 0, side, side});
            // A round window; the four corners outside the circle keep the band colour.
            p.addEllipse({band, band, side - 2 * band, side - 2 * band});
            ctx->fillPath(p, gfx::FillRule::EvenOdd);
            ctx->setStrokeColor(f.accent);
            ctx->setLineWidth(16 * u);
            // The ring is stroked on the window's edge, so half of its 16u width lies over the
            // band and half inside the window.
            ctx->strokePath(gfx::Path::ellipse({band, band, side - 2 * band, side - 2 * band}));
            break;
        }
    }
    return ctx->makeImage();
}

// The thumbnail: the frame over a light checker so the clear middle reads as "your photo".
gfx::Image drawFrameThumb(const FrameLook& f) {
    const double side = 150;
    // The whole 150 px square is first filled light grey.
    auto ctx = gfx::Context::create({side, side}, 1, true);
    ctx->setFillColor(gfx::Color::fromRGB255(236, 236, 236));
    ctx->fillRect({0, 0, side, side});
    ctx->setFillColor(gfx::Color::fromRGB255(214, 214, 214));
    for (int y = 0; y < 6; ++y) {
        // Row parity shifts the starting column, so the darker 25 px squares alternate into a
        // checker. Six squares per row make up exactly 150 px.
        for (int x = (y & 1); x < 6; x += 2) ctx->fillRect({x * 25.0, y * 25.0, 25, 25});
    }
    // The frame is drawn at 150 px, where u = 0.125, rather than by shrinking the 1200 px image.
    ctx->drawImage(drawFrame(f, side), gfx::Rect(0, 0, side, side));
    return ctx->makeImage();
}

// ---- the first-generation camera, framing screen and publish form

std::unique_ptr<gfx::Context> lightIcon(double side = 50) {
    // The white-on-dark counterpart of icon(): 50 pt by default, with a 2.2-pt round line.
    auto ctx = gfx::Context::create({side, side}, 2);
    ctx->setStrokeColor(gfx::Color::white());
    ctx->setFillColor(gfx::Color::white());
    ctx->setLineWidth(2.2);
    ctx->setLineCap(gfx::LineCap::Round);
    ctx->setLineJoin(gfx::LineJoin::Round);
    return ctx;
}

// A round dark disc behind a light icon, so it reads over any photo or the white mask.
void iconDisc(gfx::Context& ctx, double side) {
    // The disc is 45 % black and inset 3 pt per side. The fill is reset to white afterwards, so
    // the callers' later fills draw white unless they change it.
    ctx.setFillColor(gfx::Color(0, 0, 0, 0.45f));
    ctx.fillEllipse({3, 3, side - 6, side - 6});
    ctx.setFillColor(gfx::Color::white());
}

gfx::Image drawShutterHalf(bool top) {  // the closing shutter: 320-pt square's halves
    const double w = 320, h = top ? 200 : 160;
    auto ctx = gfx::Context::create({w, h}, 2, true);
    ctx->setFillColor(gfx::Color::fromRGB255(40, 40, 40));
    ctx->fillRect({0, 0, w, h});
    ctx->setStrokeColor(gfx::Color::fromRGB255(70, 70, 70));
    ctx->setLineWidth(3);
    // The blades reach the edge where the two halves meet: the bottom of the top half and the top
    // of the bottom half. For the top half edge + 40 = h, so each blade spans the full height and
    // drifts 40 pt sideways.
    const double edge = top ? h - 40 : 0;
    // Starting at −40 and running past w + 40 keeps the slanted lines reaching into both side
    // corners.
    for (double x = -40; x < w + 40; x += 40) {
        gfx::Path blade;
        blade.moveTo({x, top ? 0 : h});
        blade.lineTo({x + 40, edge + (top ? 40 : 0)});
        ctx->strokePath(blade);
    }
    ctx->setFillColor(kCoral);
    // A 6-pt coral strip runs along the meeting edge.
    ctx->fillRect({0, top ? h - 6 : 0, w, 6});
    return ctx->makeImage();
}

gfx::Image drawFlash(int mode) {  // 1 on, -1 off, 0 auto
    auto ctx = lightIcon();
    iconDisc(*ctx, 50);
    gfx::Path bolt;
    bolt.moveTo({27, 11});
    bolt.lineTo({17, 27});
    bolt.lineTo({24, 27});
    bolt.lineTo({21, 39});
    bolt.lineTo({33, 22});
    bolt.lineTo({26, 22});
    bolt.close();
    // Only mode 1 turns the bolt yellow. Every other value keeps the white left by iconDisc, and a
    // value other than −1, 0 or 1 gets no mark at all.
    if (mode == 1) ctx->setFillColor(gfx::Color::fromRGB255(255, 214, 92));
    ctx->fillPath(bolt);
    if (mode == -1) {
        // Off draws a coral slash corner to corner across the bolt.
        ctx->setStrokeColor(kCoral);
        gfx::Path slash;
        slash.moveTo({14, 14});
        slash.lineTo({36, 36});
        ctx->strokePath(slash);
    } else if (mode == 0) {
        ctx->setFillColor(gfx::Color::white());
        // Auto draws a small bold "A" right of the bolt.
        ctx->drawText("A", gfx::Point{33, 27}, gfx::Font::boldSystem(10), gfx::Color::white());
    }
    return ctx->makeImage();
}

gfx::Image drawCameraBack() {
    auto ctx = lightIcon();
    iconDisc(*ctx, 50);
    gfx::Path p;
    // The same chevron as drawBack moved 1 pt left, in white on the disc.
    p.moveTo({28, 16});
    p.lineTo({19, 25});
    p.lineTo({28, 34});
    ctx->strokePath(p);
    return ctx->makeImage();
}

gfx::Image drawCameraSwitch() {  // two turning arrows
    auto ctx = lightIcon();
    iconDisc(*ctx, 50);
    gfx::Path a;
    // Two arcs of radius 10, each 0.8π long, leave gaps around 0 and π. Two 5-pt dots stand in for
    // arrowheads.
    a.addArc({25, 25}, 10, M_PI * 1.1, M_PI * 1.9, false);
    ctx->strokePath(a);
    gfx::Path b;
    b.addArc({25, 25}, 10, M_PI * 0.1, M_PI * 0.9, false);
    ctx->strokePath(b);
    for (const gfx::Point tip : {gfx::Point{33, 19}, gfx::Point{17, 31}}) ctx->fillEllipse({tip.x - 2.5, tip.y - 2.5, 5, 5});
    return ctx->makeImage();
}

gfx::Image drawShutterButton() {
    // The bands step 68, 52, 40 pt from the outside in, giving an 8-pt coral rim, a 6-pt white
    // ring and a coral core.
    auto ctx = gfx::Context::create({72, 72}, 2);
    ctx->setFillColor(kCoral);
    ctx->fillEllipse({2, 2, 68, 68});
    ctx->setFillColor(gfx::Color::white());
    ctx->fillEllipse({10, 10, 52, 52});
    ctx->setFillColor(kCoral);
    ctx->fillEllipse({16, 16, 40, 40});
    return ctx->makeImage();
}

gfx::Image drawAlbumButton() {  // a little landscape, shown until the newest photo arrives
    auto ctx = gfx::Context::create({50, 50}, 2);
    ctx->setFillColor(gfx::Color::fromRGB255(236, 236, 236));
    ctx->fillPath(gfx::Path::roundedRect({1, 1, 48, 48}, 6));
    ctx->setFillColor(gfx::Color::fromRGB255(120, 190, 240));
    gfx::Path hill;
    hill.moveTo({6, 42});
    hill.lineTo({20, 24});
    hill.lineTo({30, 34});
    hill.lineTo({36, 28});
    hill.lineTo({44, 42});
    hill.close();
    ctx->fillPath(hill);
    ctx->setFillColor(kCoral);
    ctx->fillEllipse({32, 9, 9, 9});
    return ctx->makeImage();
}

gfx::Image drawViewMode(bool fitted) {  // a square with the photo fitted inside or filling it
    auto ctx = lightIcon();
    iconDisc(*ctx, 50);
    ctx->strokePath(gfx::Path::rect({14, 14, 22, 22}));
    if (fitted) {
        // Fitted: a 14 x 12 block inside the 22-pt square with 4-pt side margins.
        ctx->fillRect({18, 19, 14, 12});
    } else {
        // Filling: a 26-pt block that overhangs the square by 2 pt on every side.
        ctx->fillRect({12, 12, 26, 26});
    }
    return ctx->makeImage();
}

gfx::Image drawCropRotation() {
    // The 32-pt variant; the disc is sized to match.
    auto ctx = lightIcon(32);
    iconDisc(*ctx, 32);
    gfx::Path a;
    // A 1.5π arc of radius 7 leaves a gap. The 4-pt dot near the arc's 1.7π end marks the turning
    // direction.
    a.addArc({16, 16}, 7, M_PI * 0.2, M_PI * 1.7, true);
    ctx->setLineWidth(1.8);
    ctx->strokePath(a);
    ctx->fillEllipse({20, 8, 4, 4});
    return ctx->makeImage();
}

gfx::Image drawCenterCrop() {
    auto ctx = lightIcon(32);
    iconDisc(*ctx, 32);
    ctx->setLineWidth(1.8);
    ctx->strokePath(gfx::Path::rect({10, 10, 12, 12}));
    ctx->fillEllipse({14.5, 14.5, 3, 3});
    return ctx->makeImage();
}

gfx::Image drawSwitch(bool on) {
    auto ctx = gfx::Context::create({26, 26}, 2);
    // On is a coral box with a white tick. Off is a grey box with no mark.
    ctx->setFillColor(on ? kCoral : gfx::Color::fromRGB255(223, 223, 223));
    ctx->fillPath(gfx::Path::roundedRect({1, 1, 24, 24}, 5));
    if (on) {
        ctx->setStrokeColor(gfx::Color::white());
        ctx->setLineWidth(2.4);
        ctx->setLineCap(gfx::LineCap::Round);
        gfx::Path tick;
        tick.moveTo({7, 13});
        tick.lineTo({11, 17});
        tick.lineTo({19, 8});
        ctx->strokePath(tick);
    }
    return ctx->makeImage();
}

}  // namespace

int main(int argc, char** argv) {
    // argv[1], when given, replaces the default resources folder. Everything goes to its editor
    // subfolder, which is created if it is missing.
    const std::filesystem::path resources =
        argc > 1 ? std::filesystem::path(argv[1]) : base::sourceTreeRoot() / "resources";
    const std::filesystem::path out = resources / "editor";
    std::filesystem::create_directories(out);
    bool ok = true;
    // writeBytes runs before && ok, so each remaining file is still attempted after a failure, and
    // ok stays false once any write fails.
    auto png = [&](const std::string& name, const gfx::Image& image) { ok = writeBytes(out / name, image.pngData()) && ok; };
    png("backBtn@2x.png", drawBack());
    png("add_filter_nor@2x.png", drawFilterIcon());
    png("add_emotion_nor@2x.png", drawEmotionIcon());
    png("add_frame_nor@2x.png", drawFrameIcon());
    png("add_text_nor@2x.png", drawTextIcon());
    png("add_other_nor@2x.png", drawOtherIcon());

    png("cam_top_1@2x.png", drawShutterHalf(true));
    png("cam_bottom@2x.png", drawShutterHalf(false));
    png("JflashOpenBtn@2x.png", drawFlash(1));
    png("JflashCloseBtn@2x.png", drawFlash(-1));
    png("JflashAutoBtn@2x.png", drawFlash(0));
    png("JcameraBackBtn@2x.png", drawCameraBack());
    png("JcameraSwitchBtn@2x.png", drawCameraSwitch());
    png("JcameraShutterBtn@2x.png", drawShutterButton());
    png("JcameraAlbumBtn@2x.png", drawAlbumButton());
    png("JviewModeAutoBtn@2x.png", drawViewMode(true));
    png("JviewModeCustomBtn@2x.png", drawViewMode(false));
    png("camera_picture_rotation@2x.png", drawCropRotation());
    png("camera_picture_centercorp@2x.png", drawCenterCrop());
    png("JswitchOnBtn@2x.png", drawSwitch(true));
    png("JswitchOffBtn@2x.png", drawSwitch(false));

    auto rgb = [](int r, int g, int b) { return gfx::Color::fromRGB255(r, g, b); };
    // Table order is write order. The numbers are not contiguous. The rows with jpegIcon true are
    // 11, 12, 13 and 7.
    const FrameLook frames[] = {
        {16, rgb(255, 255, 255), kCoral, 0, false},          {17, rgb(255, 214, 92), rgb(255, 255, 255), 1, false},
        {11, rgb(120, 190, 240), rgb(255, 255, 255), 2, true}, {12, rgb(247, 122, 107), rgb(255, 230, 120), 3, true},
        {13, rgb(40, 40, 40), rgb(255, 255, 255), 4, true},    {14, rgb(150, 210, 140), rgb(255, 255, 255), 5, false},
        {15, rgb(255, 182, 200), rgb(255, 255, 255), 2, false}, {1, rgb(32, 32, 32), rgb(247, 122, 107), 0, false},
        {2, rgb(180, 150, 230), rgb(255, 240, 120), 1, false}, {3, rgb(255, 160, 60), rgb(255, 255, 255), 3, false},
        {4, rgb(90, 200, 200), rgb(255, 255, 255), 5, false},  {7, rgb(245, 245, 235), rgb(200, 60, 60), 4, true},
    };
    for (const FrameLook& f : frames) {
        const std::string n = std::to_string(f.number);
        png("frame_" + n + ".png", drawFrame(f, 1200));
        const gfx::Image thumb = drawFrameThumb(f);
        if (f.jpegIcon) {
            // JPEG at quality 0.85 goes through writeBytes directly, because the png lambda only
            // encodes PNG. The thumbnail's checker background is opaque.
            ok = writeBytes(out / ("frame_icon_" + n + ".jpg"), thumb.jpegData(0.85)) && ok;
        } else {
            png("frame_icon_" + n + ".png", thumb);
        }
    }
    // The exit code is 1 if any file failed.
    std::printf("%s %s\n", ok ? "wrote" : "FAILED writing", out.c_str());
    return ok ? 0 : 1;
}

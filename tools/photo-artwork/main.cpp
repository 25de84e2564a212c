// photo-artwork: draws the sample photos of the run's photo library and camera.
//
//   build/tools/photo-artwork/photo-artwork [resources folder]     (default: <source>/resources)
//   build/tools/photo-artwork/photo-artwork --sheet FILE.png [resources folder]
//       also reads the written photos back (EXIF orientation applied) into one PNG, to look at
//
// Writes <resources>/sample-photos/<album>/<name>.jpg: twelve scenes (landscape, portrait and
// square) in the albums "Camera Roll" and "旅行". Each file carries an EXIF block (camera make
// and model, the date taken, the orientation); the ones with orientation 3, 6 or 8 store their
// pixels turned the way a phone's sensor leaves them, so a reader that honours the tag shows
// them upright. Every file stays well under 200 KB.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/FileManager.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Jpeg.h"
#include "platform/gfx/Path.h"
#include "platform/base/SourceTree.h"

namespace {

using gfx::Color;
using gfx::Rect;

// Renders twelve made-up scenes into bitmaps and writes each under sample-photos/<album> as a
// JPEG. Before encoding, each picture's pixels are turned to match the EXIF orientation it will
// carry, and an EXIF segment replaces any JFIF header. Each scene draws upright at its photo's
// width and height, using the shared helpers gradient, glow, ridge and tree and its own fixed-seed
// Dice, so the output repeats exactly from run to run. main takes each photo through draw, stored,
// Jpeg::encode and withExif, lowering the quality until the file fits kMaxBytes. With --sheet it
// then reads the written files back, applies their orientation and tiles them into one PNG.
constexpr double kPi = 3.14159265358979323846;
// Byte limit checked against the whole output file, EXIF segment included: 150 × 1024 = 153600
// bytes. main retries at lower JPEG quality until a file fits, and counts the photo as failed if
// none does.
constexpr size_t kMaxBytes = 150 * 1024;

// A small deterministic generator, so each run draws the same photos.
struct Dice {
    // The whole generator state. Every next() call advances it, so the order of draws within a
    // scene fixes what each draw returns.
    std::uint32_t state;
    // Steps a 32-bit linear congruential generator, which wraps mod 2^32 through unsigned
    // overflow, and keeps the top 24 bits as a fraction in [0, 1). From state 11 the new state is
    // 1032213998; shifted right by 8 that is 4032085, and divided by 2^24 it is about 0.2403.
    double next() {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / 16777216.0;
    }
    // Uses one next() draw, so for lo < hi the result lies in [lo, hi).
    double between(double lo, double hi) { return lo + (hi - lo) * next(); }
};

// Interpolates every channel, alpha included, after clamping t to [0, 1], so an out-of-range
// fraction gives an end colour instead of overshooting. With t = 0.25, a channel going from 0.2 to
// 0.6 becomes 0.3.
Color mix(const Color& a, const Color& b, double t) {
    const float f = static_cast<float>(std::clamp(t, 0.0, 1.0));
    return Color(a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f);
}

// Shorthand for 0–255 channel values with an optional float alpha, used throughout the scenes.
Color rgb(int r, int g, int b, float a = 1) { return Color::fromRGB255(r, g, b, a); }

// A vertical gradient through colour stops, in 2-px bands.
void gradient(gfx::Context& c, const Rect& r, const std::vector<std::pair<double, Color>>& stops) {
    // t is the band's fraction of the rectangle's height. max(1, height) guards the division for
    // rectangles under one unit tall.
    for (double y = r.minY(); y < r.maxY(); y += 2) {
        const double t = (y - r.minY()) / std::max(1.0, r.height());
        // Falls back to the last stop for a t past every stop. Otherwise the loop finds the first
        // stop at or beyond t and blends from the stop before it. With stops at 0, 0.55 and 1, t =
        // 0.3 falls in the first pair and blends 0.3 / 0.55 ≈ 0.55 of the way.
        Color colour = stops.back().second;
        for (size_t i = 0; i + 1 < stops.size(); ++i) {
            if (t <= stops[i + 1].first) {
                colour = mix(stops[i].second, stops[i + 1].second, (t - stops[i].first) / (stops[i + 1].first - stops[i].first));
                break;
            }
        }
        c.setFillColor(colour);
        // Each band is 2.5 tall but bands advance by 2, so neighbours overlap by half a unit and
        // leave no seam. The last band may spill past maxY.
        c.fillRect({r.minX(), y, r.width(), 2.5});
    }
}

// A soft round light: concentric discs of falling strength.
void glow(gfx::Context& c, gfx::Point centre, double radius, const Color& colour, int rings = 14) {
    // Draws from the largest disc to the smallest, all at the same low alpha of 0.9 / rings. The
    // centre lies inside every disc and the rim inside only the largest, so strength builds toward
    // the centre. With 14 rings each disc has alpha ≈ 0.064, and the radii step by radius / 14.
    for (int i = rings; i >= 1; --i) {
        const double rr = radius * i / rings;
        c.setFillColor(colour.withAlpha(static_cast<float>(0.9 / rings)));
        c.fillEllipse({centre.x - rr, centre.y - rr, rr * 2, rr * 2});
    }
}

// A ridge line across the picture from `baseY`, filled down to the bottom.
void ridge(gfx::Context& c, double w, double h, double baseY, double height, const Color& colour, Dice& dice, int peaks) {
    gfx::Path p;
    p.moveTo({0, h});
    p.lineTo({0, baseY});
    // Four walk steps per requested peak: with w = 960 and peaks = 3 the step is 80.
    const double step = w / (peaks * 4);
    double y = baseY;
    // Runs one step past w so the line reaches the right edge. With step 80 and w = 960 that gives
    // 14 points, from x = 0 to 1040.
    for (double x = 0; x <= w + step; x += step) {
        // A random walk moving up to half of `height` per step. The clamp keeps the line from
        // rising more than `height` above baseY or sinking more than 0.3 × height below it. Each
        // call draws from the scene's dice, so reordering ridges changes every later random shape
        // in that scene.
        y = std::clamp(y + dice.between(-height, height) * 0.5, baseY - height, baseY + height * 0.3);
        p.lineTo({x, y});
    }
    p.lineTo({w, h});
    p.close();
    c.setFillColor(colour);
    c.fillPath(p);
}

// A brown trunk rising 0.35 × size from groundY, then a crown of three triangles above it.
void tree(gfx::Context& c, double x, double groundY, double size, const Color& leaves) {
    c.setFillColor(rgb(80, 55, 35));
    c.fillRect({x - size * 0.06, groundY - size * 0.35, size * 0.12, size * 0.35});
    gfx::Path p;
    // Three stacked triangles, each 0.22 × size higher and 0.07 × size narrower in half-width
    // (0.32, 0.25, 0.18). All go into one path, so a single fill paints them in the leaf colour.
    for (int tier = 0; tier < 3; ++tier) {
        const double top = groundY - size * (0.55 + tier * 0.22), half = size * (0.32 - tier * 0.07);
        p.moveTo({x, top - size * 0.25});
        p.lineTo({x + half, top + size * 0.12});
        p.lineTo({x - half, top + size * 0.12});
        p.close();
    }
    c.setFillColor(leaves);
    c.fillPath(p);
}

// ---- the scenes (upright, as a person sees them)

void lakeSunset(gfx::Context& c, double w, double h) {
    Dice dice{11};
    gradient(c, {0, 0, w, h * 0.62}, {{0, rgb(44, 62, 120)}, {0.55, rgb(236, 128, 96)}, {1, rgb(252, 206, 130)}});
    glow(c, {w * 0.62, h * 0.56}, h * 0.22, rgb(255, 236, 170));
    c.setFillColor(rgb(255, 246, 214));
    c.fillEllipse({w * 0.62 - h * 0.05, h * 0.51, h * 0.1, h * 0.1});
    ridge(c, w, h, h * 0.5, h * 0.12, rgb(128, 92, 122), dice, 3);
    ridge(c, w, h, h * 0.58, h * 0.08, rgb(70, 56, 88), dice, 5);
    // The water is drawn after the ridges, so it covers their fill below 0.62 h and leaves a
    // shoreline.
    gradient(c, {0, h * 0.62, w, h * 0.38}, {{0, rgb(230, 140, 110)}, {1, rgb(40, 48, 92)}});
    // The sun's reflection: 26 strips from 0.64 h, each 0.012 h lower, 0.008 w wider and 0.02
    // fainter, centred on the sun's x of 0.62 w. The first is 0.04 w wide at alpha 0.55; the last
    // (i = 25) is 0.24 w wide at alpha 0.05.
    for (int i = 0; i < 26; ++i) {
        const double y = h * 0.64 + i * h * 0.012;
        c.setFillColor(rgb(255, 226, 170, static_cast<float>(0.55 - i * 0.02)));
        c.fillRect({w * 0.62 - w * (0.02 + i * 0.004), y, w * (0.04 + i * 0.008), 2});
    }
}

void cityNight(gfx::Context& c, double w, double h) {
    Dice dice{23};
    gradient(c, {0, 0, w, h}, {{0, rgb(10, 14, 40)}, {0.6, rgb(40, 36, 90)}, {1, rgb(90, 60, 110)}});
    glow(c, {w * 0.75, h * 0.12}, w * 0.12, rgb(230, 230, 255));
    c.setFillColor(rgb(245, 245, 255));
    c.fillEllipse({w * 0.72, h * 0.09, w * 0.06, w * 0.06});
    // Starting at −10 lets the first building cover the left edge. Buildings are laid left to
    // right with gaps of 2 to 10 until x passes w, so the last one may run off the right edge.
    double x = -10;
    while (x < w) {
        const double bw = dice.between(w * 0.1, w * 0.22), bh = dice.between(h * 0.25, h * 0.7);
        const Color wall = mix(rgb(24, 26, 50), rgb(50, 48, 80), dice.next());
        c.setFillColor(wall);
        c.fillRect({x, h - bh, bw, bh});
        // A window grid on a 14 × 18 pitch inside each building, with margins that keep windows
        // within its walls.
        for (double wy = h - bh + 12; wy < h - 16; wy += 18) {
            for (double wx = x + 8; wx < x + bw - 12; wx += 14) {
                // About 45% of windows stay dark; about 70% of the lit ones are warm yellow and
                // the rest cool blue. Both tests draw from the dice, so the building layout that
                // follows depends on how many draws came before.
                if (dice.next() < 0.45) continue;
                c.setFillColor(dice.next() < 0.7 ? rgb(255, 214, 120) : rgb(170, 210, 255));
                c.fillRect({wx, wy, 7, 9});
            }
        }
        x += bw + dice.between(2, 10);
    }
    gradient(c, {0, h * 0.93, w, h * 0.07}, {{0, rgb(30, 30, 40)}, {1, rgb(10, 10, 16)}});
}

void flowerField(gfx::Context& c, double w, double h) {
    Dice dice{37};
    gradient(c, {0, 0, w, h * 0.45}, {{0, rgb(120, 180, 240)}, {1, rgb(210, 232, 250)}});
    for (int i = 0; i < 5; ++i) glow(c, {dice.between(0, w), dice.between(h * 0.05, h * 0.3)}, w * 0.08, Color::white(), 8);
    ridge(c, w, h, h * 0.42, h * 0.04, rgb(120, 160, 110), dice, 2);
    gradient(c, {0, h * 0.45, w, h * 0.55}, {{0, rgb(110, 170, 80)}, {1, rgb(50, 120, 50)}});
    const Color petals[] = {rgb(240, 80, 110), rgb(250, 200, 60), rgb(250, 250, 250), rgb(200, 110, 220)};
    for (int i = 0; i < 260; ++i) {
        const double t = dice.next();
        // Squaring t bunches flowers near the horizon and keeps them small there, growing toward
        // the bottom edge. t = 0.5 puts a flower at about 0.60 h with radius 6; t = 1 puts it at
        // the bottom with radius 18.
        const double y = h * 0.47 + t * t * h * 0.53;
        const double r = 2 + t * t * 16;
        // x ranges one radius beyond each edge, so the frame can cut flowers.
        const double x = dice.between(-r, w + r);
        c.setFillColor(petals[i % 4]);
        // Five petals every 72 degrees on a circle of radius 0.6 r, each 0.9 r across, with a
        // yellow centre drawn over them. Petal colours cycle through the four entries by index.
        for (int k = 0; k < 5; ++k) {
            const double a = k * 2 * kPi / 5;
            c.fillEllipse({x + std::cos(a) * r * 0.6 - r * 0.45, y + std::sin(a) * r * 0.6 - r * 0.45, r * 0.9, r * 0.9});
        }
        c.setFillColor(rgb(250, 220, 80));
        c.fillEllipse({x - r * 0.3, y - r * 0.3, r * 0.6, r * 0.6});
    }
}

void beach(gfx::Context& c, double w, double h) {
    gradient(c, {0, 0, w, h * 0.5}, {{0, rgb(70, 150, 230)}, {1, rgb(190, 226, 250)}});
    glow(c, {w * 0.2, h * 0.16}, h * 0.16, rgb(255, 255, 230));
    gradient(c, {0, h * 0.5, w, h * 0.2}, {{0, rgb(30, 120, 170)}, {1, rgb(70, 190, 200)}});
    for (int i = 0; i < 6; ++i) {
        c.setFillColor(Color::white().withAlpha(0.5f));
        c.fillRect({0, h * (0.56 + i * 0.025), w, 2});
    }
    gfx::Path sand;
    sand.moveTo({0, h * 0.7});
    sand.curveTo({w * 0.3, h * 0.66}, {w * 0.7, h * 0.74}, {w, h * 0.68});
    sand.lineTo({w, h});
    sand.lineTo({0, h});
    sand.close();
    c.setFillColor(rgb(236, 214, 170));
    c.fillPath(sand);
    // An umbrella and a towel.
    gfx::Path umbrella;
    // A half-circle arc of radius 0.09 w, closed across its chord to form the canopy. With w =
    // 960, the 4-wide pole at 0.698 w spans 670 to 674, around the arc's centre at 672.
    umbrella.addArc({w * 0.7, h * 0.72}, w * 0.09, kPi, 2 * kPi, false);
    umbrella.close();
    c.setFillColor(rgb(230, 70, 70));
    c.fillPath(umbrella);
    c.setFillColor(rgb(90, 70, 60));
    c.fillRect({w * 0.698, h * 0.72, 4, h * 0.14});
    c.setFillColor(rgb(70, 120, 220));
    c.fillRect({w * 0.5, h * 0.84, w * 0.14, h * 0.05});
}

void cat(gfx::Context& c, double w, double h) {
    gradient(c, {0, 0, w, h}, {{0, rgb(236, 224, 204)}, {1, rgb(190, 170, 150)}});
    c.setFillColor(rgb(160, 120, 90));
    c.fillRect({0, h * 0.8, w, h * 0.2});
    const double cx = w * 0.5, cy = h * 0.48, r = w * 0.3;
    const Color fur = rgb(230, 150, 70);
    c.setFillColor(fur);
    // Draw order matters: body, then ears, then the head over the ears' bases, then stripes,
    // muzzle, eyes and nose, and finally the stroked whiskers on top.
    c.fillEllipse({cx - r * 1.1, cy + r * 0.6, r * 2.2, r * 1.6});  // body
    for (int side : {-1, 1}) {                                      // ears
        gfx::Path ear;
        ear.moveTo({cx + side * r * 0.9, cy - r * 0.3});
        ear.lineTo({cx + side * r * 0.75, cy - r * 1.25});
        ear.lineTo({cx + side * r * 0.2, cy - r * 0.8});
        ear.close();
        c.fillPath(ear);
    }
    c.fillEllipse({cx - r, cy - r, r * 2, r * 1.8});
    c.setFillColor(rgb(200, 120, 50));
    // Three 8-wide forehead stripes, centred at cx − 0.25 r, cx and cx + 0.25 r.
    for (int i = -1; i <= 1; ++i) c.fillRect({cx + i * r * 0.25 - 4, cy - r * 0.95, 8, r * 0.35});
    c.setFillColor(Color::white());
    c.fillEllipse({cx - r * 0.4, cy + r * 0.15, r * 0.8, r * 0.6});
    for (int side : {-1, 1}) {
        c.setFillColor(rgb(120, 170, 60));
        // Each eye is a green ellipse with a narrow dark pupil drawn over it, mirrored by side.
        c.fillEllipse({cx + side * r * 0.4 - r * 0.16, cy - r * 0.2, r * 0.32, r * 0.36});
        c.setFillColor(rgb(20, 20, 20));
        c.fillEllipse({cx + side * r * 0.4 - r * 0.05, cy - r * 0.18, r * 0.1, r * 0.32});
    }
    c.setFillColor(rgb(230, 120, 130));
    c.fillEllipse({cx - r * 0.08, cy + r * 0.2, r * 0.16, r * 0.1});
    c.setStrokeColor(rgb(90, 70, 60));
    c.setLineWidth(2);
    for (int side : {-1, 1}) {
        for (int k = -1; k <= 1; ++k) {
            gfx::Path whisker;
            whisker.moveTo({cx + side * r * 0.2, cy + r * 0.3});
            whisker.lineTo({cx + side * r * 1.0, cy + r * (0.25 + k * 0.12)});
            c.strokePath(whisker);
        }
    }
}

void forest(gfx::Context& c, double w, double h) {
    Dice dice{53};
    gradient(c, {0, 0, w, h}, {{0, rgb(200, 226, 220)}, {0.5, rgb(150, 190, 160)}, {1, rgb(60, 100, 60)}});
    const Color layers[] = {rgb(130, 170, 140), rgb(90, 140, 100), rgb(50, 100, 60), rgb(30, 70, 40)};
    // Four layers, back to front. Each nearer layer sits 0.13 h lower, with trees 0.08 h taller, a
    // darker green and one fewer tree (9, 8, 7, 6).
    for (int layer = 0; layer < 4; ++layer) {
        const double ground = h * (0.55 + layer * 0.13);
        for (int i = 0; i < 9 - layer; ++i) {
            tree(c, dice.between(0, w), ground + dice.between(-10, 10), h * (0.18 + layer * 0.08), layers[layer]);
        }
    }
    for (int i = 0; i < 5; ++i) {  // light through the trees
        c.setFillColor(Color(1, 1, 0.85f, 0.08f));
        gfx::Path beam;
        // Five translucent slanted beams 0.2 w apart, each widening from 0.08 w at the top to 0.15
        // w at the bottom. They are drawn after the trees, so they lie over them.
        const double x = w * (0.1 + i * 0.2);
        beam.moveTo({x, 0});
        beam.lineTo({x + w * 0.08, 0});
        beam.lineTo({x + w * 0.3, h});
        beam.lineTo({x + w * 0.15, h});
        beam.close();
        c.fillPath(beam);
    }
}

void lunch(gfx::Context& c, double w, double h) {
    gradient(c, {0, 0, w, h}, {{0, rgb(170, 120, 80)}, {1, rgb(120, 80, 50)}});
    c.setStrokeColor(rgb(100, 66, 40, 0.5f));
    c.setLineWidth(2);
    // Wood grain: a gently waved stroke every 46 units from y = 20.
    for (double y = 20; y < h; y += 46) {
        gfx::Path grain;
        grain.moveTo({0, y});
        grain.curveTo({w * 0.3, y + 10}, {w * 0.6, y - 10}, {w, y + 4});
        c.strokePath(grain);
    }
    const double cx = w * 0.5, cy = h * 0.5, r = w * 0.38;
    c.setFillColor(rgb(60, 40, 30, 0.3f));
    // Plate shadow: the plate's disc offset by (10, 14) at 30% alpha, drawn before the plate so
    // only its lower-right crescent shows.
    c.fillEllipse({cx - r + 10, cy - r + 14, r * 2, r * 2});
    c.setFillColor(rgb(250, 250, 246));
    c.fillEllipse({cx - r, cy - r, r * 2, r * 2});
    c.setFillColor(rgb(236, 236, 230));
    c.fillEllipse({cx - r * 0.8, cy - r * 0.8, r * 1.6, r * 1.6});
    c.setFillColor(rgb(250, 250, 250));  // rice
    c.fillEllipse({cx - r * 0.7, cy - r * 0.55, r * 0.8, r * 0.7});
    c.setFillColor(rgb(240, 180, 60));  // egg
    c.fillEllipse({cx + r * 0.05, cy - r * 0.6, r * 0.55, r * 0.5});
    c.setFillColor(rgb(255, 150, 20));
    c.fillEllipse({cx + r * 0.22, cy - r * 0.45, r * 0.2, r * 0.2});
    c.setFillColor(rgb(80, 160, 70));  // greens
    // Seven leaves, each 0.13 r further right; odd indexes sit 0.08 r lower.
    for (int i = 0; i < 7; ++i) c.fillEllipse({cx - r * 0.6 + i * r * 0.13, cy + r * 0.2 + (i % 2) * r * 0.08, r * 0.22, r * 0.16});
    c.setFillColor(rgb(200, 70, 50));  // tomatoes
    c.fillEllipse({cx + r * 0.25, cy + r * 0.1, r * 0.26, r * 0.26});
    c.fillEllipse({cx + r * 0.42, cy + r * 0.3, r * 0.22, r * 0.22});
    c.setFillColor(rgb(60, 40, 20));  // chopsticks
    c.fillRect({w * 0.9, h * 0.1, 8, h * 0.8});
    c.fillRect({w * 0.93, h * 0.12, 8, h * 0.78});
}

void snowyHills(gfx::Context& c, double w, double h) {
    Dice dice{71};
    gradient(c, {0, 0, w, h * 0.6}, {{0, rgb(150, 180, 220)}, {1, rgb(230, 236, 245)}});
    // Three ridges, back to front, each lower and lighter, so the nearest snow is the whitest.
    ridge(c, w, h, h * 0.45, h * 0.14, rgb(200, 210, 228), dice, 3);
    ridge(c, w, h, h * 0.6, h * 0.08, rgb(236, 240, 248), dice, 4);
    ridge(c, w, h, h * 0.75, h * 0.05, rgb(250, 252, 255), dice, 5);
    // Trees go after the ridges and before the snowfall, so the 160 flakes scatter over the whole
    // frame, trees included.
    for (int i = 0; i < 12; ++i) tree(c, dice.between(0, w), h * dice.between(0.72, 0.95), h * dice.between(0.12, 0.2), rgb(40, 80, 60));
    c.setFillColor(Color::white().withAlpha(0.8f));
    for (int i = 0; i < 160; ++i) {
        const double r = dice.between(1, 4);
        c.fillEllipse({dice.between(0, w), dice.between(0, h), r, r});
    }
}

void dunes(gfx::Context& c, double w, double h) {
    gradient(c, {0, 0, w, h * 0.6}, {{0, rgb(90, 150, 220)}, {0.85, rgb(250, 220, 170)}, {1, rgb(250, 220, 170)}});
    glow(c, {w * 0.8, h * 0.2}, h * 0.14, rgb(255, 250, 220));
    const Color sands[] = {rgb(230, 170, 100), rgb(214, 140, 70), rgb(190, 110, 50)};
    // Three dunes, back to front, each based 0.14 h lower and darker. The same curve shape is
    // reused at each base.
    for (int i = 0; i < 3; ++i) {
        gfx::Path dune;
        const double base = h * (0.48 + i * 0.14);
        dune.moveTo({0, base + h * 0.05});
        dune.curveTo({w * 0.3, base - h * 0.12}, {w * 0.55, base + h * 0.1}, {w, base - h * 0.04});
        dune.lineTo({w, h});
        dune.lineTo({0, h});
        dune.close();
        c.setFillColor(sands[i]);
        c.fillPath(dune);
    }
    for (int i = 0; i < 3; ++i) {  // a caravan
        // Three camels 0.06 w apart at 0.62 h, each a body ellipse with two legs and a neck.
        const double x = w * (0.3 + i * 0.06), y = h * 0.62;
        c.setFillColor(rgb(60, 40, 30));
        c.fillEllipse({x, y, w * 0.04, h * 0.03});
        c.fillRect({x + w * 0.005, y + h * 0.02, 3, h * 0.03});
        c.fillRect({x + w * 0.03, y + h * 0.02, 3, h * 0.03});
        c.fillRect({x + w * 0.035, y - h * 0.02, 3, h * 0.03});
    }
}

void pagoda(gfx::Context& c, double w, double h) {
    gradient(c, {0, 0, w, h}, {{0, rgb(250, 190, 150)}, {0.6, rgb(250, 226, 200)}, {1, rgb(120, 90, 80)}});
    glow(c, {w * 0.3, h * 0.3}, w * 0.25, rgb(255, 240, 200));
    const double cx = w * 0.55;
    double y = h * 0.85;
    // Storeys are built bottom up. The half-width shrinks by 0.045 w each time (0.3 w down to 0.12
    // w), and y rises by the storey height plus a 0.03 h gap. After five storeys y is 0.85 h − 5 ×
    // 0.13 h = 0.2 h, where the spire goes.
    for (int storey = 0; storey < 5; ++storey) {
        const double half = w * (0.3 - storey * 0.045), height = h * 0.1;
        c.setFillColor(rgb(150, 40, 30));
        c.fillRect({cx - half * 0.7, y - height, half * 1.4, height});
        gfx::Path roof;
        roof.moveTo({cx - half - w * 0.04, y - height});
        roof.quadTo({cx - half * 0.5, y - height - h * 0.02}, {cx, y - height - h * 0.05});
        roof.quadTo({cx + half * 0.5, y - height - h * 0.02}, {cx + half + w * 0.04, y - height});
        roof.close();
        c.setFillColor(rgb(50, 40, 40));
        c.fillPath(roof);
        y -= height + h * 0.03;
    }
    c.setFillColor(rgb(50, 40, 40));
    c.fillRect({cx - 3, y - h * 0.08, 6, h * 0.1});
    c.setFillColor(rgb(70, 60, 50));
    // The ground strip is drawn after the tower, so it covers anything below 0.85 h; the trees
    // then go in front of it.
    c.fillRect({0, h * 0.85, w, h * 0.15});
    // Seeded here because only the trees in this scene use random numbers.
    Dice dice{89};
    for (int i = 0; i < 3; ++i) tree(c, dice.between(0, w * 0.3), h * 0.88, h * 0.2, rgb(60, 90, 60));
}

void harbour(gfx::Context& c, double w, double h) {
    Dice dice{97};
    gradient(c, {0, 0, w, h * 0.5}, {{0, rgb(120, 170, 210)}, {1, rgb(220, 230, 236)}});
    ridge(c, w, h, h * 0.46, h * 0.06, rgb(130, 150, 160), dice, 3);
    gradient(c, {0, h * 0.5, w, h * 0.5}, {{0, rgb(60, 110, 140)}, {1, rgb(20, 50, 80)}});
    // Forty faint white strips scattered over the water as glints.
    for (int i = 0; i < 40; ++i) {
        c.setFillColor(Color::white().withAlpha(0.25f));
        c.fillRect({dice.between(0, w), dice.between(h * 0.52, h), dice.between(10, 40), 2});
    }
    const Color hulls[] = {rgb(220, 60, 50), rgb(250, 250, 250), rgb(40, 90, 170), rgb(240, 190, 40)};
    for (int i = 0; i < 4; ++i) {
        // Four boats 0.22 w apart, alternating between 0.62 h and 0.74 h by index. Each is a
        // trapezoid hull, a mast and a triangular sail to the right of the mast.
        const double x = w * (0.1 + i * 0.22), y = h * (0.62 + (i % 2) * 0.12), bw = w * 0.16;
        gfx::Path hull;
        hull.moveTo({x, y});
        hull.lineTo({x + bw, y});
        hull.lineTo({x + bw * 0.85, y + h * 0.05});
        hull.lineTo({x + bw * 0.12, y + h * 0.05});
        hull.close();
        c.setFillColor(hulls[i]);
        c.fillPath(hull);
        c.setFillColor(rgb(90, 70, 50));
        c.fillRect({x + bw * 0.48, y - h * 0.2, 4, h * 0.2});
        gfx::Path sail;
        sail.moveTo({x + bw * 0.5 + 4, y - h * 0.19});
        sail.lineTo({x + bw * 0.95, y - h * 0.02});
        sail.lineTo({x + bw * 0.5 + 4, y - h * 0.02});
        sail.close();
        c.setFillColor(rgb(250, 248, 240));
        c.fillPath(sail);
    }
}

void lanterns(gfx::Context& c, double w, double h) {
    gradient(c, {0, 0, w, h}, {{0, rgb(20, 16, 40)}, {1, rgb(60, 30, 50)}});
    Dice dice{101};
    c.setStrokeColor(rgb(80, 60, 60));
    c.setLineWidth(2);
    for (int row = 0; row < 3; ++row) {
        // Three strings 0.3 h apart, each a quadratic curve sagging toward the middle, with five
        // lanterns at the centres of five equal slices of the width.
        const double lineY = h * (0.15 + row * 0.3);
        gfx::Path string;
        string.moveTo({0, lineY});
        string.quadTo({w * 0.5, lineY + h * 0.08}, {w, lineY});
        c.strokePath(string);
        for (int i = 0; i < 5; ++i) {
            const double t = (i + 0.5) / 5, x = w * t;
            // Hangs each lantern on a parabola below lineY, plus 6. The parabola is 0 at the ends
            // and 0.08 h at t = 0.5; at t = 0.1 the drop is 0.0288 h + 6.
            const double y = lineY + h * 0.08 * 4 * t * (1 - t) + 6;
            const double lw = w * dice.between(0.09, 0.12), lh = lw * 1.2;
            // The glow is drawn first, centred on the lantern's body, so the red body, gold caps
            // and inner highlight paint over it.
            glow(c, {x, y + lh / 2}, lw * 1.3, rgb(255, 120, 60), 8);
            c.setFillColor(rgb(220, 40, 40));
            c.fillEllipse({x - lw / 2, y, lw, lh});
            c.setFillColor(rgb(250, 200, 60));
            c.fillRect({x - lw * 0.25, y - 4, lw * 0.5, 6});
            c.fillRect({x - lw * 0.25, y + lh - 2, lw * 0.5, 6});
            c.setFillColor(rgb(255, 160, 90, 0.5f));
            c.fillEllipse({x - lw * 0.2, y + lh * 0.2, lw * 0.4, lh * 0.6});
        }
    }
}

// ---- EXIF

void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    // Writes the low 16 bits low byte first, matching the little-endian "II" TIFF header.
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}
// Low half, then high half, so 74 becomes 4A 00 00 00.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// A little-endian TIFF with IFD0 (make, model, orientation, date, the Exif IFD's place) and
// the Exif IFD (the date taken), inside an APP1 "Exif" segment.
std::vector<std::uint8_t> exifSegment(int orientation, const std::string& date) {
    // One IFD entry; only the field that matches its type is used.
    struct Entry {
        std::uint16_t tag, type;
        std::string ascii;     // type 2
        std::uint32_t number;  // types 3 and 4
    };
    // Make, Model, Orientation, DateTime and the Exif IFD pointer, in ascending tag order as TIFF
    // requires. writeIfd replaces the pointer's value with exifAt.
    const std::vector<Entry> ifd0 = {{0x010F, 2, "ZGBComics sample", 0},
                                     {0x0110, 2, "Drawn camera", 0},
                                     {0x0112, 3, "", static_cast<std::uint32_t>(orientation)},
                                     {0x0132, 2, date, 0},
                                     {0x8769, 4, "", 0}};
    // DateTimeOriginal, the date taken, in the Exif sub-IFD.
    const std::vector<Entry> exif = {{0x9003, 2, date, 0}};
    // Layout: the 8-byte header, IFD0, the Exif IFD, then the string data. Each IFD is a 2-byte
    // count, 12 bytes per entry and a 4-byte next-IFD link. So IFD0 takes 66 bytes, the Exif IFD
    // starts at 74 and takes 18, and strings start at 92. Offsets count from the "II" bytes.
    const std::uint32_t ifd0At = 8;
    const std::uint32_t ifd0Size = 2 + 12 * static_cast<std::uint32_t>(ifd0.size()) + 4;
    const std::uint32_t exifAt = ifd0At + ifd0Size;
    const std::uint32_t exifSize = 2 + 12 * static_cast<std::uint32_t>(exif.size()) + 4;
    std::uint32_t dataAt = exifAt + exifSize;

    std::vector<std::uint8_t> tiff = {'I', 'I'};
    put16(tiff, 42);
    put32(tiff, ifd0At);
    std::vector<std::uint8_t> data;
    auto writeIfd = [&](const std::vector<Entry>& entries) {
        put16(tiff, static_cast<std::uint32_t>(entries.size()));
        for (const Entry& e : entries) {
            put16(tiff, e.tag);
            put16(tiff, e.type);
            // ASCII values are stored out of line: the entry holds the count, including the
            // terminating NUL, and an offset into `data`, which both IFDs share. A date in the
            // form YYYY:MM:DD HH:MM:SS is 19 characters, so its count is 20.
            if (e.type == 2) {
                const std::uint32_t count = static_cast<std::uint32_t>(e.ascii.size()) + 1;
                put32(tiff, count);
                put32(tiff, dataAt + static_cast<std::uint32_t>(data.size()));
                data.insert(data.end(), e.ascii.begin(), e.ascii.end());
                data.push_back(0);
                // Pads each string to an even length, so the next string's offset stays
                // word-aligned as TIFF expects.
                if (data.size() % 2) data.push_back(0);
            } else if (e.type == 3) {
                // A SHORT value sits in the first two bytes of the 4-byte value field; the other
                // two are zero.
                put32(tiff, 1);
                put16(tiff, e.number);
                put16(tiff, 0);
            } else {
                put32(tiff, 1);
                // The Exif IFD pointer gets exifAt (74). It is computed up front, so IFD0 can
                // point forward to an IFD not yet written.
                put32(tiff, e.tag == 0x8769 ? exifAt : e.number);
            }
        }
        put32(tiff, 0);  // no next IFD
    };
    // IFD0 must go first: the tiff bytes have to reach exactly exifAt when the second call starts.
    writeIfd(ifd0);
    writeIfd(exif);
    tiff.insert(tiff.end(), data.begin(), data.end());

    std::vector<std::uint8_t> segment = {0xFF, 0xE1};
    // The big-endian length counts its own two bytes, the six-byte "Exif\0\0" header and the TIFF,
    // but not the FF E1 marker.
    const std::uint32_t length = 2 + 6 + static_cast<std::uint32_t>(tiff.size());
    segment.push_back((length >> 8) & 0xFF);
    segment.push_back(length & 0xFF);
    for (char ch : std::string("Exif", 4)) segment.push_back(static_cast<std::uint8_t>(ch));
    segment.push_back(0);
    segment.push_back(0);
    segment.insert(segment.end(), tiff.begin(), tiff.end());
    return segment;
}

// The JPEG with its JFIF header replaced by the EXIF block.
std::vector<std::uint8_t> withExif(const std::vector<std::uint8_t>& jpeg, int orientation, const std::string& date) {
    // Input that doesn't start with the FF D8 start marker yields an empty vector, which main
    // treats as a failure.
    if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return {};
    size_t rest = 2;
    // If an APP0 segment follows the start marker, it is skipped. Its length counts its own two
    // bytes, so the segment ends at 2 + 2 + length; for a length of 16 the copy resumes at byte
    // 20. Otherwise everything after FF D8 is kept.
    if (jpeg[2] == 0xFF && jpeg[3] == 0xE0 && jpeg.size() > 6) rest = 4 + ((jpeg[4] << 8) | jpeg[5]);
    std::vector<std::uint8_t> out = {0xFF, 0xD8};
    const auto exif = exifSegment(orientation, date);
    out.insert(out.end(), exif.begin(), exif.end());
    out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(rest), jpeg.end());
    return out;
}

// The upright picture stored as a sensor leaves it for `orientation` (1, 3, 6 or 8).
gfx::Image stored(const gfx::Image& upright, int orientation) {
    // Wraps the upright bitmap with an ImageOrientation and lets fixOrientation render it, so the
    // returned pixels are the upright picture turned for that orientation. Any other value, 1
    // included, returns the picture unchanged.
    switch (orientation) {
    case 3: return gfx::Image(upright.bitmap(), 1.0, gfx::ImageOrientation::Down).fixOrientation();
    case 6: return gfx::Image(upright.bitmap(), 1.0, gfx::ImageOrientation::Left).fixOrientation();
    case 8: return gfx::Image(upright.bitmap(), 1.0, gfx::ImageOrientation::Right).fixOrientation();
    default: return upright;
    }
}

// One output file: its album folder and file name, the upright size the draw callback receives,
// the EXIF orientation and date, and the scene function.
struct Photo {
    const char* album;
    const char* name;
    int width, height;  // upright
    int orientation;
    const char* date;
    std::function<void(gfx::Context&, double, double)> draw;
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::filesystem::path sheet;
    // --sheet FILE is recognised only as the first two arguments; whatever remains, if anything,
    // is the resources folder.
    if (args.size() >= 2 && args[0] == "--sheet") {
        sheet = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    const std::filesystem::path resources = !args.empty() ? std::filesystem::path(args[0]) : base::sourceTreeRoot() / "resources";
    const std::filesystem::path out = resources / "sample-photos";
    const std::vector<Photo> photos = {
        {"Camera Roll", "IMG_0101.jpg", 960, 640, 1, "2016:05:01 18:42:10", lakeSunset},
        {"Camera Roll", "IMG_0102.jpg", 640, 960, 6, "2016:05:02 21:05:33", cityNight},
        {"Camera Roll", "IMG_0103.jpg", 800, 800, 1, "2016:05:03 10:15:00", flowerField},
        {"Camera Roll", "IMG_0104.jpg", 960, 640, 3, "2016:05:04 14:20:45", beach},
        {"Camera Roll", "IMG_0105.jpg", 640, 960, 1, "2016:05:05 09:30:12", cat},
        {"Camera Roll", "IMG_0106.jpg", 640, 960, 8, "2016:05:06 16:48:27", forest},
        {"Camera Roll", "IMG_0107.jpg", 720, 720, 6, "2016:05:07 12:10:05", lunch},
        {"Camera Roll", "IMG_0108.jpg", 1024, 576, 1, "2016:05:08 08:02:40", snowyHills},
        {"旅行", "TRIP_0201.jpg", 960, 640, 1, "2016:04:10 07:35:00", dunes},
        {"旅行", "TRIP_0202.jpg", 640, 960, 6, "2016:04:11 17:55:19", pagoda},
        {"旅行", "TRIP_0203.jpg", 960, 720, 8, "2016:04:12 11:25:42", harbour},
        {"旅行", "TRIP_0204.jpg", 800, 800, 3, "2016:04:13 20:40:08", lanterns},
    };
    int failures = 0;
    for (const Photo& p : photos) {
        auto ctx = gfx::Context::create({static_cast<double>(p.width), static_cast<double>(p.height)}, 1.0, true);
        // Scenes draw upright at the listed size; stored() then turns the pixels to match the
        // orientation written into the EXIF segment.
        p.draw(*ctx, p.width, p.height);
        const gfx::Image picture = stored(ctx->makeImage(), p.orientation);
        std::vector<std::uint8_t> bytes;
        // Tries quality 0.85, 0.75, 0.65, 0.55 and 0.45 and stops at the first result that fits
        // kMaxBytes. The size is measured after withExif, so the EXIF bytes count. If nothing
        // fits, bytes keeps the last, oversized attempt.
        for (double quality = 0.85; quality >= 0.4; quality -= 0.1) {
            bytes = withExif(gfx::Jpeg::encode(picture, quality), p.orientation, p.date);
            if (!bytes.empty() && bytes.size() <= kMaxBytes) break;
        }
        const auto file = out / p.album / p.name;
        std::error_code ec;
        // Errors are caught in ec and ignored here; a folder that couldn't be made shows up as a
        // failed write below.
        std::filesystem::create_directories(file.parent_path(), ec);
        // Empty, oversized or unwritten results are reported and counted, and the loop moves on to
        // the next photo.
        if (bytes.empty() || bytes.size() > kMaxBytes ||
            !base::FileManager::writeAtomically(file, {reinterpret_cast<const char*>(bytes.data()), bytes.size()})) {
            std::fprintf(stderr, "photo-artwork: cannot write %s\n", file.c_str());
            ++failures;
            continue;
        }
        // Sizes print in whole kilobytes, rounded down.
        std::printf("%s  %d x %d  orientation %d  %zu KB\n", file.c_str(), p.width, p.height, p.orientation, bytes.size() / 1024);
    }
    if (!sheet.empty()) {
        // Four across, each photo upright in a 240-pt cell.
        const double cell = 240;
        // A 4 × 3 grid of 240-unit cells holds exactly twelve photos; cell i is column i % 4, row
        // i / 4.
        auto ctx = gfx::Context::create({cell * 4, cell * 3}, 1.0, true);
        ctx->setFillColor(rgb(40, 40, 40));
        ctx->fillRect({0, 0, cell * 4, cell * 3});
        for (size_t i = 0; i < photos.size(); ++i) {
            const auto data = base::FileManager::readFile(out / photos[i].album / photos[i].name);
            // Reads each written file back, and fixOrientation applies its stored orientation
            // before drawing. A missing or unreadable file leaves its cell dark grey.
            const gfx::Image upright = data ? gfx::Image::fromData(std::string_view(*data)).fixOrientation() : gfx::Image();
            if (!upright) continue;
            // Scales the longer side to 230, leaving at least 5 units on each side. A 960 × 640
            // photo gets k ≈ 0.2396 and is drawn 230 × 153, centred in its cell.
            const double k = (cell - 10) / std::max(upright.pixelWidth(), upright.pixelHeight());
            const double w = upright.pixelWidth() * k, h = upright.pixelHeight() * k;
            ctx->drawImage(upright, {(i % 4) * cell + (cell - w) / 2, (i / 4) * cell + (cell - h) / 2, w, h});
        }
        const auto png = ctx->makeImage().pngData();
        // The sheet's write result isn't checked, so it doesn't affect the exit status.
        base::FileManager::writeAtomically(sheet, {reinterpret_cast<const char*>(png.data()), png.size()});
    }
    // Exit status is 1 if any photo failed.
    return failures == 0 ? 0 : 1;
}

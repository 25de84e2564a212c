// comics-artwork: draws the comic readers' pictures.
//
//   build/tools/comics-artwork/comics-artwork [resources folder]     (default: <source>/resources)
//
// btn-back, btn-dropdown, btn-share, btn-love, myLoveClicked   the floating bar, 44 x 44 pt, on
//                                                             a dark round backdrop (they sit on the cover)
// comic_like.png, comic_like_no.png                           a chapter's like, 20 x 20 pt
// emoticon_vote_1 … emoticon_vote_5                           the five votes, 36 x 36 pt faces
// placeHolderImage-list, placeHolderImage-article             the comic lists' placeholders
// male_icon, female_icon, gender_icon, read_icon              the newest comics cards' signs
// recommend_mark                                              the recommended groups' corner mark
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/gfx/Context.h"
#include "platform/gfx/Path.h"
#include "../ArtworkFiles.h"
#include "platform/base/SourceTree.h"

namespace {

using artwork::stroke;
using artwork::writePng;

constexpr double kScale = 2;
const gfx::Color kCoral = gfx::Color::fromRGB255(242, 131, 121);
const gfx::Color kGrey = gfx::Color::fromRGB255(170, 170, 170);
// A 35% black backdrop that keeps the white bar glyphs visible over a cover.
const gfx::Color kBackdrop = gfx::Color::fromRGB255(0, 0, 0, 0.35f);

// The heart is two mirrored cubic curves from the bottom tip (cy + 0.95 r) up to the notch (cy -
// 0.4 r) and back. For r = 10 about (22, 23), the tip is at y 32.5, the notch at y 19, and the
// outer controls reach x 9 and x 35.
gfx::Path heartPath(double cx, double cy, double r) {
    gfx::Path p;
    p.moveTo({cx, cy + r * 0.95});
    p.curveTo({cx - r * 1.3, cy + r * 0.1}, {cx - r * 0.9, cy - r * 1.0}, {cx, cy - r * 0.4});
    p.curveTo({cx + r * 0.9, cy - r * 1.0}, {cx + r * 1.3, cy + r * 0.1}, {cx, cy + r * 0.95});
    p.close();
    return p;
}

// Returns the context with the backdrop disc (radius 18 about the centre) already painted. Callers
// draw on top of it and then take the image.
std::unique_ptr<gfx::Context> barCanvas() {
    auto ctx = gfx::Context::create({44, 44}, kScale);
    ctx->setFillColor(kBackdrop);
    ctx->fillEllipse({4, 4, 36, 36});
    return ctx;
}

gfx::Image drawBack() {
    auto ctx = barCanvas();
    gfx::Path p;
    p.moveTo({25, 13});
    p.lineTo({16, 22});
    p.lineTo({25, 31});
    // stroke sets colour, width and round cap and join on every call, so nothing needs resetting
    // between glyphs.
    stroke(*ctx, p, gfx::Color::white(), 3);
    return ctx->makeImage();
}

gfx::Image drawDropdown() {
    auto ctx = barCanvas();
    for (int i = 0; i < 3; ++i) {
        gfx::Path p;
        // Three bars at y 15, 22 and 29, 7 pt apart and centred on the 44 pt canvas.
        const double y = 15 + i * 7;
        p.moveTo({14, y});
        p.lineTo({30, y});
        stroke(*ctx, p, gfx::Color::white(), 2.5);
    }
    return ctx->makeImage();
}

gfx::Image drawShare() {
    auto ctx = barCanvas();
    ctx->setFillColor(gfx::Color::white());
    ctx->fillEllipse({26, 11, 7, 7});
    ctx->fillEllipse({26, 26, 7, 7});
    ctx->fillEllipse({11, 18.5, 7, 7});
    gfx::Path p;
    // The polyline passes through the three dot centres (29.5, 14.5), (14.5, 22) and (29.5, 29.5),
    // so the lines meet each dot in its middle.
    p.moveTo({29.5, 14.5});
    p.lineTo({14.5, 22});
    p.lineTo({29.5, 29.5});
    stroke(*ctx, p, gfx::Color::white(), 2);
    return ctx->makeImage();
}

gfx::Image drawBarHeart(bool filled) {
    auto ctx = barCanvas();
    const gfx::Path h = heartPath(22, 23, 10);
    // true gives the coral fill saved as myLoveClicked; false gives the white outline saved as
    // btn-love.
    if (filled) {
        ctx->setFillColor(kCoral);
        ctx->fillPath(h);
    } else {
        ctx->setStrokeColor(gfx::Color::white());
        ctx->setLineWidth(2.2);
        ctx->strokePath(h);
    }
    return ctx->makeImage();
}

gfx::Image drawChapterHeart(bool liked) {
    auto ctx = gfx::Context::create({20, 20}, kScale);
    const gfx::Path h = heartPath(10, 10.5, 7);
    // true gives the coral fill saved as comic_like; false gives the grey outline saved as
    // comic_like_no.
    if (liked) {
        ctx->setFillColor(kCoral);
        ctx->fillPath(h);
    } else {
        ctx->setStrokeColor(kGrey);
        ctx->setLineWidth(1.5);
        ctx->strokePath(h);
    }
    return ctx->makeImage();
}

// Five faces from delighted to cross, each in its own colour.
gfx::Image drawVote(int number) {
    // number must be 1 to 5: it indexes this five-entry array as number - 1, and main passes
    // exactly 1 to 5.
    const gfx::Color fills[] = {gfx::Color::fromRGB255(255, 196, 61), gfx::Color::fromRGB255(255, 150, 120),
                                gfx::Color::fromRGB255(120, 200, 240), gfx::Color::fromRGB255(170, 150, 230),
                                gfx::Color::fromRGB255(240, 110, 100)};
    const gfx::Color ink = gfx::Color::fromRGB255(70, 50, 40);
    auto ctx = gfx::Context::create({36, 36}, kScale);
    ctx->setFillColor(fills[number - 1]);
    ctx->fillEllipse({3, 3, 30, 30});
    // The ink fill is set before the switch for the cases that fill features. Case 2 replaces it
    // with red for the heart eyes.
    ctx->setFillColor(ink);
    switch (number) {
        case 1: {  // laughing: closed eyes, open mouth
            gfx::Path l, r, m;
            l.moveTo({10, 16});
            l.lineTo({12.5, 13});
            l.lineTo({15, 16});
            r.moveTo({21, 16});
            r.lineTo({23.5, 13});
            r.lineTo({26, 16});
            stroke(*ctx, l, ink, 1.6);
            stroke(*ctx, r, ink, 1.6);
            m.moveTo({11, 20});
            // The mouth curve is closed back to its start, so the fill gives a solid open mouth.
            m.curveTo({11, 29}, {25, 29}, {25, 20});
            m.close();
            ctx->fillPath(m);
            break;
        }
        case 2: {  // in love: heart eyes
            ctx->setFillColor(gfx::Color::fromRGB255(220, 40, 60));
            ctx->fillPath(heartPath(12.5, 15, 3.2));
            ctx->fillPath(heartPath(23.5, 15, 3.2));
            gfx::Path m;
            m.moveTo({13, 21});
            m.curveTo({14, 25.5}, {22, 25.5}, {23, 21});
            stroke(*ctx, m, ink, 1.6);
            break;
        }
        case 3: {  // surprised: round eyes and mouth
            ctx->fillEllipse({10.5, 12, 4, 5});
            ctx->fillEllipse({21.5, 12, 4, 5});
            ctx->fillEllipse({15, 20, 6, 7});
            break;
        }
        // The tear is filled after the mouth is stroked, so it draws over the face at the left
        // cheek.
        case 4: {  // sad: drooping mouth and a tear
            ctx->fillEllipse({11, 13, 3.5, 3.5});
            ctx->fillEllipse({21.5, 13, 3.5, 3.5});
            gfx::Path m;
            m.moveTo({13, 26});
            m.curveTo({14, 21.5}, {22, 21.5}, {23, 26});
            stroke(*ctx, m, ink, 1.6);
            ctx->setFillColor(gfx::Color::fromRGB255(80, 150, 230));
            ctx->fillEllipse({10.5, 18, 3, 4});
            break;
        }
        // Reached for number 5: the angry face.
        default: {  // angry: slanted brows, flat mouth
            gfx::Path b1, b2, m;
            b1.moveTo({9, 11});
            b1.lineTo({15, 14});
            b2.moveTo({27, 11});
            b2.lineTo({21, 14});
            stroke(*ctx, b1, ink, 1.8);
            stroke(*ctx, b2, ink, 1.8);
            ctx->fillEllipse({11, 15, 3.5, 3.5});
            ctx->fillEllipse({21.5, 15, 3.5, 3.5});
            m.moveTo({13, 24});
            m.lineTo({23, 24});
            stroke(*ctx, m, ink, 1.8);
            break;
        }
    }
    return ctx->makeImage();
}

// A picture frame with a mountain and a sun, in light greys: what shows until a picture loads.
gfx::Image drawPlaceholder(gfx::Size size, double frame) {
    auto ctx = gfx::Context::create(size, kScale);
    ctx->setFillColor(gfx::Color::fromRGB255(236, 236, 236));
    ctx->fillRect({0, 0, size.width, size.height});
    const double cx = size.width / 2, cy = size.height / 2;
    const gfx::Color ink = gfx::Color::fromRGB255(200, 200, 200);
    ctx->setStrokeColor(ink);
    ctx->setLineWidth(2);
    // The frame is frame wide and 0.76 frame tall, centred. For the list placeholder (120 x 60,
    // frame 48) the rectangle starts at (36, 11.76) and measures 48 x 36.48.
    ctx->strokeRect({cx - frame / 2, cy - frame * 0.38, frame, frame * 0.76});
    gfx::Path m;
    // The mountain's base is at cy + 0.34 frame, just inside the frame's bottom at cy + 0.38
    // frame; for the list placeholder that is 46.32 against 48.24.
    m.moveTo({cx - frame * 0.42, cy + frame * 0.34});
    m.lineTo({cx - frame * 0.12, cy});
    m.lineTo({cx + frame * 0.08, cy + frame * 0.18});
    m.lineTo({cx + frame * 0.22, cy + frame * 0.06});
    m.lineTo({cx + frame * 0.42, cy + frame * 0.34});
    m.close();
    ctx->setFillColor(ink);
    ctx->fillPath(m);
    // A sun of diameter 0.16 frame at the upper right, inside the frame.
    ctx->fillEllipse({cx + frame * 0.14, cy - frame * 0.28, frame * 0.16, frame * 0.16});
    return ctx->makeImage();
}

gfx::Image drawGender(int gender) {
    auto ctx = gfx::Context::create({12, 12}, kScale);
    // 1 is blue, 2 is pink, and any other value is grey.
    const gfx::Color colour = gender == 1   ? gfx::Color::fromRGB255(90, 160, 230)
                              : gender == 2 ? gfx::Color::fromRGB255(240, 120, 150)
                                            : gfx::Color::fromRGB255(190, 190, 190);
    ctx->setFillColor(colour);
    ctx->fillEllipse({0, 0, 12, 12});
    gfx::Path p;
    if (gender == 1) {  // an arrow up and right
        p.moveTo({3.5, 8.5});
        p.lineTo({8.5, 3.5});
        p.moveTo({5.5, 3.5});
        p.lineTo({8.5, 3.5});
        p.lineTo({8.5, 6.5});
    } else if (gender == 2) {  // a cross below
        p.moveTo({6, 3});
        p.lineTo({6, 9});
        p.moveTo({3.5, 6.5});
        p.lineTo({8.5, 6.5});
    } else {  // a dot
        // The neutral sign is a white dot and returns at once; only the arrow and the cross go
        // through the stroke below.
        ctx->setFillColor(gfx::Color::white());
        ctx->fillEllipse({4, 4, 4, 4});
        return ctx->makeImage();
    }
    stroke(*ctx, p, gfx::Color::white(), 1.4);
    return ctx->makeImage();
}

gfx::Image drawReadEye() {
    auto ctx = gfx::Context::create({13, 12}, kScale);
    gfx::Path eye;
    eye.moveTo({1, 6});
    eye.curveTo({4, 1.5}, {9, 1.5}, {12, 6});
    // Two mirrored curves between the corners (1, 6) and (12, 6) form the almond outline.
    eye.curveTo({9, 10.5}, {4, 10.5}, {1, 6});
    eye.close();
    stroke(*ctx, eye, kGrey, 1.2);
    ctx->setFillColor(kGrey);
    ctx->fillEllipse({4.5, 3.5, 4, 4});
    return ctx->makeImage();
}

// A coral corner with a white star.
gfx::Image drawRecommendMark() {
    auto ctx = gfx::Context::create({44, 44}, kScale);
    gfx::Path corner;
    // The triangle (0, 0), (44, 0), (44, 44) fills the half of the square where x ≥ y.
    corner.moveTo({0, 0});
    corner.lineTo({44, 0});
    corner.lineTo({44, 44});
    corner.close();
    ctx->setFillColor(kCoral);
    ctx->fillPath(corner);
    gfx::Path star;
    const double cx = 32, cy = 12, r1 = 7, r2 = 3;
    // Ten points alternating between outer radius 7 and inner radius 3, 36° apart, starting at
    // -π/2, so i = 0 is (32, 5). The centre (32, 12) lies inside the coral triangle.
    for (int i = 0; i < 10; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double r = i % 2 ? r2 : r1;
        const gfx::Point pt{cx + r * std::cos(a), cy + r * std::sin(a)};
        if (i == 0) star.moveTo(pt); else star.lineTo(pt);
    }
    star.close();
    ctx->setFillColor(gfx::Color::white());
    ctx->fillPath(star);
    return ctx->makeImage();
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path root = argc > 1 ? argv[1] : base::sourceTreeRoot() / "resources";
    const std::filesystem::path dir = root / "comics";
    std::filesystem::create_directories(dir);
    bool ok = true;
    auto put = [&](const std::string& name, const gfx::Image& image) {
        // The write comes before && ok, so every picture is attempted and ok reports whether any
        // write failed.
        ok = writePng(dir / (name + "@2x.png"), image) && ok;
    };
    put("btn-back", drawBack());
    put("btn-dropdown", drawDropdown());
    put("btn-share", drawShare());
    put("btn-love", drawBarHeart(false));
    put("myLoveClicked", drawBarHeart(true));
    put("comic_like", drawChapterHeart(true));
    put("comic_like_no", drawChapterHeart(false));
    // Produces emoticon_vote_1 to emoticon_vote_5, matching drawVote's allowed range.
    for (int i = 1; i <= 5; ++i) put("emoticon_vote_" + std::to_string(i), drawVote(i));
    put("placeHolderImage-list", drawPlaceholder({120, 60}, 48));
    put("placeHolderImage-article", drawPlaceholder({150, 150}, 60));
    put("male_icon", drawGender(1));
    put("female_icon", drawGender(2));
    put("gender_icon", drawGender(0));
    put("read_icon", drawReadEye());
    put("recommend_mark", drawRecommendMark());
    if (!ok) std::fprintf(stderr, "comics-artwork: some pictures could not be written\n");
    // The exit status is nonzero when any picture failed to write.
    return ok ? 0 : 1;
}

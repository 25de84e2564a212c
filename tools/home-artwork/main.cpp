// home-artwork: draws the earlier home pages' pictures.
//
//   build/tools/home-artwork/home-artwork [resources folder]     (default: <source>/resources)
//
// i_like_this_vidora(_press)        the hot page's like button, 64 x 46 pt, a heart
// i_dislike_this_vidora(_press)     the hot page's dislike button, 64 x 46 pt, a cross
// interesting_vidora_banner_bg      the carousel page's placeholder, 240 x 240 pt
// topic_ico_default                 a tag without an icon, 16 x 16 pt
// mask_title_for_exp_mall           the first-run hint's title, 107 x 107 pt
// water                             the mark on saved and shared post pictures, 24 x 8 pt
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/gfx/Context.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Path.h"
#include "../ArtworkFiles.h"
#include "platform/base/SourceTree.h"

namespace {

using artwork::stroke;
using artwork::writePng;

constexpr double kScale = 2;
const gfx::Color kCoral = gfx::Color::fromRGB255(245, 123, 110);
const gfx::Color kGrey = gfx::Color::fromRGB255(140, 140, 146);

// like picks coral and a heart, otherwise grey and a cross. pressed swaps the fills: a disc in the
// ring colour with a white glyph, against a white disc with a glyph in the ring colour.
gfx::Image drawJudgement(bool like, bool pressed) {
    auto ctx = gfx::Context::create({64, 46}, kScale);
    const gfx::Color ring = like ? kCoral : kGrey;
    // A 40-pt disc centred at (32, 23) on the 64-pt-wide button.
    const gfx::Rect disc{12, 3, 40, 40};
    ctx->setFillColor(pressed ? ring : gfx::Color::white());
    ctx->fillEllipse(disc);
    gfx::Path edge;
    edge.addEllipse(disc);
    // The outline is stroked after the fill, so it stays on top.
    stroke(*ctx, edge, ring, 2);
    const gfx::Color glyph = pressed ? gfx::Color::white() : ring;
    if (like) {
        gfx::Path heart;
        // The heart is symmetric about x = 32, with the lobes dipping to (32, 19) and the point at
        // (32, 34).
        heart.moveTo({32, 34});
        heart.curveTo({20, 26}, {21, 14}, {27, 14});
        heart.curveTo({30, 14}, {32, 17}, {32, 19});
        heart.curveTo({32, 17}, {34, 14}, {37, 14});
        heart.curveTo({43, 14}, {44, 26}, {32, 34});
        heart.close();
        ctx->setFillColor(glyph);
        ctx->fillPath(heart);
    } else {
        gfx::Path cross;
        cross.moveTo({24, 15});
        cross.lineTo({40, 31});
        // The second moveTo starts a separate stroke. Both 16-pt diagonals cross at (32, 23), the
        // disc's centre.
        cross.moveTo({40, 15});
        cross.lineTo({24, 31});
        stroke(*ctx, cross, glyph, 3.5);
    }
    return ctx->makeImage();
}

gfx::Image drawBannerPlaceholder() {
    auto ctx = gfx::Context::create({240, 240}, kScale);
    ctx->setFillColor(gfx::Color::fromRGB255(239, 239, 244));
    ctx->fillRect({0, 0, 240, 240});
    const gfx::Color line = gfx::Color::fromRGB255(200, 200, 206);
    // The outline, 80 x 64, is centred on (120, 120) of the 240-pt square.
    stroke(*ctx, gfx::Path::roundedRect({80, 88, 80, 64}, 8), line, 3);
    gfx::Path hill;
    // The hill is an open line that is stroked, not filled, and ends 8 pt above the frame's
    // bottom.
    hill.moveTo({88, 144});
    hill.lineTo({110, 116});
    hill.lineTo({124, 132});
    hill.lineTo({136, 120});
    hill.lineTo({152, 144});
    stroke(*ctx, hill, line, 3);
    ctx->setFillColor(line);
    ctx->fillEllipse({138, 98, 10, 10});
    return ctx->makeImage();
}

gfx::Image drawTagIcon() {
    auto ctx = gfx::Context::create({16, 16}, kScale);
    gfx::Path tag;
    tag.moveTo({2, 2});
    tag.lineTo({9, 2});
    tag.lineTo({14, 8});
    tag.lineTo({8, 14});
    tag.lineTo({2, 9});
    tag.close();
    ctx->setFillColor(kCoral);
    // A five-sided tag with its point at (14, 8). The white dot near (6, 6) is the tag's hole.
    ctx->fillPath(tag);
    ctx->setFillColor(gfx::Color::white());
    ctx->fillEllipse({4.5, 4.5, 3, 3});
    return ctx->makeImage();
}

gfx::Image drawMaskTitle() {
    auto ctx = gfx::Context::create({107, 107}, kScale);
    const gfx::Font font = gfx::Font::boldSystem(15);
    // Two lines in bold 15-pt white, the second starting 12 pt further right and 22 pt lower.
    ctx->drawText("表情商城", {14, 30}, font, gfx::Color::white());
    ctx->drawText("在这里哦", {26, 52}, font, gfx::Color::white());
    gfx::Path arrow;
    arrow.moveTo({60, 76});
    arrow.curveTo({80, 80}, {90, 88}, {96, 100});
    // The arrowhead is its own subpath, running from (88, 98) to the curve's tip at (96, 100) and
    // on to (98, 92).
    arrow.moveTo({88, 98});
    arrow.lineTo({96, 100});
    arrow.lineTo({98, 92});
    stroke(*ctx, arrow, gfx::Color::white(), 2);
    return ctx->makeImage();
}

// A light badge with the product's name; the feeds draw it four times its size.
gfx::Image drawWatermark() {
    auto ctx = gfx::Context::create({24, 8}, kScale);
    // The badge is 85 % white, so a little of the picture shows through.
    ctx->setFillColor(gfx::Color(1, 1, 1, 0.85f));
    ctx->fillPath(gfx::Path::roundedRect({0, 0, 24, 8}, 2));
    ctx->setFillColor(kCoral);
    ctx->fillEllipse({1.5, 1.5, 5, 5});
    // A 5.2-pt font keeps the name inside the 8-pt badge, starting right of the 5-pt coral dot.
    ctx->drawText("Zingbo", {8, 0.6}, gfx::Font::boldSystem(5.2), kCoral);
    return ctx->makeImage();
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path root = argc > 1 ? argv[1] : base::sourceTreeRoot() / "resources";
    const std::filesystem::path dir = root / "home";
    std::filesystem::create_directories(dir);
    bool ok = true;
    auto put = [&](const char* name, const gfx::Image& image) {
        // Every file gets the @2x suffix. The write runs before && ok, so later files are still
        // attempted after a failure.
        ok = writePng(dir / (std::string(name) + "@2x.png"), image) && ok;
    };
    put("i_like_this_vidora", drawJudgement(true, false));
    put("i_like_this_vidora_press", drawJudgement(true, true));
    put("i_dislike_this_vidora", drawJudgement(false, false));
    put("i_dislike_this_vidora_press", drawJudgement(false, true));
    put("interesting_vidora_banner_bg", drawBannerPlaceholder());
    put("topic_ico_default", drawTagIcon());
    put("mask_title_for_exp_mall", drawMaskTitle());
    put("water", drawWatermark());
    // The message goes to stderr only on failure, and the exit code follows.
    if (!ok) std::fprintf(stderr, "home-artwork: some pictures could not be written\n");
    return ok ? 0 : 1;
}

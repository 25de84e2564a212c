// activities-artwork: draws the activities area's pictures.
//
//   build/tools/activities-artwork/activities-artwork [resources folder]   (default: <source>/resources)
//
// star_empty, star_half, star_full   a rating star, 25 x 25 pt
// selected_star                      the total's star of an ended activity, 20 x 20 pt
// remark                             the judges' remark mark, 5 x 5 pt
// self_work                          the entries page's "my entries" button, 25 x 25 pt
// huojiang                           the award mark on an awarded entry's tile, 30 x 18 pt
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/ext/StarRatingView.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Path.h"
#include "../ArtworkFiles.h"
#include "platform/base/SourceTree.h"

namespace {

using artwork::writePng;

constexpr double kScale = 2;
const gfx::Color kCoral = gfx::Color::fromRGB255(247, 114, 110);
const gfx::Color kStarGold = gfx::Color::fromRGB255(255, 187, 0);

gfx::Image drawStar(ext::StarRatingView::StarFill fill, double side, const gfx::Color& color) {
    auto ctx = gfx::Context::create({side, side}, kScale);
    ctx->drawImage(ext::StarRatingView::drawnStar(fill, side, color), {0, 0, side, side});
    return ctx->makeImage();
}

gfx::Image drawRemarkMark() {
    auto ctx = gfx::Context::create({5, 5}, kScale);
    gfx::Path p;
    p.moveTo({5, 0});
    p.lineTo({5, 5});
    p.lineTo({0, 0});
    p.close();
    ctx->setFillColor(kCoral);
    ctx->fillPath(p);
    return ctx->makeImage();
}

gfx::Image drawSelfWork() {
    auto ctx = gfx::Context::create({25, 25}, kScale);
    // A picture frame with a head and shoulders: "my entries" (white, on the coral bar).
    artwork::stroke(*ctx, gfx::Path::roundedRect({2.5, 2.5, 20, 20}, 3), gfx::Color::white(), 2);
    ctx->setFillColor(gfx::Color::white());
    ctx->fillPath(gfx::Path::ellipse({9, 6.5, 7, 7}));
    gfx::Path body;
    body.moveTo({6, 20});
    body.lineTo({7.5, 16});
    body.lineTo({17.5, 16});
    body.lineTo({19, 20});
    body.close();
    ctx->fillPath(body);
    return ctx->makeImage();
}

gfx::Image drawAwardMark() {
    const double w = 30, h = 18;
    auto ctx = gfx::Context::create({w, h}, kScale);
    // A coral tag hanging from the tile's top-right corner, its free corner rounded, "获奖" in white.
    gfx::Path tag;
    tag.moveTo({0, 0});
    tag.lineTo({w, 0});
    tag.lineTo({w, h});
    tag.addArcToPoint({0, h}, {0, 0}, 6);
    tag.close();
    ctx->setFillColor(kCoral);
    ctx->fillPath(tag);
    gfx::TextStyle style;
    style.font = gfx::Font::boldSystem(10);
    style.color = gfx::Color::white();
    style.alignment = gfx::TextAlignment::Center;
    ctx->drawText("获奖", {0, 2, w, 14}, style);
    return ctx->makeImage();
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path root = argc > 1 ? argv[1] : base::sourceTreeRoot() / "resources";
    const std::filesystem::path dir = root / "activities";
    std::filesystem::create_directories(dir);
    bool ok = true;
    auto put = [&](const char* name, const gfx::Image& image) {
        ok = writePng(dir / (std::string(name) + "@2x.png"), image) && ok;
    };
    using Fill = ext::StarRatingView::StarFill;
    put("star_empty", drawStar(Fill::Empty, 25, kStarGold));
    put("star_half", drawStar(Fill::Half, 25, kStarGold));
    put("star_full", drawStar(Fill::Full, 25, kStarGold));
    put("selected_star", drawStar(Fill::Full, 20, kCoral));
    put("remark", drawRemarkMark());
    put("self_work", drawSelfWork());
    put("huojiang", drawAwardMark());
    if (!ok) std::fprintf(stderr, "activities-artwork: some pictures could not be written\n");
    return ok ? 0 : 1;
}

// activities-artwork: draws the activities area's pictures.
//
//   build/tools/activities-artwork/activities-artwork [resources folder]   (default: <source>/resources)
//
// star_empty, star_half, star_full   a rating star, 25 x 25 pt
// selected_star                      the total's star of an ended activity, 20 x 20 pt
// remark                             the judges' remark mark, 5 x 5 pt
// back_topic_blank                   the back arrow while pressed, 40 x 40 pt
// self_work                          the entries page's "my entries" button, 25 x 25 pt
// reward_mark                        the award mark on an awarded entry's tile, 30 x 30 pt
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

gfx::Image drawBackArrow(const gfx::Color& color) {
    auto ctx = gfx::Context::create({40, 40}, kScale);
    gfx::Path p;
    p.moveTo({22, 12});
    p.lineTo({14, 20});
    p.lineTo({22, 28});
    artwork::stroke(*ctx, p, color, 2.5);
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

gfx::Image drawRewardMark() {
    auto ctx = gfx::Context::create({30, 30}, kScale);
    // A corner ribbon with a star.
    gfx::Path ribbon;
    ribbon.moveTo({0, 0});
    ribbon.lineTo({30, 0});
    ribbon.lineTo({30, 30});
    ribbon.close();
    ctx->setFillColor(kCoral);
    ctx->fillPath(ribbon);
    ctx->drawImage(ext::StarRatingView::drawnStar(ext::StarRatingView::StarFill::Full, 12, gfx::Color::white()),
                   {16, 3, 12, 12});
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
    put("back_topic_blank", drawBackArrow(gfx::Color::fromRGB255(200, 200, 200)));
    put("self_work", drawSelfWork());
    put("reward_mark", drawRewardMark());
    if (!ok) std::fprintf(stderr, "activities-artwork: some pictures could not be written\n");
    return ok ? 0 : 1;
}

// themes-artwork: draws the theme page's pictures.
//
//   build/tools/themes-artwork/themes-artwork [resources folder]     (default: <source>/resources)
//
// topicUpon, normalTopicUpon        the floating join button, 56 x 56 pt (coral for activity
//                                   themes, teal for ordinary ones)
// normalTopic-enter                 the header's join button of an ordinary theme, 94 x 25 pt
// goodNew.png, goodNew_no.png       a post card's like, 24 x 24 pt (not liked / liked)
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

// Matches the "@2x" suffix main adds to every file name.
constexpr double kScale = 2;
const gfx::Color kCoral = gfx::Color::fromRGB255(245, 123, 110);
const gfx::Color kTeal = gfx::Color::fromRGB255(71, 190, 175);
const gfx::Color kGrey = gfx::Color::fromRGB255(150, 150, 150);

// The shadow is a 12 % black disc drawn first, 2 pt lower than the coloured disc ({3,4} against
// {3,2}), so only a sliver shows below it.
gfx::Image drawFloatingJoin(const gfx::Color& colour) {
    auto ctx = gfx::Context::create({56, 56}, kScale);
    ctx->setFillColor(gfx::Color::fromRGB255(0, 0, 0, 0.12f));
    ctx->fillEllipse({3, 4, 50, 50});
    ctx->setFillColor(colour);
    ctx->fillEllipse({3, 2, 50, 50});
    // A pencil: the join opens the editor.
    gfx::Path pencil;
    pencil.moveTo({19, 36});
    pencil.lineTo({33, 22});
    stroke(*ctx, pencil, gfx::Color::white(), 4);
    gfx::Path tip;
    tip.moveTo({17, 38});
    tip.lineTo({19, 33});
    tip.lineTo({22, 36});
    tip.close();
    ctx->setFillColor(gfx::Color::white());
    // Added to the context's current path and filled with the argument-less fillPath, instead of
    // passing the path to fillPath.
    ctx->addPath(tip);
    ctx->fillPath();
    gfx::Path plus;
    // A plus centred at (36,18) with 4-pt arms, stroked 2 wide.
    plus.moveTo({36, 14});
    plus.lineTo({36, 22});
    plus.moveTo({32, 18});
    plus.lineTo({40, 18});
    stroke(*ctx, plus, gfx::Color::white(), 2);
    return ctx->makeImage();
}

gfx::Image drawPill(double width, const gfx::Color& fill, const gfx::Color& ink, const std::string& text, bool filled) {
    auto ctx = gfx::Context::create({width, 25}, kScale);
    // Inset by 0.75, half the 1.5 outline width, so an outline stays inside the 25-pt canvas. The
    // radius of 11.75 is half the 23.5 height, which makes the ends fully round.
    const auto pill = gfx::Path::roundedRect({0.75, 0.75, width - 1.5, 23.5}, 11.75);
    if (filled) {
        ctx->setFillColor(fill);
        ctx->addPath(pill);
        ctx->fillPath();
    } else {
        stroke(*ctx, pill, fill, 1.5);
    }
    const gfx::Font font = gfx::Font::system(12);
    const double textWidth = static_cast<double>(text.size()) / 3.0 * 12.0;  // CJK: three bytes a glyph
    // For "参与话题": 12 bytes gives 4 glyphs, 4 × 12 = 48 pt, so x = (94 − 48) / 2 = 23, with the
    // text's top at y 5.
    ctx->drawText(text, {(width - textWidth) / 2, 5}, font, ink);
    return ctx->makeImage();
}

gfx::Image drawThumb(bool liked) {
    auto ctx = gfx::Context::create({24, 24}, kScale);
    const gfx::Color colour = liked ? kCoral : kGrey;
    gfx::Path hand;
    hand.moveTo({8, 11});
    hand.lineTo({12, 4});
    hand.curveTo({14, 3}, {15, 5}, {14.5, 7});
    hand.lineTo({13.5, 10});
    hand.lineTo({19, 10});
    hand.curveTo({21, 10}, {21.5, 12}, {20.5, 13.5});
    hand.lineTo({18, 20});
    hand.lineTo({8, 20});
    hand.close();
    // The wrist block is filled in both states; only the hand switches between filled (liked) and
    // outlined.
    ctx->addPath(gfx::Path::roundedRect({3, 11, 3.5, 9}, 1));
    ctx->setFillColor(colour);
    ctx->fillPath();
    if (liked) {
        ctx->addPath(hand);
        ctx->fillPath();
    } else {
        stroke(*ctx, hand, colour, 1.6);
    }
    return ctx->makeImage();
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path root = argc > 1 ? argv[1] : base::sourceTreeRoot() / "resources";
    const std::filesystem::path dir = root / "themes";
    std::filesystem::create_directories(dir);
    bool ok = true;
    auto put = [&](const std::string& name, const gfx::Image& image) {
        // Written before the && so a failed write does not skip the remaining pictures.
        ok = writePng(dir / (name + "@2x.png"), image) && ok;
    };
    put("topicUpon", drawFloatingJoin(kCoral));
    put("normalTopicUpon", drawFloatingJoin(kTeal));
    put("normalTopic-enter", drawPill(94, kTeal, gfx::Color::white(), "参与话题", true));
    // goodNew is the grey outline and goodNew_no the coral fill, so the names read opposite to the
    // liked flag.
    put("goodNew", drawThumb(false));
    put("goodNew_no", drawThumb(true));
    if (!ok) std::fprintf(stderr, "themes-artwork: some pictures could not be written\n");
    return ok ? 0 : 1;
}
